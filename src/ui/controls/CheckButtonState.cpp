/*
 * Keeps the checked value, the pressed latch and the focus flag in step with the frame index to
 * draw. The mouse handlers work out a frame and hand it to ShowFrame, which repaints only when the
 * index differs. A press sets the latch, and the release inside the control runs the click
 * callback, which is where the value may change.
 */
#include "ui/controls/CheckButtonState.h"

#include "ui/controls/CheckFrames.h"
#include "ui/toolkit/DuiAttributeGrammar.h"

namespace {

constexpr UINT kSpace = 32;

}  // namespace

HRESULT CCheckButtonState::SetLookAttribute(const CString& name, const CString& value) {
    if (name == L"crtext") {
        m_clrText = ParseColor(value, m_clrText.GetColor());
        return 1;
    }
    if (name == L"showfocus") {
        m_bShowFocus = ParseBoolValue(value) ? TRUE : FALSE;
        return 1;
    }
    return E_FAIL;
}

BOOL CCheckButtonState::SetCheck(BOOL checked, const std::function<void()>& onChange) {
    if (m_control.GetDisable()) {
        return m_bChecked;
    }
    // Both sides are plain TRUE or FALSE, so a caller passing 2 for an already checked box causes
    // no change.
    const BOOL changed = (checked ? TRUE : FALSE) != m_bChecked;
    m_bChecked = checked ? TRUE : FALSE;
    // The plain look of the value: a box showing its hover or pressed look
    // changes its look even when its value stays, and is drawn again.
    const int frame = CheckFrameIndex(m_bChecked, false, false);
    const bool looks = frame != m_nFrameIndex;
    m_nFrameIndex = frame;
    // The value and frame are stored first, so the callback already reads the new state.
    if (changed && onChange) {
        onChange();
    }
    if (changed || looks) {
        m_control.UpdateControl(FALSE);
    }
    return m_bChecked;
}

BOOL CCheckButtonState::ShowFrame(int frame) {
    if (frame == m_nFrameIndex) {
        return FALSE;
    }
    m_nFrameIndex = frame;
    m_control.UpdateControl(FALSE);
    return TRUE;
}

BOOL CCheckButtonState::OnMouseMove(CPoint point) {
    // While the latch is set the frame stays put, even when the pointer leaves the control.
    if (m_control.GetDisable() || m_bPressed) {
        return FALSE;
    }
    return ShowFrame(CheckFrameIndex(m_bChecked, m_control.PtInRect(point), false));
}

BOOL CCheckButtonState::OnLButtonDown(CPoint point) {
    if (m_control.GetDisable() || !m_control.PtInRect(point)) {
        return FALSE;
    }
    m_bPressed = TRUE;
    // Read before the flag is set below; an unchecked control takes no focus from a press.
    const bool focusTaken = m_bChecked && !m_bFocus;
    if (m_bChecked) {
        m_bFocus = TRUE;
    }
    if (ShowFrame(CheckFrameIndex(m_bChecked, true, false))) {
        return TRUE;
    }
    // The frame stays (the pointer was over the box already), but the look
    // changed: the focus frame shows.
    if (focusTaken && m_bShowFocus) {
        m_control.UpdateControl(FALSE);
    }
    return FALSE;
}

BOOL CCheckButtonState::OnLButtonUp(CPoint point, const std::function<void()>& click) {
    if (m_control.GetDisable()) {
        return FALSE;
    }
    const BOOL wasPressed = m_bPressed;
    // Cleared before the position test, so a release outside also ends the press, without a click.
    m_bPressed = FALSE;
    if (!m_control.PtInRect(point)) {
        return ShowFrame(CheckFrameIndex(m_bChecked, false, false));
    }
    if (wasPressed) {
        click();
        m_control.SendMessage(MSG_BUTTON_UP, 0, 0);
    }
    // Worked out after the click because the value may have changed: pressed unchecked shows frame
    // 1, SetCheck(TRUE) stores 2, and this ends on 4.
    return ShowFrame(CheckFrameIndex(m_bChecked, true, false));
}

bool CCheckButtonState::IsToggleKey(UINT key, UINT modifier) const {
    // A shortcut key of 0 means none and must not match.
    const bool shortcut = m_control.GetShortcutKey() != 0 &&
                          static_cast<int>(key) == m_control.GetShortcutKey() &&
                          static_cast<int>(modifier) == m_control.GetShortcutFlag();
    const bool space = key == kSpace && modifier == 0 && m_bFocus;
    return shortcut || space;
}

void CCheckButtonState::ShowDisabledChange(const RECT& rc) {
    m_nFrameIndex = CheckFrameIndex(m_bChecked, false, m_control.GetDisable());
    m_control.InvalidateRect(&rc, TRUE);
}

BOOL CCheckButtonState::TakeFocus(BOOL focus, bool canFocus) {
    if (!canFocus) {
        return FALSE;
    }
    m_bFocus = focus ? TRUE : FALSE;
    m_control.UpdateControl(TRUE);
    return TRUE;
}
