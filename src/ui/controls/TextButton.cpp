/*
 * Draws a title as a clickable button with four looks, one frame for each state. The mouse
 * handlers move m_enButtonState through ChangeState and tell the parent about press and release.
 * Painting renders the frames into the memory DC when PrepareShownFrames asks for it, and then
 * shows the one that belongs to the current state. The text colours, the bold choice and the
 * marker bar all use the same frame number, so their order must agree.
 */
#include "ui/controls/TextButton.h"

#include <algorithm>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CTextButton> g_textButtonSlot(DuiControlTable::Builtin);

}  // namespace

CTextButton::CTextButton(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {}

BOOL CTextButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"textbtn") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CTextButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    // A name the base class accepts ends here; the names below are reached only after a negative
    // result.
    if (hr >= 0) {
        return hr;
    }
    if (name == L"text_type") {
        m_bTextType = ParseBoolValue(value) ? TRUE : FALSE;
        return 1;
    }
    if (name == L"text_crline") {
        // Resolved once: the marker keeps this value across theme changes.
        m_clrLine = ParseColor(value, 0xFF000000).GetColor();
        return 1;
    }
    // The order is that of the frames: the colour stored at index i paints the title in frame i.
    static const wchar_t* const colorNames[4] = {L"crtext", L"crhover", L"crpush", L"crdisable"};
    for (int state = 0; state < 4; ++state) {
        if (name == colorNames[state]) {
            m_clrText[state] = ParseColor(value, m_clrText[state].GetColor());
            return 1;
        }
    }
    if (name == L"mode") {
        if (value == L"normal") {
            m_nMode = ModeNormal;
        } else if (value == L"hover-bold") {
            m_nMode = ModeHoverBold;
        } else {
            // An unknown mode is refused, and the mode set before stays.
            return E_FAIL;
        }
        return 1;
    }
    return E_FAIL;
}

// ---- Mouse ------------------------------------------------------------------

BOOL CTextButton::ChangeState(int state) {
    // Returns TRUE only for a real change, so repeated mouse moves within one state cause no
    // update.
    if (state == m_enButtonState) {
        return FALSE;
    }
    m_enButtonState = state;
    UpdateControl(FALSE);
    return TRUE;
}

BOOL CTextButton::OnControlMouseMove(UINT, CPoint point) {
    // While the button is held down, moves leave the pressed look alone, even outside the button;
    // the release decides what comes next.
    if (m_bIsDisable || m_enButtonState == enBSDown) {
        return FALSE;
    }
    return ChangeState(PtInRect(point) ? enBSHover : enBSNormal);
}

BOOL CTextButton::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !PtInRect(point)) {
        return FALSE;
    }
    // The pressed state is set before the message goes out, so the parent's handler already finds
    // the button down.
    const BOOL changed = ChangeState(enBSDown);
    SendMessage(MSG_BUTTON_DOWN, 0, 0);
    return changed;
}

BOOL CTextButton::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    // A release outside cancels the click: the look returns to normal and no MSG_BUTTON_UP is
    // sent.
    if (!PtInRect(point)) {
        return ChangeState(enBSNormal);
    }
    // A release counts as a click only if the button was pressed here. One that began elsewhere
    // just gives the hover look.
    if (m_enButtonState == enBSDown) {
        SendMessage(MSG_BUTTON_UP, 0, 0);  // before the hover look is shown
    }
    return ChangeState(enBSHover);
}

// ---- Rendering --------------------------------------------------------------

void CTextButton::ResolveTextColors(Gdiplus::ARGB (&colors)[4]) {
    for (int state = 0; state < 4; ++state) {
        // The colours are read at each render, unlike m_clrLine, which was fixed when its
        // attribute was set.
        colors[state] = m_clrText[state].GetColor();
    }
}

void CTextButton::CopyBackgrounds(CDC& dc) {
    for (int frame = 0; frame < 4; ++frame) {
        CopyShownBackground(dc, frame);
    }
}

