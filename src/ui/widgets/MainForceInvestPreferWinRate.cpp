/*
 * Paints a bubble chart into a kept picture and copies that picture to the target. DrawControl
 * draws the axes and titles, then the percentages, then the circles through DrawBubble, and the
 * names last. RateY and BubbleRadius turn the owner's values into pixels with the bounds the owner
 * stored, so those bounds have to fit the records before a paint. SetRect supplies the scale that
 * makes circles grow with the control.
 */
#include "ui/widgets/MainForceInvestPreferWinRate.h"

#include <algorithm>
#include <memory>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/toolkit/DuiDrawString.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/widgets/WidgetFont.h"

// A name waiting to be drawn over its circle.
struct WinRateLabel {
    float radius = 0.0f;
    CString name;
    // y stands before x: DrawBubble fills the struct by position, in the order radius, name, y, x.
    float y = 0.0f;
    float x = 0.0f;
};

namespace {

DuiControlRegistration<CMainForceInvestPreferWinRate> g_winRateSlot(DuiControlTable::Application);

constexpr float kLeftMargin = 53.0f;
constexpr float kTopMargin = 6.0f;

}  // namespace

CMainForceInvestPreferWinRate::CMainForceInvestPreferWinRate(HWND hWnd, CDuiObject* parent)
    : CControlBaseFont(hWnd, parent) {}

BOOL CMainForceInvestPreferWinRate::IsClassName(LPCTSTR className) {
    if (className == nullptr) {
        return FALSE;
    }
    const CString name(className);
    // The base names are listed here instead of asking the base class, so a new base name has to
    // be added by hand.
    return name == L"main_force_invest_prefer_win_rate" || name == L"controlfont" || name == L"control";
}

void CMainForceInvestPreferWinRate::SetRect(int left, int top, int right, int bottom) {
    // Placed as any control: the old and the new place are asked to repaint
    // and the picture, which holds what lay behind the old place, is stale.
    CControlBase::SetRect(left, top, right, bottom);
    // The first width other than 0 becomes the base and leaves the scale at 1. With a base of 400,
    // a later width of 600 gives a scale of 1.5.
    if (m_nBaseWidth == 0) {
        m_nBaseWidth = right - left;
    } else {
        m_fScale = static_cast<float>(right - left) / static_cast<float>(m_nBaseWidth);
    }
}

float CMainForceInvestPreferWinRate::RateY(int rate, float plotHeight) const {
    // Equal bounds give no scale: such a rate sits on the bottom axis.
    if (m_nWinRateUpper == m_nWinRateLower) {
        return kTopMargin + plotHeight;
    }
    const float share =
        static_cast<float>(rate - m_nWinRateLower) / static_cast<float>(m_nWinRateUpper - m_nWinRateLower);
    // The share is turned round because y grows downwards. With bounds 20 and 80 and a plot 300
    // high, a rate of 50 has share 0.5 and lands at 150 + 6 = 156. Rates outside the bounds are
    // not clamped and fall outside the plot.
    return (1.0f - share) * plotHeight + kTopMargin;
}

float CMainForceInvestPreferWinRate::BubbleRadius(const SWinRateRecord& record) const {
    // Equal weights give no range to divide by, so such circles get the largest size.
    if (m_nWeightMax == m_nWeightMin) {
        return 60.0f * m_fScale;
    }
    const float share =
        static_cast<float>(record.nWeight - m_nWeightMin) / static_cast<float>(m_nWeightMax - m_nWeightMin);
    // Radii run from 24 to 60 before scaling. With weights from 10 to 50, a weight of 30 has share
    // 0.5 and gets 0.5 * 36 + 24 = 42.
    return (share * 36.0f + 24.0f) * m_fScale;
}

void CMainForceInvestPreferWinRate::DrawBubble(Gdiplus::Graphics& graphics, const SWinRateRecord& record,
                                               float plotWidth, float plotHeight, WinRateLabel& label) {
    // With a span of 0 the circle's centre stays on the left axis. With a minimum of 5, a span of
    // 20 and a plot 400 wide, a count of 15 lands at 0.5 * 400 + 53 = 253.
    float x = kLeftMargin;
    if (m_nWinCountSpan != 0) {
        x = static_cast<float>(record.nWinCount - m_nWinCountMin) / static_cast<float>(m_nWinCountSpan) *
                plotWidth +
            kLeftMargin;
    }
    // An upper bound of 0 puts the circle on the bottom axis without asking RateY.
    const float y = m_nWinRateUpper == 0 ? kTopMargin + plotHeight : RateY(record.nWinRate, plotHeight);
    // The top byte is the alpha value, 0x66 of 0xFF, so overlapping circles show through one
    // another.
    const DWORD colour = record.nWinRate > 50 ? 0x66AF0000 : (record.nWinRate < 50 ? 0x66005900 : 0x66FFB600);
    const float radius = BubbleRadius(record);
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    FillCircle(graphics, Gdiplus::PointF(x, y), radius, &brush);
    label = WinRateLabel{radius, record.strName, y, x};
}

