// QXQuote: the quote plug-in. It exports every function of the quote side of
// the plug-in contract, logs each call, keeps what the shell hands over and
// answers the shell's requests for views and panel handlers of its own
// kinds ("quote..." views, "DuiHandlerQuote..." handlers) with simple views.
// Once the first main window is shown it connects to its quote host,
// reporting each step to the application's main window, which hands them to
// the billboard. It holds no quote data.

#include <iterator>
#include <memory>
#include <type_traits>

#include "PluginView.h"
#include "core/tables/OpenUIBaseInfo.h"
#include "mainwnd/PluginContract.h"
#ifdef QXQUOTE_SCRIPTED_MAIN
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mainwnd/QXMainDlg.h"
#include "platform/string/Encoding.h"
#include "platform/window/InputRouter.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiLoginAnnouncement.h"
#include "ui/widgets/SliderPane.h"
#endif
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/system/VersionInfo.h"
#include "platform/window/Message.h"

LUMORA_PRODUCT_VERSION(LUMORA_VERSION_TEXT)

#define QUOTE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const wchar_t* kPluginName = L"QXQuote";

// What the shell handed over; UI thread only.
struct QuoteState {
    DuiSystem* toolkit = nullptr;
    unsigned int templateId = 0;
    IDuiDialogBuilder* builder = nullptr;
    CSingletonManager* registry = nullptr;
    CWnd* mainWnd = nullptr;
    checkconnect::_checkConnect* connection = nullptr;
    RZB::AlertCondition* alerts = nullptr;
    qxsystem::_systemInfo systemInfo;
};

QuoteState& State() {
    static QuoteState state;
    return state;
}

// The opaque table the shell passes on to the trade plug-in.
struct StockProfileTable {
    std::vector<CString> codes;
};

bool StartsWith(const wchar_t* text, const wchar_t* prefix) {
    return text != nullptr && CString(text).Find(prefix) == 0;
}

// ---- The quote host connection ----------------------------------------------
// Each step of the connection goes to the application's main window as a
// progress line (1184 with a heap CString that belongs to the receiver once
// posted), and the end as 1191. This plug-in has no quote host: the steps
// follow one another on a thread timer of the UI thread, which owns the main
// window. The timer carries its own procedure: the main window has no use
// for it, and a timer without one would have nowhere to go.

constexpr UINT kAddPatchNode = 1184;
constexpr UINT kEndPatchNode = 1191;
constexpr UINT kConnectStepMilliseconds = 150;
constexpr const wchar_t* kConnectSteps[] = {L"報價主機 連線成功", L"商品資料 下載完成", L"即時報價 訂閱完成"};

// UI thread only.
struct QuoteConnection {
    bool started = false;
    bool ended = false;
    std::size_t step = 0;
};

QuoteConnection& Connection() {
    static QuoteConnection connection;
    return connection;
}

void CALLBACK ConnectStep(HWND, UINT, UINT_PTR timerId, DWORD) {
    CWnd* mainWnd = AfxGetMainWnd();
    const HWND target = mainWnd != nullptr ? mainWnd->GetSafeHwnd() : nullptr;
    if (target == nullptr) {
        return;  // no main window yet: the next tick tries again
    }
    QuoteConnection& connection = Connection();
    if (connection.step < std::size(kConnectSteps)) {
        auto line = std::make_unique<CString>(kConnectSteps[connection.step]);
        if (::PostMessageW(target, kAddPatchNode, reinterpret_cast<WPARAM>(line.get()), 0)) {
            line.release();
        }
        ++connection.step;
        return;
    }
    ::KillTimer(nullptr, timerId);
    connection.ended = true;
    ::PostMessageW(target, kEndPatchNode, 0, 0);
    plugin::LogCall(kPluginName, "quote host", CString(L"connected"));
}

// Unused by the test build that lacks the "shown" export.
[[maybe_unused]] void StartQuoteConnection() {
    QuoteConnection& connection = Connection();
    if (connection.started) {
        return;  // once per process: a re-created main window finds it connected
    }
    connection.started = true;
    ::SetTimer(nullptr, 0, kConnectStepMilliseconds, &ConnectStep);
}

