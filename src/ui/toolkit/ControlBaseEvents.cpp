// Input routing of CControlBase: the dispatch operations that hand mouse and
// keyboard input down to the child under the mouse, the optional event
// messages, and the path of an event up to its handler.

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiActionParse.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

LPARAM PointParam(CPoint& point) {
    // The value is the address of the caller's own point, so whoever receives the message must
    // read it before the sending method returns.
    return reinterpret_cast<LPARAM>(&point);
}

// Children with ID 1 or 2 take the point as it came in, before the parent's TransformPoint; other
// children take the transformed point. The hit test and the forwarded call must use the same
// choice, or a child could be hit in one coordinate space and handed a point in the other.
bool ChildGetsRawPoint(CControlBase* child) {
    return child->GetID() == 1 || child->GetID() == 2;
}

}  // namespace

BOOL CControlBase::IsPointInside(CPoint point) {
    return DuiPtInRect(this, point);
}

// Switches on one optional message by its name, compared exactly and with case. A name outside the
// list changes nothing and yields FALSE. Without its flag the matching message is never sent from
// the dispatch methods, while the OnControl... hooks still run.
BOOL CControlBase::EnableEvent(const CString& name) {
    if (name == L"mousemove") {
        m_events[EventMouseMove] = TRUE;
    } else if (name == L"mouseldown") {
        m_events[EventLButtonDown] = TRUE;
    } else if (name == L"mouselup") {
        m_events[EventLButtonUp] = TRUE;
    } else if (name == L"mouseldblclk") {
        m_events[EventLButtonDblClk] = TRUE;
    } else if (name == L"mouserdown") {
        m_events[EventRButtonDown] = TRUE;
    } else if (name == L"mouserup") {
        m_events[EventRButtonUp] = TRUE;
    } else if (name == L"mouserdblclk") {
        m_events[EventRButtonDblClk] = TRUE;
    } else if (name == L"keydown") {
        m_events[EventKeyDown] = TRUE;
    } else if (name == L"keyup") {
        m_events[EventKeyUp] = TRUE;
    } else if (name == L"focuschange") {
        m_events[EventFocusChange] = TRUE;
    } else if (name == L"controldrag") {
        // Dragging is reported through its own flag rather than the event array; it takes effect
        // only when m_bDrag also lets the control move.
        m_bControlDrag = TRUE;
    } else {
        return FALSE;
    }
    return TRUE;
}

BOOL CControlBase::OnControlSetCursor(UINT, CPoint point) {
    if (m_hCursor != nullptr && IsPointInside(point)) {
        SetCursor(m_hCursor);
        return TRUE;
    }
    return FALSE;
}

