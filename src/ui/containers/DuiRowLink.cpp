/*
 * Turns the press of a row's link into a MSG_BUTTON_UP task on DuiSystem's action queue, carrying
 * the control's id, name and parent.
 */
#include "ui/containers/DuiRowLink.h"

#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiSystem.h"

void QueueRowLinkAction(CControlBase& control, WPARAM wParam, LPARAM lParam, const CString& action) {
    if (action.IsEmpty()) {
        return;
    }
    DuiSystem::AddDuiActionTask(static_cast<UINT>(control.GetID()), MSG_BUTTON_UP, wParam, lParam,
                                control.GetName(), action, control.GetParent());
}
