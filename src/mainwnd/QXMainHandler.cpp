#include "mainwnd/QXMainHandler.h"

#include <cwchar>
#include <memory>
#include <string>
#include <utility>

#include "core/log/Log_File.h"
#include "core/system/MainDialogWindow.h"
#include "mainwnd/PluginHost.h"
#include "mainwnd/QXDlg.h"
#include "mainwnd/QXMainDlg.h"
#include "mainwnd/ToolbarSplit.h"
#include "platform/profile/Profile.h"
#include "platform/string/Numeric.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/window/Message.h"
#include "platform/window/MessageBox.h"
#include "startup/MemberTelegrams.h"
#include "startup/ProductTree.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiIpcMessage.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr wchar_t kClassText[] = L"CPQTradeMain";
constexpr wchar_t kSkinSection[] = L"Skin";
// How far the main menu's left edge lies left of the button's right edge.
constexpr int kMenuLeftOfButton = 75;

// The named timers of the main window and what the quote plug-in is told.
struct ForwardedTimer {
    const wchar_t* name;
    UINT pluginTimer;
};
constexpr ForwardedTimer kForwardedTimers[] = {
    {L"WM_TIMER_SEC", 1147},
    {L"WM_TIMER_GET_LAST_NEWS", 1195},
    {L"WM_TIMER_DDE", 1178},
};

// One-shot layout timers: the message each posts before it goes.
struct LayoutTimer {
    const wchar_t* name;
    UINT message;
};
constexpr LayoutTimer kLayoutTimers[] = {
    {L"RESTORE_FULL_LAYOUT", WM_RESTORE_FULL_LAYOUT},
    {L"CHANGE_FULL_LAYOUT", WM_CHANGE_FULL_LAYOUT},
    {L"SHOW_ORDER_LAYOUT", WM_SHOW_ORDER_BAR},
};

CDlgBase* DialogOf(CDuiObject* object) {
    return dynamic_cast<CDlgBase*>(object);
}

// A control of the main window, in its body or its title bar.
CControlBase* FindMainControl(CDlgBase* dialog, const CString& name) {
    if (CControlBase* control = dialog->GetControl(name)) {
        return control;
    }
    return dialog->GetBaseControl(name);
}

// Posts a heap result to the main dialog published when the job ends (a
// display-mode switch during the job made a new one); the result is freed
// here when no main dialog took it. Any thread.
template <typename T>
void PostResultToMainDialog(UINT message, std::unique_ptr<T> result) {
    if (PostToMainDialogWindow(message, reinterpret_cast<WPARAM>(result.get()), 0)) {
        result.release();  // the receiver's now
    }
}

// ---- Portfolio jobs ---------------------------------------------------------------------

struct PortfolioJob {
    std::unique_ptr<CString> request;
};

void CALLBACK PortfolioDownloadProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    std::unique_ptr<PortfolioJob> job(reinterpret_cast<PortfolioJob*>(user));
    std::string reply;
    TCPMemberGetPortfolio(*job->request, reply);
    PostResultToMainDialog(WM_PORTFOLIO_DOWNLOADED, std::make_unique<CStringA>(reply.c_str()));
}

void CALLBACK PortfolioUploadProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    std::unique_ptr<PortfolioJob> job(reinterpret_cast<PortfolioJob*>(user));
    std::string reply;
    if (!TCPMemberSetPortfolio(*job->request, reply)) {
        PostResultToMainDialog(
            WM_SHOW_MESSAGE,
            std::make_unique<CString>(L"自選股上傳失敗!\n請確認您的網路是否正常，\n或稍後再進行編輯，謝謝!"));
        WriteLogTag(L"上傳自選股失敗 => 網路異常!", L'E');
    }
    PostResultToMainDialog(WM_PORTFOLIO_UPLOADED, std::make_unique<CStringA>(reply.c_str()));
}