// Offers the move to the current child first and searches the other children only when that child
// does not take it. m_pControl remembers the child found, and the button, wheel, key and drop
// methods rely on it afterwards.
BOOL CControlBase::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    const CPoint raw = point;
    TransformPoint(point);
    if (m_pControl != nullptr && IsWindow(m_pControl->GetHWND())) {
        CControlBase* hot = m_pControl;
        const CPoint childPoint = ChildGetsRawPoint(hot) ? raw : point;
        // While the button pressed in this control is down, the current child keeps receiving
        // moves even when the point has left it, so a drag inside the child is not cut short.
        const bool counts =
            (hot->PtInRect(childPoint) && hot->OnCheckMouseResponse(flags, childPoint)) || m_bMouseDown;
        if (counts) {
            if (hot->OnMouseMove(flags, childPoint)) {
                return TRUE;
            }
            // A child that declines during a press still stays current; going on would clear
            // m_pControl, and the release would then miss the child that got the press.
            if (m_bMouseDown) {
                return FALSE;
            }
        }
    }
    // The old child is remembered because leaving it also counts as a change: the return value is
    // TRUE when there was a current child before, even if none is found now.
    CControlBase* oldHot = m_pControl;
    m_pControl = nullptr;

    // The owner ID keeps the tooltip from being shown again on each move inside the same control.
    // It is recorded right after showing, so the next move finds its own ID and skips this block.
    if (!m_strTooltip.IsEmpty() && PtInRect(point) && OnCheckMouseResponse(flags, point) &&
        GetTooltipOwnerId() != m_uID) {
        // The tooltip rectangle is the control's rectangle moved back by m_ptOffset: with left 100
        // and an x offset of 30, it starts at 70.
        CRect rc(m_rc.left - m_ptOffset.x, m_rc.top - m_ptOffset.y, m_rc.right - m_ptOffset.x,
                 m_rc.bottom - m_ptOffset.y);
        ShowTooltip(this, m_strTooltip, rc, FALSE, m_nTipWidth);
        SetTooltipOwnerId(m_uID);
    }
    OnControlSetCursor(flags, point);
    BOOL result = OnControlMouseMove(flags, point);

    // A press held by a live child has already returned above, so the control drags itself only
    // when no such child holds the press.
    if (m_bDrag && m_bMouseDown && m_pParent != nullptr) {
        const RECT parentRect = m_pParent->GetRect();
        // Outside the parent's rectangle the control stays put and m_ptLast is left alone. When
        // the point comes back, the offset covers the whole gap, so the control catches up with
        // the mouse.
        if (::PtInRect(&parentRect, point)) {
            // The offset is the step since the last accepted point. From (50,40) to (53,38) it is
            // (3,-2), so a rectangle of 10,10,30,30 becomes 13,8,33,28.
            CPoint offset(point.x - m_ptLast.x, point.y - m_ptLast.y);
            const CRect before(m_rc);
            CRect moved(m_rc.left + offset.x, m_rc.top + offset.y, m_rc.right + offset.x,
                        m_rc.bottom + offset.y);
            // Through the setter every kind places its own parts with (a rich
            // edit's text, a panel's children), not the bare rectangle.
            SetControlRect(moved.left, moved.top, moved.right, moved.bottom);
            // Moving the reference point along keeps each step relative; otherwise the next move
            // would add the distance already covered a second time.
            m_ptLast = point;
            if (m_bControlDrag) {
                SendMessage(MSG_CONTROL_DRAG, reinterpret_cast<WPARAM>(&offset), PointParam(point));
            }
            if (m_bIsVisible) {
                // Where it was shows what lies beneath it now, as any move.
                CRect area;
                // The union covers the old and the new place in one update. For 10,10,30,30 moved
                // to 13,8,33,28 it is 10,8,33,30.
                area.UnionRect(&before, &moved);
                m_pParent->OnControlUpdate(area.left, area.top, area.right, area.bottom, TRUE, this);
            }
        }
    }
    // Enabling "mousemove" brings the leave message too. m_bMouseLeave records that the leave was
    // already reported, so it goes out once per exit and not on each move outside.
    if (m_events[EventMouseMove]) {
        if (PtInRect(point)) {
            SendMessage(MSG_MOUSE_MOVE, flags, PointParam(point));
            m_bMouseLeave = FALSE;
        } else if (!m_bMouseLeave) {
            SendMessage(MSG_MOUSE_LEAVE, flags, PointParam(point));
            m_bMouseLeave = TRUE;
        }
    }
    // No new child is picked in the middle of a press, so passing over a child while dragging does
    // not make it current.
    if (m_bMouseDown) {
        return result;
    }
    // Each child gets the move, whether or not the point is over it, so the one just left also
    // sees a point outside itself. Among overlapping children that take the move, the last in the
    // list becomes current, which agrees with the backward search on a press.
    for (CControlBase* child : m_vecControl) {
        const CPoint childPoint = ChildGetsRawPoint(child) ? raw : point;
        if (child->OnMouseMove(flags, childPoint)) {
            result = TRUE;
            if (child->PtInRect(childPoint)) {
                m_pControl = child;
            }
        }
    }
    return (m_pControl != nullptr || oldHot != nullptr) ? TRUE : result;
}

// Picks the child for the press and passes it down; the innermost control with no child to pass to
// takes the focus and handles the press itself.
BOOL CControlBase::OnLButtonDown(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    const CPoint raw = point;
    TransformPoint(point);
    // The flag is set before the press is passed on, so parents along the path also know that a
    // press is held and keep their moves on the same child.
    m_bMouseDown = IsPointInside(point);
    if (m_bMouseDown) {
        m_ptLast = point;
    }
    // Searching from the end of the list lets the later of two overlapping children win. Hidden,
    // disabled and unresponsive children are passed over. If none qualifies, m_pControl keeps its
    // earlier value.
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        CControlBase* child = *it;
        const CPoint childPoint = ChildGetsRawPoint(child) ? raw : point;
        if (child->PtInRect(childPoint) && child->IsControlVisible() && !child->GetDisable() &&
            child->IsResponse()) {
            m_pControl = child;
            break;
        }
    }
    if (m_pControl != nullptr) {
        return m_pControl->OnLButtonDown(flags, ChildGetsRawPoint(m_pControl) ? raw : point) ? TRUE : FALSE;
    }
    // Reached only without a current child, so a parent that passes the press on does not claim
    // the focus from the control below it.
    if (IDuiDialog* dialog = GetParentDialog(FALSE)) {
        dialog->SetFocusControl(this);
    }
    if (m_events[EventLButtonDown] && IsPointInside(point)) {
        SendMessage(MSG_MOUSE_LDOWN, flags, PointParam(point));
    }
    return OnControlLButtonDown(flags, point);
}

