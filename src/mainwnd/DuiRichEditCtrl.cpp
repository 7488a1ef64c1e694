/*
 * Turns the edit window's request for a new height into a line count for its owner, and puts the
 * caret after the text on focus.
 */
#include "mainwnd/DuiRichEditCtrl.h"

#include "mainwnd/AIBotRichEditCtrl.h"

BOOL CDuiRichEditCtrl::OnChildNotify(const NMHDR& header) {
    if (header.code == EN_REQUESTRESIZE) {
        OnRequestResize();
        return TRUE;
    }
    return CRichEditCtrl::OnChildNotify(header);
}

void CDuiRichEditCtrl::OnRequestResize() {
    if (m_pOwner != nullptr) {
        // Empty text counts as one line.
        m_pOwner->FitHeightToText(GetTextLength() > 0 ? GetLineCount() : 1);
    }
}

void CDuiRichEditCtrl::OnSetFocus(CWnd* oldWindow) {
    CRichEditCtrl::OnSetFocus(oldWindow);
    const long end = GetTextLength();
    SetSel(end, end);
    HideSelection(TRUE, FALSE);
}
