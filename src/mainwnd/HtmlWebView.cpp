/*
 * Filters what a page in the HTML view may do: mouse and keyboard commands are swallowed before
 * the base class sees them, and a navigation is checked before it starts. An address carrying a
 * pseudo-link marker is percent-decoded, measured, and then admitted or dropped by the address of
 * the page that issued it. An admitted one is cut into values and handed by a direct call to the
 * parent object's handler; its navigation stays cancelled either way. Other addresses go on to the
 * base class. The free functions do the text cutting and the origin tests.
 */
#include "mainwnd/HtmlWebView.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/text/StringUtil.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/webview/WkeLibrary.h"
#include "platform/window/Input.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiObject.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Pages hand over their links percent-encoded (UTF-8); the pseudo-links are
// read as the page wrote them.
CString DecodeLink(const CString& url) {
    // Works on UTF-8 bytes because one character may be spread over several escapes: "%E4%B8%AD"
    // is a single character only once its three bytes are joined. A "%" without two hex digits
    // behind it stays as it is, and there is one pass only, so "%2541" yields "%41".
    const std::string bytes = platform::ToUtf8(static_cast<LPCWSTR>(url));
    std::string decoded;
    decoded.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size() &&
            std::isxdigit(static_cast<unsigned char>(bytes[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(bytes[i + 2]))) {
            decoded.push_back(static_cast<char>(std::stoi(bytes.substr(i + 1, 2), nullptr, 16)));
            // The two digits are skipped here, the "%" by the loop's own step.
            i += 2;
        } else {
            decoded.push_back(bytes[i]);
        }
    }
    return CString(platform::FromUtf8(decoded).c_str());
}

std::string Ansi(const CString& text) {
    return platform::ToAnsi(static_cast<LPCWSTR>(text));
}

// The text after the first `key` up to the first "," after it; empty when
// the key is missing or no "," follows.
std::string ValueAfter(const CString& url, const wchar_t* key) {
    // From "TYPE=A,SIGN=B" the key "TYPE=" gives "A", while "SIGN=" gives an empty text because no
    // comma ends it.
    const int at = url.Find(key);
    if (at < 0) {
        return {};
    }
    const int start = at + static_cast<int>(std::char_traits<wchar_t>::length(key));
    const int comma = url.Find(L',', start);
    return comma < 0 ? std::string() : Ansi(url.Mid(start, comma - start));
}

// The text after the first `key` up to the first ")" after it; empty when
// either is missing.
CString TextUpToParen(const CString& url, const wchar_t* key) {
    // Commas do not end this text, which suits a whole list or a last argument: from "$INFO(a,b)"
    // the key "INFO(" gives "a,b".
    const int at = url.Find(key);
    if (at < 0) {
        return CString();
    }
    const int start = at + static_cast<int>(std::char_traits<wchar_t>::length(key));
    const int close = url.Find(L')', start);
    return close < 0 ? CString() : url.Mid(start, close - start);
}