// The release follows m_pControl without a new hit test, so the child that got the press also gets
// the release when the mouse has moved off it. The optional message has no inside test either,
// unlike the one for the press.
BOOL CControlBase::OnLButtonUp(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    const CPoint raw = point;
    TransformPoint(point);
    // Cleared before the release is passed on, so the next move can choose a new child again and
    // dragging ends.
    m_bMouseDown = FALSE;
    if (m_pControl != nullptr) {
        return m_pControl->OnLButtonUp(flags, ChildGetsRawPoint(m_pControl) ? raw : point) ? TRUE : FALSE;
    }
    if (m_events[EventLButtonUp]) {
        SendMessage(MSG_MOUSE_LUP, flags, PointParam(point));
    }
    return OnControlLButtonUp(flags, point);
}

// Windows delivers a double click in place of the second press. A control without double-click
// support therefore treats it as an ordinary press, so that fast clicking does not lose every
// second click.
BOOL CControlBase::OnLButtonDblClk(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    const CPoint raw = point;
    TransformPoint(point);
    m_bMouseDown = FALSE;
    if (m_pControl != nullptr) {
        const CPoint childPoint = ChildGetsRawPoint(m_pControl) ? raw : point;
        if (m_pControl->OnLButtonDblClk(flags, childPoint)) {
            return TRUE;
        }
        // This fallback applies only when the child declined the double click and does not support
        // it. A child that supports it and declined ends the search with FALSE.
        if (!m_pControl->IsDblClk()) {
            return m_pControl->OnLButtonDown(flags, childPoint);
        }
        return FALSE;
    }
    if (!m_bDblClk) {
        return OnControlLButtonDown(flags, point);
    }
    if (m_events[EventLButtonDblClk] && IsPointInside(point)) {
        SendMessage(MSG_BUTTON_DBLCLK, flags, PointParam(point));
    }
    return OnControlLButtonDblClk(flags, point);
}

BOOL CControlBase::OnRButtonDown(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    TransformPoint(point);
    // A right press ends a held left press for this control: later moves no longer drag it or stay
    // bound to the current child.
    m_bMouseDown = FALSE;
    for (auto it = m_vecControl.rbegin(); it != m_vecControl.rend(); ++it) {
        CControlBase* child = *it;
        if (child->PtInRect(point) && child->IsControlVisible() && !child->GetDisable() &&
            child->IsResponse()) {
            m_pControl = child;
            break;
        }
    }
    if (m_pControl != nullptr) {
        return m_pControl->OnRButtonDown(flags, point) ? TRUE : FALSE;
    }
    if (m_events[EventRButtonDown] && IsPointInside(point)) {
        SendMessage(MSG_MOUSE_RDOWN, flags, PointParam(point));
    }
    return OnControlRButtonDown(flags, point);
}

BOOL CControlBase::OnRButtonUp(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    const CPoint raw = point;
    TransformPoint(point);
    m_bMouseDown = FALSE;
    if (m_pControl != nullptr) {
        return m_pControl->OnRButtonUp(flags, m_pControl->GetID() == 1 ? raw : point) ? TRUE : FALSE;
    }
    if (m_events[EventRButtonUp]) {
        SendMessage(MSG_MOUSE_RUP, flags, PointParam(point));
    }
    return OnControlRButtonUp(flags, point);
}

// Same path as the left double click, with the right press as the fallback for controls without
// double-click support.
BOOL CControlBase::OnRButtonDblClk(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    const CPoint raw = point;
    TransformPoint(point);
    m_bMouseDown = FALSE;
    if (m_pControl != nullptr) {
        const CPoint childPoint = ChildGetsRawPoint(m_pControl) ? raw : point;
        if (m_pControl->OnRButtonDblClk(flags, childPoint)) {
            return TRUE;
        }
        if (!m_pControl->IsDblClk()) {
            return m_pControl->OnRButtonDown(flags, childPoint);
        }
        return FALSE;
    }
    if (!m_bDblClk) {
        return OnControlRButtonDown(flags, point);
    }
    if (m_events[EventRButtonDblClk] && IsPointInside(point)) {
        SendMessage(MSG_MOUSE_RDBLCLK, flags, PointParam(point));
    }
    return OnControlRButtonDblClk(flags, point);
}

