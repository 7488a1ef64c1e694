// Input: the hot control under the pointer, the control focus, mouse, wheel
// and keys handed to the controls, window drag, tooltips.

#include <algorithm>
#include <cstdlib>

#include "platform/window/Input.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// How far the pointer travels before a window drag of our own moves the window.
constexpr int kMoveThreshold = 5;
// Events told to the global handlers when a dialog is clicked.
constexpr UINT kDialogLeftDown = 22;
constexpr UINT kDialogRightUp = 25;
// The one tool of a dialog's tooltip.
constexpr UINT_PTR kTooltipToolId = 1;

// The system bar panel answers the pointer only over its buttons: its
// rectangle is cut at the right edge of its rightmost text or image button.
bool InSystemBarButtons(CControlBase* panel, CPoint point) {
    // The panel may reach far past its buttons, and the bare part must not count as a hit. The cut
    // begins as an empty rectangle, so a panel without such buttons never answers. With a panel
    // from 100 to 400 and buttons ending at 180 and 220, x from 100 to 219 answers.
    RECT cut = panel->GetRect();
    LONG right = cut.left;
    for (CControlBase* child : panel->GetControls()) {
        if (child->IsClassName(L"textbtn") || child->IsClassName(L"imgbtn")) {
            right = std::max(right, child->GetRect().right);
        }
    }
    cut.right = right;
    return ::PtInRect(&cut, point) != FALSE;
}

// A control of the lists can become the hot control at the point.
bool TakesPointer(CControlBase* control, CPoint point) {
    // The rectangle and response tests come first; the two string comparisons run only for a
    // control that would be hit.
    if (!control->PtInRect(point) || !control->IsResponse()) {
        return false;
    }
    if (control->GetName() == L"systembar.pannel" && control->IsClassName(L"div")) {
        return InSystemBarButtons(control, point);
    }
    return true;
}

// The hot control reacts to a button at the point.
bool HotAnswersAt(CControlBase* hot, UINT flags, CPoint point) {
    // The null test must stay first, and the control's own check is asked last, only once it is
    // shown, responsive and under the point.
    return hot != nullptr && hot->IsControlVisible() && hot->IsResponse() && hot->PtInRect(point) &&
           hot->OnCheckMouseResponse(flags, point);
}

bool IsTabStop(CControlBase* control) {
    return control->IsControlVisible() && !control->GetDisable() && control->IsTabStop();
}

// The tab stop after (or, backwards, before) the focus control among the
// body controls, wrapping round; the hot control (the first control when
// there is none) is searched inside for the focus control's neighbour.
CControlBase* FindTabControl(const std::vector<CControlBase*>& controls, CControlBase* focus,
                             CControlBase* hot, bool forward) {
    // A copy, because going backwards reverses it and the dialog's own list must keep its order.
    std::vector<CControlBase*> order = controls;
    if (!forward) {
        std::reverse(order.begin(), order.end());
    }
    bool passed = false;
    for (CControlBase* control : order) {
        // Tested before the comparison with the focus control, so this pass returns only what
        // follows it. With A, B, C all tab stops and the focus on B, forward gives C and backwards
        // gives A.
        if (passed && IsTabStop(control)) {
            return control;
        }
        if (control == focus) {
            passed = true;
        }
    }
    // Without a focus control the search below accepts the first tab stop in the order.
    if (focus == nullptr) {
        passed = true;
    }
    if (hot == nullptr && !order.empty()) {
        hot = order.front();
    }
    // The wrapped pass. With the focus on the last of A, B, C, the first loop found nothing but
    // left passed set, so A is returned here. When the focus control is the only tab stop, it is
    // itself the result, and callers must compare. A focus control outside the list leaves passed
    // unset, so only the hot control's inside can give an answer.
    for (CControlBase* control : order) {
        if (passed && IsTabStop(control)) {
            return control;
        }
        if (control == hot) {
            CControlBase* inside =
                forward ? control->GetNextTabControl(focus) : control->GetPrevTabControl(focus);
            if (inside != nullptr) {
                return inside;
            }
        }
    }
    return nullptr;
}

}  // namespace

