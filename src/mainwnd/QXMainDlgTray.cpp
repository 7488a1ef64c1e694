// The main window's company outside its own layout: the AI-bot launcher that
// the plug-ins show and hide by broadcast, the tray icon and its menu, the
// lite strip's unfolding, and the log line of a display change.

#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "mainwnd/AiBotDlg.h"
#include "mainwnd/QXMainDlg.h"
#include "mainwnd/QXMainHandler.h"
#include "platform/window/Input.h"
#include "platform/window/Metrics.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The controls that the lite strip hides when it folds and shows again when
// it unfolds: the frame's own first, then the body's.
constexpr const wchar_t* kLiteFrameControls[] = {L"button.close", L"button.max.lite", L"button.min",
                                                 L"button.skin", L"title"};
constexpr const wchar_t* kLiteBodyControls[] = {L"dlg.mode.btn", L"layout_lite"};

bool HasAiBotFeature() {
    return CSingletonManager::GetInstance<CVersionControl>()->IsEnabled(L"aibot");
}

}  // namespace

// ---- AI-bot launcher ------------------------------------------------------------------------

void CQXMainDlg::CAIBotFloatObsr::OnBroadcast(const BroadcastMessage* message) {
    if (message != nullptr) {
        // The switch is the value's low byte; the plug-ins leave the rest.
        m_owner.ShowAiBotLauncher(LOBYTE(message->dwValue) != 0);
    }
}

void CQXMainDlg::ShowAiBotLauncher(bool show) {
    if (!HasAiBotFeature() || m_pAiBotDlg == nullptr || m_pAiBotDlg->GetSafeHwnd() == nullptr) {
        return;
    }
    // The lite strip has no room for it.
    if (m_nMode == 2) {
        show = false;
    }
    const bool visible = m_pAiBotDlg->IsWindowVisible() != FALSE;
    if (show != visible) {
        m_pAiBotDlg->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
    if (show) {
        PlaceAiBotLauncher();
    }
}

void CQXMainDlg::PlaceAiBotLauncher() {
    // A hidden launcher stays where it is, and so does its companion.
    auto* launcher = dynamic_cast<CAiBotDlg*>(m_pAiBotDlg);
    if (launcher != nullptr && launcher->GetSafeHwnd() != nullptr && launcher->IsWindowVisible()) {
        launcher->PlaceInsideOwner();
    }
}

void CQXMainDlg::OnExitSizeMove() {
    CQXDlg::OnExitSizeMove();
    PlaceAiBotLauncher();
}

// ---- Tray icon --------------------------------------------------------------------------------

BOOL CQXMainDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case MSG_DLG_TRAY_NOTIFY:
            *result = OnTrayNotify(wParam, lParam);
            return TRUE;
        case WM_MOUSELEAVE:
        case WM_NCMOUSELEAVE:
            // The next move arms the tracking again; the base hears it too.
            m_bTrackingLeave = false;
            break;
        default:
            break;
    }
    return CQXDlg::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CQXMainDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
    switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            RestoreFromTrayIcon();
            break;
        case WM_RBUTTONUP:
            // The layout is kept before anything of the menu can end the
            // program; then the tray menu opens as on every dialog.
            if (m_pMainHandler != nullptr) {
                m_pMainHandler->OnCloseCheck();
            }
            ShowTrayMenu();
            // Handing the menu its handler points the handler at the menu;
            // the main handler stays this window's, or it would follow a
            // menu that is gone once it closes.
            if (m_pMainHandler != nullptr) {
                m_pMainHandler->SetDuiObject(this);
            }
            break;
        default:
            break;
    }
    return 0;
}

void CQXMainDlg::RestoreFromTrayIcon() {
    if (m_nMode == 2) {
        if (IsLiteCollapsed()) {
            ExpandLite();
        } else {
            ShowWindow(SW_SHOWNORMAL);
        }
        return;
    }
    SetForegroundWindow();
    ShowWindow(SW_SHOWMAXIMIZED);
    UpdateWindow();
    BringWindowToTop();
}

bool CQXMainDlg::OnTrayMenuItem(const CString& itemName) {
    if (itemName == L"tray.show") {
        RestoreFromTrayIcon();
        return true;
    }
    if (itemName == L"tray.exit") {
        // The close button's own way: its close check and question included.
        if (CControlBase* close = GetBaseControl(L"button.close")) {
            close->SendMessage(MSG_BUTTON_UP, 0, 0);
        } else {
            DoClose();
        }
        return true;
    }
    return false;
}

// ---- Lite mode ----------------------------------------------------------------------------------

namespace {

// The lite strip's unfolded width: its maximum width, else its designed one.
int LiteFullWidth(const CDlgBase& dialog) {
    const int maxWidth = dialog.GetMaxSize().cx;
    return maxWidth > 0 ? maxWidth : dialog.GetDesignSize().cx;
}

}  // namespace

bool CQXMainDlg::IsLiteCollapsed() {
    if (m_hWnd == nullptr) {
        return false;
    }
    CRect window;
    GetWindowRect(&window);
    return window.Width() < LiteFullWidth(*this);
}

void CQXMainDlg::ExpandLite() {
    const int fullWidth = LiteFullWidth(*this);
    CRect window;
    GetWindowRect(&window);
    if (window.Width() >= fullWidth) {
        return;
    }
    // Every window of the shell lives on the UI thread: no input queue of
    // another thread needs attaching before taking the foreground.
    RefreshMonitorInfo();
    ShowWindow(SW_RESTORE);
    SetWindowPos(&wndNoTopMost, m_monitorInfo.rcWork.right - fullWidth, 0, fullWidth, window.Height(),
                 SWP_SHOWWINDOW);
    SetForegroundWindow();
    for (const wchar_t* name : kLiteFrameControls) {
        if (CControlBase* control = GetBaseControl(name)) {
            control->SetControlVisible(TRUE);
        }
    }
    for (const wchar_t* name : kLiteBodyControls) {
        if (CControlBase* control = GetControl(name)) {
            control->SetControlVisible(TRUE);
        }
    }
    if (CControlBase* expand = GetControl(L"expand.lite.popup")) {
        expand->SetControlVisible(FALSE);
    }
    InvalidateRect(nullptr, TRUE);
}

void CQXMainDlg::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE | TME_NONCLIENT;
        track.hwndTrack = m_hWnd;
        m_bTrackingLeave = ::TrackMouseEvent(&track) != FALSE;
    }
    if (m_nMode == 2 && GetBaseControl(L"button.max.lite") != nullptr && IsLiteCollapsed()) {
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(point)) {
            ExpandLite();
        }
    }
    CQXDlg::OnMouseMove(flags, point);
}

// ---- Display ---------------------------------------------------------------------------------------

void CQXMainDlg::OnDisplayChange(UINT depth, int cx, int cy) {
    CQXDlg::OnDisplayChange(depth, cx, cy);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfo(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    CString line;
    line.Format(L"螢幕解析改變(%d x %d)", monitor.rcMonitor.right - monitor.rcMonitor.left,
                monitor.rcMonitor.bottom - monitor.rcMonitor.top);
    WriteLogM(line);
}
