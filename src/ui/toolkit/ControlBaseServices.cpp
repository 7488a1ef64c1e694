// Hit testing of CControlBase and the services it takes from the window
// around it: the owning dialog or panel host, repaints, tooltips, focus and
// tab order.

#include <memory>

#include "platform/mfc/Wnd.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiSystem.h"

// Left and top edges belong to the control, right and bottom do not: a control from 10 to 20
// contains 10 but not 20, so two controls side by side never both claim a point. Visibility is not
// looked at here; CControlBase::PtInRect adds that test.
BOOL DuiPtInRect(CControlBase* control, CPoint point) {
    RECT rc = control->GetRect();
    if (control->HasPositionOwner()) {
        rc = control->GetDisplayRect();
    }
    return point.x >= rc.left && point.x < rc.right && point.y >= rc.top && point.y < rc.bottom;
}

BOOL CControlBase::PtInRect(CPoint point) {
    return m_bIsVisible ? DuiPtInRect(this, point) : FALSE;
}

// The position owner shifts a copy, found by m_nPositionIndex, so m_rc itself keeps the unshifted
// place.
CRect CControlBase::GetDisplayRect() {
    RECT rc = m_rc;
    if (m_pPositionOwnerObj != nullptr) {
        m_pPositionOwnerObj->OffsetItemRect(m_nPositionIndex, &rc);
    }
    return CRect(rc.left, rc.top, rc.right, rc.bottom);
}

// Walks up the parents to the nearest "dlg". With passPopups FALSE a popup on the way ends the
// search with null, so a control inside a popup counts as having no dialog.
IDuiDialog* CControlBase::GetParentDialog(BOOL passPopups) {
    // For a parent under removal the answers noted in t_removingParent are used instead of the
    // walk, one for each value of passPopups.
    if (m_pParent != nullptr && m_pParent == t_removingParent.control) {
        return passPopups ? t_removingParent.dialogPassingPopups : t_removingParent.dialog;
    }
    for (CDuiObject* object = m_pParent; object != nullptr; object = object->GetParent()) {
        if (object->IsClassName(L"dlg")) {
            return dynamic_cast<IDuiDialog*>(object);
        }
        if (object->IsClassName(L"popup") && !passPopups) {
            return nullptr;
        }
    }
    return nullptr;
}

bool CControlBase::MovesWhatLiesBeneath() {
    if (ShowsBeneathMoved()) {
        return true;
    }
    // A control inside it that moves notes itself with the dialog.
    auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(FALSE));
    // The dialog is sought without passing popups, so for a control in a popup the answer rests on
    // ShowsBeneathMoved alone.
    return dialog != nullptr && dialog->GetSlides()->Holds(this);
}

// Only "div" parents are asked. One that carries no host interface is passed over and the walk
// goes on upwards, so the nearest div with a host wins.
IDuiHostWnd* CControlBase::GetHostWnd() {
    for (CDuiObject* object = m_pParent; object != nullptr; object = object->GetParent()) {
        if (object->IsClassName(L"div")) {
            auto* carrier = dynamic_cast<IDuiHostCarrier*>(object);
            if (carrier != nullptr && carrier->GetHostInterface() != nullptr) {
                return carrier->GetHostInterface();
            }
        }
    }
    return nullptr;
}

// The dialog comes before the panel host, and popups are passed, so a control in a popup gets the
// handle of the dialog behind it, not the popup's own. Null means neither was found.
HWND CControlBase::GetHWND() {
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        return dialog->GetDialogHWND();
    }
    if (IDuiHostWnd* host = GetHostWnd()) {
        return host->GetHWND();
    }
    return nullptr;
}

// Looks for the nearest popup or dialog, "rgn_dlg" included, to learn which window the control is
// drawn in. If it is drawn there, the request goes through the parent; otherwise the loop is left
// and the control's own window, if it has one, is invalidated directly.
void CControlBase::InvalidateRect(const RECT* rect, BOOL erase) {
    for (CDuiObject* object = m_pParent; object != nullptr; object = object->GetParent()) {
        HWND window = nullptr;
        if (object->IsClassName(L"popup")) {
            // A popup draws its whole client each time, but the controls
            // drawn over this one keep their pictures unless told.
            auto* popup = dynamic_cast<CDlgPopup*>(object);
            if (popup == nullptr) {
                break;
            }
            window = popup->GetSafeHwnd();
        } else if (object->IsClassName(L"dlg") || object->IsClassName(L"rgn_dlg")) {
            auto* dialog = dynamic_cast<IDuiDialog*>(object);
            if (dialog == nullptr) {
                break;
            }
            window = dialog->GetDialogHWND();
        } else {
            continue;
        }
        if (m_hWnd != nullptr && m_hWnd != window) {
            break;  // drawn in a window of its own
        }
        // A repaint request like any other: the rectangle, in the control's
        // own coordinates, is placed and cut by the containers around it, and
        // the controls drawn after it over that place render again, or they
        // would show the pictures they made over its old look. The control's
        // own picture stays: whoever invalidates has rendered it already or
        // draws it at each paint.
        const RECT area = rect != nullptr ? *rect : RECT(m_rc);
        // m_pParent cannot be null here, because the loop started from it.
        m_pParent->OnControlUpdate(area.left, area.top, area.right, area.bottom, FALSE, this);
        if (rect == nullptr && window != nullptr) {
            ::InvalidateRect(window, nullptr, erase);  // the whole window, as asked
        }
        return;
    }
    if (m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, rect, erase);
    }
}