#ifdef QXQUOTE_SCRIPTED_MAIN
// Input the way a user gives it, routed through the window layer and
// handled at once: the same on the headless display and on a desktop.
// A script's own tick, due while its input is handled, is let go: a step
// never runs inside itself, and the next tick comes an interval later.
class ScriptedInput {
public:
    explicit ScriptedInput(TIMERPROC ownTick = nullptr) : m_ownTick(ownTick) {}

    void MoveMouse(POINT screen) {
        platform::RouteMouseMove(screen);
        HandleQueued();
    }
    void Click(POINT screen) {
        MoveMouse(screen);
        platform::RouteMouseButton(platform::MouseButton::Left, true, screen);
        HandleQueued();
        platform::RouteMouseButton(platform::MouseButton::Left, false, screen);
        HandleQueued();
    }
    void TypeText(const std::wstring& text) {
        for (wchar_t character : text) {
            platform::RouteCharacter(character);
        }
        HandleQueued();
    }

private:
    void HandleQueued() const {
        MSG msg;
        for (int handled = 0; handled < 10000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++handled) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));  // left for the application's loop
                return;
            }
            if (m_ownTick != nullptr && msg.message == WM_TIMER &&
                msg.lParam == reinterpret_cast<LPARAM>(m_ownTick)) {
                continue;
            }
            platform::ProcessMessage(&msg);
        }
    }

    TIMERPROC m_ownTick;
};

// The screen point at the middle of a control.
POINT MiddleOf(CControlBase* control) {
    const CRect rect(control->GetRect());
    POINT point{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
    control->ClientToScreen(point);
    return point;
}

// Switches the display mode the way a user does, by clicks: the menu
// button, then the mode's item of the menu that opened under it. False
// when a step found nothing to click.
bool SwitchModeByMenu(CQXMainDlg* dialog, int mode) {
    static const wchar_t* const kItems[] = {L"menuitem_mode.normal.mode", L"menuitem_mode.single.line.mode",
                                            L"menuitem_mode.lite.mode"};
    ScriptedInput input;
    ScriptedInput* display = &input;
    CControlBase* button = dialog->GetBaseControl(L"button.menu");
    if (button == nullptr) {
        button = dialog->GetControl(L"button.menu");  // lite mode: in the body
    }
    if (display == nullptr || button == nullptr || mode < 0 || mode > 2) {
        return false;
    }
    display->Click(MiddleOf(button));
    // The menu opens with its top-left corner 75 pixels left of the
    // button's bottom-right corner.
    const CRect rect(button->GetRect());
    POINT corner{rect.right - 75, rect.bottom};
    button->ClientToScreen(corner);
    auto* menu = dynamic_cast<CDuiMenu*>(CWnd::FromHandle(::WindowFromPoint({corner.x + 4, corner.y + 4})));
    CControlBase* item = menu != nullptr ? menu->GetControl(kItems[mode]) : nullptr;
    if (item == nullptr) {
        return false;
    }
    plugin::LogCall(kPluginName, "main menu opened");
    // The item's rectangle is in the menu window's client coordinates.
    const CRect itemRect(item->GetRect());
    POINT middle{itemRect.left + itemRect.Width() / 2, itemRect.top + itemRect.Height() / 2};
    ::ClientToScreen(menu->GetSafeHwnd(), &middle);
    display->MoveMouse(middle);
    display->Click(middle);
    return true;
}

// With LUMORA_E2E_REPORT set, the test build prints a line to standard
// output at each mark of the walk: "<mark> <monotonic ns> <VmRSS kB>
// <VmHWM kB>" (bench/WalkBench.cpp reads them).
void ReportMark(const char* mark) {
    if (std::getenv("LUMORA_E2E_REPORT") == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long rss = 0;
    long hwm = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), status) != nullptr) {
            std::sscanf(line, "VmRSS: %ld", &rss);
            std::sscanf(line, "VmHWM: %ld", &hwm);
        }
        std::fclose(status);
    }
    std::printf("%s %lld %ld %ld\n", mark, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                rss, hwm);
    std::fflush(stdout);
}

void RunMainWindowScriptStep();

void CALLBACK HoldEnded(HWND, UINT, UINT_PTR timerId, DWORD) {
    ::KillTimer(nullptr, timerId);
    RunMainWindowScriptStep();
}

