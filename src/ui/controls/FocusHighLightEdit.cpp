/*
 * Ties an edit's background state and its native edit window to focus, pointer and clicks.
 * ChangeStates picks the background and its result decides whether to repaint; focus and presses
 * show or hide the native window. The mouse handlers and SetControlFocus stop early on
 * m_bIsDisable, which SetDisable sets.
 */
#include "ui/controls/FocusHighLightEdit.h"

#include "ui/controls/VornelEdit4Dui.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CFocusHighLightEdit> g_focusHighLightEditSlot(DuiControlTable::Application);

}  // namespace

BOOL CFocusHighLightEdit::IsClassName(LPCTSTR className) {
    if (className != nullptr && (CString(className) == L"fhl_edit" || CString(className) == L"edit")) {
        return TRUE;
    }
    // Goes on at CControlBaseFont, past CDuiEdit, because "edit" was already answered above.
    return CControlBaseFont::IsClassName(className);
}

void CFocusHighLightEdit::SetDisable(BOOL disable) {
    if (disable == m_bIsDisable) {
        return;
    }
    m_bIsDisable = disable;
    if (disable) {
        ChangeStates(enBSDisable, enBSDisable);
        // A disabled control keeps no native window; the next focus or press after enabling asks
        // for one through ShowEditWnd.
        DestroyEditWnd();
    }
    InvalidateControl();
}

BOOL CFocusHighLightEdit::SetControlFocus(BOOL focus) {
    CControlBase::SetControlFocus(focus);
    if (m_bIsDisable) {
        return FALSE;
    }
    bool changed = false;
    if (focus) {
        m_bIsActive = true;
        changed = ChangeStates(enBSHover, enBSHover);
        ShowEditWnd();
    } else {
        m_bIsActive = false;
        changed = ChangeStates(enBSNormal, enBSNormal);
        HideEditWnd();
    }
    if (changed) {
        InvalidateControl();
        return TRUE;
    }
    return FALSE;
}

BOOL CFocusHighLightEdit::OnControlMouseMove(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    bool changed = false;
    if (CRect(m_rc).PtInRect(point)) {
        changed = ChangeStates(enBSHover, enBSHover);
    } else if (!IsFocusControl()) {
        // With focus, a pointer that leaves changes nothing, so the highlight lasts until the
        // focus goes.
        changed = ChangeStates(enBSNormal, enBSNormal);
    }
    if (changed) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CFocusHighLightEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !CRect(m_rc).PtInRect(point)) {
        return FALSE;
    }
    if (m_bIsSmallImage && SmallImageRect().PtInRect(point)) {
        m_bDown = true;
        m_bIsActive = !m_bIsActive;
        // MSG_EDIT_MOUSE carries the part hit (1 small image, 2 the rest) and the action (1 press,
        // 2 release): releasing over the image sends (1, 2).
        SendMessage(MSG_EDIT_MOUSE, 1, 1);
        HideEditWnd();
    } else {
        m_bIsActive = false;
        ShowEditWnd();
        SendMessage(MSG_EDIT_MOUSE, 2, 1);
    }
    return FALSE;
}

BOOL CFocusHighLightEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    if (CRect(m_rc).PtInRect(point)) {
        const bool onSmallImage = m_bIsSmallImage && SmallImageRect().PtInRect(point);
        SendMessage(MSG_EDIT_MOUSE, onSmallImage ? 1 : 2, 2);
    }
    m_bDown = false;
    return FALSE;
}