bool Contains(const CString& url, const wchar_t* part) {
    return url.Find(part) >= 0;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

// "https://host[:port]" of an https address; empty for anything else and
// for addresses that carry user information.
std::wstring HttpsOrigin(const CString& pageUrl) {
    const std::wstring url = Lower(static_cast<LPCWSTR>(pageUrl));
    const std::wstring scheme = L"https://";
    if (url.compare(0, scheme.size(), scheme) != 0) {
        return {};
    }
    const std::size_t end = url.find_first_of(L"/?#", scheme.size());
    const std::wstring authority =
        url.substr(scheme.size(), end == std::wstring::npos ? end : end - scheme.size());
    // Text in front of an "@" could pass for the host, so such an address gets no origin at all.
    if (authority.empty() || authority.find(L'@') != std::wstring::npos) {
        return {};
    }
    return scheme + authority;
}

std::vector<std::wstring> AllowedOrigins() {
    const CString file = DuiSystem::GetExePath() + L"SYS\\SET\\SystemSetting.ini";
    wchar_t buffer[4096] = {};
    GetPrivateProfileStringW(L"WEB", L"PSEUDO_LINK_ORIGINS", L"", buffer, 4096, file);
    std::vector<std::wstring> origins;
    for (const CString& item : SplitCString(CString(buffer), L",", 0)) {
        CString origin = item;
        origin.Trim();
        origin.TrimRight(L'/');
        if (!origin.IsEmpty()) {
            origins.push_back(Lower(static_cast<LPCWSTR>(origin)));
        }
    }
    return origins;
}

// Expects `page` in canonical form already and brings the folder to the same form, so that ".."
// and symbolic links do not distort the comparison. An empty folder, or one that cannot be
// resolved, contains nothing.
bool IsBelow(const std::filesystem::path& page, CString folder) {
    namespace fs = std::filesystem;
    folder.Replace(L'\\', L'/');
    std::error_code error;
    const fs::path root =
        fs::weakly_canonical(fs::path(platform::ToUtf8(static_cast<LPCWSTR>(folder))), error);
    if (error || folder.IsEmpty()) {
        return false;
    }
    std::string rootText = root.string();
    while (!rootText.empty() && rootText.back() == '/') {
        rootText.pop_back();
    }
    // The closing slash makes the match end at a folder boundary: with "/opt/app/" the page
    // "/opt/app2/x.html" does not match. Slashes already there were removed above, so exactly one
    // remains.
    rootText += "/";
    return page.string().compare(0, rootText.size(), rootText) == 0;
}

// A file: page of the program folder, as the shell or its web engine (the
// folder the engine serves the shell's own pages from) knows it.
bool IsProgramFolderPage(const CString& pageUrl) {
    if (pageUrl.Left(7).CompareNoCase(L"file://") != 0) {
        return false;
    }
    CString path = DecodeLink(pageUrl.Mid(7));
    const int query = path.FindOneOf(L"?#");
    if (query >= 0) {
        path = path.Left(query);
    }
    std::error_code error;
    // Resolves ".." and links before the folder test. The weak form accepts a path whose last
    // parts do not exist; an error counts as not belonging to the program folder.
    const std::filesystem::path page = std::filesystem::weakly_canonical(
        std::filesystem::path(platform::ToUtf8(static_cast<LPCWSTR>(path))), error);
    if (error) {
        return false;
    }
    const CString programFolder = DuiSystem::GetExePath();
    return IsBelow(page, programFolder) ||
           IsBelow(page, platform::WkeLibrary::Instance(programFolder).Folder());
}

// The top bit of the state means that the key is down at this moment; the other bits are ignored.
bool IsHeld(int key) {
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

}  // namespace

// The engine folder is handed over first, so that it is in place when the base class creates the
// view.
BOOL CHtmlWebView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                          UINT id, LPVOID context) {
    SetEngineFolder(DuiSystem::GetExePath());
    return CHtmlView::Create(className, windowName, style, rect, parent, id, context);
}

// TRUE marks the message as handled, so it is not dispatched. Only messages addressed to this
// window itself are caught; those for other windows are left to the base class.
BOOL CHtmlWebView::PreTranslateMessage(MSG* msg) {
    if (msg != nullptr && msg->hwnd == m_hWnd &&
        (msg->message == WM_CONTEXTMENU || msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONUP)) {
        return TRUE;
    }
    return CHtmlView::PreTranslateMessage(msg);
}

// S_OK reports the key as handled, which keeps it from the control's own shortcuts. F5 and F12 are
// blocked with or without modifiers, O, P and N only together with Ctrl.
HRESULT CHtmlWebView::OnTranslateAccelerator(LPMSG msg, const GUID* commandGroup, DWORD commandId) {
    if (msg != nullptr && msg->message == WM_KEYDOWN) {
        // The key of the message counts as held: it may be up again by the
        // time its message is read.
        const auto held = [&](int key) { return static_cast<int>(msg->wParam) == key || IsHeld(key); };
        // Ctrl is read from the live key state, because the message names only the key that was
        // pressed.
        const bool control = IsHeld(VK_CONTROL);
        if (held(VK_F5) || held(VK_F12) || (control && (held('O') || held('P') || held('N')))) {
            return S_OK;
        }
    }
    return CHtmlView::OnTranslateAccelerator(msg, commandGroup, commandId);
}