// Follows the same order as GetHWND, dialog first and then host; with neither, the point is left
// as it was.
void CControlBase::ClientToScreen(POINT& point) {
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        ::ClientToScreen(dialog->GetDialogHWND(), &point);
    } else if (IDuiHostWnd* host = GetHostWnd()) {
        host->ClientToScreen(&point);
    }
}

void CControlBase::ShowTooltip(CControlBase* control, const CString& text, const CRect& rect,
                               BOOL useControlWidth, int width) {
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        dialog->ShowTooltip(control, text, rect, useControlWidth, width);
    } else if (IDuiHostWnd* host = GetHostWnd()) {
        // The dialog receives the useControlWidth flag itself, but the host takes only a number,
        // so the width is worked out here: a control from 10 to 110 gives 100 and replaces the
        // width passed in.
        if (useControlWidth) {
            const RECT rc = control->GetRect();
            width = rc.right - rc.left;
        }
        host->SetTooltip(control->GetID(), text.GetString(), rect, width);
    }
}

void CControlBase::ClearTooltip() {
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        dialog->ClearTooltip();
    } else if (IDuiHostWnd* host = GetHostWnd()) {
        host->ClearTooltip();
    }
}

void CControlBase::SetTooltipOwnerId(int id) {
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        dialog->SetTooltipOwnerId(id);
    } else if (IDuiHostWnd* host = GetHostWnd()) {
        host->SetTooltipOwnerId(id);
    }
}

// Answers 0 when there is neither a dialog nor a host.
int CControlBase::GetTooltipOwnerId() {
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        return dialog->GetTooltipOwnerId();
    }
    if (IDuiHostWnd* host = GetHostWnd()) {
        return host->GetTooltipOwnerId();
    }
    return 0;
}

// The keyboard focus goes to the dialog's window, not to this control. TRUE means only that a
// dialog was found; the outcome of the system call is not looked at.
BOOL CControlBase::SetWindowFocus(BOOL) {
    IDuiDialog* dialog = GetParentDialog(TRUE);
    if (dialog == nullptr) {
        return FALSE;
    }
    ::SetFocus(dialog->GetDialogHWND());
    return TRUE;
}

// Popups are not passed, so a control inside one answers FALSE even if the dialog behind it has a
// focus control.
BOOL CControlBase::IsFocusControl() {
    IDuiDialog* dialog = GetParentDialog(FALSE);
    return (dialog != nullptr && dialog->GetFocusControl() == this) ? TRUE : FALSE;
}

// Searches in two rounds. The first looks among the direct children for a stop after current. The
// second starts over from the first child and either wraps around or descends into the hot child.
// With stops A, B and C, going forward from A gives B, and from C wraps to A. If current is the
// only stop, it is returned itself.
CControlBase* CControlBase::FindTabControl(CControlBase* current, bool forward) {
    // A copy, so that reversing it for the backward search leaves the order of m_vecControl alone.
    std::vector<CControlBase*> order = m_vecControl;
    if (!forward) {
        std::reverse(order.begin(), order.end());
    }
    auto isStop = [](CControlBase* child) {
        return child->IsControlVisible() && !child->GetDisable() && child->IsTabStop();
    };
    bool passed = false;
    for (CControlBase* child : order) {
        if (passed && isStop(child)) {
            return child;
        }
        if (child == current) {
            passed = true;
        }
    }
    // Without a hot child there is nothing to descend into, so every child counts as passed and
    // each becomes m_pControl in turn. The search then goes into each of them until a stop turns
    // up, and m_pControl stays at the child where it ended.
    const bool noHot = m_pControl == nullptr;
    if (noHot) {
        passed = true;
    }
    for (CControlBase* child : order) {
        if (noHot) {
            m_pControl = child;
        }
        if (passed && isStop(child)) {
            return child;
        }
        if (child == m_pControl) {
            if (CControlBase* found = child->FindTabControl(current, forward)) {
                return found;
            }
        }
    }
    return nullptr;
}

CControlBase* CControlBase::GetNextTabControl(CControlBase* current) {
    return FindTabControl(current, true);
}