// ---- Mouse ---------------------------------------------------------------------------

void CDlgBase::OnMouseMove(UINT flags, CPoint point) {
    // Windows reports the leaving pointer once per request, so the request is made again on the
    // first move after OnMouseLeave or a deactivation has cleared the flag.
    if (!m_bTracking) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 1;
        m_bTracking = ::TrackMouseEvent(&track);
    }

    // While the window follows the pointer, no control sees the moves and the hot control stays as
    // it was.
    if (m_bMoving) {
        FollowWindowDrag(point);
        return;
    }

    // With the left button down the hot control gets the move even when the pointer has left it,
    // so a drag begun in it can go on outside its rectangle.
    if (m_pControl != nullptr &&
        ((m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(flags, point)) ||
         m_bIsLButtonDown) &&
        m_bTracking) {
        m_pControl->OnMouseMove(flags, point);
    }

    // Placed before the return for a held button, so it sees the moves of a press too.
    TrackItemDrag(flags, point);

    // A press keeps its hot control: the search below is skipped until the button is up, and the
    // captured control also follows the pointer wherever it goes.
    if (m_bIsLButtonDown) {
        if (m_pCapturedControl != nullptr) {
            m_pCapturedControl->OnMouseMove(flags, point);
        }
        return;
    }

    // Without tracking no leave message would come to clear a hot control, so none is kept.
    if (!m_bTracking) {
        m_pControl = nullptr;
        return;
    }

    CControlBase* hot = nullptr;
    bool baseHit = false;
    // Every control hears the move, also those the pointer is not over, so that one just left can
    // notice it. The loop does not stop at a hit: of overlapping controls the last in the list
    // becomes hot.
    for (CControlBase* control : m_vecBaseControl) {
        control->OnMouseMove(flags, point);
        if (control->PtInRect(point) && control->IsResponse()) {
            hot = control;
            baseHit = true;
        }
    }
    bool bodyHit = false;
    for (CControlBase* control : m_vecControl) {
        control->OnMouseMove(flags, point);
        // A hit among the base controls wins over any body control, yet the body controls are
        // still told of the move.
        if (!baseHit && TakesPointer(control, point)) {
            hot = control;
            bodyHit = true;
        }
    }
    m_pControl = (baseHit || bodyHit) ? hot : nullptr;
}

// Works in screen coordinates, since client coordinates shift with the window. The place is always
// worked out from the start of the drag, so no rounding or lost move adds up: pressed at (500,
// 300) with the window at (100, 50), a pointer at (520, 310) puts it at (120, 60).
void CDlgBase::FollowWindowDrag(CPoint point) {
    CPoint screen = point;
    ClientToScreen(&screen);
    // Either axis is enough, and exactly 5 pixels is not. The distance is measured from the press
    // each time, so a pointer brought back near its start leaves the window at its last place.
    if (std::abs(screen.x - m_ptMoveStart.x) > kMoveThreshold ||
        std::abs(screen.y - m_ptMoveStart.y) > kMoveThreshold) {
        CRect window;
        GetWindowRect(&window);
        MoveWindow(m_ptMoveWindowStart.x + screen.x - m_ptMoveStart.x,
                   m_ptMoveWindowStart.y + screen.y - m_ptMoveStart.y, window.Width(), window.Height(), TRUE);
    }
    // Called again outside a mouse move (a control hidden while the window
    // is dragged) the current message is another one: it is not ours to
    // hand to the default procedure.
    const MSG* current = GetCurrentMessage();
    if (current != nullptr && current->hwnd == m_hWnd && current->message == WM_MOUSEMOVE) {
        Default();
    }
}

