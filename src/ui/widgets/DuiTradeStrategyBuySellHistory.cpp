/*
 * Draws a price history as a line with markers, a grid, axis labels below and a fixed strip of
 * price labels at the right, and scrolls it sideways. LayoutPoints turns the records into points
 * when the control rectangle is set, and fixes the step and virtual width that drawing, scrolling
 * and the wheel handler rely on. DrawSubControls paints the chart in content coordinates into a
 * memory surface, copies the shown part to the target and then adds the price labels, which do not
 * scroll. A change to records or prices therefore needs a new layout before the next drawing.
 */
#include "ui/widgets/DuiTradeStrategyBuySellHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <memory>

#include "platform/gdi/GdiObject.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/toolkit/DuiDrawString.h"
#include "ui/widgets/ShownContentDC.h"
#include "ui/widgets/WidgetFont.h"

namespace {

DuiControlRegistration<CDuiTradeStrategyBuySellHistory> g_tradeHistorySlot(DuiControlTable::Application);

constexpr DWORD kGridColour = 0xFF1A2125;
constexpr DWORD kTextColour = 0xFFA3AEB2;
constexpr int kPriceStrip = 40;

// Overlap on both axes, edges touching not counted.
bool Overlaps(const Gdiplus::RectF& a, const Gdiplus::RectF& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

}  // namespace

CDuiTradeStrategyBuySellHistory::CDuiTradeStrategyBuySellHistory(HWND hWnd, CDuiObject* parent)
    : CDuiPanel(hWnd, parent) {}

BOOL CDuiTradeStrategyBuySellHistory::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"tradestrategy_buysell_history") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

HRESULT CDuiTradeStrategyBuySellHistory::SetAttribute(const CString& name, const CString& value,
                                                      BOOL loading) {
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"data_space" && !value.IsEmpty()) {
        m_fXStep = static_cast<float>(std::wcstod(value.GetString(), nullptr));
        return loading ? 1 : 0;
    }
    return E_FAIL;
}

void CDuiTradeStrategyBuySellHistory::LoadChildren(const CRect& rect, DuiXmlNode node) {
    CDuiPanel::LoadChildren(rect, node);
    m_nWheelScroll = 1;
    CDuiPanel::SetAttribute(L"normal_scroll_skin", L"1", TRUE);
    CDuiPanel::SetAttribute(L"font", L"default", TRUE);
}

void CDuiTradeStrategyBuySellHistory::SetControlRect(int left, int top, int right, int bottom) {
    CDuiPanel::SetControlRect(left, top, right, bottom);
    LayoutPoints();
}

// Depends on the bar's present visibility, so LayoutPoints has to show or hide the bar before it
// asks for the plot height.
int CDuiTradeStrategyBuySellHistory::BarHeight() const {
    return m_pHScroll != nullptr && m_pHScroll->GetVisible() ? m_nScrollWidth : 0;
}

void CDuiTradeStrategyBuySellHistory::LayoutPoints() {
    m_vecPoints.clear();
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    const auto count = static_cast<float>(m_vecRecords.size());
    const float available = static_cast<float>(width - kPriceStrip);
    // Spreads the records over the space left of the price strip. In a control 440 wide, 100
    // records share 400 pixels at a step of 4 and need no bar; 500 records fall back to a step of
    // 2, are 1000 wide and turn the bar on. Zero records take the fallback too, which avoids a
    // division by zero.
    m_fXStep = (count > 0.0f && available > count) ? available / count : 2.0f;
    m_nVirtualWidth = static_cast<int>(std::ceil(count * m_fXStep));
    if (m_pHScroll != nullptr) {
        m_pHScroll->SetControlVisible(m_nVirtualWidth > width ? TRUE : FALSE);
        m_pHScroll->SetScrollMaxRange(m_nVirtualWidth);
    }
    // 38 is the 3 pixels above the plot plus the 35 below it that DrawGridAndLabels also uses.
    const float plot = static_cast<float>(height - 38 - BarHeight());
    // A flat or unset price range has no scale: no line is drawn.
    const double range = m_dMaxPrice - m_dMinPrice;
    // Written as a negation so that a NaN range is caught as well as a zero or negative one.
    if (!(range > 0.0) || !std::isfinite(range)) {
        return;
    }
    for (std::size_t i = 0; i < m_vecRecords.size(); ++i) {
        // Screen y grows downwards, so the share is subtracted. With a height of 241 and no bar
        // the plot is 203: the highest price lands at y 3 and the lowest at 206, on the grid's top
        // and bottom lines.
        const auto share = static_cast<float>((m_vecRecords[i].dPrice - m_dMinPrice) / range);
        m_vecPoints.emplace_back(static_cast<float>(i) * m_fXStep, plot - share * plot + 3.0f);
    }
}

