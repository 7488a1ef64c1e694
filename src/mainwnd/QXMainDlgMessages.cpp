// The main window's application messages: the order in which a message is
// offered to the window's own table, the plug-ins and the second table, and
// the rows of both tables. A heap argument belongs to the row that takes it:
// it is freed here, or handed on by a post that succeeded.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/centres/ActiveReportCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "core/text/StringUtil.h"
#include "mainwnd/DuiMyView.h"
#include "mainwnd/MainClock.h"
#include "mainwnd/PluginHost.h"
#include "mainwnd/QXMainDlg.h"
#include "mainwnd/QXMainHandler.h"
#include "net/BehaviorAnalysis.h"
#include "net/CheckConnect.h"
#include "net/TelegramFunction.h"
#include "platform/base/Clock.h"
#include "platform/com/Bstr.h"
#include "platform/mfc/WinApp.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/window/Message.h"
#include "startup/DuiHandlerMemberCenter.h"
#include "startup/ProductTree.h"
#include "startup/RZB.h"
#include "ui/controls/DuiNativeWnd.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The title and type of the shell's message boxes.
constexpr wchar_t kNoticeTitle[] = L"訊息通知";
constexpr UINT kNoticeBoxType = 16;

// Power-broadcast events that are logged.
constexpr WPARAM kPowerSuspend = 4;
constexpr WPARAM kPowerResumeAutomatic = 18;

// The ids of the first table live in this range; others skip it.
constexpr UINT kFirstTableLow = 1184;
// The bounds are the lowest and highest ids the first table lists, 1184 (WM_ADD_PATCH_NODE) and
// 1427 (WM_TRADE_HOST_STATUS_UPDATE). A new row outside them is not reached until the range is
// widened too.
constexpr UINT kFirstTableHigh = 1427;

// Ids of the second table posted unchanged to every hosted view.
constexpr UINT kViewBroadcasts[] = {1134, 1152, 1153, 1154, 1232, 1258, 1259,
                                    1303, 1309, 1310, 1311, 1320, 1327};

// Raises a toolkit event to every global handler.
void RaiseEvent(const wchar_t* name, WPARAM wParam, LPARAM lParam) {
    DuiSystem::CallDuiHandler(0, name, 0, wParam, lParam);
}

// Takes a heap argument of a message.
template <typename T>
std::unique_ptr<T> Own(UINT_PTR value) {
    // The array form is needed for wchar_t[] arguments: its unique_ptr ends with delete[], the
    // other with delete. A null argument gives an empty pointer, which the rows test before they
    // use it.
    if constexpr (std::is_array_v<T>) {
        return std::unique_ptr<T>(reinterpret_cast<std::remove_extent_t<T>*>(value));
    } else {
        return std::unique_ptr<T>(reinterpret_cast<T*>(value));
    }
}

// This window can be another one than the dialog that runs the code, so restart and close requests
// meant for the application are posted here. Null means there is nobody to post to, and callers
// check for it.
HWND AppMainWindow() {
    CWnd* mainWindow = AfxGetMainWnd();
    return mainWindow != nullptr ? mainWindow->GetSafeHwnd() : nullptr;
}

// "1.2.3.4" -> "*.*.3.4": every character before the second '.' that is not
// a '.' is starred; without a second '.' every such character is.
CString MaskBeforeSecondDot(const CString& address) {
    CString masked = address;
    int dots = 0;
    for (int i = 0; i < masked.GetLength() && dots < 2; ++i) {
        if (masked[i] == L'.') {
            ++dots;
        } else {
            masked.SetAt(i, L'*');
        }
    }
    return masked;
}