// The current child has priority when it is under the point and responds, and its answer is final:
// a refusal there does not reach this control's own scrolling. Without such a child, the control
// scrolls itself first, and then the children under the point are tried in list order until one
// accepts.
BOOL CControlBase::OnScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    if (m_pControl != nullptr && m_pControl->PtInRect(point) && m_pControl->OnCheckMouseResponse(0, point)) {
        return m_pControl->OnScroll(vertical, direction, point, steps) ? TRUE : FALSE;
    }
    if (!PtInRect(point)) {
        return FALSE;
    }
    if (OnControlScroll(vertical, direction, point, steps)) {
        return TRUE;
    }
    for (CControlBase* child : m_vecControl) {
        if (child->PtInRect(point) && child->OnScroll(vertical, direction, point, steps)) {
            return TRUE;
        }
    }
    return FALSE;
}

// Chooses its receiver in the same order as OnScroll, but passes the event flags to the response
// check, where OnScroll passes 0.
BOOL CControlBase::OnScrollStep(UINT code, UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    if (m_pControl != nullptr && m_pControl->PtInRect(point) &&
        m_pControl->OnCheckMouseResponse(flags, point)) {
        return m_pControl->OnScrollStep(code, flags, point) ? TRUE : FALSE;
    }
    if (!PtInRect(point)) {
        return FALSE;
    }
    if (OnControlScrollStep(code, flags, point)) {
        return TRUE;
    }
    for (CControlBase* child : m_vecControl) {
        if (child->PtInRect(point) && child->OnScrollStep(code, flags, point)) {
            return TRUE;
        }
    }
    return FALSE;
}

// The key goes to the current child, then to this control, then down the list until somebody takes
// it. If the current child takes it, this control sends no key message.
BOOL CControlBase::OnKeyDown(UINT key, UINT repeat, UINT modifier) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    if (m_pControl != nullptr && m_pControl->OnKeyDown(key, repeat, modifier)) {
        return TRUE;
    }
    bool taken = OnControlKeyDown(key, repeat, modifier) != FALSE;
    for (auto it = m_vecControl.begin(); !taken && it != m_vecControl.end(); ++it) {
        taken = (*it)->OnKeyDown(key, repeat, modifier) != FALSE;
    }
    // With "keydown" enabled the message goes out even when the key was already taken here or by a
    // listed child, and the key then counts as taken. OnKeyUp differs: its message does not change
    // the result.
    if (m_events[EventKeyDown]) {
        SendMessage(MSG_KEY_DOWN, key, modifier);
        return TRUE;
    }
    return taken ? TRUE : FALSE;
}

BOOL CControlBase::OnKeyUp(UINT key, UINT repeat, UINT modifier) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    if (m_pControl != nullptr && m_pControl->OnKeyUp(key, repeat, modifier)) {
        return TRUE;
    }
    bool taken = OnControlKeyUp(key, repeat, modifier) != FALSE;
    for (auto it = m_vecControl.begin(); !taken && it != m_vecControl.end(); ++it) {
        taken = (*it)->OnKeyUp(key, repeat, modifier) != FALSE;
    }
    if (m_events[EventKeyUp]) {
        SendMessage(MSG_KEY_UP, key, modifier);
    }
    return taken ? TRUE : FALSE;
}

BOOL CControlBase::OnControlKeyDown(UINT key, UINT, UINT modifier) {
    // An exact comparison of the modifier word (DuiModifierWord): Shift adds
    // nothing to Ctrl's word, Alt does.
    if (m_nShortcutKey != 0 && static_cast<int>(key) == m_nShortcutKey &&
        static_cast<int>(modifier) == m_nShortcutFlag) {
        SendMessage(MSG_BUTTON_DOWN, 0, 0);
        SendMessage(MSG_BUTTON_UP, 0, 0);
        return TRUE;
    }
    return FALSE;
}

// The tick reaches each child without stopping at the first TRUE, and visibility is not tested
// here, unlike in the input methods. The result is TRUE if at least one control in the subtree
// reported so.
BOOL CControlBase::OnTimer() {
    BOOL result = OnControlTimer();
    for (CControlBase* child : m_vecControl) {
        if (child->OnTimer()) {
            result = TRUE;
        }
    }
    return result;
}

