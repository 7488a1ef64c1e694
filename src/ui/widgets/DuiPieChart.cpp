/*
 * Turns the owner's values into angles, paints them as a pie with an optional hole, and finds the
 * slice under the mouse. LayoutSlices builds a separate laid-out list from the input; painting and
 * hit testing take their slices from that list, so changed input has no effect until it runs
 * again. OnControlMouseMove stores the hovered index and asks for a redraw, and DrawControl uses
 * that index to dim the other slices and place the hint. Both size the ring through GetPieRect and
 * GetInnerRect, which keeps the hover area in step with the picture.
 */
#include "ui/widgets/DuiPieChart.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/toolkit/DuiFontInfo.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/WidgetFont.h"

namespace {

DuiControlRegistration<CDuiPieChart> g_pieChartSlot(DuiControlTable::Application);

// The position of the value in the list, or -1. The alignment attributes depend on the order of
// their lists, since Alignment reads the stored position as 0 near, 1 centre, 2 far.
int IndexOf(const CString& value, std::initializer_list<const wchar_t*> names) {
    int index = 0;
    for (const wchar_t* name : names) {
        if (value == name) {
            return index;
        }
        ++index;
    }
    return -1;
}

Gdiplus::StringAlignment Alignment(int value) {
    return value == 1 ? Gdiplus::StringAlignmentCenter
                      : (value == 2 ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear);
}

}  // namespace

CDuiPieChart::CDuiPieChart(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

BOOL CDuiPieChart::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"pie_chart") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

// The outputs are written only once the key is found, so an unknown key leaves the earlier font in
// place. The result follows SetAttribute: 1 while loading, 0 later.
HRESULT CDuiPieChart::SetFontKey(const CString& key, CString& face, int& size, int& style, BOOL loading) {
    DuiFontInfo info;
    DuiSystem* system = DuiSystem::Instance();
    if (key.IsEmpty() || system == nullptr || !system->GetFontInfo(key, info)) {
        return E_FAIL;
    }
    face = info.strFont;
    size = info.nSize;
    style = info.nStyle;
    return loading ? 1 : 0;
}

