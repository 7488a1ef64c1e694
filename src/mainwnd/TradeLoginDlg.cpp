/*
 * Runs the login dialog as the point where the trade plug-in, timer jobs and announcement pages
 * meet, mostly through window messages. DefWindowProc handles the dialog's own messages first,
 * offers the rest to the plug-in and ends at the dialog base. Several messages carry heap pointers
 * that the handlers take over and free. A finished member login closes with DoOK; a failed login
 * or a confirmed exit ends in DoNo. SetPlugins has to come before OnInitDialog if the trade
 * plug-in is to get its init call.
 */
#include "mainwnd/TradeLoginDlg.h"

#include <memory>

#include "core/centres/SingletonManager.h"
#include "mainwnd/PluginHost.h"
#include "net/CheckConnect.h"
#include "platform/string/Encoding.h"
#include "startup/Announcement.h"
#include "startup/AnnouncementWindows.h"
#include "startup/MemberLogin.h"
#include "startup/RZB.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr wchar_t kMessageTitle[] = L"訊息通知";
constexpr wchar_t kAskExitText[] = L"確認是否要離開程式";
// Error icon with one OK button; question with OK and Cancel.
constexpr UINT kErrorBoxType = 16;
constexpr UINT kQuestionBoxType = 17;
constexpr wchar_t kSignInFailedText[] = L"登入失敗";
constexpr wchar_t kReadListKey[] = L"ReadIDList";
constexpr wchar_t kMarkReadKind[] = L"2";

// Starts a one-shot job of 1 ms; false when the timer could not be made.
bool StartOneShot(LPTIMECALLBACK proc, DWORD_PTR user) {
    // timeSetEvent returns 0 on failure and runs the callback on a thread of its own, so a job
    // should answer the dialog by message and not touch its objects.
    return proc != nullptr && timeSetEvent(1, 1, proc, user, TIME_ONESHOT) != 0;
}

}  // namespace

CTradeLoginDlg::CTradeLoginDlg(UINT templateId, CWnd* parent, int activate)
    : CQXDlg(templateId, parent, activate),
      m_signInProc(&MemberLoginRetryProc),
      m_detailProc(&AnnouncementDetailProc) {}

CTradeLoginDlg::~CTradeLoginDlg() = default;

void CTradeLoginDlg::SetPlugins(const QuotePluginApi* quote, const TradePluginApi* trade) {
    m_pQuote = quote;
    m_pTrade = trade;
}

// A loaded module may still lack an entry point, so callers also test the function pointer they
// are about to use.
bool CTradeLoginDlg::IsTradePluginLoaded() const {
    return m_pTrade != nullptr && m_pTrade->m_hModule != nullptr;
}

BOOL CTradeLoginDlg::OnInitDialog() {
    // During the login run this dialog is the application's main window.
    if (IsTradePluginLoaded() && m_pTrade->PQTrade_Init != nullptr) {
        m_pTrade->PQTrade_Init(this);
    }
    // The dialog base, then the application icon as big and small icon.
    const BOOL result = CQXDlg::OnInitDialog();
    // The page is modal, so OnInitDialog does not return until the user has closed it.
    ShowImportantAnnouncement();
    return result;
}

// The handler type is the only thing that differs between pages. The handler is bound and
// registered before DoModal so that it is in place while the page runs; a page that cannot be
// created is skipped silently.
template <typename Handler>
void CTradeLoginDlg::RunAnnouncementPage(const wchar_t* layout) {
    CDlgBase* page = DuiSystem::CreateDuiDialog(DuiSystem::Instance()->GetXmlFile(layout), nullptr);
    if (page == nullptr) {
        return;
    }
    auto* handler = new Handler(page);
    handler->SetDuiObject(page);
    DuiSystem::RegisterDuiHandler(page, handler, CString(), FALSE);
    page->DoModal();
    // The page goes before its handler, which therefore still exists while the page is being taken
    // down.
    DuiSystem::RemoveDuiDialog(page);
    DuiSystem::RemoveDuiHandler(handler);
}

void CTradeLoginDlg::ShowImportantAnnouncement() {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    if (record->pub_t.IsEmpty() || record->pub_d.IsEmpty()) {
        return;
    }
    RunAnnouncementPage<CDuiHandlerAnnouncementInportant>(L"dlg_announcement_important");
}