void CDlgBase::OnMouseLeave() {
    m_bTracking = FALSE;
    // During a press the hot control is kept, so that OnLButtonUp still has a control to hand the
    // release to.
    if (!m_bIsLButtonDown && m_pControl != nullptr) {
        // A point outside the client area stands for "the pointer is gone" and lets the control
        // drop its hover look.
        m_pControl->OnMouseMove(0, CPoint(-1, -1));
        m_pControl = nullptr;
    }
}

// Called at the start of a press: pressing the focus control again keeps its focus, pressing
// anything else, or nothing, takes it away.
void CDlgBase::LoseFocusUnlessHot() {
    if (m_pFocusControl != nullptr && m_pFocusControl != m_pControl) {
        m_pFocusControl->SetFocus(FALSE);
        m_pFocusControl = nullptr;
    }
}

void CDlgBase::OnLButtonDown(UINT flags, CPoint point) {
    // A dialog that must not be activated leaves the keyboard focus where it is.
    if (m_bActivate) {
        SetFocus();
    }
    m_bIsLButtonDblClk = FALSE;
    LoseFocusUnlessHot();

    if (HotAnswersAt(m_pControl, flags, point)) {
        // Button state and focus are set before the control is called, so code run from its
        // handler already sees the press. The control learns of it through OnLButtonDown alone;
        // SetFocus(TRUE) is not called here.
        m_bIsLButtonDown = TRUE;
        m_pFocusControl = m_pControl;
        const BOOL taken = m_pControl->OnLButtonDown(flags, point);
        // The capture brings the moves and the release to this window even when the pointer is
        // outside it. Taking it ends the handling, so the control's answer counts only when the
        // window held the capture already.
        if (::GetCapture() != m_hWnd) {
            SetCapture();
            return;
        }
        if (taken) {
            Default();
            return;
        }
    }

    if (m_bMoveWindow) {
        CPoint screen = point;
        // Non-client messages carry screen coordinates. The casts to WORD keep the low 16 bits, so
        // a negative place on a monitor left of the primary one survives: -200 travels as 0xFF38
        // and is read back as signed.
        ClientToScreen(&screen);
        if (m_bActivate) {
            // The system moves the window from here on.
            PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION),
                        MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
        } else {
            // A window that must not be activated moves itself.
            SetCapture();
            // From now on OnMouseMove goes to FollowWindowDrag, until OnCaptureChanged clears the
            // flag and both start points.
            m_bMoving = TRUE;
            m_ptMoveStart = screen;
            CRect window;
            GetWindowRect(&window);
            m_ptMoveWindowStart = CPoint(window.left, window.top);
        }
    }
    Default();
}

void CDlgBase::OnLButtonUp(UINT flags, CPoint point) {
    // Releasing sends WM_CAPTURECHANGED at once, so OnCaptureChanged has ended a window or item
    // drag before any control hears of the release.
    if (::GetCapture() == m_hWnd) {
        ReleaseCapture();
    }
    m_bIsLButtonDown = FALSE;
    if (CControlBase* hot = m_pControl) {
        if (hot->IsControlVisible() && hot->IsResponse()) {
            hot->OnLButtonUp(flags, point);
            // The handler may have changed the hot control, for instance by hiding a control,
            // which runs OnMouseMove again. The old pointer is therefore used only while it is
            // still the hot one.
            if (m_pControl == hot && !hot->PtInRect(point)) {
                m_pControl = nullptr;
            }
        } else {
            m_pControl = nullptr;
        }
    }
    if (CControlBase* captured = m_pCapturedControl) {
        // Cleared before the call, so that code run from the handler no longer finds a captured
        // control.
        m_pCapturedControl = nullptr;
        captured->OnLButtonUp(flags, point);
    }
    // Cleared after the controls had the release: Windows sends down, up, double-click, up, and
    // the last up can still be told from a plain one.
    m_bIsLButtonDblClk = FALSE;
    Default();
}