// The verdict starts as cancelled, so the early return for a pseudo-link leaves it that way. It is
// reset to FALSE only after OnPseudoLink has declined the address, and the base class receives the
// pointer and may still decide otherwise. The link is judged by GetLocationURL, not by the address
// being opened.
void CHtmlWebView::OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR targetFrameName,
                                     const std::vector<BYTE>& postedData, LPCTSTR headers, BOOL* cancel) {
    if (cancel != nullptr) {
        *cancel = TRUE;
    }
    if (OnPseudoLink(CString(url), GetLocationURL())) {
        return;
    }
    if (cancel != nullptr) {
        *cancel = FALSE;
    }
    CHtmlView::OnBeforeNavigate2(url, flags, targetFrameName, postedData, headers, cancel);
}

void CHtmlWebView::OnNavigateComplete2(LPCTSTR url) {
    CHtmlView::OnNavigateComplete2(url);
}

void CHtmlWebView::OnNavigateError(LPCTSTR url, LPCTSTR frame, DWORD statusCode, BOOL* cancel) {
    CHtmlView::OnNavigateError(url, frame, statusCode, cancel);
}

void CHtmlWebView::OnWindowClosing(BOOL isChildWindow, BOOL* cancel) {
    // For a child window `cancel` is left untouched, so its request is not refused here.
    if (!isChildWindow && cancel != nullptr) {
        *cancel = TRUE;
    }
}

void CHtmlWebView::OnSize(UINT type, int cx, int cy) {
    // The page fills the view: there is no separate browser pane to place.
    CHtmlView::OnSize(type, cx, cy);
}

bool CHtmlWebView::HasHandler() const {
    return m_pParentObject != nullptr && m_pParentObject->GetDuiHandler() != nullptr;
}

// Call this only after HasHandler has returned true, as neither pointer is checked here. Most
// callers pass the address of a local, so a receiver has to copy what it wants to keep beyond the
// call.
LRESULT CHtmlWebView::Notify(const wchar_t* name, void* argument) {
    return m_pParentObject->GetDuiHandler()->OnDuiMessage(0, CString(name), 0, 0,
                                                          reinterpret_cast<LPARAM>(argument));
}

// An https page is decided by the list alone, through an exact match of scheme, host and port. An
// address without a usable https origin falls to the folder test, which refuses everything but
// file: addresses; a plain http page is therefore refused.
bool CHtmlWebView::IsLinkOriginAllowed(const CString& pageUrl) {
    const std::wstring origin = HttpsOrigin(pageUrl);
    if (!origin.empty()) {
        for (const std::wstring& allowed : AllowedOrigins()) {
            if (allowed == origin) {
                return true;
            }
        }
        return false;
    }
    return IsProgramFolderPage(pageUrl);
}