void StartPortfolioJob(CString* request, LPTIMECALLBACK proc) {
    auto job = std::make_unique<PortfolioJob>();
    job->request.reset(request);
    if (job->request == nullptr) {
        return;
    }
    if (timeSetEvent(1, 1, proc, reinterpret_cast<DWORD_PTR>(job.get()), TIME_ONESHOT) != 0) {
        job.release();  // the timer thread's now
    } else {
        WriteLog(L"the portfolio job could not be started", LogError);
    }
}

// ---- Product-tree reload job ------------------------------------------------------------

struct TreeReloadJob {
    bool usersOwn = false;  // the user's reload, whose callback the handler keeps
};

void CALLBACK TreeReloadProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    std::unique_ptr<TreeReloadJob> job(reinterpret_cast<TreeReloadJob*>(user));
    // Reloads asked for in quick succession share the tree list: they run
    // one after the other.
    const bool reloaded = ReloadAATreeList([] {
        CString code;
        CString connectionError;
        return TCPRZBGetAATree(code, connectionError) == 0;
    });
    // The main dialog published now hears of the end, as after a REST
    // reload: a display-mode switch during the downloads made a new one.
    // It hears first and tells the plug-ins itself (1295, 1176, 1304, and
    // the log line), before 1349: a failure must end the reload the user
    // asked for before their answer (1243) can report it as done. The send
    // waits as long as the UI thread takes, which never waits for this job;
    // a dialog that goes meanwhile refuses it.
    const WPARAM outcome = reloaded ? 1 : 0;
    const LPARAM whose = job->usersOwn ? 1 : 0;
    LRESULT answer = 0;
    if (SendToMainDialogWindow(ProductTreeReloadedMessage(), outcome, whose, INFINITE, answer) !=
            MainDialogSend::Answered ||
        answer == 0) {
        WriteProductTreeLog(L"更新多筆下單商品失敗", L'M');
    }
    PostToMainDialogWindow(WM_AA_TREE_RELOADED, outcome, whose);
}

}  // namespace

CQXMainHandler::CQXMainHandler(const CString& settingsFile, const QuotePluginApi* quote)
    : m_strSettingsFile(settingsFile), m_pQuote(quote) {}

CQXMainHandler::~CQXMainHandler() {
    // During the toolkit's shut-down it is already gone and nothing is found.
    DuiSystem::RemoveDuiHandler(m_pToolbarSplit);
}

void CQXMainHandler::OnInit() {
    DuiSystem::Instance()->InitTray(this, CString(), CString(), CString());
    CDlgBase* dialog = DialogOf(GetDuiObject());
    if (dialog != nullptr && FindMainControl(dialog, L"toolbar.split") != nullptr) {
        m_pToolbarSplit = new CToolbarSplit;
        DuiSystem::RegisterDuiHandler(dialog, m_pToolbarSplit, L"toolbar.split", TRUE);
    }
}

CWnd* CQXMainHandler::MainWindow() const {
    return dynamic_cast<CWnd*>(GetDuiObject());
}

void CQXMainHandler::PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (CWnd* window = MainWindow()) {
        window->PostMessage(message, wParam, lParam);
    }
}