LRESULT CTradeLoginDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_OPEN_ANNOUNCEMENT:
            OnOpenAnnouncement(wParam, lParam);
            return 1;
        case WM_ANNOUNCEMENT_DETAIL:
            RunAnnouncementPage<CDuiHandlerAnnouncementDetail>(L"dlg_announcement_detail");
            return 1;
        case WM_TRADE_LOGIN_FAILED:
            OnLoginFailed(wParam, 500);
            return 1;
        case WM_MEMBER_LOGIN_FAILED:
            OnLoginFailed(wParam, 0);
            return 1;
        case WM_MEMBER_LOGIN_DONE:
            DoOK();
            return 1;
        case WM_TRADE_HOST:
        case WM_TRADE_HOST_UPDATE:
            OnTradeHost(wParam, lParam);
            return 1;
        case WM_TRADE_LOGIN_REFUSED:
            OnLoginRefused(wParam, lParam);
            return 1;
        case WM_TRADE_LOGIN:
            OnTradeLogin(wParam);
            return 1;
        case WM_ASK_EXIT:
            OnAskExit();
            return 1;
        default:
            break;
    }
    // Only messages without a case above get here. A non-zero answer from the plug-in means it
    // handled the message, and the dialog base then never sees it.
    if (IsTradePluginLoaded() && m_pTrade->PQTrade_DefWindowProc != nullptr &&
        m_pTrade->PQTrade_DefWindowProc(message, wParam, lParam) != 0) {
        return 1;
    }
    return CQXDlg::DefWindowProc(message, wParam, lParam);
}

void CTradeLoginDlg::OnOpenAnnouncement(WPARAM wParam, LPARAM lParam) {
    // Both texts are this dialog's once they arrived.
    std::unique_ptr<wchar_t[]> id(reinterpret_cast<wchar_t*>(wParam));
    // Taking both pointers before any other work frees them on every path. The sender must have
    // allocated them with new wchar_t[].
    std::unique_ptr<wchar_t[]> kind(reinterpret_cast<wchar_t*>(lParam));
    const CString idText(id ? id.get() : L"");
    if (kind && CString(kind.get()) == kMarkReadKind) {
        AppendAnnouncementReadId(idText, kReadListKey);
    }
    // Carries the window handle and its own copy of the id, because the job runs after this method
    // and its texts are gone. If the timer is refused, the request is freed on return.
    auto request = std::make_unique<SAnnouncementDetailRequest>();
    request->dialog = GetSafeHwnd();
    request->id = idText;
    // The job frees the request once it started.
    if (StartOneShot(m_detailProc, reinterpret_cast<DWORD_PTR>(request.get()))) {
        request.release();
    }
}

// A null text only skips the box; the dialog still ends with DoNo.
void CTradeLoginDlg::OnLoginFailed(WPARAM wParam, int width) {
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(wParam));
    if (text) {
        DuiMessageBox(this, *text, kMessageTitle, kErrorBoxType, width, 0);
    }
    DoNo();
}

void CTradeLoginDlg::OnTradeHost(WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<wchar_t[]> address(reinterpret_cast<wchar_t*>(wParam));
    g_checkConnect.trade = static_cast<int>(lParam);
    g_checkConnect.tradeAddress = address ? address.get() : L"";
    // The shared record is already updated at this point, so the plug-in gets the new address and
    // state together, and the record stays current even without a plug-in.
    if (m_pQuote != nullptr && m_pQuote->m_hModule != nullptr && m_pQuote->QXDlg_SetRZBInfo != nullptr) {
        m_pQuote->QXDlg_SetRZBInfo(g_checkConnect);
    }
}

// Here the text comes in lParam, while wParam is the object the box belongs to. Unlike
// OnLoginFailed, this leaves the dialog open for another try.
void CTradeLoginDlg::OnLoginRefused(WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(lParam));
    if (!text) {
        return;
    }
    if (DuiMessageBox(reinterpret_cast<CDuiObject*>(wParam), *text, kMessageTitle, kErrorBoxType, 300, 230) ==
        1) {
        DuiSystem::CallDuiHandler(0, L"tp.login.failed.response", 0, 0, 0);
    }
}

// The record is only read, never freed: it stays the sender's and must live until this returns.
void CTradeLoginDlg::OnTradeLogin(WPARAM wParam) {
    const auto* login = reinterpret_cast<const STradeLoginRecord*>(wParam);
    if (login == nullptr) {
        return;
    }
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    record->account = CString(platform::FromAnsi(login->account).c_str());
    g_checkConnect.trade = 1;
    // An empty second text leaves the earlier account_extra in place.
    if (!login->secondText.empty()) {
        record->account_extra = CString(platform::FromAnsi(login->secondText).c_str());
    }
    // A first login is passed to the "tp.login.first" handler and starts no sign-in job here.
    if (login->firstLogin) {
        DuiSystem::CallDuiHandler(0, L"tp.login.first", 0, 0, 0);
        return;
    }
    // The job answers this window by its handle; it never reads the object.
    if (!StartOneShot(m_signInProc, reinterpret_cast<DWORD_PTR>(GetSafeHwnd()))) {
        // Without its job the sign-in would never answer: it failed.
        OnLoginFailed(reinterpret_cast<WPARAM>(new CString(kSignInFailedText)), 0);
    }
}

void CTradeLoginDlg::OnAskExit() {
    if (DuiMessageBox(nullptr, kAskExitText, kMessageTitle, kQuestionBoxType) == 1) {
        DoNo();
    }
}