// The result says whether the address was a pseudo-link, not whether it was delivered: a dropped,
// refused or malformed one also gives true and so cannot turn into a real navigation. Markers are
// sought in the decoded text, so "%24INFO(" counts too. With several markers present, info goes
// before form and form before gen.
bool CHtmlWebView::OnPseudoLink(const CString& address, const CString& pageUrl) {
    const CString url = DecodeLink(address);
    const bool info = Contains(url, L"$INFO");
    const bool form = Contains(url, L"$FORM");
    const bool gen = Contains(url, L"$GEN");
    if (!info && !form && !gen) {
        return false;
    }
    // The limit applies to the decoded length and comes before the page check and the cutting;
    // exactly kMaxLinkLength characters still pass.
    if (url.GetLength() > kMaxLinkLength) {
        DuiSystem::LogEvent(DuiLogger::LevelInfo, L"CHtmlWebView: an over-long pseudo-link was dropped");
        return true;
    }
    if (!IsLinkOriginAllowed(pageUrl)) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CHtmlWebView: pseudo-link from a page not allowed: %s",
                            static_cast<LPCWSTR>(pageUrl));
        return true;
    }
    if (info) {
        const std::vector<std::string> items = SplitString(Ansi(TextUpToParen(url, L"INFO(")), ',');
        if (HasHandler()) {
            std::vector<std::string> list = items;
            Notify(L"tp.html.link.info", &list);
        }
    } else if (form && Contains(url, L"FUN=W30202")) {
        if (HasHandler()) {
            // A missing key gives an empty string, so the four values keep their places in the
            // list.
            std::vector<std::string> values{ValueAfter(url, L"EMAIL="), ValueAfter(url, L"C006="),
                                            ValueAfter(url, L"C007="), ValueAfter(url, L"C008=")};
            Notify(L"tp.e.statement", &values);
        }
    } else if (form && (Contains(url, L"FUN=W9050") || Contains(url, L"FUN=W9060"))) {
        // Tested before the allocation, since without a handler nobody would take over the string.
        if (HasHandler()) {
            // Belongs to the receiver.
            Notify(L"tp.online.service", new std::string(ValueAfter(url, L"FUN=")));
        }
    } else if (form) {
        if (HasHandler()) {
            const int open = url.Find(L"$FORM(");
            const CString formText = open < 0 ? CString() : url.Mid(open + 6);
            // "$FORM(TYPE=1,SIGN=2,NO=7)" gives "1", "2", "7", an empty text for FUN, and the
            // whole "TYPE=1,SIGN=2,NO=7". NO runs to the parenthesis and may hold commas. The
            // whole text is cut by its last character, here the ")", and the max keeps the length
            // from going negative when there is no text.
            std::vector<std::string> values{ValueAfter(url, L"TYPE="), ValueAfter(url, L"SIGN="),
                                            Ansi(TextUpToParen(url, L"NO=")), ValueAfter(url, L"FUN="),
                                            Ansi(formText.Left(std::max(0, formText.GetLength() - 1)))};
            Notify(L"tp.online.signature", &values);
        }
    } else {
        HtmlGenLinkInfo genInfo;
        // A link with fewer than four arguments ends here without a notification.
        if (ParseGenLink(url, genInfo) && HasHandler()) {
            Notify(L"tp.html.link.gen", &genInfo);
        }
    }
    return true;
}

// The list is emptied first, so a failed call leaves no old items. Taking the last ")" lets
// arguments hold parentheses of their own: "$GEN(a(1),b)" with the prefix "$GEN(" gives "a(1)" and
// "b".
bool CHtmlWebView::ParseLinkArguments(const CString& url, const CString& prefix,
                                      std::vector<CString>& arguments) {
    arguments.clear();
    const int start = url.Find(prefix);
    const int close = url.ReverseFind(L')');
    // The last test refuses a ")" that stands before the end of the prefix, which would make the
    // length below negative. "$GEN()" passes and gives an empty list.
    if (start < 0 || close < 0 || close < start + prefix.GetLength()) {
        return false;
    }
    const CString inner = url.Mid(start + prefix.GetLength(), close - start - prefix.GetLength());
    int position = 0;
    CString item = inner.Tokenize(L",", position);
    // Tokenize sets the position to -1 once no item is left, so the test has to come before the
    // item is stored.
    while (position >= 0) {
        item.Trim();
        arguments.push_back(item);
        item = inner.Tokenize(L",", position);
    }
    return true;
}

// Writes to `info` only on success, and then sets every field, so a reused record keeps nothing of
// an earlier link. Arguments past the fifth are ignored.
bool CHtmlWebView::ParseGenLink(const CString& url, HtmlGenLinkInfo& info) {
    std::vector<CString> arguments;
    if (!ParseLinkArguments(url, L"$GEN(", arguments) || arguments.size() < 4) {
        return false;
    }
    info.first = arguments[0];
    info.second = Ansi(arguments[1]);
    info.third = Ansi(arguments[2]);
    CString flag = arguments[3];
    flag.Trim();
    info.flag = flag.CompareNoCase(L"Y") == 0;
    info.fifth = arguments.size() > 4 ? arguments[4] : CString();
    return true;
}