LRESULT CQXMainHandler::OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
    if (const LRESULT base = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return base;
    }
    if (message != MSG_MOUSE_MOVE) {
        CString line;
        line.Format(L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", kClassText, controlId,
                    controlName.GetString(), message, static_cast<int>(wParam), static_cast<int>(lParam));
        DuiSystem::LogEvent(DuiLogger::LevelDebug, L"%s", line.GetString());
    }
    // The hand-off of a second instance comes as control 100 without a name
    // and with the application's resource id; a control of that id (menu
    // rows are numbered from 100) is not one, and its lParam no block.
    if (controlId == static_cast<UINT>(DuiIpcMessage::kControlId) && controlName.IsEmpty() &&
        wParam == static_cast<WPARAM>(DuiSystem::Instance()->GetAppResourceId())) {
        return OnCommandLine(lParam);
    }
    if (controlName == L"skin.wnd") {
        return SkinSetting(message, wParam, lParam);
    }
    if (controlName == L"order.main.close" && message == MSG_MOUSE_LDOWN) {
        return OnOrderButton(false);
    }
    if (controlName == L"statusbar_btn_order" && message == MSG_MOUSE_LDOWN) {
        return OnOrderButton(true);
    }
    if (controlName == L"statusbar_btn_active" && message == MSG_BUTTON_UP) {
        return 1;
    }
    if (controlName == L"button.menu" && message == MSG_BUTTON_UP) {
        return ShowMainMenu(controlName);
    }
    // The system bar's member button, or its entry of the "more" menu: the
    // main window opens the member centre with its handler after this
    // click has been handled.
    if (controlName == L"systembar_member" && message == MSG_BUTTON_UP) {
        PostToMainWindow(WM_OPEN_MEMBER_CENTRE);
        return 1;
    }
    if ((controlName == L"menuitem_mode.normal.mode" || controlName == L"menuitem_mode.single.line.mode" ||
         controlName == L"menuitem_mode.lite.mode") &&
        message == MSG_BUTTON_UP) {
        return SwitchMode(controlName);
    }
    if (controlName.Find(L"menuitem_split.") == 0 && message == MSG_BUTTON_UP) {
        return ApplySplitItem(controlName);
    }
    if (controlName.Find(L"tray.") == 0 && message == MSG_BUTTON_UP) {
        auto* mainDialog = dynamic_cast<CQXMainDlg*>(DialogOf(GetDuiObject()));
        if (mainDialog != nullptr && mainDialog->OnTrayMenuItem(controlName)) {
            return 1;
        }
    }
    if (controlName == L"Reconnect.TCPRZBGetAATree") {
        return OnReconnectProductTree(lParam);
    }
    return 0;
}

LRESULT CQXMainHandler::OnCommandLine(LPARAM lParam) {
    auto* block = reinterpret_cast<DuiIpcMessage*>(lParam);
    const CString text = block != nullptr ? block->GetInfo() : CString();
    CDlgBase* dialog = DialogOf(GetDuiObject());
    if (dialog == nullptr) {
        dialog = DuiSystem::GetDuiDialogByName(L"dlg_main");
    }
    if (!text.IsEmpty()) {
        ::MessageBoxW(dialog != nullptr ? dialog->GetSafeHwnd() : nullptr, L"執行了Command Line參數:" + text,
                      L"訊息通知", MB_ICONINFORMATION | MB_OK);
        return 1;
    }
    if (dialog != nullptr) {
        dialog->SetForegroundWindow();
        dialog->ShowWindow(SW_SHOWNORMAL);
        dialog->ShowWindow(SW_SHOW);
        dialog->BringWindowToTop();
    }
    return 1;
}

LRESULT CQXMainHandler::OnOrderButton(bool toggle) {
    if (m_bOrderWindowOpen) {
        m_bOrderWindowOpen = false;
        PostToMainWindow(WM_RESTORE_FULL_LAYOUT);
        PostToMainWindow(WM_CLOSE_ORDER_WINDOW);
        return 1;
    }
    if (!toggle) {
        return 1;
    }
    CWnd* window = MainWindow();
    if (window == nullptr) {
        return 1;
    }
    auto record = std::make_unique<SOrderRecord>();
    record->m_texts[0] = "I";
    window->PostMessage(WM_CHANGE_FULL_LAYOUT, 0, 0);
    if (window->PostMessage(WM_OPEN_ORDER_WINDOW, reinterpret_cast<WPARAM>(record.get()), 1)) {
        record.release();  // the main window's now
        m_bOrderWindowOpen = true;
    }
    return 1;
}