// Hover has its own remembered child, m_pHoverControl, separate from m_pControl.
BOOL CControlBase::OnMouseHover(UINT flags, CPoint point) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    const bool hadHover = m_pHoverControl != nullptr;
    if (m_pHoverControl != nullptr && IsWindow(m_pHoverControl->GetHWND())) {
        // The previous hover child is told before the test, so it also gets the point that lies
        // outside it. Only if it still contains the point does the search end here.
        m_pHoverControl->OnMouseHover(flags, point);
        if (m_pHoverControl->PtInRect(point)) {
            return TRUE;
        }
    }
    m_pHoverControl = nullptr;
    // The loop does not stop at a hit: overlapping children under the point each get the hover,
    // and the last one is remembered.
    for (CControlBase* child : m_vecControl) {
        if (child->PtInRect(point)) {
            child->OnMouseHover(flags, point);
            m_pHoverControl = child;
        }
    }
    // A control that has children reports TRUE even if none of them is under the point.
    return (!m_vecControl.empty() || hadHover || m_pHoverControl != nullptr) ? TRUE : FALSE;
}

BOOL CControlBase::OnDropFile(CPoint point, const CString& path) {
    if (!m_bIsVisible || !m_bRresponse) {
        return FALSE;
    }
    if (m_pControl != nullptr && m_pControl->PtInRect(point)) {
        return m_pControl->OnDropFile(point, path);
    }
    if (PtInRect(point) && m_bDropFile) {
        // The message carries a pointer to a writable string, which the const path cannot supply.
        // The copy lives until SendMessage returns.
        CString copy = path;
        SendMessage(MSG_DROP_FILE, reinterpret_cast<WPARAM>(&point), reinterpret_cast<LPARAM>(&copy));
        return TRUE;
    }
    return FALSE;
}

// Losing the focus is passed down to the whole subtree, gaining it is not. The focus message, when
// enabled, precedes those of the children.
BOOL CControlBase::SetControlFocus(BOOL focus) {
    if (m_events[EventFocusChange]) {
        SendMessage(MSG_FOCUS_CHANGE, static_cast<WPARAM>(focus), 0);
    }
    if (!focus) {
        for (CControlBase* child : m_vecControl) {
            child->SetControlFocus(FALSE);
        }
    }
    return FALSE;
}

// Takes the focus from the children without a focus message for this control itself. A nonzero
// flag leaves them untouched.
BOOL CControlBase::ClearChildFocus(BOOL flag) {
    if (!flag) {
        for (CControlBase* child : m_vecControl) {
            child->SetControlFocus(FALSE);
        }
    }
    return FALSE;
}

// Hides the Windows function of the same name within the class: this is a direct call into the
// parent's OnMessage, identified by m_uID, and no window message is sent. Without a parent the
// event is dropped and the result is 0.
LRESULT CControlBase::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pParent == nullptr) {
        return 0;
    }
    return m_pParent->OnMessage(static_cast<UINT>(m_uID), message, wParam, lParam);
}

namespace {

// The actions a control runs itself, with the events each runs for.
struct ControlAction {
    const wchar_t* prefix;
    bool (*runsFor)(UINT message);
};

bool OnClick(UINT message) {
    return message == MSG_BUTTON_UP;
}
bool OnAnyEvent(UINT) {
    return true;
}
// MSG_MOUSE_LUP is sent by OnLButtonUp only with "mouseup" enabled, so a control that sends no
// button messages can still follow a link.
bool OnClickOrRelease(UINT message) {
    return message == MSG_BUTTON_UP || message == MSG_MOUSE_LUP;
}

// No prefix here begins another one, so the order of the entries does not affect the match.
constexpr ControlAction kControlActions[] = {
    {L"dlg:", &OnClick},           {L"win:", &OnClick}, {L"menu:", &OnAnyEvent},
    {L"link:", &OnClickOrRelease}, {L"run:", &OnClick}, {L"close-window:", &OnClick},
};

}  // namespace