CControlBase* CControlBase::GetPrevTabControl(CControlBase* current) {
    return FindTabControl(current, false);
}

// The first visible child under the point decides alone: if it or its children refuse the drop,
// later siblings at the same place are not tried.
BOOL CControlBase::DropOnSplitTarget(CPoint point, const CString& name, const CString& mode) {
    for (CControlBase* child : m_vecControl) {
        if (child->PtInRect(point)) {
            if (child->IsDropTarget()) {
                return child->LoadSplitPage(name, mode);
            }
            return child->DropOnSplitTarget(point, name, mode);
        }
    }
    return FALSE;
}

void CControlBase::TestMainThread() {
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        dialog->TestMainThread();
    }
}

void CControlBase::OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show) {
    // The members hold one popup at a time, so the earlier one must be closed before they are
    // overwritten.
    CloseDlgPopup();
    CPoint corner = rect.TopLeft();
    if (m_hWnd != nullptr) {
        ::ClientToScreen(m_hWnd, &corner);
    }
    // Moves the rectangle to screen coordinates and keeps its size. With the client area at (300,
    // 200) on the screen, a rectangle from (10, 20) to (110, 60) becomes (310, 220) to (410, 260).
    // Without a window of its own the shift is zero.
    rect.OffsetRect(corner.x - rect.left, corner.y - rect.top);
    // Ours until its window exists; one that got none is deleted there.
    popup = CDlgPopup::GiveToWindow(std::unique_ptr<CDlgPopup>(popup), [&](CDlgPopup& made) {
        return made.Create(CWnd::FromHandle(m_hWnd), rect, messageId);
    });
    if (popup == nullptr) {
        return;
    }
    m_pWndPopup = popup;
    // The handle is kept beside the pointer because LivePopup needs both to tell whether the popup
    // still exists.
    m_hWndPopup = popup->GetSafeHwnd();
    if (show) {
        popup->ShowWindow(SW_SHOW);
    }
}

namespace {

// The popup deletes itself with its window: it is trusted only while that
// window is still the popup's.
CDlgPopup* LivePopup(CDlgPopup* popup, HWND hwnd) {
    // The popup pointer may already be dangling, so it is only compared, never followed.
    // FromHandlePermanent makes no temporary object, and a handle reused by another window fails
    // the comparison.
    if (popup == nullptr || hwnd == nullptr || !::IsWindow(hwnd) ||
        CWnd::FromHandlePermanent(hwnd) != static_cast<CWnd*>(popup)) {
        return nullptr;
    }
    return popup;
}

}  // namespace

void CControlBase::CloseDlgPopup() {
    if (CDlgPopup* popup = LivePopup(m_pWndPopup, m_hWndPopup)) {
        popup->CloseWindow();
    }
    m_pWndPopup = nullptr;
    m_hWndPopup = nullptr;
}

// Closes only popups whose parent is this control. The parent link is cut before closing, so the
// closing popup can no longer reach this control through it.
void CControlBase::DetachPopups() {
    auto detach = [this](CDlgPopup* popup) {
        if (popup != nullptr && popup->GetParent() == this) {
            popup->SetParent(nullptr);
            popup->CloseWindow();
        }
    };
    detach(LivePopup(m_pWndPopup, m_hWndPopup));
    m_pWndPopup = nullptr;
    m_hWndPopup = nullptr;
    // The dialog's open popup is checked too, since it can have this control as its parent without
    // being the one kept in m_pWndPopup.
    if (auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(TRUE))) {
        detach(dialog->GetOpenPopup());
    }
}

// The result tells whether an owner was found, not whether it has a window: true can come with a
// null handle. The control's own window is preferred to any owner's.
bool CControlBase::FindOwningWindow(HWND& window) {
    if (m_hWnd != nullptr) {
        window = m_hWnd;
        return true;
    }
    for (CDuiObject* object = m_pParent; object != nullptr; object = object->GetParent()) {
        if (!object->IsClassName(L"dlg") && !object->IsClassName(L"rgn_dlg") &&
            !object->IsClassName(L"popup")) {
            continue;
        }
        if (auto* wnd = dynamic_cast<CWnd*>(object)) {
            window = wnd->GetSafeHwnd();
        } else if (auto* dialog = dynamic_cast<IDuiDialog*>(object)) {
            window = dialog->GetDialogHWND();
        } else {
            window = nullptr;
        }
        return true;
    }
    return false;
}

CControlBase* CControlBase::CreateChildControl(const CString& tag) {
    HWND window = nullptr;
    // Without an owner no child is made. An owner whose window does not exist yet is enough, and
    // the child is then created with a null handle.
    if (!FindOwningWindow(window)) {
        return nullptr;
    }
    return DuiSystem::CreateControlByName(tag.GetString(), window, this);
}