int CDuiTradeStrategyBuySellHistory::GetScrollOffsetX() {
    const int width = m_rc.right - m_rc.left;
    if (m_pHScroll == nullptr || m_pHScroll->GetScrollMaxRange() <= 0 || m_nVirtualWidth <= width) {
        return 0;
    }
    // The span runs 50 pixels past the plain overflow, so the last column can clear the 40 pixel
    // price strip. With width 440 and virtual width 1000 the span is 610, and position 500 of 1000
    // gives 305. The product is formed in 64 bits so that it cannot overflow an int.
    return static_cast<int>(static_cast<long long>(m_nVirtualWidth - width + 50) *
                            m_pHScroll->GetScrollCurrentPos() / m_pHScroll->GetScrollMaxRange());
}

// ---- Drawing ----------------------------------------------------------------------------

BOOL CDuiTradeStrategyBuySellHistory::DrawSubControls(CDC& dc, CRect rcUpdate) {
    const int offsetX = GetScrollOffsetX();
    const int offsetY = CDuiPanel::GetScrollOffsetY();
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    const int bar = BarHeight();
    const int verticalBar = m_nVirtualHeight > height ? m_nScrollWidth : 0;

    // The chart's own origin is the content's origin; only the part of the
    // chart that shows left of the price strip is drawn.
    const int plotWidth = std::max(width - kPriceStrip, 0);
    const int plotHeight = std::max(height - bar, 0);
    CShownContentDC content(dc, *this, CSize(plotWidth, plotHeight),
                            CPoint(offsetX - m_rc.left, offsetY - m_rc.top),
                            CShownContentDC::Extent(std::int64_t{offsetX} + std::max(width, m_nVirtualWidth),
                                                    std::int64_t{offsetY} + height));
    CDC& memory = content.Dc();
    // Brings over what the target already shows, since the antialiased line and markers blend with
    // the pixels beneath them.
    memory.BitBlt(offsetX, offsetY, width - verticalBar, height - bar, &dc, m_rc.left, m_rc.top, SRCCOPY);
    {
        // The block ends the GDI+ object's life before the plain GDI copy from the same surface,
        // so no GDI+ drawing is still pending.
        Gdiplus::Graphics graphics(memory.GetSafeHdc());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        graphics.SetCompositingQuality(Gdiplus::CompositingQualityHighQuality);
        const std::unique_ptr<Gdiplus::Font> font = MakeWidgetFont(m_strFont, m_nFontWidth, m_fontStyle);
        DrawGridAndLabels(graphics, *font);
        DrawPriceLineAndMarkers(graphics, content.Held());
    }
    for (CControlBase* scrollBar :
         {static_cast<CControlBase*>(m_pVScroll), static_cast<CControlBase*>(m_pHScroll)}) {
        if (scrollBar != nullptr) {
            scrollBar->Draw(dc, rcUpdate);
        }
    }
    m_nDrawnOffsetX = offsetX;
    m_nDrawnOffsetY = offsetY;
    dc.BitBlt(m_rc.left, m_rc.top, plotWidth, plotHeight, &memory, offsetX, offsetY, SRCCOPY);

    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    const std::unique_ptr<Gdiplus::Font> font = MakeWidgetFont(m_strFont, m_nFontWidth, m_fontStyle);
    Gdiplus::SolidBrush text{Gdiplus::Color(kTextColour)};
    // Whole pixels: at height 241 without a bar the step is 50, so labels stand 3, 53, 103, 153
    // and so on below the top.
    const int step = (height - bar - 38) / 4;
    for (std::size_t k = 0; k < m_vecPriceLabels.size(); ++k) {
        const Gdiplus::PointF centre(static_cast<float>(m_rc.right - 20),
                                     static_cast<float>(m_rc.top + 3 + static_cast<int>(k) * step));
        DrawStringCentered(graphics, m_vecPriceLabels[k].GetString(), centre, font.get(), &text);
    }
    return TRUE;
}

void CDuiTradeStrategyBuySellHistory::DrawGridAndLabels(Gdiplus::Graphics& graphics,
                                                        const Gdiplus::Font& font) {
    Gdiplus::Pen pen(Gdiplus::Color(kGridColour), 1.0f);
    const float bottom = static_cast<float>(m_rc.bottom - m_rc.top - 35 - BarHeight());
    const auto contentWidth = static_cast<float>(m_nVirtualWidth);
    graphics.DrawLine(&pen, 0.0f, 3.0f, contentWidth, 3.0f);
    graphics.DrawLine(&pen, 0.0f, bottom, contentWidth, bottom);
    graphics.DrawLine(&pen, contentWidth - 1.0f, 3.0f, contentWidth - 1.0f, bottom);
    // With bottom at 206 the gap is 50.75 and the lines fall at 53.75, 104.5, 155.25 and 206.
    const float gap = (bottom - 3.0f) / 4.0f;
    for (int i = 1; i <= 4; ++i) {
        const float y = 3.0f + gap * static_cast<float>(i);
        graphics.DrawLine(&pen, 0.0f, y, contentWidth, y);
    }
    Gdiplus::SolidBrush brush{Gdiplus::Color(kTextColour)};
    // Holds the box of the last label drawn, handed on from call to call; a label is tested
    // against this one only, which relies on labels standing in left to right order.
    Gdiplus::RectF previous;
    for (const TradeHistoryAxisLabel& label : m_vecAxisLabels) {
        DrawAxisLabel(graphics, font, brush, label, bottom, previous);
    }
}