HRESULT CDuiPieChart::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    // The base class has first say; only a name it rejects with E_FAIL is looked up below.
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"normalize-percentage") {
        m_bNormalize = value == L"1" ? TRUE : FALSE;
        // The total that values are divided by depends on this flag, so the angles must be worked
        // out again.
        LayoutSlices();
    } else if (name == L"inner-width") {
        // Kept as text because a percentage can only be resolved against the diameter, which
        // changes with the control's size; GetInnerRect does that on each use.
        CString text = value;
        ParseDuiString(text);
        m_strInnerWidth = text;
    } else if (name == L"inner-clr") {
        m_clrInner = ParseColor(value, 0).GetColor();
    } else if (name == L"select-frame-width") {
        m_nSelectFrameWidth = ParseLayoutNumber(value);
    } else if (name == L"select-clr") {
        m_clrSelect = ParseColor(value, 0).GetColor();
    } else if (name == L"hover-other-alpha") {
        m_byHoverOtherAlpha = static_cast<BYTE>(HexToInt(value.GetString(), 2));
    } else if (name == L"select-font") {
        return SetFontKey(value, m_strSelectFont, m_nSelectFontSize, m_nSelectFontStyle, loading);
    } else if (name == L"select-text-color") {
        m_clrSelectText = ParseColor(value, 0);
    } else if (name == L"hint-width") {
        m_nHintWidth = ParseLayoutNumber(value);
    } else if (name == L"hint-height") {
        m_nHintHeight = ParseLayoutNumber(value);
    } else if (name == L"hint-bk-color") {
        m_clrHintBk = ParseColor(value, 0);
    } else if (name == L"hint-border-width") {
        m_nHintBorderWidth = ParseLayoutNumber(value);
    } else if (name == L"hint-border-color") {
        m_clrHintBorder = ParseColor(value, 0);
    } else if (name == L"hint-font") {
        return SetFontKey(value, m_strHintFont, m_nHintFontSize, m_nHintFontStyle, loading);
    } else if (name == L"hint-text-color") {
        m_clrHintText = ParseColor(value, 0);
    } else if (name == L"hint-align") {
        const int index = IndexOf(value, {L"left", L"center", L"right"});
        // An unknown word is refused before the member is written, so the earlier alignment stays.
        if (index < 0) {
            return E_FAIL;
        }
        m_nHintAlign = index;
    } else if (name == L"hint-valign") {
        const int index = IndexOf(value, {L"top", L"middle", L"bottom"});
        if (index < 0) {
            return E_FAIL;
        }
        m_nHintVAlign = index;
    } else {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

// Values are percentages of the circle, or weights when normalised. Plain values 25 and 50 sweep
// 90 and 180 degrees and leave the last quarter empty; normalised weights 1 and 3 total 4 and
// sweep 90 and 270. No redraw is requested here, and the hover and selection indexes are kept,
// which is why the drawing code checks them against the list size.
void CDuiPieChart::LayoutSlices() {
    m_vecSlice.clear();
    float total = 100.0f;
    if (m_bNormalize) {
        total = 0.0f;
        for (const PieSliceInfo& info : m_vecSliceInfo) {
            // Negative weights count as zero here just as they do in the sweep below; otherwise
            // the sweeps would not add up to 360.
            total += std::max(info.fValue, 0.0f);
        }
    }
    float angle = 0.0f;
    for (const PieSliceInfo& info : m_vecSliceInfo) {
        PieSlice slice;
        // Copies the colour, value and texts, so the laid-out slice does not depend on the input
        // list afterwards.
        static_cast<PieSliceInfo&>(slice) = info;
        slice.fStartAngle = angle;
        // A share is never negative, and nothing shares out an empty total.
        slice.fSweepAngle = total > 0.0f ? std::max(info.fValue, 0.0f) / total * 360.0f : 0.0f;
        m_vecSlice.push_back(slice);
        angle += slice.fSweepAngle;
    }
}

// The largest centred square, in coordinates relative to the control. For 200 by 100 it gives x =
// 50, y = 0, d = 99; the diameter is one less than the shorter side. An empty control gives d =
// -1, which DrawControl rejects.
void CDuiPieChart::GetPieRect(int& x, int& y, int& d) const {
    const int w = m_rc.right - m_rc.left;
    const int h = m_rc.bottom - m_rc.top;
    const int m = std::min(w, h);
    d = m - 1;
    x = w / 2 - m / 2;
    y = h / 2 - m / 2;
}

// A percentage is taken of the diameter, other values are pixels, and both are cut to whole
// numbers. With x = 50, y = 0, d = 99 and 60 %, the size is 59 (from 59.4) and the offset 19 (from
// 19.8), so the hole spans 69 to 128 across and 19 to 78 down. An empty rectangle means no hole.
CRect CDuiPieChart::GetInnerRect(int x, int y, int d) const {
    if (m_strInnerWidth == L"0") {
        return CRect(0, 0, 0, 0);
    }
    DuiPosItem item;
    ParsePosItem(m_strInnerWidth.GetString(), item);
    int offset = 0;
    int size = 0;
    if (item.kind == DuiPosItem::Centre) {
        return CRect(0, 0, 0, 0);
    }
    if (item.kind == DuiPosItem::Percent) {
        const float scaled = static_cast<float>(d) * item.value / 100.0f;
        offset = static_cast<int>((static_cast<float>(d) - scaled) * 0.5f);
        size = static_cast<int>(scaled);
    } else {
        offset = static_cast<int>((static_cast<float>(d) - item.value) * 0.5f);
        size = static_cast<int>(item.value);
    }
    return CRect(x + offset, y + offset, x + offset + size, y + offset + size);
}

// The alpha is replaced, not scaled: with 0x80 set, 0xFFCC0000 becomes 0x80CC0000. At the default
// of 255 an opaque colour comes back unchanged, so hovering dims nothing.
DWORD CDuiPieChart::Dimmed(DWORD argb) const {
    return (static_cast<DWORD>(m_byHoverOtherAlpha) << 24) | (argb & 0x00FFFFFF);
}

void CDuiPieChart::DrawControl(CDC& dc, CRect) {
    // The picture holds only what the target shows of the chart.
    if (PrepareShownFrames(dc)) {
        SelectShownFrame(0);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.Clear(Gdiplus::Color(0x00000001));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        int x = 0;
        int y = 0;
        int d = 0;
        GetPieRect(x, y, d);
        // A control too small for a circle shows nothing.
        if (!m_vecSliceInfo.empty() && d > 0) {
            const CRect inner = GetInnerRect(x, y, d);
            // The order matters from here on. Slices are filled right to the centre, the hole is
            // then painted over them and hides the inner part of the selection outline, and the
            // label and hint come last so that nothing covers them. A hole colour with zero alpha
            // would leave the slices showing through.
            for (std::size_t i = 0; i < m_vecSlice.size(); ++i) {
                const PieSlice& slice = m_vecSlice[i];
                const bool dim = m_nHoverIndex != -1 && static_cast<int>(i) != m_nHoverIndex;
                Gdiplus::SolidBrush brush{Gdiplus::Color(dim ? Dimmed(slice.clr) : slice.clr)};
                graphics.FillPie(&brush, static_cast<float>(x), static_cast<float>(y), static_cast<float>(d),
                                 static_cast<float>(d), slice.fStartAngle, slice.fSweepAngle);
            }
            // The owner sets this index freely and the list may have shrunk since, so it is
            // checked before DrawSelectFrame, which uses it unchecked.
            if (m_nSelectIndex >= 0 && m_nSelectIndex < static_cast<int>(m_vecSlice.size())) {
                DrawSelectFrame(graphics, x, y, d, inner);
            }
            if (inner.Width() > 0 && inner.Height() > 0) {
                Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrInner)};
                graphics.FillEllipse(&brush, static_cast<float>(inner.left), static_cast<float>(inner.top),
                                     static_cast<float>(inner.Width()), static_cast<float>(inner.Height()));
            }
            DrawSelectText(graphics, inner);
            DrawHint(graphics, x, y, d, inner);
        }
    }
    DrawShownFrame(dc, 0);
}