// Searches the subtree depth first and compares addresses only. The wanted pointer is not
// dereferenced, so it may belong to a control that is already gone.
bool ContainsControl(CControlBase* parent, const CControlBase* wanted) {
    for (CControlBase* child : parent->GetControls()) {
        if (child == wanted || ContainsControl(child, wanted)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- Order of the offers ----------------------------------------------------------------

const TradePluginApi* CQXMainDlg::LoadedTrade() {
    const TradePluginApi* trade = CurrentServices().trade;
    // The block exists even while the plug-in is not loaded, so the module handle decides. Callers
    // still test the single function pointer they need, since a loaded module alone does not prove
    // it is set.
    return trade != nullptr && trade->m_hModule != nullptr ? trade : nullptr;
}

// Messages with a fixed owner are settled first: the end of a tree reload, the main handler's two
// messages and the plug-in broadcast. Then the first table is asked, for ids in its range only,
// and whatever it does not finish goes to OfferToChain.
LRESULT CQXMainDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ProductTreeReloadedMessage()) {
        EndProductReload(wParam != 0, lParam != 0);
        return 1;
    }
    const Services& services = CurrentServices();
    if (HandleMainHandlerMessage(message, wParam, lParam)) {
        return 1;  // the product-tree reload and its end are the main handler's
    }
    // This id, 1160, lies below the first table's range and is handled here on its own, because
    // the normal chain stops at the first plug-in that answers.
    if (message == WM_PLUGIN_BROADCAST) {
        // Both plug-ins see it, whatever the first answers; then it is freed.
        const std::unique_ptr<CString> record = Own<CString>(wParam);
        if (services.quote != nullptr && services.quote->QXDlg_DefWindowProc != nullptr) {
            services.quote->QXDlg_DefWindowProc(message, wParam, lParam);
        }
        if (const TradePluginApi* trade = LoadedTrade(); trade != nullptr && trade->PQTrade_DefWindowProc) {
            trade->PQTrade_DefWindowProc(message, wParam, lParam);
        }
        return 1;
    }
    if (message == WM_POWERBROADCAST) {
        if (wParam == kPowerSuspend) {
            WriteLog(L"Enter sleep or hibernation mode.", LogInfo);
        } else if (wParam == kPowerResumeAutomatic) {
            WriteLog(L"End sleep or hibernation mode", LogInfo);
        }
        // Logging does not use the message up: these two events and the other power events still
        // reach the plug-ins and the dialog base.
        return OfferToChain(message, wParam, lParam);
    }
    if (message >= kFirstTableLow && message <= kFirstTableHigh) {
        LRESULT result = 1;
        bool chain = false;
        if (HandleMainMessages(message, wParam, lParam, result, chain)) {
            // A listed row normally ends the message here. Only rows that set chain fall through
            // to the plug-ins, and their result is then dropped in favour of the chain's answer.
            if (!chain) {
                return result;
            }
            // The request of 1365 belongs to the telegram's timer thread
            // now: the rest of the chain sees the message without it.
            if (message == WM_RZB_TELEGRAM_REQUEST) {
                lParam = 0;
            }
        }
    }
    return OfferToChain(message, wParam, lParam);
}

// The first taker ends the offer: plug-ins, then the second table, then the dialog base. A plug-in
// that answers non-zero therefore hides the message from the second table, and its answer is
// reduced to 1.
LRESULT CQXMainDlg::OfferToChain(UINT message, WPARAM wParam, LPARAM lParam) {
    const Services& services = CurrentServices();
    if (OfferMessageToPlugins(services.quote, services.trade, message, wParam, lParam) != 0) {
        return 1;
    }
    if (HandleSecondMessages(message, wParam, lParam) != 0) {
        return 1;
    }
    return CQXDlg::DefWindowProc(message, wParam, lParam);
}

// ---- The main window's own table ---------------------------------------------------------

bool CQXMainDlg::HandleMainMessages(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                    bool& chain) {
    // Both outputs are set before the switch, so a row only touches what differs: result changes
    // for 1372 alone, and chain for 1334, 1369 and the telegram request.
    result = 1;
    chain = false;
    const Services& services = CurrentServices();
    switch (message) {
        case WM_ADD_PATCH_NODE:
            // The progress windows (the billboard) take the line and free it.
            RaiseEvent(L"AddPatchNode", wParam, lParam);
            return true;
        case WM_END_PATCH_NODE:
            RaiseEvent(L"EndPatchNode", wParam, lParam);
            return true;
        case 1207:
            // The registered control may have gone with its dialog since 1403, so it is looked up
            // again. Without it the title and focus steps are skipped, but the change is still
            // posted on and the quote detail dialog still closes.
            if (CControlBase* control = LiveControl(m_pStockTitleControl)) {
                SetStockTitle(control, wParam);
                if (IDuiDialog* dialog = control->GetParentDialog(TRUE)) {
                    dialog->SetFocusControl(control);
                }
            }
            PostMessage(WM_STOCK_TITLE_CHANGED, wParam, lParam);
            if (CDlgBase* price = DuiSystem::FindDuiDialogContaining(L"dlg_quotesdetail");
                price != nullptr && price->GetSafeHwnd() != nullptr) {
                price->PostMessage(WM_CLOSE, 0, 0);
            }
            return true;
        case 1274:
            FillAccountList(wParam);
            return true;
        case 1275:
            SendInventoryStock(wParam, lParam);
            return true;
        case WM_LOGOUT:
            // The box is modal, and only OK leads on to LogOutConfirmed. A cancelled log-out still
            // counts as taken.
            if (DuiMessageBox(this, L"登出後程式將自動重啟\n並返回登入畫面\n確認是否登出?", L"訊息",
                              MB_OKCANCEL) == IDOK) {
                LogOutConfirmed();
            }
            return true;
        case WM_RESTART_APP:
            if (services.requestRestart) {
                services.requestRestart();
            }
            return true;
        case WM_OPEN_MEMBER_CENTRE:
            OpenMemberCentre();
            return true;
        case 1281:
            ShowErrorBoxAndRestart();
            return true;
        case 1286:
        case 1287:
            StartPortfolioJob(message, wParam);
            return true;
        case 1288:
        case 1289:
            SetEchoServerStatus(message == 1289, wParam, lParam);
            return true;
        case 1290:
            SetQuoteServerStatus(wParam, lParam);
            return true;
        case WM_SERVER_TIME_SYNC: {
            // The text stays the sender's and is only read here, unlike the heap arguments of
            // other rows. The clock is left alone when the text, the timer queue or the place for
            // the timer is missing.
            const auto* text = reinterpret_cast<const CString*>(wParam);
            HANDLE* timer = services.clockTimer ? services.clockTimer() : nullptr;
            if (text != nullptr && services.timerQueue && timer != nullptr) {
                CMainClock::Instance().Synchronise(*text, services.timerQueue(), *timer);
            }
            return true;
        }
        case WM_SHELL_CLOCK_TICK: {
            // Posted by the clock: the arguments are this window's, and the
            // plug-ins read them before they go.
            const std::unique_ptr<CString> text = Own<CString>(wParam);
            const std::unique_ptr<std::tm> time = Own<std::tm>(lParam);
            // The answer is ignored because both objects end with this block whoever took the
            // tick. A plug-in that wants the text or time later has to copy it.
            OfferToChain(message, wParam, lParam);
            return true;
        }
        case 1298:
            // The order matters: the restart request is queued before the close, so the
            // application's flag is set by the time the window starts to go.
            PostMessage(WM_RESTART_APP, 0, 0);
            PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        case 1305:
        case 1308:
        case 1317: {
            // The pointers are held here while the handlers get the same addresses through the raw
            // arguments. Handlers borrow them: both objects are freed at the end of this block, so
            // a handler must neither delete nor keep them.
            const std::unique_ptr<CString> first = Own<CString>(wParam);
            const std::unique_ptr<std::string> second = Own<std::string>(lParam);
            RaiseEvent(message == 1305   ? L"tp.html.callback.response"
                       : message == 1308 ? L"tp.subscript.callback.refresh"
                                         : L"tp.email.callback.response",
                       wParam, lParam);
            return true;
        }
        case 1306: {
            // As in the row above, the objects are lent to the handlers for the length of the
            // event, but the first is a CMessageObject. Taking it as the wrong type would run the
            // wrong destructor.
            const std::unique_ptr<CMessageObject> first = Own<CMessageObject>(wParam);
            const std::unique_ptr<std::string> second = Own<std::string>(lParam);
            RaiseEvent(L"tp.query.callback.response", wParam, lParam);
            return true;
        }
        case 1318:
            RunModalAndRemove(wParam, lParam);
            return true;
        case WM_TRADE_LOGIN_DONE:
            if (const TradePluginApi* trade = LoadedTrade(); trade != nullptr && trade->PQTrade_OnLoginDone) {
                trade->PQTrade_OnLoginDone();
            }
            return true;
        case 1322:
            RaiseEvent(L"tp.login.addacc.refresh", wParam, lParam);
            return true;
        case WM_QUERY_SERVER_TIME:
            if (auto* out = reinterpret_cast<std::int64_t*>(wParam)) {
                *out = CMainClock::Instance().QueryServerTime();
            }
            return true;
        case 1334:
            AskProductReload();
            // The message goes on down the chain whatever the user answered in the box.
            chain = true;
            return true;
        case 1339:
            SendCloudDown(wParam, lParam);
            return true;
        case 1363:
            if (const HWND window = AppMainWindow()) {
                ::PostMessageW(window, WM_ALL_DIALOGS_NOTIFIED, 0, 0);
            }
            return true;
        case 1364:
            // A null list is how a failure arrives: it raises the failed event instead of the ok
            // one. The list is freed after the handlers have run.
            if (const std::unique_ptr<SStringListMessage> list = Own<SStringListMessage>(wParam)) {
                RaiseEvent(L"tp.other.callback.ok", wParam, 0);
            } else {
                RaiseEvent(L"tp.callback.failed", 0, 0);
            }
            return true;
        case WM_RZB_TELEGRAM_REQUEST:
            RunTelegram(lParam);
            chain = true;
            return true;
        case 1366:
            LoadSplitPageOf(wParam, lParam);
            return true;
        case 1368:
            // This goes straight to the one handler named by the sender, not to every global
            // handler as RaiseEvent does.
            if (auto* handler = reinterpret_cast<CDuiHandler*>(wParam)) {
                handler->OnDuiMessage(0, L"marketdynamics.open.ranking", 0, 0, lParam);
            }
            return true;
        case 1369:
            DuiSystem::NotifyAllDialogs();
            chain = true;
            return true;
        case 1370:
            // The same pattern as 1364 with another payload type: an object means ok, null means
            // failed, and the object lives until the event has been raised.
            if (const std::unique_ptr<CMessageObject> object = Own<CMessageObject>(wParam)) {
                RaiseEvent(L"tp.callback.ok", wParam, 0);
            } else {
                RaiseEvent(L"tp.callback.failed", 0, 0);
            }
            return true;
        case 1371: {
            const std::unique_ptr<CString> first = Own<CString>(wParam);
            const std::unique_ptr<CString> second = Own<CString>(lParam);
            RaiseEvent(L"tp.maindlg.W1801.callback.response", wParam, lParam);
            return true;
        }
        case 1372:
            // The one row whose result carries information: the sender gets the box's answer, so
            // it has to send the message rather than post it.
            result = ShowRequestedMessageBox(wParam);
            return true;
        case 1373:
            RaiseEvent(L"called.AverageCost.sign", wParam, lParam);
            // The string is a BSTR, so it goes back through SysFreeString and not delete, and only
            // after the handlers have read it. A null BSTR is accepted by that call.
            SysFreeString(reinterpret_cast<BSTR>(wParam));
            return true;
        case 1374:
            ::PostMessageW(reinterpret_cast<HWND>(lParam), WM_QUOTE_VALUE_REPLY, wParam, 0);
            return true;
        case 1383:
            // Unlike 1364 and 1370, a null object raises no event at all here.
            if (const std::unique_ptr<CMessageObject> object = Own<CMessageObject>(wParam)) {
                RaiseEvent(L"gw.wtmsg.response", wParam, 0);
            }
            return true;
        case 1386:
            RaiseEvent(L"sys.flash.order.update", 0, 0);
            return true;
        case WM_FLASH_ORDER_CLEARED:
            // The day's reports go before the trade side is asked again.
            CSingletonManager::GetInstance<CActiveReportCenter>()->m_mapReports.clear();
            RaiseEvent(L"requery.report.history", 0, 0);
            return true;
        case WM_TRADE_HOST_STATUS:
        case WM_TRADE_HOST_STATUS_UPDATE: {
            const std::unique_ptr<wchar_t[]> address = Own<wchar_t[]>(wParam);
            // The flag is stored in the shared connection record before the status bar is updated.
            // A null address counts as an empty text, so the state still changes without one.
            g_checkConnect.trade = static_cast<int>(lParam);
            SetTradeHostStatus(static_cast<BOOL>(lParam), address ? address.get() : L"",
                               message == WM_TRADE_HOST_STATUS_UPDATE);
            return true;
        }
        case 1394:
            // The box is modal and works on a text owned by this row, which is freed once the box
            // has closed. A null text shows nothing.
            if (const std::unique_ptr<CString> text = Own<CString>(lParam)) {
                DuiMessageBox(reinterpret_cast<CDuiObject*>(wParam), *text, kNoticeTitle, kNoticeBoxType);
            }
            return true;
        case 1414:
            ::PostMessageW(reinterpret_cast<HWND>(lParam), WM_TRADE_VALUE_REPLY, wParam, 0);
            return true;
        case 1418:
            RaiseEvent(L"tp.addlogin.ca.check", wParam, lParam);
            return true;
        case 1419:
            RaiseEvent(L"ce.addlogin.ca.check", wParam, lParam);
            return true;
        case 1420:
            RaiseEvent(L"called.stock.account", wParam, lParam);
            return true;
        case 1424:
            RaiseEvent(L"called.stock.account.apply", wParam, lParam);
            return true;
        case 1425:
            AddToastTimer(wParam, lParam);
            return true;
        default:
            return false;
    }
}

void CQXMainDlg::SetStockTitle(CControlBase* control, WPARAM text) {
    auto* titled = dynamic_cast<CControlBaseFont*>(control);
    const auto* stock = reinterpret_cast<const wchar_t*>(text);
    // Two cases leave the control as it is: a control that has no title of this kind, and a
    // missing text.
    if (titled == nullptr || stock == nullptr) {
        return;
    }
    CString title;
    // The stock text is passed as an argument and not as the format, so a percent sign in it stays
    // a plain character.
    title.Format(L"%s", stock);
    titled->SetTitle(title);
}

// Fills the sender's own list in place, so the sender must wait for the message to return. Without
// a loaded trade plug-in the list keeps its old content; otherwise it is cleared first, so old
// entries do not mix with new ones.
void CQXMainDlg::FillAccountList(WPARAM list) {
    auto* accounts = reinterpret_cast<std::vector<SAccountListRecord>*>(list);
    const TradePluginApi* trade = LoadedTrade();
    if (trade == nullptr || accounts == nullptr || trade->PQTrade_GetAccount == nullptr) {
        return;
    }
    accounts->clear();
    std::vector<CUserDetailInfo> details;
    trade->PQTrade_GetAccount(details);
    for (const CUserDetailInfo& detail : details) {
        // Only accounts whose first text is exactly "S" or "F" are listed; others are left out
        // without notice.
        if (detail.m_texts[0] != "S" && detail.m_texts[0] != "F") {
            continue;
        }
        SAccountListRecord record;
        record.m_texts = detail.m_texts;
        record.m_strName = detail.m_strName;
        // The entry under key 0 is optional. It is looked up with find so that a missing key
        // leaves the record's text at its default.
        if (const auto found = detail.m_mapText.find(0); found != detail.m_mapText.end()) {
            record.m_strText = found->second;
        }
        accounts->push_back(std::move(record));
    }
}

void CQXMainDlg::SendInventoryStock(WPARAM request, LPARAM window) {
    // Ownership is taken before the checks, so the request is freed on each way out, including
    // when no trade plug-in is loaded.
    const std::unique_ptr<SInventoryStockRequest> owned = Own<SInventoryStockRequest>(request);
    const TradePluginApi* trade = LoadedTrade();
    if (owned == nullptr || trade == nullptr || trade->PQTrade_SendInventoryStock == nullptr) {
        return;
    }
    trade->PQTrade_SendInventoryStock(owned->m_strFirst, owned->m_strSecond, owned->m_strThird,
                                      reinterpret_cast<HWND>(window));
}

void CQXMainDlg::ShowErrorBoxAndRestart() {
    // The box runs while messages are still handled, so a second 1281 can arrive before the first
    // is answered. The flag drops it instead of stacking another box.
    if (m_bErrorBoxOpen) {
        return;
    }
    m_bErrorBoxOpen = true;
    const int answer = DuiSystem::ShowDuiDialog(L"dlg_ErrMsgBox", this, CString(), TRUE);
    m_bErrorBoxOpen = false;
    const Services& services = CurrentServices();
    // The billboard is closed after the user has answered, whichever answer it was.
    if (services.closeBillboard) {
        services.closeBillboard();
    }
    if (answer == 1) {
        PostMessage(WM_RESTART_APP, 0, 0);
        PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    // Any answer other than 1 ends the dialog directly, without asking for a restart.
    EndDialog(DUI_DIALOG_NO);
}

void CQXMainDlg::StartPortfolioJob(UINT message, WPARAM request) {
    // The job owns the request from here on.
    auto* text = reinterpret_cast<CString*>(request);
    if (message == 1286) {
        CQXMainHandler::StartPortfolioDownload(text);
    } else {
        CQXMainHandler::StartPortfolioUpload(text);
    }
}

void CQXMainDlg::SetEchoServerStatus(bool lastPair, WPARAM connected, LPARAM address) {
    const std::unique_ptr<std::string> text = Own<std::string>(address);
    // Without an address nothing changes, not even the connected flag: flag and text are replaced
    // together or not at all.
    if (text == nullptr) {
        return;
    }
    const CString masked = L"(" + MaskBeforeSecondDot(CString(platform::FromUtf8(*text).c_str())) + L")";
    // Message 1289 fills the dlv pair and 1288 the ai pair; the other pair keeps its last state.
    if (lastPair) {
        g_checkConnect.dlv = static_cast<int>(connected);
        g_checkConnect.dlvText = masked;
    } else {
        g_checkConnect.ai = static_cast<int>(connected);
        g_checkConnect.aiText = masked;
    }
    SetRZBInfo();
}

void CQXMainDlg::SetQuoteServerStatus(WPARAM connected, LPARAM index) {
    const std::shared_ptr<RZB::_RZB> record = CSingletonManager::GetInstance<RZB::_RZB>();
    // The index comes from a message, so it is checked against the list: with three servers 0 to 2
    // pass, while -1 and 3 are ignored. The comparison is made on the full LPARAM, before the cast
    // to int could cut it down.
    if (record == nullptr || index < 0 || index >= static_cast<LPARAM>(record->quote.GetSize())) {
        return;
    }
    // The server's position is also kept in the shared record, so the rest of the program finds
    // the quote server this status speaks of.
    record->quote_index = static_cast<int>(index);
    const RZB::_quote_server& server = record->quote[static_cast<int>(index)];
    CString address;
    address.Format(L"%s:%d", server.ip.GetString(), server.port);
    g_checkConnect.quote = static_cast<int>(connected);
    // Only the masked form is stored, and the log line below takes its text from this field, so
    // the plain address does not reach the log from here.
    g_checkConnect.quoteAddress = L"(" + MaskAddress(address) + L")";
    SetRZBInfo();
    CString line;
    line.Format(L"更新pike斷連線狀態 IPPort=%s, connect=%d", g_checkConnect.quoteAddress.GetString(),
                static_cast<int>(connected));
    WriteLogE(line);
}

// Hands over the whole connection record, so callers must have updated their fields first. Without
// the quote plug-in the values just stay in g_checkConnect.
void CQXMainDlg::SetRZBInfo() const {
    const Services& services = CurrentServices();
    if (services.quote != nullptr && services.quote->QXDlg_SetRZBInfo != nullptr) {
        services.quote->QXDlg_SetRZBInfo(g_checkConnect);
    }
}

// Prefers the quote plug-in's log function and falls back to the shell's own log, with the same
// tag, so a line is written once either way.
void CQXMainDlg::WriteLogE(const CString& text) const {
    const Services& services = CurrentServices();
    if (services.quote != nullptr && services.quote->QXDlg_WriteLog != nullptr) {
        services.quote->QXDlg_WriteLog(text, L'E', false);
        return;
    }
    WriteLogTag(text, L'E');
}

void CQXMainDlg::RunModalAndRemove(WPARAM dialog, LPARAM handler) {
    auto* modal = reinterpret_cast<CDlgBase*>(dialog);
    if (modal == nullptr) {
        return;
    }
    // DoModal returns only when the user has closed the dialog, so the row, and a sender that
    // waits for it, is held up until then.
    modal->DoModal();
    // The dialog first: its window and posted work go before the handler.
    DuiSystem::RemoveDuiDialog(modal);
    if (auto* owned = reinterpret_cast<CDuiHandler*>(handler)) {
        DuiSystem::RemoveDuiHandler(owned);
    }
}

void CQXMainDlg::AskProductReload() {
    if (DuiMessageBox(this, L"是否要重新下載報價商品檔?\n按下[確認]會短暫斷線\n花費數秒鐘進行商品重載。",
                      L"訊息", MB_OKCANCEL) != IDOK) {
        return;
    }
    CString notes;
    notes.Format(L"%s\\USER\\UPDATE\\UpdateNote.ini", GetAppFolder().GetString());
    // A null key makes the profile call delete the whole section, so no stored version entry
    // survives. Section and timestamp are both reset before the refresh is started.
    WritePrivateProfileStringW(L"AATreeVerInfo", nullptr, nullptr, notes);
    WriteAATreeTimestamp(L"00000000000000");
    WriteLogM(L"使用者按下「重載商品資訊」");
    // Set before the refresh starts, because FinishProductReload and EndProductReload both go by
    // this mark. Set afterwards, an early end could pass without the user hearing of it.
    m_bProductReloadAsked = true;
    // The callback is allocated for the reload and handed over with the call; no pointer to it is
    // kept here, so this window must not free it.
    RefreshProductTree(new std::function<void(bool)>([](bool reloaded) { CheckProductTreeFiles(reloaded); }));
}

void CQXMainDlg::EndProductReload(bool reloaded, bool usersOwn) {
    // Before the plug-ins hear of it: their answer to 1295, 1176 and 1304
    // (1243) must not find a failed reload of the user's still marked as
    // asked for, and report it as done. The clock's daily reload that fails
    // leaves the mark: the user's reload may be waiting behind it.
    if (!reloaded && usersOwn) {
        m_bProductReloadAsked = false;
    }
    TellProductTreeReloaded(m_hWnd);
}

void CQXMainDlg::SendCloudDown(WPARAM text, LPARAM window) {
    const auto bstr = reinterpret_cast<BSTR>(text);
    const TradePluginApi* trade = LoadedTrade();
    // Sending needs the account list as well, so both functions must be there. If one is missing
    // the text is dropped, but still freed below.
    if (trade != nullptr && trade->Dlg_SendCloudDown != nullptr && trade->PQTrade_GetAccount != nullptr) {
        std::vector<CUserDetailInfo> accounts;
        trade->PQTrade_GetAccount(accounts);
        trade->Dlg_SendCloudDown(accounts, CString(bstr != nullptr ? bstr : L""),
                                 reinterpret_cast<HWND>(window));
    }
    SysFreeString(bstr);
}

void CQXMainDlg::RunTelegram(LPARAM request) {
    if (request == 0) {
        return;
    }
    // RunTelegramFunction owns the request once its timer is set.
    if (timeSetEvent(1, 0, &RunTelegramFunction, static_cast<DWORD_PTR>(request), TIME_ONESHOT) == 0) {
        delete reinterpret_cast<SRZBTCPMessageInfo*>(request);
        WriteLog(L"the telegram function could not be started", LogError);
    }
}

void CQXMainDlg::LoadSplitPageOf(WPARAM control, LPARAM pages) {
    // The pair is taken before the control is checked, so it is freed even when there is no
    // control to load the pages into.
    const std::unique_ptr<std::pair<CString, CString>> owned = Own<std::pair<CString, CString>>(pages);
    if (auto* target = reinterpret_cast<CControlBase*>(control); target != nullptr && owned != nullptr) {
        target->LoadSplitPage(owned->first, owned->second);
    }
}

LRESULT CQXMainDlg::ShowRequestedMessageBox(WPARAM request) {
    // The request belongs to the sender and is only read. A null request shows no box and answers
    // 0.
    const auto* box = reinterpret_cast<const SMessageBoxRequest*>(request);
    if (box == nullptr) {
        return 0;
    }
    return DuiMessageBox(box->m_pParent, box->m_strText, box->m_strTitle, box->m_nType, box->m_nWidth,
                         box->m_nHeight);
}

void CQXMainDlg::AddToastTimer(WPARAM timerId, LPARAM interval) {
    // The two arguments differ in ownership: the interval is a heap int freed here, while the
    // target for the id stays the sender's. Without an interval no timer is made and the target is
    // not written.
    const std::unique_ptr<int> elapse = Own<int>(interval);
    if (elapse == nullptr) {
        return;
    }
    const UINT id = DuiSystem::AddDuiTimer(static_cast<UINT>(*elapse), L"PQ_TRADE_TOAST_TIMER", 1);
    if (auto* out = reinterpret_cast<int*>(timerId)) {
        *out = static_cast<int>(id);
    }
}

void CQXMainDlg::OpenMemberCentre() {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"win_memberCenter", nullptr, CString(), TRUE);
    if (dialog == nullptr) {
        return;
    }
    const CString parameter = L"1pc_v1101";
    dialog->SetCreateParam(parameter);
    CSingletonManager::GetInstance<CBehaviorAnalysis>()->AddBehaviorKey(parameter);
    auto* handler = new DuiHandlerMemberCenter(dialog);
    // The handler is tied to the dialog and registered before DoModal, so it is in place when the
    // dialog starts to run.
    handler->SetDuiObject(dialog);
    DuiSystem::RegisterDuiHandler(dialog, handler, CString(), FALSE);
    const INT_PTR result = dialog->DoModal();
    // Cleaned up in the same order as in RunModalAndRemove, dialog before handler, and before the
    // result is looked at, so both ways out leave nothing registered.
    DuiSystem::RemoveDuiDialog(dialog);
    DuiSystem::RemoveDuiHandler(handler);
    // Only result 1 asks for a restart; any other way of closing the centre leaves the program
    // running.
    if (result != 1) {
        return;
    }
    if (const HWND window = AppMainWindow()) {
        ::PostMessageW(window, WM_RESTART_APP, 0, 0);
        ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

// ---- The second table --------------------------------------------------------------------

LRESULT CQXMainDlg::HandleSecondMessages(UINT message, WPARAM wParam, LPARAM lParam) {
    // These ids are checked before the switch, so a case for one of them below would not be
    // reached.
    for (const UINT broadcast : kViewBroadcasts) {
        if (message == broadcast) {
            PostToHostedViews(message, wParam, lParam);
            return 1;
        }
    }
    const Services& services = CurrentServices();
    switch (message) {
        case 1194:
            // The id is changed and lParam is fixed at 1, whatever the sender passed; only wParam
            // goes through.
            PostToHostedViews(WM_VIEW_REFRESH, wParam, 1);
            return 1;
        case 1199:
            PostToNewsBody(wParam, lParam);
            return 1;
        // Taken without any action, which keeps it from the dialog base.
        case 1200:
            return 1;
        case 1228:
            OpenOrder(wParam, lParam);
            return 1;
        case 1229:
            // The flag and the handler's copy are cleared before the bar is hidden, as they are
            // set before it is shown in OpenOrder.
            SetOrderWindowOpen(false);
            ShowOrderBar(FALSE);
            return 1;
        case 1238:
            // Busy requests nest, so each 1238 needs its own 1239: after two of the first and one
            // of the second the window is still busy.
            ++m_nBusyCount;
            SetBusy(true);
            return 1;
        case 1239:
            EndBusy();
            return 1;
        case 1242:
            // Deletes an order record that is sent back to this window; a null record does no
            // harm.
            delete reinterpret_cast<SOrderRecord*>(wParam);
            return 1;
        case 1243:
            FinishProductReload(wParam, lParam);
            return 1;
        case WM_SHOW_ORDER_BAR:
            ShowOrderBarNow();
            return 1;
        case WM_RESTORE_FULL_LAYOUT:
            // The two values are bottom margins: -176 leaves 143 units more below the layout than
            // -33, and that strip is the room for the order bar.
            SetFullLayoutBottom(-33);
            return 1;
        case WM_CHANGE_FULL_LAYOUT:
            SetFullLayoutBottom(-176);
            return 1;
        case 1268:
            ShowTextBox(wParam, lParam, kNoticeTitle);
            return 1;
        case 1324: {
            const std::unique_ptr<wchar_t[]> code = Own<wchar_t[]>(wParam);
            if (code != nullptr) {
                // The array is turned into a CString for the call, and the original is freed at
                // the end of this block.
                SendTickList(code.get(), reinterpret_cast<CDuiHandler*>(lParam));
            }
            return 1;
        }
        case 1378:
            ShowTextBox(wParam, lParam, L"個股狀態顯示");
            return 1;
        case 1402:
            // The counterpart of 1207 for the control registered by 1404; it moves no focus and
            // closes no price dialog.
            if (CControlBase* control = LiveControl(m_pQuoteTitleControl)) {
                SetStockTitle(control, wParam);
            }
            PostMessage(WM_STOCK_TITLE_CHANGED, wParam, lParam);
            return 1;
        case 1403:
            // Only the address is stored and nothing is owned. Each use goes through LiveControl,
            // so a control that has ended since, or a null registration, simply gets no title.
            m_pStockTitleControl = reinterpret_cast<CControlBase*>(wParam);
            return 1;
        case 1404:
            m_pQuoteTitleControl = reinterpret_cast<CControlBase*>(wParam);
            return 1;
        case 1405:
        case 1409:
            // Stored before the pop-up opens, because the pop-up uses it as its parent object. It
            // is replaced even when no stock text came along.
            m_pAnchorControl = reinterpret_cast<CControlBase*>(wParam);
            if (const auto* stock = reinterpret_cast<const wchar_t*>(lParam)) {
                OpenPriceDialog(stock, message == 1405 ? L"S" : L"F");
            }
            return 1;
        case 1406:
        case 1408:
            if (services.quote != nullptr && services.quote->QXDlg_ControlFUZZYVIew != nullptr) {
                services.quote->QXDlg_ControlFUZZYVIew(reinterpret_cast<CDuiEdit*>(wParam),
                                                       static_cast<int>(lParam), message == 1406 ? 1 : 3);
            }
            return 1;
        case 1407:
            if (const TradePluginApi* trade = LoadedTrade();
                trade != nullptr && trade->PQTrade_SetAllStockProfile != nullptr &&
                services.quote != nullptr && services.quote->QXDlg_GetAllStockProfile != nullptr) {
                trade->PQTrade_SetAllStockProfile(services.quote->QXDlg_GetAllStockProfile());
            }
            return 1;
        case 1410:
        case 1411:
            if (const auto* code = reinterpret_cast<const wchar_t*>(lParam)) {
                StepPriceByTick(reinterpret_cast<CDuiEdit*>(wParam), code, message == 1410);
            }
            return 1;
        case 1415:
            OpenTradeQuery(wParam, lParam);
            return 1;
        default:
            return 0;
    }
}

void CQXMainDlg::PostToHostedViews(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Every live view gets the same two values and reads them after this call has returned, so no
    // single view can take over a pointer passed in them.
    for (CWnd* view : CDuiMyView::GetHostedWindows()) {
        if (view != nullptr && view->GetSafeHwnd() != nullptr) {
            ::PostMessageW(view->GetSafeHwnd(), message, wParam, lParam);
        }
    }
}

void CQXMainDlg::PostToNewsBody(WPARAM wParam, LPARAM lParam) {
    CDlgBase* news = DuiSystem::GetDuiDialogByName(L"dlg_news");
    // The news dialog is opened on demand, without waiting for it to close, and then looked up by
    // name again, since the body control is needed in the same call. If it still cannot be found,
    // the message ends here.
    if (news == nullptr) {
        DuiSystem::ShowDuiDialog(L"dlg_news", this, CString(), FALSE, 999);
        news = DuiSystem::GetDuiDialogByName(L"dlg_news");
    }
    if (news == nullptr) {
        return;
    }
    if (auto* body = dynamic_cast<CDuiNativeWnd*>(news->GetControl(L"view_newsbody"));
        body != nullptr && body->GetNativeHwnd() != nullptr) {
        ::PostMessageW(body->GetNativeHwnd(), WM_ADD_PATCH_NODE, wParam, lParam);
    }
}

void CQXMainDlg::OpenOrder(WPARAM record, LPARAM mode) {
    auto* order = reinterpret_cast<SOrderRecord*>(record);
    if (order == nullptr) {
        return;
    }
    // The presence of this control is the test for lite mode. There the order gets a window of its
    // own, and the record is posted to the application's main window instead of the order bar.
    if (GetControl(L"layout_lite") != nullptr) {
        DuiSystem::CreateDuiDialog(L"win_stock_order", nullptr, L"Win_Stock_order", FALSE);
        const HWND window = AppMainWindow();
        // A successful post passes the record to the receiver. Without a window, or when the post
        // fails, it is still ours and is deleted.
        if (window == nullptr || !::PostMessageW(window, WM_SHOW_LITE_ORDER, record, 0)) {
            delete order;
        }
        return;
    }
    // Mode 1 opens the order bar even while busy. With another mode a busy window only queues the
    // record: the bar is not shown and the open flag is not set.
    if (m_bBusy && mode != 1) {
        // Busy: the order waits its turn in the queue.
        if (!PostMessage(WM_SHOW_LITE_ORDER, record, 0)) {
            delete order;
        }
        return;
    }
    SetOrderWindowOpen(true);
    ShowOrderBar(TRUE, order);
}

void CQXMainDlg::ShowOrderBar(BOOL show, SOrderRecord* record) {
    if (!show) {
        // Hiding changes the button and the bar only. The height of the full layout is not touched
        // here; message 1265 gives it back.
        if (auto* button = dynamic_cast<CControlBaseFont*>(GetControl(L"statusbar_btn_order"))) {
            button->SetTitle(L"開啟下單");
            button->SetAttribute(L"skin", L"IDB_BT_OPENORDER", FALSE);
        }
        if (CControlBase* bar = GetControl(L"order_bar")) {
            bar->SetControlVisible(FALSE);
        }
        return;
    }
    // Room is made only for a record whose flag is set. Posted messages keep their order, so the
    // layout shrinks first, then the bar shows, and then the record arrives.
    if (record != nullptr && record->m_nFlag != 0) {
        PostMessage(WM_CHANGE_FULL_LAYOUT, 0, 0);
    }
    if (GetControl(L"order_bar") == nullptr) {
        // Nobody takes the record: it ends here.
        delete record;
        return;
    }
    PostMessage(WM_SHOW_ORDER_BAR, 0, 0);
    // A null record is posted as well, so the bar can open without an order; the receiver has to
    // expect 0. When the post fails the record comes back to us, and deleting null is harmless.
    if (!PostMessage(WM_SHOW_LITE_ORDER, reinterpret_cast<WPARAM>(record), 0)) {
        delete record;
    }
}

void CQXMainDlg::SetBusy(bool busy) {
    m_bBusy = busy;
    // The mirror is empty once ReleaseMainHandler has removed the handler, so it is tested on each
    // change.
    if (m_busyMirror) {
        m_busyMirror(busy);
    }
}

void CQXMainDlg::EndBusy() {
    // The count does not go below zero. From 2 it drops to 1 and the window stays busy; from 1 it
    // drops to 0 and busy ends. An extra 1239 at 0 only reports not busy again.
    if (m_nBusyCount > 0) {
        --m_nBusyCount;
        if (m_nBusyCount > 0) {
            return;
        }
    }
    SetBusy(false);
}

void CQXMainDlg::FinishProductReload(WPARAM wParam, LPARAM lParam) {
    if (m_bProductReloadAsked) {
        // The mark is cleared before the modal box opens, so another 1243 that arrives while the
        // box is up does not announce the same reload twice.
        m_bProductReloadAsked = false;
        SYSTEMTIME now{};
        GetLocalTime(&now);
        CString time;
        time.Format(L"[%04d/%02d/%02d] %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                    now.wMinute, now.wSecond);
        CString text;
        text.Format(L"%s\n\n商品重載完成!", time.GetString());
        DuiMessageBox(this, text, kNoticeTitle, kNoticeBoxType);
        WriteLogM(L"商品重載成功!");
    }
    // The views are told after every reload, asked for by the user or not. When the box was shown
    // they hear of it only after it was closed.
    PostToHostedViews(WM_PRODUCTS_RELOADED, wParam, lParam);
}

void CQXMainDlg::ShowOrderBarNow() {
    if (CControlBase* bar = GetControl(L"order_bar"); bar != nullptr && !bar->GetVisible()) {
        bar->SetControlVisible(TRUE);
    }
    // The button is updated even when the bar was already visible, so its text and skin match the
    // bar; the hide branch of ShowOrderBar sets the opposite pair.
    if (auto* button = dynamic_cast<CControlBaseFont*>(GetControl(L"statusbar_btn_order"))) {
        button->SetTitle(L"關閉下單");
        button->SetAttribute(L"skin", L"IDB_BT_CLOSEORDER", FALSE);
    }
}

void CQXMainDlg::SetFullLayoutBottom(int bottom) {
    CControlBase* layout = GetControl(L"layout_full");
    // Only modes 0 and 1 are laid out here; in lite mode the request is ignored.
    if (layout == nullptr || (m_nMode != 0 && m_nMode != 1)) {
        return;
    }
    CString pos;
    // Only the top depends on the mode: mode 0 with -33 gives "3,75,-3,-33", and mode 1 with -176
    // gives "3,40,-3,-176".
    pos.Format(L"3,%d,-3,%d", m_nMode == 0 ? 75 : 40, bottom);
    layout->SetAttribute(L"pos", pos, FALSE);
    layout->OnPositionChange();
}

void CQXMainDlg::ShowTextBox(WPARAM dialog, LPARAM text, const wchar_t* title) {
    // The text is owned for as long as the modal box is open and freed afterwards; a null text
    // shows no box.
    const std::unique_ptr<wchar_t[]> owned = Own<wchar_t[]>(text);
    if (owned != nullptr) {
        DuiMessageBox(reinterpret_cast<CDuiObject*>(dialog), owned.get(), title, kNoticeBoxType);
    }
}

void CQXMainDlg::OpenTradeQuery(WPARAM wParam, LPARAM table) {
    static constexpr const wchar_t* kNames[] = {L"Win_stock_trade_query", L"Win_fo_trade_query",
                                                L"Win_sub_trade_query"};
    static constexpr const wchar_t* kLayouts[] = {L"win_stock_trade_query", L"win_fo_trade_query",
                                                  L"win_sub_trade_query"};
    // The value indexes both name tables, so they must keep the same order and length, and this
    // limit has to follow when a row is added.
    if (table < 0 || table > 2) {
        return;
    }
    CDlgBase* query = DuiSystem::GetDuiDialogByName(kNames[table]);
    // An open query window is reused and only brought forward. One that is still registered but
    // has no window handle counts as absent and is created anew.
    if (query == nullptr || query->GetSafeHwnd() == nullptr) {
        query = DuiSystem::CreateDuiDialog(kLayouts[table], nullptr, kNames[table], FALSE);
    }
    if (query != nullptr && query->GetSafeHwnd() != nullptr) {
        query->ShowWindow(SW_SHOW);
        query->SetFocus();
    }
    // Raised after the window was found or created, so that handlers made with it can already hear
    // which table to show.
    RaiseEvent(L"TradeQuery.ChangeTable", wParam, 0);
}

// Looks for the address in the control trees of all registered dialogs, and returns it only when
// found. The stored pointer itself is not followed, so callers must use the result and not their
// own copy.
CControlBase* CQXMainDlg::LiveControl(CControlBase* control) const {
    if (control == nullptr) {
        return nullptr;
    }
    for (int index = 0; index < DuiSystem::GetDuiDialogCount(); ++index) {
        CDlgBase* dialog = DuiSystem::GetDuiDialog(index);
        if (dialog == nullptr) {
            continue;
        }
        // A dialog keeps its controls in two lists, body and base, and a registered control may
        // sit in either, at any depth.
        for (auto* controls : {&dialog->GetBodyControls(), &dialog->GetBaseControls()}) {
            for (CControlBase* child : *controls) {
                if (child == control || ContainsControl(child, control)) {
                    return control;
                }
            }
        }
    }
    return nullptr;
}