void CDlgBase::OnLButtonDblClk(UINT flags, CPoint point) {
    m_bIsLButtonDblClk = TRUE;
    if (CControlBase* hot = m_pControl) {
        if (hot->IsControlVisible() && hot->IsResponse()) {
            hot->OnLButtonDblClk(flags, point);
            if (m_pControl == hot && !hot->PtInRect(point)) {
                m_pControl = nullptr;
            }
        } else {
            m_pControl = nullptr;
        }
    }
    // The caption is looked up by name, then by id. A double-click over it is passed on as one on
    // a system title bar, even when a hot control there has already had it.
    CControlBase* caption = GetBaseControl(L"win.caption");
    if (caption == nullptr) {
        caption = GetBaseControlById(ID_WIN_CAPTION);
    }
    if (caption != nullptr && caption->PtInRect(point)) {
        CPoint screen = point;
        ClientToScreen(&screen);
        PostMessage(WM_NCLBUTTONDBLCLK, static_cast<WPARAM>(HTCAPTION),
                    MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    }
    Default();
}

// Unlike the left press, this takes no capture and starts no window drag.
void CDlgBase::OnRButtonDown(UINT flags, CPoint point) {
    m_bIsRButtonDblClk = FALSE;
    LoseFocusUnlessHot();
    if (HotAnswersAt(m_pControl, flags, point)) {
        m_bIsRButtonDown = TRUE;
        m_pFocusControl = m_pControl;
        m_pControl->OnRButtonDown(flags, point);
    }
    Default();
}

void CDlgBase::OnRButtonUp(UINT flags, CPoint point) {
    m_bIsRButtonDown = FALSE;
    if (CControlBase* hot = m_pControl) {
        if (hot->IsControlVisible() && hot->IsResponse()) {
            hot->OnRButtonUp(flags, point);
            if (m_pControl == hot && !hot->PtInRect(point)) {
                m_pControl = nullptr;
            }
        } else {
            m_pControl = nullptr;
        }
    }
    m_bIsRButtonDblClk = FALSE;
    Default();
}

void CDlgBase::OnRButtonDblClk(UINT flags, CPoint point) {
    m_bIsRButtonDblClk = TRUE;
    if (CControlBase* hot = m_pControl) {
        if (hot->IsControlVisible() && hot->IsResponse()) {
            hot->OnRButtonDblClk(flags, point);
            if (hot->PtInRect(point)) {
                Default();
                return;
            }
        }
        // Reached when the control is hidden, does not respond, or no longer lies under the point;
        // a hot control set meanwhile by the handler is left alone.
        if (m_pControl == hot) {
            m_pControl = nullptr;
        }
    }
    Default();
}

BOOL CDlgBase::OnMouseWheel(UINT, short delta, CPoint point) {
    // Wheel messages carry screen coordinates, unlike the other mouse messages handled here.
    ScreenToClient(&point);
    // Direction and count are split: a delta of 240 gives two steps up, -120 one step down.
    const int notches = delta / WHEEL_DELTA;
    const UINT down = notches <= 0 ? TRUE : FALSE;
    const UINT steps = static_cast<UINT>(std::abs(notches));

    if (m_pControl != nullptr && m_pControl->OnScroll(TRUE, down, point, steps)) {
        return TRUE;
    }
    BOOL result = FALSE;
    // The hot control had the first chance. A base control that scrolls ends only this loop; the
    // body controls are asked as well, and its TRUE is returned if none of them scrolls.
    for (CControlBase* control : m_vecBaseControl) {
        if (control->OnScroll(TRUE, down, point, steps)) {
            result = TRUE;
            break;
        }
    }
    for (CControlBase* control : m_vecControl) {
        if (control->OnScroll(TRUE, down, point, steps)) {
            return TRUE;
        }
    }
    return result;
}

int CDlgBase::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) {
    if (m_bActivate) {
        return CDialog::OnMouseActivate(topParent, hitTest, message);
    }
    // The click is still delivered to the dialog; only the activation is refused.
    return MA_NOACTIVATE;
}