void CDuiPieChart::DrawSelectFrame(Gdiplus::Graphics& graphics, int x, int y, int d, const CRect& inner) {
    const int e = m_nSelectFrameWidth;
    const bool dim = m_nHoverIndex != -1 && m_nHoverIndex != m_nSelectIndex;
    Gdiplus::Pen pen(Gdiplus::Color(dim ? Dimmed(m_clrSelect) : m_clrSelect), static_cast<float>(e));
    const PieSlice& slice = m_vecSlice[static_cast<std::size_t>(m_nSelectIndex)];
    // A pen draws half its width on each side of the path, so the path moves in by half the frame
    // to keep the stroke inside the circle. With d = 99 and a frame of 4, it runs from 2 to 97 and
    // the stroke covers 0 to 99.
    graphics.DrawPie(&pen, static_cast<float>(x + e / 2), static_cast<float>(y + e / 2),
                     static_cast<float>(d - e), static_cast<float>(d - e), slice.fStartAngle,
                     slice.fSweepAngle);
    if (!inner.IsRectEmpty()) {
        // Here the path moves outwards by half the frame, so the stroke lies just outside the hole
        // and the hole's fill, painted next, does not cover it.
        graphics.DrawArc(&pen, static_cast<float>(inner.left - e / 2), static_cast<float>(inner.top - e / 2),
                         static_cast<float>(inner.Width() + e), static_cast<float>(inner.Height() + e),
                         slice.fStartAngle, slice.fSweepAngle);
    }
}

void CDuiPieChart::DrawSelectText(Gdiplus::Graphics& graphics, const CRect& inner) {
    if (m_nSelectIndex < 0 || m_nSelectIndex >= static_cast<int>(m_vecSlice.size())) {
        return;
    }
    const CString& label = m_vecSlice[static_cast<std::size_t>(m_nSelectIndex)].strLabel;
    if (label.IsEmpty()) {
        return;
    }
    const std::unique_ptr<Gdiplus::Font> font =
        MakeWidgetFont(m_strSelectFont, m_nSelectFontSize, m_nSelectFontStyle);
    Gdiplus::StringFormat format(0x4800);
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const DWORD colour = m_clrSelectText.GetColor();
    // The label dims while any slice is hovered, the selected one included; the outline keeps its
    // full colour when its own slice is hovered.
    Gdiplus::SolidBrush brush{Gdiplus::Color(m_nHoverIndex != -1 ? Dimmed(colour) : colour)};
    const Gdiplus::RectF rect(static_cast<float>(inner.left), static_cast<float>(inner.top),
                              static_cast<float>(inner.Width()), static_cast<float>(inner.Height()));
    graphics.DrawString(label.GetString(), label.GetLength(), font.get(), rect, &format, &brush);
}