LRESULT CQXMainHandler::OnReconnectProductTree(LPARAM lParam) {
    if (auto* callback = reinterpret_cast<TreeCallback*>(lParam)) {
        m_pTreeCallback.reset(callback);
    }
    auto job = std::make_unique<TreeReloadJob>();
    job->usersOwn = lParam != 0;
    if (timeSetEvent(1, 1, &TreeReloadProc, reinterpret_cast<DWORD_PTR>(job.get()), TIME_ONESHOT) != 0) {
        job.release();  // the timer thread's now
    }
    return 1;
}

void CQXMainHandler::OnProductTreeReloaded(bool reloaded, bool usersOwn) {
    // The clock's daily reload has no callback: the kept one waits for the
    // end of the user's reload.
    if (!usersOwn) {
        return;
    }
    std::unique_ptr<TreeCallback> callback = std::move(m_pTreeCallback);
    if (callback != nullptr && *callback) {
        (*callback)(reloaded);
    }
}

void CQXMainHandler::StartPortfolioDownload(CString* request) {
    StartPortfolioJob(request, &PortfolioDownloadProc);
}

void CQXMainHandler::StartPortfolioUpload(CString* request) {
    StartPortfolioJob(request, &PortfolioUploadProc);
}

void CQXMainHandler::OnTimer(UINT, const CString& timerName) {
    for (const ForwardedTimer& timer : kForwardedTimers) {
        if (timerName == timer.name) {
            if (m_pQuote != nullptr && m_pQuote->QXDlg_OnTimer != nullptr) {
                m_pQuote->QXDlg_OnTimer(timer.pluginTimer);
            }
            return;
        }
    }
    for (const LayoutTimer& timer : kLayoutTimers) {
        if (timerName == timer.name) {
            PostToMainWindow(timer.message);
            DuiSystem::RemoveDuiTimerByName(timerName);
            return;
        }
    }
}

void CQXMainHandler::SaveLayoutAndSplitState() {
    CDlgBase* dialog = DialogOf(GetDuiObject());
    if (dialog == nullptr) {
        return;
    }
    if (auto* layout = dynamic_cast<CDuiPanel*>(FindMainControl(dialog, L"layout_full"))) {
        if (m_pQuote != nullptr && m_pQuote->QXDlg_SaveLayoutSetting != nullptr) {
            m_pQuote->QXDlg_SaveLayoutSetting(layout);
        }
    }
    CToolbarSplit::SaveState(FindMainControl(dialog, L"toolbar.split"));
}

void CQXMainHandler::OnCloseCheck() {
    SaveLayoutAndSplitState();
}

LRESULT CQXMainHandler::SkinSetting(UINT message, WPARAM wParam, LPARAM lParam) {
    const wchar_t* const file = m_strSettingsFile.GetString();
    switch (message) {
        case 1:
            if (auto* kind = reinterpret_cast<int*>(wParam)) {
                *kind = static_cast<int>(GetPrivateProfileIntW(kSkinSection, L"BkType", 0, file));
            }
            return 1;
        case 2:
            if (lParam == 0) {
                return 1;
            }
            if (wParam == 0) {
                *reinterpret_cast<int*>(lParam) =
                    static_cast<int>(GetPrivateProfileIntW(kSkinSection, L"BkPicRes", 0, file));
            } else if (wParam == 1) {
                *reinterpret_cast<int*>(lParam) =
                    static_cast<int>(GetPrivateProfileIntW(kSkinSection, L"BkColor", 0, file));
            } else if (wParam == 2) {
                wchar_t buffer[512] = {};
                GetPrivateProfileStringW(kSkinSection, L"BkPicFile", L"", buffer, 512, file);
                *reinterpret_cast<CString*>(lParam) = buffer;
            }
            return 1;
        case 3: {
            CString value;
            value.Format(L"%d", static_cast<int>(wParam));
            WritePrivateProfileStringW(kSkinSection, L"BkType", value, file);
            if (wParam == 0 || wParam == 1) {
                value.Format(L"%d", static_cast<int>(lParam));
                WritePrivateProfileStringW(kSkinSection, wParam == 0 ? L"BkPicRes" : L"BkColor", value, file);
            } else if (wParam == 2 && lParam != 0) {
                WritePrivateProfileStringW(kSkinSection, L"BkPicFile",
                                           reinterpret_cast<const wchar_t*>(lParam), file);
            }
            return 1;
        }
        default:
            return 0;
    }
}

