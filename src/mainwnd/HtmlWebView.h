#pragma once
// CHtmlWebView: the locked-down page of the HTML view control. No context
// menu, no reload, developer, open, print or new-window keys, no closing by
// script; and links of the shell's pseudo-URLs ("$INFO(...)", "$FORM(...)",
// "$GEN(...)") never navigate: they become notifications for the handler of
// the control's parent object. Pseudo-links are taken only from pages the
// shell trusts: https origins on the allow-list ([WEB] PSEUDO_LINK_ORIGINS
// of SystemSetting.ini) and pages of the program folder. UI thread only.

#include <string>
#include <vector>

#include "platform/base/Guid.h"
#include "platform/mfc/HtmlView.h"

class CDuiObject;

// The argument of the "tp.html.link.gen" notification.
struct HtmlGenLinkInfo {
    CString first;
    std::string second;  // ANSI code page
    std::string third;   // ANSI code page
    bool flag = false;   // argument 4 is "Y" (any case)
    CString fifth;       // empty when the link has four arguments
};

class CHtmlWebView : public CHtmlView {
public:
    // Links longer than this are dropped.
    static constexpr int kMaxLinkLength = 8192;

    CHtmlWebView() = default;

    void SetParentObject(CDuiObject* parent) { m_pParentObject = parent; }
    CDuiObject* GetParentObject() const { return m_pParentObject; }

    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                LPVOID context = nullptr) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    HRESULT OnTranslateAccelerator(LPMSG msg, const GUID* commandGroup, DWORD commandId) override;
    void OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR targetFrameName,
                           const std::vector<BYTE>& postedData, LPCTSTR headers, BOOL* cancel) override;
    void OnNavigateComplete2(LPCTSTR url) override;
    void OnNavigateError(LPCTSTR url, LPCTSTR frame, DWORD statusCode, BOOL* cancel) override;
    // A page asking to close its window: a top-level view stays open.
    void OnWindowClosing(BOOL isChildWindow, BOOL* cancel);

    // Takes a pseudo-link that a page at `pageUrl` navigates to: true when
    // `url` is one (the navigation is then cancelled), whether or not a
    // notification went out.
    bool OnPseudoLink(const CString& url, const CString& pageUrl);
    // Whether pseudo-links of a page at this address are acted on.
    static bool IsLinkOriginAllowed(const CString& pageUrl);

    static bool ParseGenLink(const CString& url, HtmlGenLinkInfo& info);
    // The comma-separated arguments between `prefix` and the last ")", as
    // CString::Tokenize cuts them: an empty item (two commas in a row, or a
    // comma at either end) is dropped, while an item of blanks is kept and
    // trimmed to an empty argument, so "a, ,b,Y" gives four. Each argument is
    // trimmed. False without the prefix or the ")".
    static bool ParseLinkArguments(const CString& url, const CString& prefix,
                                   std::vector<CString>& arguments);

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    LRESULT Notify(const wchar_t* name, void* argument);
    bool HasHandler() const;

    CDuiObject* m_pParentObject = nullptr;
};
