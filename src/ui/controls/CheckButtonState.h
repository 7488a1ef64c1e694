#pragma once
// CCheckButtonState: the state that the check box and the radio button
// share (checked value, frame index, pressed latch, focus flags, text
// colour and skin name) and the mouse, key and look-attribute handling that
// is the same for both. The owning control keeps what differs: what a click
// does to the value and which skins it draws. UI thread only.

#include <functional>

#include "core/color/Color.h"
#include "platform/string/String.h"
#include "ui/controls/CheckFrames.h"
#include "ui/toolkit/ControlBase.h"

// What the check box and the radio button report when their value changes
// (lParam the new value).
inline constexpr UINT MSG_CHECK_CHANGE = 4;

class CCheckButtonState {
public:
    explicit CCheckButtonState(CControlBase& control) : m_control(control) {}

    // "crtext" and "showfocus" (result 1); E_FAIL for any other name.
    HRESULT SetLookAttribute(const CString& name, const CString& value);

    // The value, kept while the control is disabled; a change runs
    // `onChange` (when given) before the repaint from the cache. Answers the
    // value now held.
    BOOL SetCheck(BOOL checked, const std::function<void()>& onChange = nullptr);
    // Shows another frame; a change repaints from the cache.
    BOOL ShowFrame(int frame);

    BOOL OnMouseMove(CPoint point);
    BOOL OnLButtonDown(CPoint point);
    // `click` changes the value when a pressed button is released on the
    // control; message 2 follows it.
    BOOL OnLButtonUp(CPoint point, const std::function<void()>& click);
    // The control's shortcut with its exact modifiers, or Space while focused.
    bool IsToggleKey(UINT key, UINT modifier) const;
    // After the control's disabled flag changed: the value's frame in the
    // new look, and the control's rectangle `rc` invalidated (erase on).
    void ShowDisabledChange(const RECT& rc);
    // The focus flag, taken only when the control `canFocus` (visible and
    // enabled), with a repaint that renders again; false otherwise.
    BOOL TakeFocus(BOOL focus, bool canFocus);

    int m_nFrameIndex = 0;
    BOOL m_bChecked = FALSE;
    BOOL m_bPressed = FALSE;  // set by a button down on the control, taken by the next button up
    BOOL m_bFocus = FALSE;
    BOOL m_bShowFocus = TRUE;
    CColor m_clrText{0xFE000000};
    CString m_strCustomSkin;
    CheckTitleLook m_lookRendered;  // the look the kept frames show

private:
    CControlBase& m_control;
};