// The "member" step: once the member centre that the system bar's button
// opened shows, what it shows is logged as one line ("member centre",
// then the account, the sign-in way, the member id and the visible buttons
// of that way, separated by "|"), the page is captured to
// "$LUMORA_E2E_CAPTURE_DIR/member_centre.png" and closed; the script then
// goes on. Runs inside the page's modal loop.
void CALLBACK MemberCentreShown(HWND, UINT, UINT_PTR timerId, DWORD) {
    static int ticks = 0;
    CDlgBase* page = DuiSystem::GetDuiDialogByName(L"win_memberCenter");
    if (page == nullptr || page->GetSafeHwnd() == nullptr || !::IsWindowVisible(page->GetSafeHwnd())) {
        if (++ticks > 200) {  // ten seconds without a page: go on without it
            ::KillTimer(nullptr, timerId);
            plugin::LogCall(kPluginName, "member centre", CString(L"not shown"));
            ::SetTimer(nullptr, 0, 1, &HoldEnded);
        }
        return;
    }
    ::KillTimer(nullptr, timerId);
    const auto title = [page](const wchar_t* name) {
        auto* control = dynamic_cast<CControlBaseFont*>(page->GetControl(name));
        return control != nullptr ? control->GetTitle() : CString(L"?");
    };
    CString line =
        title(L"member.phoneNums") + L"|" + title(L"member.login.way") + L"|" + title(L"member.memid");
    for (const wchar_t* name : {L"member.btn.modifyPwd", L"member.btn.deleteVerify", L"member.btn.changeNums",
                                L"member.btn.pwdLogin", L"member.btn.otpLogin"}) {
        CControlBase* button = page->GetControl(name);
        if (button != nullptr && button->IsControlVisible()) {
            line += CString(L"|") + name;
        }
    }
    plugin::LogCall(kPluginName, "member centre", line);
    if (const char* folder = std::getenv("LUMORA_E2E_CAPTURE_DIR")) {
        platform::CaptureWindowToPng(page->GetSafeHwnd(), std::string(folder) + "/member_centre.png");
    }
    page->DoClose();
    ::SetTimer(nullptr, 0, 1, &HoldEnded);
}

// The "skin:" step: the skin button opens the chooser below it, reaching
// 95 pixels back to its left; its colour page is shown and the colour in
// the given cell of its grid (row by row) is clicked. False when a step
// found nothing to click.
bool ChooseSkinColourByClicks(CQXMainDlg* dialog, int cell) {
    ScriptedInput input;
    ScriptedInput* display = &input;
    CControlBase* button = dialog->GetBaseControl(L"button.skin");
    if (button == nullptr) {
        return false;
    }
    display->MoveMouse(MiddleOf(button));
    display->Click(MiddleOf(button));
    const CRect rect(button->GetRect());
    POINT corner{rect.left - 95, rect.bottom};
    button->ClientToScreen(corner);
    auto* chooser =
        dynamic_cast<CDlgPopup*>(CWnd::FromHandle(::WindowFromPoint({corner.x + 2, corner.y + 2})));
    CControlBase* page = chooser != nullptr ? chooser->GetControl(L"skin.button.color") : nullptr;
    CControlBase* grid = chooser != nullptr ? chooser->GetControl(L"skin.box.color") : nullptr;
    if (page == nullptr || grid == nullptr) {
        return false;
    }
    const auto onChooser = [chooser](int x, int y) {
        POINT point{x, y};
        ::ClientToScreen(chooser->GetSafeHwnd(), &point);
        return point;
    };
    const CRect pageRect(page->GetRect());
    const POINT pageMiddle = onChooser(pageRect.CenterPoint().x, pageRect.CenterPoint().y);
    display->MoveMouse(pageMiddle);
    display->Click(pageMiddle);
    // The colour grid has 2 rows of 4 cells.
    const CRect gridRect(grid->GetRect());
    const int column = cell % 4;
    const int row = cell / 4;
    const POINT cellMiddle = onChooser(gridRect.left + (2 * column + 1) * gridRect.Width() / 8,
                                       gridRect.top + (2 * row + 1) * gridRect.Height() / 4);
    display->MoveMouse(cellMiddle);
    display->Click(cellMiddle);
    plugin::LogCall(kPluginName, "skin colour chosen");
    return true;
}

