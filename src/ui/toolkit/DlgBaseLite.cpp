// The lite layout of the main window (a narrow strip docked at the right
// edge that may collapse when it loses activation) and the reactions to
// activation changes.

#include "platform/profile/Profile.h"
#include "platform/window/Input.h"
#include "platform/window/Metrics.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Global-handler notices of where the pointer went when the dialog lost
// activation.
constexpr UINT kPointerLeftDialog = 22;
constexpr UINT kPointerOutsideWindow = 24;

}  // namespace

void CDlgBase::RefreshMonitorInfo() {
    // GetMonitorInfo needs the size filled in beforehand. The nearest monitor is used, so a window
    // lying off every screen still gets a work area.
    m_monitorInfo.cbSize = sizeof(MONITORINFO);
    GetMonitorInfo(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &m_monitorInfo);
}

BOOL CDlgBase::IsLiteHidden() {
    return GetPrivateProfileIntW(L"SYS", L"HIDE_LITE", 0, m_strSettingsFile) == 1;
}

BOOL CDlgBase::IsFullWorkHeight() {
    RefreshMonitorInfo();
    CRect window;
    GetWindowRect(&window);
    // Equal heights count as full: with a work area from 0 to 1040, a window 1040 high qualifies.
    return window.Height() >= m_monitorInfo.rcWork.bottom - m_monitorInfo.rcWork.top;
}

BOOL CDlgBase::OnNcActivate(BOOL active) {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    // The message is answered without the default handling, which would draw the standard frame.
    // TRUE lets a deactivation proceed.
    m_bNCActive = active;
    if (active) {
        InvalidateRect(nullptr, TRUE);
        return TRUE;
    }
    // An open popup may be what took the activation, so the dialog stays then. Nothing of the
    // dialog is used after DoClose.
    if (m_bAutoClose && GetOpenPopup() == nullptr) {
        DoClose();
        return TRUE;
    }
    m_bTracking = FALSE;
    if (GetCapture() == this) {
        ReleaseCapture();
    }
    m_bIsLButtonDblClk = FALSE;
    // A press cut short: the control gets a release at a point outside it, so it does not stay
    // pressed. The pointer notices and the collapse below are skipped.
    if (m_bIsLButtonDown) {
        m_bIsLButtonDown = FALSE;
        if (m_pControl != nullptr) {
            m_pControl->OnLButtonUp(0, CPoint(-1, -1));
        }
        m_pControl = nullptr;
        InvalidateRect(nullptr, TRUE);
        return TRUE;
    }
    if (m_pControl != nullptr) {
        m_pControl->OnMouseMove(0, CPoint(-1, -1));
    }
    m_pControl = nullptr;

    CPoint cursor;
    GetCursorPos(&cursor);
    HWND parent = ::GetParent(m_hWnd);
    bool insideParent = false;
    if (parent != nullptr) {
        CPoint inParent = cursor;
        ::ScreenToClient(parent, &inParent);
        RECT parentClient{};
        ::GetClientRect(parent, &parentClient);
        insideParent = ::PtInRect(&parentClient, inParent) != FALSE;
    }
    // A pointer still inside the parent's client area does not count as having left the dialog.
    if (!insideParent) {
        CPoint inDialog = cursor;
        ScreenToClient(&inDialog);
        const CRect objectRect(GetRect());
        if (!objectRect.PtInRect(inDialog)) {
            DuiSystem::CallDuiHandler(static_cast<UINT>(GetID()), GetName(), kPointerLeftDialog, 0, 0);
        }
    }
    CRect window;
    GetWindowRect(&window);
    // A separate test, so both notices can go out for one deactivation. The strip collapses only
    // when the setting is on and the dialog has the lite button.
    if (!window.PtInRect(cursor)) {
        DuiSystem::CallDuiHandler(static_cast<UINT>(GetID()), GetName(), kPointerOutsideWindow, 0, 0);
        if (IsLiteHidden() && GetBaseControl(L"button.max.lite") != nullptr) {
            CollapseLite();
        }
    }
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

void CDlgBase::CollapseLite() {
    CRect window;
    GetWindowRect(&window);
    if (window.Width() >= m_MinSize.cx) {
        // Relies on a work area read earlier by RefreshMonitorInfo. With its right edge at 1920
        // and a minimum width of 300, the left edge is 1616, leaving 4 pixels free.
        SetWindowPos(&wndTopMost, m_monitorInfo.rcWork.right - m_MinSize.cx - 4, 0, m_MinSize.cx, window.Height(),
                     SWP_SHOWWINDOW);
    }
    for (const wchar_t* name : {L"button.close", L"button.max.lite", L"button.min", L"button.skin", L"title"}) {
        // Layouts need not have all of these controls; absent ones are passed over.
        if (CControlBase* control = GetBaseControl(name)) {
            control->SetControlVisible(FALSE);
        }
    }
    for (const wchar_t* name : {L"dlg.mode.btn", L"layout_lite"}) {
        if (CControlBase* control = GetControl(name)) {
            control->SetControlVisible(FALSE);
        }
    }
    if (CControlBase* expand = GetControl(L"expand.lite.popup")) {
        expand->SetControlVisible(TRUE);
        expand->SetPosText(L"0,%45,15,%55");
    }
}

LRESULT CDlgBase::OnMaximizeLite() {
    RefreshMonitorInfo();
    // Works as a toggle: from full height back to the minimum, returning 0, otherwise to full
    // height, returning 1. Both ways end the topmost state that CollapseLite sets.
    if (IsFullWorkHeight()) {
        SetWindowPos(&wndNoTopMost, 0, 0, m_nMaxWidth, m_MinSize.cy, SWP_NOMOVE);
        return 0;
    }
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(&wndNoTopMost, window.left, 0, m_nMaxWidth,
                 m_monitorInfo.rcWork.bottom - m_monitorInfo.rcWork.top, SWP_SHOWWINDOW);
    return 1;
}
