/*
 * Sorts the server in use into development, UAT or production by comparing its text with two
 * lists, and derives the title tag from the result. The constructor gives each list one entry from
 * the settings, which LoadEnvirLists can replace from a file. Load the lists before calling
 * Classify, because a kind already set is not worked out again when they change.
 */
#include "startup/ConnectEnvironment.h"

#include <algorithm>

#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "startup/StartupSettings.h"

namespace {
constexpr DWORD kEnvirValueLength = 2048;
}

CConnectEnvironment::CConnectEnvironment() {
    const SStartupEndpoints endpoints = ReadStartupEndpoints();
    m_vDevelop.push_back(endpoints.developServer);
    m_vUat.push_back(endpoints.uatServer);
}

bool CConnectEnvironment::LoadList(const CString& iniPath, const wchar_t* key, std::vector<CString>& list) {
    CString value;
    GetPrivateProfileStringW(L"ENVIR", key, L"", value.GetBuffer(kEnvirValueLength), kEnvirValueLength,
                             iniPath);
    value.ReleaseBuffer();
    if (value.IsEmpty())
        return false;
    list.clear();
    int start = 0;
    // The "<=" lets a trailing comma produce a last empty part: "a," gives "a" and "". Parts are
    // not trimmed, so blanks around a comma stay in the entry.
    while (start <= value.GetLength()) {
        int comma = value.Find(L',', start);
        if (comma < 0)
            comma = value.GetLength();
        list.push_back(value.Mid(start, comma - start));
        start = comma + 1;
    }
    std::sort(list.begin(), list.end(),
              [](const CString& a, const CString& b) { return a.Compare(b.GetString()) < 0; });
    return true;
}

void CConnectEnvironment::LoadEnvirLists(const CString& iniPath) {
    if (!PathFileExistsW(iniPath))
        return;
    // Each flag is set only when its own list was replaced, so one list can come from the file
    // while the other keeps its built-in entry.
    if (LoadList(iniPath, L"develop", m_vDevelop))
        m_bDevelopFromFile = true;
    if (LoadList(iniPath, L"UAT", m_vUat))
        m_bUatFromFile = true;
}

bool CConnectEnvironment::Matches(const std::vector<CString>& list, bool fromFile, const CString& server) {
    return std::any_of(list.begin(), list.end(), [&](const CString& entry) {
        // An entry from the file must equal the whole server text, while a built-in one may appear
        // anywhere in it, for instance in front of a port. Empty built-in entries are skipped so
        // that a blank setting matches no server.
        if (fromFile)
            return entry == server;
        return !entry.IsEmpty() && server.Find(entry.GetString()) >= 0;
    });
}

// UAT is tested last and wins when a server matches both lists. Without a match, an earlier
// development or UAT result stays.
void CConnectEnvironment::Classify(const CString& server) {
    if (Matches(m_vDevelop, m_bDevelopFromFile, server))
        m_nKind = Kind_Develop;
    if (Matches(m_vUat, m_bUatFromFile, server))
        m_nKind = Kind_Uat;
    else if (m_nKind == Kind_Unknown)
        m_nKind = Kind_Production;
}

CString CConnectEnvironment::GetTitleTag() const {
    CString tag;
    if (m_nKind == Kind_Develop)
        tag = L"開發";
    else if (m_nKind == Kind_Uat)
        tag = L"UAT";
    else
        return CString();
    if (m_bTradeOverride) {
        CString marked;
        marked.Format(L"*%s", tag.GetString());
        return marked;
    }
    return tag;
}