// Clicks the system bar's member button; false when it is not there.
bool OpenMemberCentreByClick(CQXMainDlg* dialog) {
    ScriptedInput input;
    ScriptedInput* display = &input;
    CControlBase* button = dialog->GetControl(L"systembar_member");
    if (button == nullptr) {
        return false;
    }
    ::SetTimer(nullptr, 0, 50, &MemberCentreShown);
    display->MoveMouse(MiddleOf(button));
    display->Click(MiddleOf(button));
    return true;
}

// The test build drives the main window the way a user would end a session:
// each time a main window has been shown it is captured to
// "$LUMORA_E2E_CAPTURE_DIR/main_<pass>.png", then the next step of
// LUMORA_E2E_MAIN_SCRIPT (comma-separated: a display mode to switch to,
// "menu:" and a mode to switch to through the main menu by clicks, "hold:"
// and milliseconds to leave the window as it is, "member" to open the member
// centre by its system-bar button, "skin:" and a cell of the skin chooser's
// colour grid to choose by clicks, or "close") runs; without a step left
// the window is closed.
void RunMainWindowScriptStep() {
    static int pass = 0;
    auto* dialog = dynamic_cast<CQXMainDlg*>(AfxGetMainWnd());
    if (dialog == nullptr) {
        return;
    }
    ReportMark(("step_" + std::to_string(pass)).c_str());
    if (const char* folder = std::getenv("LUMORA_E2E_CAPTURE_DIR")) {
        platform::CaptureWindowToPng(dialog->GetSafeHwnd(),
                                     std::string(folder) + "/main_" + std::to_string(pass) + ".png");
    }
    const char* script = std::getenv("LUMORA_E2E_MAIN_SCRIPT");
    std::vector<std::string> steps;
    std::string step;
    for (const char* c = script != nullptr ? script : ""; *c != '\0'; ++c) {
        if (*c == ',') {
            steps.push_back(step);
            step.clear();
        } else {
            step += *c;
        }
    }
    steps.push_back(step);
    step = pass < static_cast<int>(steps.size()) ? steps[pass] : std::string();
    ++pass;
    if (step.rfind("hold:", 0) == 0) {
        ::SetTimer(nullptr, 0, static_cast<UINT>(std::atoi(step.c_str() + 5)), &HoldEnded);
        return;
    }
    if (step.rfind("menu:", 0) == 0) {
        if (SwitchModeByMenu(dialog, std::atoi(step.c_str() + 5))) {
            return;
        }
    } else if (step == "member") {
        if (OpenMemberCentreByClick(dialog)) {
            return;
        }
    } else if (step.rfind("skin:", 0) == 0) {
        // The chooser stays open; the window is captured again at once.
        ChooseSkinColourByClicks(dialog, std::atoi(step.c_str() + 5));
        ::SetTimer(nullptr, 0, 1, &HoldEnded);
        return;
    } else if (!step.empty() && step != "close") {
        dialog->SwitchMode(std::atoi(step.c_str()));
        return;
    }
    ::PostMessageW(dialog->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

// A script step waits until the quote host is connected and the billboard
// has closed, and the main window runs its own loop; an open billboard that
// has shown its end is captured to "$LUMORA_E2E_CAPTURE_DIR/billboard.png".
void CALLBACK ScriptStepWhenReady(HWND, UINT, UINT_PTR timerId, DWORD) {
    static bool captured = false;
    if (CDlgBase* billboard = DuiSystem::GetDuiDialogByName(L"dlg_billborad")) {
        const char* folder = std::getenv("LUMORA_E2E_CAPTURE_DIR");
        if (!captured && Connection().ended && folder != nullptr) {
            captured = true;
            platform::CaptureWindowToPng(billboard->GetSafeHwnd(), std::string(folder) + "/billboard.png");
        }
        return;
    }
    CWnd* mainWnd = AfxGetMainWnd();
    if (!Connection().ended || mainWnd == nullptr || (mainWnd->m_nFlags & WF_MODALLOOP) == 0) {
        return;
    }
    ::KillTimer(nullptr, timerId);
    RunMainWindowScriptStep();
}

// The test build also signs in the way a user does, by input routed
// through the window layer: with LUMORA_E2E_LOGIN_ACCOUNT and
// LUMORA_E2E_LOGIN_PASSWORD set, a UI-thread timer closes every
// announcement window that shows, then captures the login window to
// "$LUMORA_E2E_CAPTURE_DIR/login.png", types both fields and presses the
// sign-in button. A message box that shows afterwards (a refused sign-in) is
// captured to "login_box.png" and answered with OK. The timer ends with the
// first main window; it runs from the plug-in's load, so it also sees the
// agreement (see AcceptAgreement).
POINT ControlCentre(CDlgBase* dialog, CControlBase* control) {
    const RECT rect = control->GetRect();
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(dialog->GetSafeHwnd(), &point);
    return point;
}

bool IsShown(CDlgBase* dialog) {
    return dialog != nullptr && dialog->GetSafeHwnd() != nullptr && ::IsWindowVisible(dialog->GetSafeHwnd());
}

// Clicks the close button of a shown announcement window, captured first
// to the given file when one is named; whether one was there.
bool CloseAnnouncementWindow(ScriptedInput& display, const char* captureName) {
    for (int i = 0; i < DuiSystem::GetDuiDialogCount(); ++i) {
        CDlgBase* dialog = DuiSystem::GetDuiDialog(i);
        if (!IsShown(dialog)) {
            continue;
        }
        if (CControlBase* exit = dialog->GetControl(L"detail.exit")) {
            const char* folder = std::getenv("LUMORA_E2E_CAPTURE_DIR");
            if (folder != nullptr && captureName != nullptr) {
                platform::CaptureWindowToPng(dialog->GetSafeHwnd(), std::string(folder) + "/" + captureName);
            }
            display.Click(ControlCentre(dialog, exit));
            return true;
        }
    }
    return false;
}

// The screen point of a row of the login window's announcement list (rows
// of 28 pixels from the top of the list); whether the list was there.
bool FindAnnouncementRow(int row, POINT& point) {
    auto* login = dynamic_cast<CDlgBase*>(AfxGetMainWnd());
    if (!IsShown(login)) {
        return false;
    }
    auto* list = dynamic_cast<CDuiLoginAnnouncement*>(login->GetControl(L"login.announcement"));
    CControlBase* pane = list != nullptr ? list->GetSliderPane() : nullptr;
    if (pane == nullptr) {
        return false;
    }
    const RECT rect = pane->GetRect();
    point = POINT{rect.left + 40, rect.top + row * 28 + 14};
    ::ClientToScreen(login->GetSafeHwnd(), &point);
    return true;
}

// Answers a shown message box with OK; whether one was there.
bool AnswerMessageBox(ScriptedInput& display) {
    for (int i = 0; i < DuiSystem::GetDuiDialogCount(); ++i) {
        CDlgBase* dialog = DuiSystem::GetDuiDialog(i);
        CControlBase* ok = IsShown(dialog) ? dialog->GetControl(L"button.ok") : nullptr;
        if (ok != nullptr && ok->IsControlVisible()) {
            if (const char* folder = std::getenv("LUMORA_E2E_CAPTURE_DIR")) {
                platform::CaptureWindowToPng(dialog->GetSafeHwnd(), std::string(folder) + "/login_box.png");
            }
            display.Click(ControlCentre(dialog, ok));
            return true;
        }
    }
    return false;
}

// Types the account and password into the login page and presses sign-in;
// `submitted` is set before the press, whose answer may come in a window of
// its own while the press is handled.
void SignIn(ScriptedInput& display, const char* account, const char* password, bool& submitted) {
    auto* login = dynamic_cast<CDlgBase*>(AfxGetMainWnd());
    if (!IsShown(login)) {
        return;
    }
    CControlBase* accountField = login->GetControl(L"trade.login.account");
    CControlBase* passwordField = login->GetControl(L"trade.login.password");
    CControlBase* submit = login->GetControl(L"trade.login.submit");
    if (accountField == nullptr || passwordField == nullptr || submit == nullptr) {
        return;
    }
    if (const char* folder = std::getenv("LUMORA_E2E_CAPTURE_DIR")) {
        platform::CaptureWindowToPng(login->GetSafeHwnd(), std::string(folder) + "/login.png");
    }
    display.Click(ControlCentre(login, accountField));
    display.TypeText(platform::FromUtf8(account));
    display.Click(ControlCentre(login, passwordField));
    display.TypeText(platform::FromUtf8(password));
    submitted = true;
    display.Click(ControlCentre(login, submit));
}

// With LUMORA_E2E_ACCEPT_AGREEMENT set, the risk-disclosure agreement is
// accepted the way a user does: its accept button is clicked once the
// window shows it usable. Whether the agreement was there.
bool AcceptAgreement(ScriptedInput& display) {
    if (std::getenv("LUMORA_E2E_ACCEPT_AGREEMENT") == nullptr) {
        return false;
    }
    CDlgBase* agreement = DuiSystem::GetDuiDialogByName(L"dlg_license");
    if (!IsShown(agreement)) {
        return false;
    }
    CControlBase* accept = agreement->GetControl(L"license.ok");
    if (accept != nullptr && !accept->GetDisable()) {
        display.Click(ControlCentre(agreement, accept));
    }
    return true;
}

// One step of the scripted sign-in. With LUMORA_E2E_LOGIN_OPEN_ROW the
// script first opens that row of the announcement list and waits (at most
// about ten seconds) for its detail window, which it captures to
// "announcement_detail.png" and closes.
void RunLoginScriptStep(ScriptedInput& display, const char* account, const char* password) {
    enum class Row { NotOpened, Waiting, Done };
    static Row rowState = std::getenv("LUMORA_E2E_LOGIN_OPEN_ROW") != nullptr ? Row::NotOpened : Row::Done;
    static int waitingTicks = 0;
    static bool signedIn = false;
    if (AcceptAgreement(display)) {
        return;
    }
    const bool detailAwaited = rowState == Row::Waiting;
    if (CloseAnnouncementWindow(display, detailAwaited ? "announcement_detail.png" : nullptr)) {
        if (detailAwaited) {
            rowState = Row::Done;
        }
        return;
    }
    if (AnswerMessageBox(display) || signedIn) {
        return;
    }
    if (rowState == Row::NotOpened) {
        // The detail window may open while the click is handled, and the
        // tick it meets there must know it awaited.
        POINT row{};
        if (FindAnnouncementRow(std::atoi(std::getenv("LUMORA_E2E_LOGIN_OPEN_ROW")), row)) {
            rowState = Row::Waiting;
            display.Click(row);
        }
        return;
    }
    if (detailAwaited && ++waitingTicks < 100) {
        return;
    }
    SignIn(display, account, password, signedIn);
}

void CALLBACK LoginScriptTick(HWND, UINT, UINT_PTR timerId, DWORD) {
    // The step's input lets this tick go while it is handled, so a tick that
    // comes during a step comes from a window that the step's input opened
    // modally (an announcement, a message box): it runs, so that it can
    // answer that window and the step can end.
    ScriptedInput display(&LoginScriptTick);
    const char* account = std::getenv("LUMORA_E2E_LOGIN_ACCOUNT");
    const char* password = std::getenv("LUMORA_E2E_LOGIN_PASSWORD");
    if (account == nullptr || password == nullptr) {
        return;
    }
    if (dynamic_cast<CQXMainDlg*>(AfxGetMainWnd()) != nullptr) {
        ::KillTimer(nullptr, timerId);
        return;
    }
    RunLoginScriptStep(display, account, password);
}

// Started at the plug-in's load (it is then there before the agreement);
// once per process.
void StartLoginScript() {
    static bool started = false;
    if (!started && std::getenv("LUMORA_E2E_LOGIN_ACCOUNT") != nullptr) {
        started = true;
        ::SetTimer(nullptr, 0, 100, &LoginScriptTick);
    }
}
#endif

}  // namespace

QUOTE_EXPORT int QXDlg_SetRZBInfo(checkconnect::_checkConnect& connection) {
    plugin::LogCall(kPluginName, __func__);
    State().connection = &connection;
    return 1;
}

QUOTE_EXPORT void QXDlg_SetAlertCondition(RZB::AlertCondition& alerts) {
    plugin::LogCall(kPluginName, __func__);
    State().alerts = &alerts;
}

QUOTE_EXPORT void QXDlg_SetDuiSystem(DuiSystem* toolkit, unsigned int templateId) {
    plugin::LogCall(kPluginName, __func__);
    State().toolkit = toolkit;
    State().templateId = templateId;
}

QUOTE_EXPORT void QXDlg_Init(CWnd* mainWnd) {
    plugin::LogCall(kPluginName, __func__);
    State().mainWnd = mainWnd;
}

QUOTE_EXPORT void QXDlg_Finish(CWnd*) {
    plugin::LogCall(kPluginName, __func__);
    State().mainWnd = nullptr;
}

QUOTE_EXPORT CWnd* QXDlg_GetView(CWnd* parent, const wchar_t* type, const wchar_t* param) {
    plugin::LogCall(kPluginName, __func__, CString(type != nullptr ? type : L""));
    if (!StartsWith(type, L"quote")) {
        return nullptr;
    }
    return plugin::CreateView(parent, State().templateId, L"報價 QXQuote", type,
                              param != nullptr ? param : L"");
}

QUOTE_EXPORT CDuiHandler* QXDlg_GetPanelHandler(CControlBase*, const wchar_t* name) {
    plugin::LogCall(kPluginName, __func__, CString(name != nullptr ? name : L""));
    if (!StartsWith(name, L"DuiHandlerQuote")) {
        return nullptr;
    }
    return new plugin::CPluginPanelHandler(kPluginName, name);
}

QUOTE_EXPORT int QXDlg_DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CString detail;
    detail.Format(L"%u", message);
    plugin::LogCall(kPluginName, __func__, detail, true);
    if (message == WM_OPEN_UI_MANAGER_EXECUTE) {
        // The descriptor is this plug-in's from here on.
        std::unique_ptr<COpenUIBaseInfo> descriptor(reinterpret_cast<COpenUIBaseInfo*>(lParam));
        CString line;
        line.Format(L"open function %d", static_cast<int>(wParam));
        plugin::LogCall(kPluginName, __func__, line);
        return 1;
    }
    return 0;
}