LRESULT CQXMainHandler::ShowMainMenu(const CString& buttonName) {
    SaveLayoutAndSplitState();
    CDlgBase* dialog = DialogOf(GetDuiObject());
    CControlBase* button = dialog != nullptr ? FindMainControl(dialog, buttonName) : nullptr;
    if (button == nullptr) {
        return 1;
    }
    const CRect rect(button->GetRect());
    int shift = kMenuLeftOfButton;
    DpiScale(shift);
    POINT corner{rect.right - shift, rect.bottom};
    button->ClientToScreen(corner);
    // Ours until its window exists; a menu that got none is deleted there.
    auto owned = std::make_unique<CDuiMenu>(DuiSystem::GetDefaultFont(CString()), 14, 0);
    owned->SetAutoClose(FALSE);
    owned->SetParent(button);
    CDuiMenu* menu = CDlgPopup::GiveToWindow(std::move(owned), [&](CDuiMenu& made) {
        return made.LoadXmlFile(L"menu_main", dialog, corner.x, corner.y, MSG_POPUP_MENU);
    });
    if (menu == nullptr) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"Main menu could not be opened");
        return 1;
    }
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoClose(TRUE);
    return 1;
}

LRESULT CQXMainHandler::SwitchMode(const CString& itemName) {
    int mode = 2;
    if (itemName == L"menuitem_mode.normal.mode") {
        mode = 0;
    } else if (itemName == L"menuitem_mode.single.line.mode") {
        mode = 1;
    }
    if (auto* dialog = dynamic_cast<CQXMainDlg*>(GetDuiObject())) {
        dialog->SwitchMode(mode);
    }
    return 1;
}

LRESULT CQXMainHandler::ApplySplitItem(const CString& itemName) {
    CDlgBase* dialog = DialogOf(GetDuiObject());
    if (dialog == nullptr) {
        return 1;
    }
    CControlBase* splitButton = FindMainControl(dialog, L"dlg.split.btn");
    const UINT splitButtonId = splitButton != nullptr ? static_cast<UINT>(splitButton->GetID()) : 0;
    const CString item = itemName.Mid(static_cast<int>(std::wcslen(L"menuitem_split.")));
    CString button;
    CString skin;
    UINT controlId = 0;
    if (item == L"custom" || item == L"save") {
        button = L"toolbar.split." + item;
        controlId = splitButtonId;
    } else if (item == L"reset") {
        button = L"toolbar.split.reset";
    } else {
        const int number = _wtoi(item);
        CString digits;
        digits.Format(L"%d", number);
        if (number < 1 || number > 10 || digits != item) {
            return 0;
        }
        button.Format(L"toolbar.split.%02d", number);
        skin.Format(L"IDB_PC_NAVI_ICON_STYLE%02d", number);
    }
    if (!skin.IsEmpty() && splitButton != nullptr) {
        splitButton->SetAttribute(L"skin", skin, FALSE);
    }
    if (auto* layout = dynamic_cast<CDuiPanel*>(FindMainControl(dialog, L"layout_full"))) {
        CDuiHandler* previous = layout->GetDuiHandler();
        auto split = std::make_unique<CToolbarSplit>();
        layout->SetDuiHandler(split.get());
        split->OnDuiMessage(controlId, button, MSG_BUTTON_UP, 0, 0);
        layout->RestoreDuiHandler(previous);
    }
    return 1;
}