void CDuiTradeStrategyBuySellHistory::DrawAxisLabel(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                                                    const Gdiplus::Brush& brush,
                                                    const TradeHistoryAxisLabel& label, float bottom,
                                                    Gdiplus::RectF& previous) {
    float x = static_cast<float>(label.nPointIndex) * m_fXStep;
    Gdiplus::Pen pen(Gdiplus::Color(kGridColour), 1.0f);
    // The vertical line is drawn before the overlap test, so a point whose label is left out still
    // has its line.
    graphics.DrawLine(&pen, x, 3.0f, x, bottom);
    const CString text = m_bShowFirstText ? label.strFirst + label.strSecond : label.strSecond;
    // Centring on x 0 would cut off half the text, so the first point's label starts at the left
    // edge and is centred only in height, within the 35 pixels below the plot.
    if (label.nPointIndex == 0) {
        Gdiplus::RectF measured;
        graphics.MeasureString(text.GetString(), text.GetLength(), &font, Gdiplus::PointF(0.0f, 0.0f),
                               &measured);
        const Gdiplus::PointF origin(0.0f, bottom + (35.0f - measured.Height) / 2.0f);
        graphics.DrawString(text.GetString(), text.GetLength(), &font, origin, &brush);
        previous = Gdiplus::RectF(origin.X, origin.Y, measured.Width, measured.Height);
        return;
    }
    const Gdiplus::PointF centre(x, bottom + 17.0f);
    const Gdiplus::RectF box = MeasureStringCentered(graphics, text.GetString(), centre, &font);
    // A label that would run into the one before it is left out.
    if (Overlaps(box, previous)) {
        return;
    }
    previous = box;
    const float right = box.X + box.Width;
    const auto contentWidth = static_cast<float>(m_nVirtualWidth);
    if (right > contentWidth) {
        x -= right - contentWidth - 1.0f;
    }
    DrawStringCentered(graphics, text.GetString(), Gdiplus::PointF(x, centre.Y), &font, &brush);
}

void CDuiTradeStrategyBuySellHistory::DrawPriceLineAndMarkers(Gdiplus::Graphics& graphics,
                                                              const CRect& shown) {
    if (m_vecPoints.empty()) {
        return;
    }
    // The line is drawn whole: a part of it would not blend its edges the
    // same. Markers out of reach of the shown columns are left out (a
    // marker reaches 4 pixels round its point).
    constexpr float kReach = 8.0f;
    // Both limits are content columns, as the point positions are: shown columns 300 to 700 accept
    // points from 292 to 708.
    const float from = static_cast<float>(shown.left) - kReach;
    const float to = static_cast<float>(shown.right) + kReach;
    Gdiplus::Pen pen(Gdiplus::Color(kTextColour), 1.0f);
    graphics.DrawLines(&pen, m_vecPoints.data(), static_cast<INT>(m_vecPoints.size()));
    Gdiplus::SolidBrush kinds[2] = {Gdiplus::SolidBrush{Gdiplus::Color(0xFFFF0000)},
                                    Gdiplus::SolidBrush{Gdiplus::Color(0xFF00C800)}};
    Gdiplus::SolidBrush selected{Gdiplus::Color(0xFFFFB600)};
    for (const auto& [key, marker] : m_mapMarkers) {
        // Markers hold an index, not a position; one that does not fit the present points is
        // skipped.
        if (marker.nPointIndex < 0 || marker.nPointIndex >= static_cast<int>(m_vecPoints.size())) {
            continue;
        }
        const Gdiplus::PointF& point = m_vecPoints[static_cast<std::size_t>(marker.nPointIndex)];
        if (point.X < from || point.X > to) {
            continue;
        }
        // Selection wins over kind, with a larger circle in its own colour. A kind other than 0 or
        // 1 has no brush in the array and is drawn only when selected.
        if (key == m_strSelectedMarker) {
            FillCircle(graphics, point, 4.0f, &selected);
        } else if (marker.nKind == 0 || marker.nKind == 1) {
            FillCircle(graphics, point, 3.0f, &kinds[marker.nKind]);
        }
    }
}

// ---- Wheel ------------------------------------------------------------------------------

BOOL CDuiTradeStrategyBuySellHistory::OnControlScroll(BOOL vertical, UINT direction, CPoint point,
                                                      UINT steps) {
    if (m_nVirtualWidth < m_rc.right - m_rc.left) {
        return FALSE;
    }
    if (m_pHScroll != nullptr) {
        const int before = m_pHScroll->GetScrollCurrentPos();
        m_pHScroll->ScrollRows(direction == 1 ? 1 : -1);
        // At either end of the range the position stays put, and the repaint is skipped.
        if (m_pHScroll->GetScrollCurrentPos() != before) {
            UpdateControl(TRUE, FALSE);
            m_pHScroll->UpdateControl(TRUE, FALSE);
        }
    }
    // The base class gets the wheel event whether or not the bar moved, and its answer is
    // returned.
    return CDuiPanel::OnControlScroll(vertical, direction, point, steps);
}
