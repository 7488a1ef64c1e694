/*
 * Paints a text button as a rounded pill in four state frames, amber on black at rest and black on
 * amber when hovered or pressed. MeasureTitle and RenderFrames share one string format, but the
 * first measures a padded title to reserve room for the rounded ends, while the second measures
 * and draws the bare title. The pill's height is fixed; its width follows the control's.
 */
#include "ui/controls/HashTagButton.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {

DuiControlRegistration<CHashTagButton> g_hashTagButtonSlot(DuiControlTable::Builtin);

constexpr Gdiplus::ARGB kAmber = 0xFFFFB600;
// The same amber at alpha 0x66, 102 of 255 or 40 percent, so the outline blends with what lies
// under it.
constexpr Gdiplus::ARGB kAmberEdge = 0x66FFB600;
constexpr Gdiplus::ARGB kBlack = 0xFF000000;
constexpr float kPillHeight = 20;

void SetTitleFormat(Gdiplus::StringFormat& format) {
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

}  // namespace

CHashTagButton::CHashTagButton(HWND hWnd, CDuiObject* parent) : CTextButton(hWnd, parent) {
    // The disabled colour isn't set here and stays as the base class left it.
    m_clrText[enBSNormal] = CColor(kAmber);
    m_clrText[enBSHover] = CColor(kBlack);
    m_clrText[enBSDown] = CColor(kBlack);
    m_uAlignment = 0x4000;
    m_uVAlignment = 0x1000;
}

BOOL CHashTagButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"tagbtn") {
        return TRUE;
    }
    return CTextButton::IsClassName(className);
}

CString CHashTagButton::GetPaddedTitle() const {
    // The underscores are only measured, not drawn: "AB" is measured as "__AB___" and "ABC" as
    // "__ABC__".
    CString text = L"__" + m_strTitle + L"__";
    if (m_strTitle.GetLength() == 2) {
        text += L"_";
    }
    return text;
}

SIZE CHashTagButton::MeasureTitle() {
    const Gdiplus::Font font(m_strFont.GetString(), static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                             Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    SetTitleFormat(format);
    SIZE size{0, 0};
    MeasureStringPathKept(size, font, &format, GetPaddedTitle());
    return size;
}

void CHashTagButton::RenderFrames(int width, int height) {
    Gdiplus::ARGB text[4];
    ResolveTextColors(text);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.SetCompositingQuality(Gdiplus::CompositingQualityHighQuality);

    // Leaves 5 pixels free on each side: a control 100 wide gets a pill from 5 to 95.
    const float pillWidth = static_cast<float>(width - 10);
    float radiusX = pillWidth / 2;
    float radiusY = kPillHeight / 2;
    // Width 100 gives radii 45 and 10, which differ by 35, so both become 10 and the ends are half
    // circles. Width 40 gives 15 and 10, which stay as they are and make elliptical ends.
    if (std::fabs(radiusX - radiusY) > 10) {
        radiusX = radiusY = std::min(10.0f, pillWidth / 2);
    }
    // A control narrower than 10 pixels has a negative pill width: width 6 gives -4 and radii of
    // -2, raised to 0 here.
    radiusX = std::max(radiusX, 0.0f);
    radiusY = std::max(radiusY, 0.0f);

    const Gdiplus::Font font(m_strFont.GetString(), static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                             Gdiplus::UnitPixel);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    SetTitleFormat(format);
    SIZE textSize{0, 0};
    MeasureStringPathKept(textSize, font, &format, m_strTitle);
    POINT offset{0, 0};
    GetAlignOffset(offset, width, height, textSize.cx, textSize.cy, ToHorzAlignIndex(m_uAlignment),
                   ToVertAlignFlag(m_uVAlignment));
    offset.x += 1;
    offset.y += 1;

    const Gdiplus::Pen edge(Gdiplus::Color(kAmberEdge), 1.0f);
    const Gdiplus::Pen black(Gdiplus::Color(kBlack), 1.0f);
    const Gdiplus::SolidBrush amberFill{Gdiplus::Color(kAmber)};
    const Gdiplus::SolidBrush blackFill{Gdiplus::Color(kBlack)};
    for (int o = 0; o < 4; ++o) {
        if (!RendersFrame(o)) {
            continue;
        }
        Gdiplus::GraphicsPath path;
        // The pressed pill sits one pixel lower, and its title moves one pixel right and down with
        // it.
        AddRoundedOutline(path, static_cast<float>(o * width + 5), o == enBSDown ? 3.0f : 2.0f, pillWidth,
                          kPillHeight, radiusX, radiusY);
        if (o == enBSHover || o == enBSDown) {
            graphics.DrawPath(&edge, &path);
            graphics.FillPath(&amberFill, &path);
        } else {
            // The black outline goes first to give the translucent edge a dark ground; the edge
            // comes last so that the fill doesn't cover its inner half.
            graphics.DrawPath(&black, &path);
            graphics.FillPath(&blackFill, &path);
            graphics.DrawPath(&edge, &path);
        }
        const int shift = o == enBSDown ? 1 : 0;
        const Gdiplus::SolidBrush ink{Gdiplus::Color(text[o])};
        graphics.DrawString(m_strTitle.GetString(), -1, &font,
                            Gdiplus::RectF(static_cast<float>(o * width + offset.x + shift),
                                           static_cast<float>(offset.y + shift),
                                           static_cast<float>(width - offset.x), static_cast<float>(height)),
                            &format, &ink);
    }
}
