/*
 * Draws a hint and, while the pointer is over the control, a title beside it that acts as the
 * button. The mouse handlers keep two values, whether the title is revealed and its state, and
 * GetShownFrame turns them into a frame number: 0 for the hint alone, otherwise state + 1.
 * DrawControl renders the frames when needed and also sets m_rcText, the rectangle the mouse
 * handlers test. A change of either value asks for a repaint.
 */
#include "ui/controls/HideButton.h"

#include "platform/gdiplus/Gdiplus.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {

DuiControlRegistration<CHideButton> g_hideButtonSlot(DuiControlTable::Builtin);

constexpr int kGap = 10;  // between the hint and the title

}  // namespace

CHideButton::CHideButton(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {}

BOOL CHideButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"hidebtn") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CHideButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    // The order must match the button states, because the index found here is the state's index in
    // m_clrText.
    static const wchar_t* const colorNames[4] = {L"crtext", L"crhover", L"crpush", L"crdisable"};
    for (int state = 0; state < 4; ++state) {
        if (name == colorNames[state]) {
            m_clrText[state] = ParseColor(value, m_clrText[state].GetColor());
            return 1;
        }
    }
    if (name == L"crtip") {
        m_clrTip = ParseColor(value, m_clrTip.GetColor());
        return 1;
    }
    if (name == L"text") {
        CString hint = value;
        DuiSystem::Instance()->ParseDuiString(hint);
        // "text" fills the hint; the clickable part is drawn from m_strTitle.
        m_strTip = hint;
        return 1;
    }
    return E_FAIL;
}

void CHideButton::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // The fifth frame is never drawn: it shows as a picture shows it.
    if (GetShownFrame() < 4) {
        DrawFrameStraightPastBudget(GetShownFrame());
    }
    if (PrepareShownFrames(dc, 5)) {
        // Five frames, each the part of the control that shows; the fifth
        // is never drawn.
        Gdiplus::ARGB colors[3];
        // Three colours are enough: frames 1 to 3 use entries 0 to 2, and "crdisable" is stored
        // but not drawn here.
        for (int state = 0; state < 3; ++state) {
            colors[state] = m_clrText[state].GetColor();
        }
        const Gdiplus::ARGB hintColor = m_clrTip.GetColor();
        const Gdiplus::Font font(m_strFont.GetString(), static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                                 Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetAlignment(ToStringAlignment(m_uAlignment, 0x4000, 0x8000));
        format.SetLineAlignment(ToStringAlignment(m_uVAlignment, 0x1000, 0x2000));
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        SIZE hint{0, 0};
        SIZE title{0, 0};
        MeasureStringPathKept(hint, font, &format, m_strTip);
        MeasureStringPathKept(title, font, &format, m_strTitle);
        const int titleLeft = hint.cx + kGap;
        // With a hint 50 wide the title starts at 60, and a title 30 wide is clickable from 60 to
        // 90, counted from the control's left edge. The rectangle is in the control's own
        // coordinates, not the bitmap's, as the mouse handlers compare it with the pointer. It is
        // set before the loop, so it doesn't depend on which frames are drawn.
        m_rcText =
            CRect(m_rc.left + titleLeft, m_rc.top, m_rc.left + titleLeft + title.cx, m_rc.top + title.cy);
        const Gdiplus::SolidBrush hintBrush{Gdiplus::Color(hintColor)};
        for (int i = 0; i < 4; ++i) {
            if (!DrawsFrame(i)) {
                continue;
            }
            // The background is copied into the frame first, so that the text is smoothed against
            // what lies behind the control.
            CopyShownBackground(dc, i);
            SelectShownFrame(i);
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            graphics.SetClip(Gdiplus::Rect(i * width, 0, width, height));
            graphics.DrawString(m_strTip.GetString(), -1, &font,
                                Gdiplus::RectF(static_cast<float>(i * width), 0,
                                               static_cast<float>(titleLeft), static_cast<float>(hint.cy)),
                                &format, &hintBrush);
            // Frame 0 shows the hint alone. Frame i takes the colour of state i - 1, the reverse
            // of the + 1 in GetShownFrame.
            if (i > 0) {
                const Gdiplus::SolidBrush brush{Gdiplus::Color(colors[i - 1])};
                graphics.DrawString(
                    m_strTitle.GetString(), -1, &font,
                    Gdiplus::RectF(static_cast<float>(i * width + titleLeft), 0,
                                   static_cast<float>(width - titleLeft), static_cast<float>(title.cy)),
                    &format, &brush);
            }
        }
    }
    // Runs whether or not the frames were just rendered; a change of hover or press can thus be
    // shown from frames already made.
    DrawShownFrame(dc, GetShownFrame());
}

BOOL CHideButton::OnControlMouseMove(UINT, CPoint point) {
    // While pressed, moves are ignored, so the title keeps its pressed look and stays revealed
    // even if the pointer is dragged away; OnControlLButtonUp settles the state.
    if (m_bIsDisable || m_enButtonState == enBSDown) {
        return FALSE;
    }
    const int oldState = m_enButtonState;
    const BOOL oldShown = m_bShowButton;
    if (PtInRect(point)) {
        m_bShowButton = TRUE;
        // Over the hint or the gap the title is revealed in its normal colour; hover needs the
        // pointer on the title itself.
        m_enButtonState = m_rcText.PtInRect(point) ? enBSHover : enBSNormal;
    } else {
        m_bShowButton = FALSE;
        m_enButtonState = enBSNormal;
    }
    if (oldState == m_enButtonState && oldShown == m_bShowButton) {
        return FALSE;
    }
    UpdateControl(FALSE);
    return TRUE;
}

BOOL CHideButton::OnControlLButtonDown(UINT, CPoint point) {
    // A press on the hint does nothing, as only the title's rectangle counts.
    if (m_bIsDisable || !m_rcText.PtInRect(point)) {
        return FALSE;
    }
    const int oldState = m_enButtonState;
    m_enButtonState = enBSDown;
    if (oldState != m_enButtonState) {
        UpdateControl(FALSE);
    }
    SendMessage(MSG_BUTTON_DOWN, 0, 0);
    return oldState != m_enButtonState;
}

BOOL CHideButton::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    const int oldState = m_enButtonState;
    const BOOL oldShown = m_bShowButton;
    if (m_rcText.PtInRect(point)) {
        // A release counts as a click only if the press began on the title; a button pressed
        // elsewhere and released here sends no message. The message goes out while the state is
        // still enBSDown.
        if (oldState == enBSDown) {
            SendMessage(MSG_BUTTON_UP, 0, 0);
        }
        m_enButtonState = enBSHover;
    } else {
        m_enButtonState = enBSNormal;
        // A release on the hint keeps the title revealed, since the pointer is still over the
        // control; outside, the title is hidden, which the ignored moves could not do.
        if (!PtInRect(point)) {
            m_bShowButton = FALSE;
        }
    }
    if (oldState == m_enButtonState && oldShown == m_bShowButton) {
        return FALSE;
    }
    UpdateControl(FALSE);
    return TRUE;
}
