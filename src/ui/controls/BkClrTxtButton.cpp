/*
 * Renders a text button as a filled, outlined shape with its own border, fill and text colours by
 * state. SetAttribute stores the colours and the corner setting; RenderFrames then draws four
 * state frames side by side in the memory DC, frame m starting at m * width. Corner radii and text
 * position are worked out once and shared by the frames, so they differ only in colours and a
 * small shift when pressed.
 */
#include "ui/controls/BkClrTxtButton.h"

#include <cmath>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {
DuiControlRegistration<CBkClrTxtButton> g_backgroundTextButtonSlot(DuiControlTable::Builtin);
}  // namespace

CBkClrTxtButton::CBkClrTxtButton(HWND hWnd, CDuiObject* parent) : CTextButton(hWnd, parent) {
    // Assigned in the body, after the base constructor has run, so these values win over its
    // defaults. Attributes loaded later can still replace them.
    m_clrText[enBSNormal] = CColor(0xFFFFB600);
    m_clrText[enBSHover] = CColor(0xFF000000);
    m_clrText[enBSDown] = CColor(0xFF000000);
    m_uAlignment = 0x4000;
    m_uVAlignment = 0x1000;
}

BOOL CBkClrTxtButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"txtbkbtn") {
        return TRUE;
    }
    return CTextButton::IsClassName(className);
}

HRESULT CBkClrTxtButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CTextButton::SetAttribute(name, value, loading);
    // Any failure of the base class, not just E_FAIL, lets the names below be tried.
    if (hr >= 0) {
        return hr;
    }
    if (name == L"arc") {
        m_nArc = ParseLayoutNumber(value);
        return 1;
    }
    struct Named {
        const wchar_t* name;
        CColor* color;
    };
    // Maps attribute names to this object's members. It holds addresses inside the instance, so it
    // is built on each call and cannot be static.
    const Named colors[] = {{L"crborder", &m_clrBorder},          {L"crhoverborder", &m_clrHoverBorder},
                            {L"crbtndnborder", &m_clrDownBorder}, {L"crfill", &m_clrFill},
                            {L"crhoverfill", &m_clrHoverFill},    {L"crbtndnfill", &m_clrDownFill}};
    for (const Named& entry : colors) {
        if (name == entry.name) {
            *entry.color = ParseColor(value, 0xFF000000);
            return 1;
        }
    }
    return E_FAIL;
}

void CBkClrTxtButton::RenderFrames(int width, int height) {
    Gdiplus::ARGB text[4];
    ResolveTextColors(text);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.SetCompositingQuality(Gdiplus::CompositingQualityHighQuality);

    // Leaves 5 pixels free on the left and right, and 5 in height split between top and bottom, so
    // the outline stays within its frame and does not run into the next one.
    const float shapeWidth = static_cast<float>(width - 10);
    const float shapeHeight = static_cast<float>(height - 5);
    float radiusX = 0;
    float radiusY = 0;
    // An "arc" of 0 or less gives square corners instead of a division by zero.
    if (m_nArc > 0) {
        radiusX = shapeWidth / static_cast<float>(m_nArc) / 2;
        radiusY = shapeHeight / static_cast<float>(m_nArc) / 2;
        // Keeps corners from becoming long flat curves on wide buttons. With an arc of 4, a shape
        // of 100 x 40 gives radii 12.5 and 5, which stay; 200 x 40 gives 25 and 5, more than 10
        // apart, so both become 5.
        if (std::fabs(radiusX - radiusY) > 10) {
            radiusX = radiusY = std::min(radiusX, radiusY);
        }
    }
    const Gdiplus::ARGB border = m_clrBorder.GetColor();
    const Gdiplus::ARGB fill = m_clrFill.GetColor();
    const Gdiplus::ARGB hoverBorder = m_clrHoverBorder.GetColor();
    const Gdiplus::ARGB hoverFill = m_clrHoverFill.GetColor();
    const Gdiplus::ARGB downBorder = m_clrDownBorder.GetColor();
    const Gdiplus::ARGB downFill = m_clrDownFill.GetColor();

    const Gdiplus::Font font(m_strFont.GetString(), static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                             Gdiplus::UnitPixel);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    // Near alignment makes DrawString start right at the given point; the control's own alignment
    // is already in the offset, and another setting here would apply it twice.
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    SIZE textSize{0, 0};
    MeasureStringPathKept(textSize, font, &format, m_strTitle);
    POINT offset{0, 0};
    // Aligns within the shape's width, not the frame's; the 5 pixels of left margin are added when
    // the text is drawn.
    GetAlignOffset(offset, width - 10, height, textSize.cx, textSize.cy, ToHorzAlignIndex(m_uAlignment),
                   ToVertAlignFlag(m_uVAlignment));
    offset.x += 1;

    for (int m = 0; m < 4; ++m) {
        // A skipped frame keeps whatever its part of the memory DC already holds.
        if (!RendersFrame(m)) {
            continue;
        }
        Gdiplus::GraphicsPath path;
        // The pressed shape sits one pixel lower than the others.
        AddRoundedOutline(path, static_cast<float>(m * width + 5), m == enBSDown ? 3.0f : 2.0f, shapeWidth,
                          shapeHeight, radiusX, radiusY);
        if (m == enBSHover || m == enBSDown) {
            const Gdiplus::Pen pen(Gdiplus::Color(m == enBSHover ? hoverBorder : downBorder), 1.0f);
            const Gdiplus::SolidBrush brush{Gdiplus::Color(m == enBSHover ? hoverFill : downFill)};
            // Here the fill goes on after the outline and covers its inner half, while the other
            // states get their border on top of the fill.
            graphics.DrawPath(&pen, &path);
            graphics.FillPath(&brush, &path);
        } else {
            // This black line lies under the border colour drawn last, so it shows through when
            // that colour is translucent.
            const Gdiplus::Pen black(Gdiplus::Color(0xFF000000), 1.0f);
            const Gdiplus::SolidBrush brush{Gdiplus::Color(fill)};
            const Gdiplus::Pen pen(Gdiplus::Color(border), 1.0f);
            graphics.DrawPath(&black, &path);
            graphics.FillPath(&brush, &path);
            graphics.DrawPath(&pen, &path);
        }
        // Pressed text moves one pixel right and down, while its shape moves only down.
        const int shift = m == enBSDown ? 1 : 0;
        const Gdiplus::SolidBrush ink{Gdiplus::Color(text[m])};
        graphics.DrawString(m_strTitle.GetString(), -1, &font,
                            Gdiplus::PointF(static_cast<float>(m * width + 5 + offset.x + shift),
                                            static_cast<float>(offset.y + shift)),
                            &format, &ink);
    }
}