void CTextButton::AddRoundedOutline(Gdiplus::GraphicsPath& path, float x, float y, float width, float height,
                                    float radiusX, float radiusY) {
    // AddArc takes the box of the full ellipse, hence the doubled radii. The path runs clockwise
    // from the top edge: for x = 0, a width of 100 and a radius of 10, that edge goes from 10 to
    // 90 and the first arc's box from 80 to 100. With a zero radius the arcs are left out and the
    // edges meet in square corners.
    const float dx = radiusX * 2;
    const float dy = radiusY * 2;
    path.AddLine(x + radiusX, y, x + width - radiusX, y);
    if (dx > 0 && dy > 0) {
        path.AddArc(x + width - dx, y, dx, dy, 270, 90);
    }
    path.AddLine(x + width, y + radiusY, x + width, y + height - radiusY);
    if (dx > 0 && dy > 0) {
        path.AddArc(x + width - dx, y + height - dy, dx, dy, 0, 90);
    }
    path.AddLine(x + width - radiusX, y + height, x + radiusX, y + height);
    if (dx > 0 && dy > 0) {
        path.AddArc(x, y + height - dy, dx, dy, 90, 90);
    }
    path.AddLine(x, y + height - radiusY, x, y + radiusY);
    if (dx > 0 && dy > 0) {
        path.AddArc(x, y, dx, dy, 180, 90);
    }
    path.CloseFigure();
}

void CTextButton::DrawCachedFrames(CDC& dc) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // The mask keeps the frame number within 0 to 3.
    DrawFrameStraightPastBudget(m_enButtonState & 3);
    if (PrepareShownFrames(dc, 4)) {
        // The backgrounds go in before any frame is rendered, because the title and the bar are
        // drawn over them.
        CopyBackgrounds(dc);
        // Each frame is drawn clipped to its place: a title wider than the
        // button stays in its own frame.
        for (int frame = 0; frame < 4; ++frame) {
            if (!DrawsFrame(frame)) {
                continue;
            }
            SelectShownFrame(frame);
            // Names the frame being drawn while RenderFrames runs; it returns to -1 after the
            // loop, when no single frame is under way.
            m_nRenderedFrame = frame;
            RenderFrames(width, height);
        }
        m_nRenderedFrame = -1;
    }
    DrawShownFrame(dc, m_enButtonState & 3);
}

void CTextButton::DrawControl(CDC& dc, CRect) {
    DrawCachedFrames(dc);
}

void CTextButton::RenderFrames(int width, int height) {
    // Frame i begins at x = i x width. The loops below run over all four frames and leave out
    // those RendersFrame refuses, so one call can draw a single frame or several.
    Gdiplus::ARGB colors[4];
    ResolveTextColors(colors);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    if (m_bTextType) {
        // The bar is 3 pixels wide in the normal frame; in the other frames
        // it covers the whole frame.
        Gdiplus::SolidBrush line{Gdiplus::Color(m_clrLine)};
        for (int i = 0; i < 4; ++i) {
            if (!RendersFrame(i)) {
                continue;
            }
            graphics.SetClip(Gdiplus::Rect(i * width, 0, width, height));
            // The clip cuts the bar to its own frame: with a width of 100, frame 1 asks for 103
            // pixels from x = 100 and is stopped at 200. The bar starts 2 pixels from the top and
            // ends 4 above the bottom.
            graphics.FillRectangle(&line, i * width, 2, i * width + 3, height - 6);
        }
        graphics.ResetClip();
    }
    const Gdiplus::Font plain(m_strFont.GetString(), static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                              Gdiplus::UnitPixel);
    const Gdiplus::Font bold(m_strFont.GetString(), static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle + 1,
                             Gdiplus::UnitPixel);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(ToStringAlignment(m_uAlignment, 0x4000, 0x8000));
    format.SetLineAlignment(ToStringAlignment(m_uVAlignment, 0x1000, 0x2000));
    INT flags = Gdiplus::StringFormatFlagsMeasureTrailingSpaces;
    if (m_bEllipsis) {
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    }
    if (!m_bAutoChangeLine) {
        flags |= Gdiplus::StringFormatFlagsNoWrap;
    }
    format.SetFormatFlags(flags);
    for (int i = 0; i < 4; ++i) {
        if (!RendersFrame(i)) {
            continue;
        }
        Gdiplus::SolidBrush brush{Gdiplus::Color(colors[i])};
        // Bold appears only in frames 1 and 2 of the hover-bold mode, and never together with the
        // marker bar.
        const bool useBold = !m_bTextType && m_nMode == ModeHoverBold && (i == 1 || i == 2);
        // With the marker bar the text starts 5 pixels in, 2 pixels clear of the bar's normal
        // width of 3.
        const float left = static_cast<float>(i * width + (m_bTextType ? 5 : 0));
        graphics.SetClip(Gdiplus::Rect(i * width, 0, width, height));
        graphics.DrawString(m_strTitle.GetString(), -1, useBold ? &bold : &plain,
                            Gdiplus::RectF(left, 0, static_cast<float>(width), static_cast<float>(height)),
                            &format, &brush);
    }
    graphics.ResetClip();
}