void CMainForceInvestPreferWinRate::DrawControl(CDC& dc, CRect) {
    const int w = m_rc.right - m_rc.left;
    const int h = m_rc.bottom - m_rc.top;
    // The picture holds only what the target shows of the chart.
    if (PrepareShownFrames(dc)) {
        SelectShownFrame(0);
        m_memDC.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        AlphaGradientV(m_memDC, dc, RECT{0, 0, w, h}, POINT{m_rc.left, m_rc.top}, 0, 0);

        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        const std::unique_ptr<Gdiplus::Font> font = MakeWidgetFont(m_strFont, m_nFontWidth, m_fontStyle);
        Gdiplus::StringFormat format;
        format.SetAlignment(ToStringAlignment(m_uAlignment, 0x4000, 0x8000));
        format.SetLineAlignment(ToStringAlignment(m_uVAlignment, 0x1000, 0x2000));
        Gdiplus::SolidBrush grey{Gdiplus::Color(ParseHexColor(L"a3aeb2"))};
        Gdiplus::SolidBrush white{Gdiplus::Color(ParseHexColor(L"ffffff"))};
        Gdiplus::Pen pen(Gdiplus::Color(0xFF596166), 1.0f);

        const CString rateTitle = L"勝率";
        graphics.DrawString(rateTitle.GetString(), rateTitle.GetLength(), font.get(),
                            Gdiplus::PointF(17.0f, 0.0f), &format, &white);

        // The margins leave room for the texts: a control of 469 by 342 gets a plot of 400 by 300.
        const float plotHeight = static_cast<float>(h) - kTopMargin - 36.0f;
        const float plotWidth = static_cast<float>(w) - kLeftMargin - 16.0f;
        const float bottom = kTopMargin + plotHeight;
        graphics.DrawLine(&pen, kLeftMargin, kTopMargin, kLeftMargin, bottom);
        graphics.DrawLine(&pen, kLeftMargin, bottom, kLeftMargin + plotWidth, bottom);

        // From here on a text drawn with this format ends at its point, which keeps the title left
        // of the axis end. The rate title above still used the control's own alignment.
        format.SetAlignment(Gdiplus::StringAlignmentFar);
        const CString countTitle = L"贏家次數";
        graphics.DrawString(countTitle.GetString(), countTitle.GetLength(), font.get(),
                            Gdiplus::PointF(kLeftMargin + plotWidth, bottom + 6.0f), &format, &white);

        if (m_nWinRateLower < 50 && m_nWinRateLower + m_nWinRateUpper > 50) {
            const float y = RateY(50, plotHeight);
            DrawStringCentered(graphics, L"50%", Gdiplus::PointF(29.0f, y), font.get(), &grey);
            // The pen is changed only now because the two axes above need it solid.
            pen.SetDashStyle(Gdiplus::DashStyleDash);
            pen.SetColor(Gdiplus::Color(0xFFE1E1E1));
            // Cuts the line's y to a whole pixel, 156.7 to 156; the text beside it keeps the exact
            // y.
            const auto line = static_cast<float>(static_cast<int>(y));
            graphics.DrawLine(&pen, kLeftMargin, line, kLeftMargin + plotWidth, line);
        }
        for (const auto& tick : m_mapTicks) {
            CString text;
            text.Format(L"%d%%", tick.first);
            DrawStringCentered(graphics, text.GetString(),
                               Gdiplus::PointF(29.0f, RateY(tick.first, plotHeight)), font.get(), &grey);
        }

        // Names are collected while the circles are drawn and written afterwards, so no circle
        // covers a name.
        std::vector<WinRateLabel> labels;
        for (const SWinRateRecord* record : m_vecPlotted) {
            if (record == nullptr) {
                continue;
            }
            WinRateLabel label;
            DrawBubble(graphics, *record, plotWidth, plotHeight, label);
            labels.push_back(label);
        }
        // Larger circles' names first, so the smaller ones' names end on top.
        std::stable_sort(labels.begin(), labels.end(),
                         [](const WinRateLabel& a, const WinRateLabel& b) { return a.radius > b.radius; });
        // Names of equal radius keep the order of m_vecPlotted, since the sort is stable.
        for (const WinRateLabel& label : labels) {
            DrawStringCentered(graphics, label.name.GetString(), Gdiplus::PointF(label.x, label.y),
                               font.get(), &white);
        }
    }
    // Runs also when the block above was skipped, and then shows the kept picture.
    DrawShownFrame(dc, 0);
}