void CDlgBase::OnCaptureChanged(CWnd* window) {
    // Also runs for the dialog's own ReleaseCapture, which makes it the one place where a window
    // drag ends.
    m_bMoving = FALSE;
    m_ptMoveStart = CPoint(-1, -1);
    m_ptMoveWindowStart = CPoint(-1, -1);
    // Losing the capture (normally at button-up) drops a dragged function
    // button.
    EndItemDragOnCaptureLoss();
    CDialog::OnCaptureChanged(window);
}

// ---- Keys ------------------------------------------------------------------------------

void CDlgBase::OnKeyDown(UINT key, UINT, UINT) {
    // Built with the combination bits, so that Ctrl+Shift+S never passes
    // for Ctrl+S; Shift alone is 0x10.
    const UINT modifier = static_cast<UINT>(DuiModifierWordFromKeyState());

    // Only plain Tab and Shift+Tab move the focus; Tab with Ctrl, say, goes to the controls like
    // any other key.
    if (key == static_cast<UINT>(VK_TAB) && (modifier == 0 || modifier == static_cast<UINT>(VK_SHIFT))) {
        CControlBase* next = modifier == 0 ? GetNextTabControl()
                                           : FindTabControl(m_vecControl, m_pFocusControl, m_pControl, false);
        // With no other tab stop to go to, Tab falls through and is offered to the controls.
        if (next != nullptr && next != m_pFocusControl) {
            SetFocusControl(next);
            return;
        }
    }

    // Keys go to the hot control first, then to the base and body controls in list order until one
    // takes them; the focus control gets no precedence. The repeat count handed on is always 1.
    if (m_pControl != nullptr && m_pControl->OnKeyDown(key, 1, modifier)) {
        return;
    }
    for (auto* list : {&m_vecBaseControl, &m_vecControl}) {
        for (CControlBase* control : *list) {
            if (control->OnKeyDown(key, 1, modifier)) {
                return;
            }
        }
    }
    // Nothing goes to the default procedure: system keys (Alt+F4) do not
    // reach the system either.
}

void CDlgBase::OnKeyUp(UINT key, UINT, UINT flags) {
    // The same order as for key down, but the controls get the message's own flags here, not the
    // modifier word.
    if (m_pControl != nullptr && m_pControl->OnKeyUp(key, 1, flags)) {
        return;
    }
    for (auto* list : {&m_vecBaseControl, &m_vecControl}) {
        for (CControlBase* control : *list) {
            if (control->OnKeyUp(key, 1, flags)) {
                return;
            }
        }
    }
}

void CDlgBase::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    // Windows sends keys pressed with Alt, and F10, as system keys; the controls receive them just
    // like the others.
    OnKeyDown(key, repeat, flags);
}

void CDlgBase::OnSysKeyUp(UINT key, UINT repeat, UINT flags) {
    OnKeyUp(key, repeat, flags);
}

BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
    // The tooltip control learns of the pointer only from messages relayed to it, and it may not
    // have been created yet.
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP) {
        if (m_wndToolTip.GetSafeHwnd() != nullptr) {
            m_wndToolTip.RelayEvent(msg);
        }
    }
    // MFC offers messages of child windows to their parents here too, so a click in a child can
    // also raise these notices. They go out before the click itself is handled.
    if (msg->message == WM_LBUTTONDOWN) {
        DuiSystem::CallDuiHandler(static_cast<UINT>(GetID()), GetName(), kDialogLeftDown, 0, 0);
    } else if (msg->message == WM_RBUTTONUP) {
        DuiSystem::CallDuiHandler(static_cast<UINT>(GetID()), GetName(), kDialogRightUp, 0, 0);
    }
    // The plain window's pre-translation: Tab and Enter stay keys for the
    // controls and never become dialog navigation.
    return CWnd::PreTranslateMessage(msg);
}