// Runs the control's own action; false when the action has none of the
// control-path prefixes.
bool CControlBase::RunControlAction(UINT message) {
    for (const ControlAction& action : kControlActions) {
        const CString prefix(action.prefix);
        // For "menu:main" the first five characters match and the value is "main". An action
        // shorter than the prefix cannot match, and the comparison is case-sensitive.
        if (m_strAction.Left(prefix.GetLength()) != prefix) {
            continue;
        }
        if (!action.runsFor(message)) {
            // A known prefix claims the event even when the action does not run for it.
            // OnControlEvent then stops, so a handler gets no events from such a control by that
            // route.
            return true;
        }
        CDuiObject* dialog = dynamic_cast<CDuiObject*>(GetParentDialog(TRUE));
        const CString value = m_strAction.Mid(prefix.GetLength());
        if (prefix == L"menu:") {
            DuiSystem::ShowPopupMenu(value, this, m_nMenuPosCount, m_posMenu, 0, 0, 0, 0, 0,
                                     [this](CDuiMenu* menu) { PlaceMenuFromFarEdges(menu); });
        } else {
            // The same effects as a queued click of the control.
            DuiSystem::RunActionMatch(MatchActionPrefix(m_strAction, MSG_BUTTON_UP), dialog);
        }
        return true;
    }
    return false;
}

// With four "menupos" items, a "-" on the third opens the menu to the left
// of its anchor and a "-" on the fourth above it; their numbers are not used.
void CControlBase::PlaceMenuFromFarEdges(CDuiMenu* menu) const {
    // The count is tested first, because the third and fourth entries matter only when four items
    // were given.
    if (m_nMenuPosCount < 4 || (!m_posMenu[2].fromFarEdge && !m_posMenu[3].fromFarEdge)) {
        return;
    }
    CRect window;
    menu->GetWindowRect(&window);
    // Shifting by the full width puts the menu's right edge where its left edge was: left 300 and
    // width 120 give x 180, and the right edge lands on 300. The vertical case works the same way
    // with the height.
    const int x = m_posMenu[2].fromFarEdge ? window.left - window.Width() : window.left;
    const int y = m_posMenu[3].fromFarEdge ? window.top - window.Height() : window.top;
    menu->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Decides where an event ends, in a fixed order: the task queue if m_nTaskMsg is set, the
// control's own action, the reserved dialog buttons, and last the handler. Each stage that claims
// the event returns 0, so only the handler's result reaches the caller.
LRESULT CControlBase::OnControlEvent(UINT, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_nTaskMsg) {
        DuiSystem::AddDuiActionTask(static_cast<UINT>(m_uID), message, wParam, lParam, m_strName, m_strAction,
                                    dynamic_cast<CDuiObject*>(GetParentDialog(TRUE)));
        return 0;
    }
    if (RunControlAction(message)) {
        return 0;
    }
    struct Reserved {
        UINT id;
        const wchar_t* name;
        void (IDuiDialog::*end)();
    };
    static const Reserved reserved[] = {{BT_OK, L"button.ok", &IDuiDialog::DoOK},
                                        {BT_CANCEL, L"button.cancel", &IDuiDialog::DoCancel},
                                        {BT_YES, L"button.yes", &IDuiDialog::DoYes},
                                        {BT_NO, L"button.no", &IDuiDialog::DoNo}};
    for (const Reserved& button : reserved) {
        if (IsThisObject(static_cast<int>(button.id), button.name)) {
            // Reserved buttons swallow their other events as well, and without a parent dialog the
            // click has no effect. After the dialog's method has run, no member of this control is
            // used again here.
            if (message == MSG_BUTTON_UP) {
                if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
                    (dialog->*button.end)();
                }
            }
            return 0;
        }
    }
    return CallDuiHandler(message, wParam, lParam);
}

CDuiHandler* CControlBase::FindParentHandler() {
    // The walk starts at the parent, not at this control, and the nearest ancestor with a handler
    // wins.
    for (CDuiObject* object = m_pParent; object != nullptr; object = object->GetParent()) {
        if (object->GetDuiHandler() != nullptr) {
            return object->GetDuiHandler();
        }
    }
    return nullptr;
}

// The control's own handler comes before an inherited one. If neither exists, DuiSystem receives
// the same ID, name and message data.
LRESULT CControlBase::CallDuiHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    CDuiHandler* handler = m_pDuiHandler != nullptr ? m_pDuiHandler : FindParentHandler();
    if (handler != nullptr) {
        return handler->OnDuiMessage(static_cast<UINT>(m_uID), m_strName, message, wParam, lParam);
    }
    return DuiSystem::CallDuiHandler(static_cast<UINT>(m_uID), m_strName, message, wParam, lParam);
}
