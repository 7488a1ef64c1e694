/*
 * Forwards processed keys to the owner and ends the blank state on a date change.
 */
#include "ui/controls/DateTimeCtrlDui.h"

#include "ui/controls/DuiDateTimeCtrl.h"

void CDateTimeCtrlDui::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The base runs first, so the owner is told after the picker has handled the key.
    CDateTimeCtrl::OnKeyDown(key, repeat, flags);
    if (m_bNotify && m_pOwner != nullptr) {
        m_pOwner->SendMessage(MSG_KEY_DOWN, key, flags);
    }
}

BOOL CDateTimeCtrlDui::OnChildNotify(const NMHDR& header) {
    if (header.code != DTN_DATETIMECHANGE) {
        return FALSE;
    }
    OnDateTimeChange();
    // The change stays here: the toolkit is not told.
    return TRUE;
}

void CDateTimeCtrlDui::OnDateTimeChange() {
    if (m_bBlank) {
        m_bBlank = false;
        // A null format restores the picker's default one.
        SetFormat(nullptr);
    }
}