// ---- Focus -----------------------------------------------------------------------------

void CDlgBase::SetFocusControl(CControlBase* control) {
    if (control == m_pFocusControl) {
        return;
    }
    // The member changes before either call, so handlers that ask for the focus control see the
    // new one; the old control loses the focus before the new one gains it.
    CControlBase* old = m_pFocusControl;
    m_pFocusControl = control;
    if (old != nullptr) {
        old->SetFocus(FALSE);
    }
    if (control != nullptr) {
        control->SetFocus(TRUE);
    }
}

CControlBase* CDlgBase::GetNextTabControl() {
    return FindTabControl(m_vecControl, m_pFocusControl, m_pControl, true);
}

// ---- Tooltips --------------------------------------------------------------------------

void CDlgBase::ShowTooltip(CControlBase* control, const CString& text, const CRect& rect,
                           BOOL useControlWidth, int width) {
    if (m_wndToolTip.GetSafeHwnd() == nullptr) {
        return;
    }
    // The single tool id is used again for each text, so the previous tool has to go first. An
    // empty text thus just removes the tooltip.
    m_wndToolTip.DelTool(this, kTooltipToolId);
    m_wndToolTip.Activate(FALSE);
    if (text.IsEmpty()) {
        return;
    }
    // Setting a maximum width also lets the text break into several lines. When neither case
    // applies, the width set earlier stays in force.
    if (useControlWidth && control != nullptr) {
        const RECT rc = control->GetRect();
        m_wndToolTip.SetMaxTipWidth(rc.right - rc.left);
    } else if (width > 0) {
        m_wndToolTip.SetMaxTipWidth(width);
    }
    m_wndToolTip.AddTool(this, text, &rect, kTooltipToolId);
    m_wndToolTip.Activate(TRUE);
    m_nTooltipCtrlID = control != nullptr ? control->GetID() : 0;
}

void CDlgBase::ClearTooltip() {
    if (m_wndToolTip.GetSafeHwnd() != nullptr) {
        m_wndToolTip.DelTool(this, kTooltipToolId);
    }
}

// ---- Changes made for the controls -------------------------------------------------------

CControlBase* CDlgBase::SetControlRect(CControlBase* control, CRect rect) {
    if (control == nullptr) {
        return nullptr;
    }
    control->SetRect(rect.left, rect.top, rect.right, rect.bottom);
    // A control can move under a resting pointer without any mouse message, so the hot control is
    // worked out anew; the visibility and disable setters do the same.
    RefreshHotControl();
    return control;
}

CControlBase* CDlgBase::SetControlRect(UINT controlId, CRect rect) {
    // A null from the lookup passes through and is returned, as in the other two overloads taking
    // an id.
    return SetControlRect(GetControlById(controlId), rect);
}

CControlBase* CDlgBase::SetControlVisible(CControlBase* control, BOOL visible) {
    if (control == nullptr) {
        return nullptr;
    }
    control->SetControlVisible(visible);
    RefreshHotControl();
    return control;
}

CControlBase* CDlgBase::SetControlVisible(UINT controlId, BOOL visible) {
    return SetControlVisible(GetControlById(controlId), visible);
}

CControlBase* CDlgBase::SetControlDisable(CControlBase* control, BOOL disable) {
    if (control == nullptr) {
        return nullptr;
    }
    control->SetControlDisable(disable);
    RefreshHotControl();
    return control;
}

CControlBase* CDlgBase::SetControlDisable(UINT controlId, BOOL disable) {
    return SetControlDisable(GetControlById(controlId), disable);
}

void CDlgBase::RefreshHotControl() {
    // Controls may be changed before the window exists; there is no pointer position to work with
    // then.
    if (m_hWnd == nullptr) {
        return;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // Runs the full move handling, not just a search: during a window drag it moves the window,
    // and during a press the hot control stays.
    OnMouseMove(0, cursor);
}