void CDuiPieChart::DrawHint(Gdiplus::Graphics& graphics, int x, int y, int d, const CRect& inner) {
    // The height has no automatic value: it starts at 0, so no hint appears until hint-height is
    // set.
    if (m_nHoverIndex < 0 || m_nHoverIndex >= static_cast<int>(m_vecSlice.size()) || m_nHintHeight <= 0) {
        return;
    }
    const PieSlice& slice = m_vecSlice[static_cast<std::size_t>(m_nHoverIndex)];
    if (slice.strHint.IsEmpty()) {
        return;
    }
    // The anchor: the middle of the ring at the slice's middle angle.
    const int cx = x + d / 2;
    const int cy = y + d / 2;
    // Angles run clockwise because y grows downwards. A slice starting at 90 with a sweep of 90
    // has its middle at 135 degrees, at the lower left.
    const double angle = (slice.fStartAngle + slice.fSweepAngle / 2.0) * std::numbers::pi / 180.0;
    // Halfway between the hole's edge and the rim: d = 99 with a hole of 59 gives (49 + 29) / 2 =
    // 39. Around the centre (99, 49), the 135-degree anchor then falls at (71, 76).
    const int radius = ((d / 2) + (inner.Height() / 2)) / 2;
    const int anchorX = static_cast<int>(std::cos(angle) * radius + cx);
    const int anchorY = static_cast<int>(std::sin(angle) * radius + cy);

    const std::unique_ptr<Gdiplus::Font> font =
        MakeWidgetFont(m_strHintFont, m_nHintFontSize, m_nHintFontStyle);
    float width = static_cast<float>(m_nHintWidth);
    const float height = static_cast<float>(m_nHintHeight);
    // Without a set width the box fits its text: 21 pixels on the left for the dot and 12 spare on
    // the right, so text 60 wide gives a box of 93.
    if (m_nHintWidth <= 0) {
        Gdiplus::RectF measured;
        graphics.MeasureString(slice.strHint.GetString(), slice.strHint.GetLength(), font.get(),
                               Gdiplus::PointF(0.0f, 0.0f), &measured);
        width = measured.Width + 21.0f + 12.0f;
    }
    // The box opens from the anchor towards the inside of the chart.
    float boxX = static_cast<float>(anchorX);
    float boxY = static_cast<float>(anchorY);
    // The anchor (71, 76) lies left of and below the centre (99, 49), so the box keeps its left
    // edge at 71 and moves up by its height.
    if (anchorX > cx) {
        boxX -= width;
    }
    if (anchorY > cy) {
        boxY -= height;
    }
    Gdiplus::SolidBrush background{Gdiplus::Color(m_clrHintBk.GetColor())};
    Gdiplus::Pen border(Gdiplus::Color(m_clrHintBorder.GetColor()), static_cast<float>(m_nHintBorderWidth));
    DrawRoundRect(graphics, Gdiplus::RectF(boxX, boxY, width, height), 4.0f, &background, &border);

    Gdiplus::StringFormat format;
    format.SetAlignment(Alignment(m_nHintAlign));
    format.SetLineAlignment(Alignment(m_nHintVAlign));
    const Gdiplus::RectF textRect(boxX + 21.0f, boxY, width - 21.0f, height);
    Gdiplus::SolidBrush text{Gdiplus::Color(m_clrHintText.GetColor())};
    graphics.DrawString(slice.strHint.GetString(), slice.strHint.GetLength(), font.get(), textRect, &format,
                        &text);

    // A dot in the slice's colour beside the first character.
    Gdiplus::RectF first;
    // Measured with the same rectangle and format as the text, so the dot follows the vertical
    // alignment. Only the height position is used; across, the dot ends at 14.5 + 2.5 = 17, inside
    // the 21 pixels kept free of text.
    graphics.MeasureString(slice.strHint.GetString(), 1, font.get(), textRect, &format, &first);
    Gdiplus::SolidBrush dot{Gdiplus::Color(slice.clr)};
    FillCircle(graphics, Gdiplus::PointF(boxX + 14.5f, first.Y + first.Height / 2.0f), 2.5f, &dot);
}

BOOL CDuiPieChart::OnControlMouseMove(UINT, CPoint point) {
    const int previous = m_nHoverIndex;
    // Starts from no hover each time, so leaving the ring or entering a gap between slices clears
    // the old one.
    m_nHoverIndex = -1;
    if (DuiPtInRect(this, point) && !m_vecSlice.empty()) {
        const int dx = point.x - (m_rc.left + m_rc.right) / 2;
        const int dy = point.y - (m_rc.top + m_rc.bottom) / 2;
        int x = 0;
        int y = 0;
        int d = 0;
        GetPieRect(x, y, d);
        const int outer = d / 2;
        const int inner = GetInnerRect(x, y, d).Width() / 2;
        // Squared distances save a square root. With an outer radius of 49 and an inner of 29, a
        // point 30 right and 20 down gives 1300, between 841 and 2401, and so lies on the ring;
        // both edges count as inside.
        const int distance = dx * dx + dy * dy;
        if (inner * inner <= distance && distance <= outer * outer) {
            double angle =
                std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / std::numbers::pi;
            // atan2 returns -180 to 180, while the slices are laid out from 0 upwards: straight up
            // comes as -90 and becomes 270.
            if (angle < 0.0) {
                angle += 360.0;
            }
            for (std::size_t i = 0; i < m_vecSlice.size(); ++i) {
                const PieSlice& slice = m_vecSlice[i];
                // Both ends are included, so a point exactly on a shared edge goes to the earlier
                // slice.
                if (slice.fStartAngle <= angle && angle <= slice.fStartAngle + slice.fSweepAngle) {
                    m_nHoverIndex = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    // Moves within the same slice cause no redraw.
    if (m_nHoverIndex != previous) {
        UpdateControl(TRUE, FALSE);
    }
    return m_nHoverIndex != -1 ? TRUE : FALSE;
}
