#pragma once
// Which installation of the operator's servers the client talks to:
// development, UAT or production. Classified from the server in use after
// each server-information stage; the main window marks its title with it.
// A centre of the service registry. Written by the start-up stages (one at a
// time), read by the UI thread afterwards.

#include <vector>

#include "platform/string/String.h"

class CConnectEnvironment {
public:
    enum Kind { Kind_Unknown = 0, Kind_Develop = 1, Kind_Uat = 2, Kind_Production = 3 };

    // The built-in lists hold the development address and the UAT host name
    // of the settings ([SERVER] DEVELOP_SERVER, UAT_SERVER).
    CConnectEnvironment();

    // "develop" and "UAT" of section "ENVIR" of the file, when it exists:
    // a non-empty value replaces its list by its ","-separated parts, sorted.
    void LoadEnvirLists(const CString& iniPath);
    // Matches the server text against both lists; only ever raises the kind
    // from unknown, or moves it to development or UAT on a match.
    void Classify(const CString& server);
    // "開發", "UAT", with "*" in front when the trade server is overridden;
    // empty for production and unknown.
    CString GetTitleTag() const;

    int GetKind() const { return m_nKind; }
    void SetTradeOverride(bool overridden) { m_bTradeOverride = overridden; }
    bool IsTradeOverridden() const { return m_bTradeOverride; }

private:
    static bool Matches(const std::vector<CString>& list, bool fromFile, const CString& server);
    static bool LoadList(const CString& iniPath, const wchar_t* key, std::vector<CString>& list);

    int m_nKind = Kind_Unknown;
    bool m_bTradeOverride = false;
    bool m_bDevelopFromFile = false;
    bool m_bUatFromFile = false;
    std::vector<CString> m_vDevelop;
    std::vector<CString> m_vUat;
};
