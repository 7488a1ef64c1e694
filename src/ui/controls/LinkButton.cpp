/*
 * Draws a title as four frames in one cached picture, one per button state, and shows the frame of
 * the current state. The same rendering measures the text into m_rcText, which the mouse handlers
 * then use for hit testing. They change state through ChangeState, and a release on the text after
 * a press there opens the link before the click is reported.
 */
#include "ui/controls/LinkButton.h"

#include <string>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/system/OpenUrl.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {

DuiControlRegistration<CLinkButton> g_linkButtonSlot(DuiControlTable::Builtin);

}  // namespace

CLinkButton::CLinkButton(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {}

BOOL CLinkButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"linkbtn") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CLinkButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    // The base class sees each attribute first; the names below are reached only when it returns a
    // negative result.
    if (hr >= 0) {
        return hr;
    }
    static const wchar_t* const colorNames[4] = {L"crtext", L"crhover", L"crpush", L"crdisable"};
    // The position in the list is both the slot in m_clrText and the frame number drawn, so the
    // order must follow the button states: "crpush" fills slot 2, the colour of frame 2.
    for (int state = 0; state < 4; ++state) {
        if (name == colorNames[state]) {
            m_clrText[state] = ParseColor(value, m_clrText[state].GetColor());
            return 1;
        }
    }
    if (name == L"href") {
        CString link = value;
        // Works on a copy because the argument is const. The result is stored, so a click uses the
        // text as it was resolved here.
        DuiSystem::Instance()->ParseDuiString(link);
        m_strLink = link;
        return 1;
    }
    return E_FAIL;
}

void CLinkButton::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // An empty control renders nothing, and m_rcText keeps its earlier value.
    if (width <= 0 || height <= 0) {
        return;
    }
    DrawFrameStraightPastBudget(m_enButtonState & 3);
    // The frames are rendered again only when this returns true; otherwise the cached picture and
    // the measured m_rcText stay in use.
    if (PrepareShownFrames(dc, 4)) {
        Gdiplus::ARGB colors[4];
        for (int frame = 0; frame < 4; ++frame) {
            CopyShownBackground(dc, frame);
            colors[frame] = m_clrText[frame].GetColor();
        }
        const Gdiplus::Font font(m_strFont.GetString(), static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                                 Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetAlignment(ToStringAlignment(m_uAlignment, 0x4000, 0x8000));
        format.SetLineAlignment(ToStringAlignment(m_uVAlignment, 0x1000, 0x2000));
        // Trailing spaces count in the measured width, so they are clickable too.
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        SIZE text{0, 0};
        MeasureStringPathKept(text, font, &format, m_strTitle);
        POINT offset{0, 0};
        // Only offset.y is used below; DrawString aligns horizontally by itself. With m_rc
        // starting at (100, 50), offset.y 8 and a text of 60 by 16, m_rcText becomes (100, 58,
        // 160, 74).
        GetAlignOffset(offset, width, height, text.cx, text.cy, ToHorzAlignIndex(m_uAlignment),
                       ToVertAlignFlag(m_uVAlignment));
        // The clickable area starts at the left edge whatever the alignment.
        m_rcText = CRect(m_rc.left, m_rc.top + offset.y, m_rc.left + text.cx, m_rc.top + offset.y + text.cy);
        for (int i = 0; i < 4; ++i) {
            if (!DrawsFrame(i)) {
                continue;
            }
            SelectShownFrame(i);
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            const Gdiplus::SolidBrush brush{Gdiplus::Color(colors[i])};
            // The frames lie side by side, so with a width of 80 frame 2 covers x 160 to 239. The
            // clip keeps a long title out of the next state's frame.
            graphics.SetClip(Gdiplus::Rect(i * width, 0, width, height));
            graphics.DrawString(m_strTitle.GetString(), -1, &font,
                                Gdiplus::RectF(static_cast<float>(i * width), static_cast<float>(offset.y),
                                               static_cast<float>(width), static_cast<float>(text.cy)),
                                &format, &brush);
        }
    }
    DrawShownFrame(dc, m_enButtonState & 3);
}

BOOL CLinkButton::ChangeState(int state) {
    // The result tells whether the state changed; an unchanged state costs no update. The mouse
    // handlers pass this result on.
    if (state == m_enButtonState) {
        return FALSE;
    }
    m_enButtonState = state;
    UpdateControl(FALSE);
    return TRUE;
}

BOOL CLinkButton::OnControlMouseMove(UINT, CPoint point) {
    // A pressed link ignores movement, so dragging off the text keeps the pressed look until the
    // button is released.
    if (m_bIsDisable || m_enButtonState == enBSDown) {
        return FALSE;
    }
    return ChangeState(m_rcText.PtInRect(point) ? enBSHover : enBSNormal);
}

BOOL CLinkButton::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !m_rcText.PtInRect(point)) {
        return FALSE;
    }
    const BOOL changed = ChangeState(enBSDown);
    SendMessage(MSG_BUTTON_DOWN, 0, 0);
    return changed;
}

BOOL CLinkButton::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    // Releasing off the text cancels the click: no link is opened and MSG_BUTTON_UP is not sent.
    if (!m_rcText.PtInRect(point)) {
        return ChangeState(enBSNormal);
    }
    // Read before ChangeState overwrites it. A release whose press began elsewhere finds another
    // state and only turns the link to hover.
    const bool clicked = m_enButtonState == enBSDown;
    if (clicked && !m_strLink.IsEmpty()) {
        OpenLink();
    }
    const BOOL changed = ChangeState(enBSHover);
    if (clicked) {
        SendMessage(MSG_BUTTON_UP, 0, 0);
    }
    return changed;
}

void CLinkButton::OpenLink() {
    // Both failures end in a log entry. OnControlLButtonUp cannot tell them from success and sends
    // MSG_BUTTON_UP in each case.
    if (!platform::IsOpenableUrl(m_strLink)) {
        DuiSystem::LogEvent(DuiLogger::LevelError,
                            L"CLinkButton::OpenLink refused, not an http(s) address: %s", m_strLink);
        return;
    }
    if (!platform::OpenUrl(m_strLink)) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CLinkButton::OpenLink failed to start the browser: %s",
                            m_strLink);
    }
}