QUOTE_EXPORT void QXDlg_OnTimer(unsigned int timerId) {
    CString detail;
    detail.Format(L"%u", timerId);
    plugin::LogCall(kPluginName, __func__, detail, true);
}

QUOTE_EXPORT void QXDlg_SetDlgBuilder(IDuiDialogBuilder* builder) {
    plugin::LogCall(kPluginName, __func__);
    State().builder = builder;
#ifdef QXQUOTE_SCRIPTED_MAIN
    StartLoginScript();
#endif
}

QUOTE_EXPORT bool QXDlg_SaveLayoutSetting(CDuiPanel*) {
    plugin::LogCall(kPluginName, __func__);
    return true;
}

QUOTE_EXPORT bool QXDlg_LoadLayoutSetting(CDuiPanel*) {
    plugin::LogCall(kPluginName, __func__);
    return true;
}

QUOTE_EXPORT void QXDlg_ControlFUZZYVIew(CDuiEdit*, int, int) {
    plugin::LogCall(kPluginName, __func__);
}

QUOTE_EXPORT void* QXDlg_GetAllStockProfile() {
    plugin::LogCall(kPluginName, __func__);
    static StockProfileTable table;
    return &table;
}

// The shell's function block takes this export as returning a CString: both
// sides are C++ from one compiler, and C linkage only keeps the symbol's
// plain name.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
QUOTE_EXPORT CString QXDlg_GetStockMarketType(CString) {
    plugin::LogCall(kPluginName, __func__, true);
    return CString();
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

QUOTE_EXPORT int QXDlg_CreateDialog(UINT message, WPARAM, LPARAM) {
    CString detail;
    detail.Format(L"%u", message);
    plugin::LogCall(kPluginName, __func__, detail, true);
    return 0;
}

QUOTE_EXPORT void QXDlg_SetSystemInfo(qxsystem::_systemInfo info) {
    plugin::LogCall(kPluginName, __func__, info.m_strAppVersion);
    State().systemInfo = info;
#ifdef QXQUOTE_SCRIPTED_MAIN
    StartLoginScript();
#endif
}

QUOTE_EXPORT void QXDlg_SetAppMainWnd(CWnd* mainWnd) {
    plugin::LogCall(kPluginName, __func__);
    State().mainWnd = mainWnd;
}

QUOTE_EXPORT void QXDlg_WriteLog(CString, wchar_t, bool) {
    plugin::LogCall(kPluginName, __func__, true);
}

QUOTE_EXPORT int QXDlg_PreTranslateMessage(MSG*) {
    plugin::LogCall(kPluginName, __func__, true);
    return 0;
}

QUOTE_EXPORT CWnd* QXDlg_FromHandlePermanent(HWND) {
    plugin::LogCall(kPluginName, __func__, true);
    return nullptr;
}

#ifndef QXQUOTE_WITHOUT_SHOW_DONE
QUOTE_EXPORT void QXDlg_OnShowMainWndDone() {
    plugin::LogCall(kPluginName, __func__);
    StartQuoteConnection();
#ifdef QXQUOTE_SCRIPTED_MAIN
    ReportMark("main_window_shown");
    ::SetTimer(nullptr, 0, 50, &ScriptStepWhenReady);
#endif
}
#endif

QUOTE_EXPORT void QXDlg_SetSingletonManagerInstance(CSingletonManager* registry) {
    plugin::LogCall(kPluginName, __func__);
    State().registry = registry;
}

// Every export has exactly the contract's signature.
static_assert(std::is_same_v<decltype(&QXDlg_SetRZBInfo), PFN_QXDlg_SetRZBInfo>);
static_assert(std::is_same_v<decltype(&QXDlg_SetAlertCondition), PFN_QXDlg_SetAlertCondition>);
static_assert(std::is_same_v<decltype(&QXDlg_SetDuiSystem), PFN_QXDlg_SetDuiSystem>);
static_assert(std::is_same_v<decltype(&QXDlg_Init), PFN_QXDlg_Init>);
static_assert(std::is_same_v<decltype(&QXDlg_Finish), PFN_QXDlg_Finish>);
static_assert(std::is_same_v<decltype(&QXDlg_GetView), PFN_QXDlg_GetView>);
static_assert(std::is_same_v<decltype(&QXDlg_GetPanelHandler), PFN_QXDlg_GetPanelHandler>);
static_assert(std::is_same_v<decltype(&QXDlg_DefWindowProc), PFN_QXDlg_DefWindowProc>);
static_assert(std::is_same_v<decltype(&QXDlg_OnTimer), PFN_QXDlg_OnTimer>);
static_assert(std::is_same_v<decltype(&QXDlg_SetDlgBuilder), PFN_QXDlg_SetDlgBuilder>);
static_assert(std::is_same_v<decltype(&QXDlg_SaveLayoutSetting), PFN_QXDlg_SaveLayoutSetting>);
static_assert(std::is_same_v<decltype(&QXDlg_LoadLayoutSetting), PFN_QXDlg_LoadLayoutSetting>);
static_assert(std::is_same_v<decltype(&QXDlg_ControlFUZZYVIew), PFN_QXDlg_ControlFUZZYVIew>);
static_assert(std::is_same_v<decltype(&QXDlg_GetAllStockProfile), PFN_QXDlg_GetAllStockProfile>);
static_assert(std::is_same_v<decltype(&QXDlg_GetStockMarketType), PFN_QXDlg_GetStockMarketType>);
static_assert(std::is_same_v<decltype(&QXDlg_CreateDialog), PFN_QXDlg_CreateDialog>);
static_assert(std::is_same_v<decltype(&QXDlg_SetSystemInfo), PFN_QXDlg_SetSystemInfo>);
static_assert(std::is_same_v<decltype(&QXDlg_SetAppMainWnd), PFN_QXDlg_SetAppMainWnd>);
static_assert(std::is_same_v<decltype(&QXDlg_WriteLog), PFN_QXDlg_WriteLog>);
static_assert(std::is_same_v<decltype(&QXDlg_PreTranslateMessage), PFN_QXDlg_PreTranslateMessage>);
static_assert(std::is_same_v<decltype(&QXDlg_FromHandlePermanent), PFN_QXDlg_FromHandlePermanent>);
static_assert(
    std::is_same_v<decltype(&QXDlg_SetSingletonManagerInstance), PFN_QXDlg_SetSingletonManagerInstance>);
