// Main-force panels in a headless dialog: the title strip that follows the
// five-day panel's horizontal scrolling, and the win-rate bubble chart:
// colours by rate, the 50 % line, radii by weight and by the width's
// scale, and the fixed placements for degenerate scales.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/widgets/MainForce5DaysPanel.h"
#include "ui/widgets/MainForce5DaysTitle.h"
#include "ui/widgets/MainForceInvestPreferWinRate.h"

using testsupport::Blue;
using testsupport::Green;
using testsupport::Opaque;
using testsupport::Red;

namespace {

class MainForceUiTest : public testsupport::ContainerDialogTest {
protected:
    std::uint32_t At(int x, int y) { return Opaque(Picture().Pixel(x, y)); }
    void Repaint() {
        m_dialog->InvalidateRect(nullptr);
        Display().RunUntilIdle();
    }
};

// A title strip 300 wide over a content of 600 whose second half holds a
// blue block, and a five-day panel of the same widths below it.
const wchar_t* const kFiveDays =
    LR"(<dlg width="320" height="260" crbk="FFFFFF"><body>)"
    LR"(<main_force_5_days_title name="title" pos="0,0,300,20" virtual-width="600">)"
    LR"(<rect name="late" pos="300,0,400,20" color="FF2050C0"/></main_force_5_days_title>)"
    LR"(<main_force_5_days_panel name="days" pos="0,30,300,230" virtual-width="600" virtual-height="400" scroll="1">)"
    LR"(<rect name="cell" pos="0,0,600,400" color="FFE0E0E0"/></main_force_5_days_panel>)"
    LR"(</body></dlg>)";

TEST_F(MainForceUiTest, TheTitleStripFollowsThePanelAcross) {
    ASSERT_NE(OpenDialog(kFiveDays), nullptr);
    auto* title = FindAs<CMainForce5DaysTitle>(L"title");
    auto* days = FindAs<CMainForce5DaysPanel>(L"days");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(days, nullptr);
    EXPECT_TRUE(days->IsClassName(L"slider_pane"));
    EXPECT_TRUE(days->IsClassName(L"div"));
    EXPECT_EQ(At(50, 10), 0xFFFFFFFFu);

    // Unlinked: the panel scrolls alone.
    days->GetHScrollBar()->SetScrollCurrentPos(600);
    days->GetHScrollBar()->SendMessage(MSG_SCROLL_CHANGE, 600, 0);
    EXPECT_EQ(title->GetHScrollBar()->GetScrollCurrentPos(), 0);

    days->SetTitleStrip(title);
    days->GetHScrollBar()->SendMessage(MSG_SCROLL_CHANGE, 600, 0);
    EXPECT_EQ(title->GetHScrollBar()->GetScrollCurrentPos(), 600);
    Repaint();
    // Offset (600 - 300) x 600 / 600 = 300: the block now shows at 0..100.
    EXPECT_EQ(At(50, 10), 0xFF2050C0u);
    EXPECT_EQ(At(150, 10), 0xFFFFFFFFu);
    EXPECT_TRUE(WritePicture("MainForce5DaysScrolled"));

    // The vertical bar moving copies nothing new.
    days->GetHScrollBar()->SetScrollCurrentPos(0);
    days->GetVScrollBar()->SetScrollCurrentPos(100);
    title->GetHScrollBar()->SetScrollCurrentPos(600);
    days->GetVScrollBar()->SendMessage(MSG_SCROLL_CHANGE, 100, 0);
    EXPECT_EQ(title->GetHScrollBar()->GetScrollCurrentPos(), 0);  // the panel's own across position
}

// A chart 400 x 250 on a dark dialog.
const wchar_t* const kWinRateChart =
    LR"(<dlg width="420" height="270" crbk="102030"><body>)"
    LR"(<main_force_invest_prefer_win_rate name="chart" pos="0,0,400,250"/>)"
    LR"(</body></dlg>)";

class WinRateUiTest : public MainForceUiTest {
protected:
    void SetUp() override {
        MainForceUiTest::SetUp();
        ASSERT_NE(OpenDialog(kWinRateChart), nullptr);
        m_chart = FindAs<CMainForceInvestPreferWinRate>(L"chart");
        ASSERT_NE(m_chart, nullptr);
    }
    void Plot() {
        m_chart->m_vecPlotted.clear();
        for (SWinRateRecord& record : m_chart->m_vecRecords) {
            m_chart->m_vecPlotted.push_back(&record);
        }
        m_chart->m_vecPlotted.push_back(nullptr);  // skipped
        m_chart->SetUpdate(FALSE);
        Repaint();
    }
    CMainForceInvestPreferWinRate* m_chart = nullptr;
};

TEST_F(WinRateUiTest, BubblesAreColouredAndPlacedByTheirRates) {
    // Plot 331 x 208 from (53, 6); counts 0..10 across, rates 40..60 up.
    m_chart->m_nWinCountMin = 0;
    m_chart->m_nWinCountSpan = 10;
    m_chart->m_nWinRateLower = 40;
    m_chart->m_nWinRateUpper = 60;
    m_chart->m_nWeightMin = 0;
    m_chart->m_nWeightMax = 10;
    m_chart->m_mapTicks = {{40, 0}, {60, 0}};
    m_chart->m_vecRecords = {{L"", 51, 2, 0}, {L"", 49, 5, 0}, {L"", 50, 8, 0}};
    Plot();
    // Circles of radius 24 at x 119.2, 218.5, 317.8; y 99.6, 120.4, 110.
    const std::uint32_t red = At(119, 99 - 12);
    const std::uint32_t green = At(218, 120 + 12);
    const std::uint32_t amber = At(318 + 12, 110 + 6);
    EXPECT_GT(Red(red), Green(red) + 30);
    EXPECT_GT(Green(green), Red(green) + 20);
    EXPECT_GT(Red(amber), 0x60);
    EXPECT_GT(Green(amber), 0x50);
    EXPECT_LT(Blue(amber), Green(amber));
    // Outside every circle the dialog's dark background shows through.
    EXPECT_EQ(At(380, 30), 0xFF102030u);
    // The dashed 50 % line halfway down the plot, at y = 110.
    bool dash = false;
    for (int x = 60; x < 100 && !dash; ++x) {
        dash = At(x, 110) == 0xFFE1E1E1u;
    }
    EXPECT_TRUE(dash);
    // The axes.
    EXPECT_EQ(At(53, 50), 0xFF596166u);
    EXPECT_EQ(At(200, 214), 0xFF596166u);
    EXPECT_TRUE(WritePicture("MainForceWinRate"));
}

TEST_F(WinRateUiTest, WithoutAQualifyingRangeThereIsNoFiftyLine) {
    m_chart->m_nWinRateLower = 50;
    m_chart->m_nWinRateUpper = 60;
    Plot();
    for (int y = 6; y < 214; ++y) {
        EXPECT_NE(At(80, y), 0xFFE1E1E1u) << y;
    }
}

TEST_F(WinRateUiTest, RadiiFollowTheWeightsAndTheScale) {
    m_chart->m_nWeightMin = 10;
    m_chart->m_nWeightMax = 30;
    struct Case {
        int weight;
        float radius;
    };
    for (const Case& c : {Case{10, 24.0f}, Case{20, 42.0f}, Case{30, 60.0f}}) {
        EXPECT_FLOAT_EQ(m_chart->BubbleRadius(SWinRateRecord{L"", 50, 0, c.weight}), c.radius) << c.weight;
    }
    // Laid out 400 wide first, then 600: everything grows by half.
    EXPECT_EQ(m_chart->GetBaseWidth(), 400);
    m_chart->SetRect(0, 0, 600, 250);
    EXPECT_FLOAT_EQ(m_chart->GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(m_chart->BubbleRadius(SWinRateRecord{L"", 50, 0, 20}), 63.0f);
    m_chart->m_nWeightMax = 10;
    m_chart->m_nWeightMin = 10;
    EXPECT_FLOAT_EQ(m_chart->BubbleRadius(SWinRateRecord{L"", 50, 0, 99}), 90.0f);
}

TEST_F(WinRateUiTest, DegenerateScalesUseTheirFixedPlaces) {
    // No span across, equal rate bounds: every circle sits at the corner
    // of the axes, and nothing divides by zero.
    m_chart->m_nWinCountSpan = 0;
    m_chart->m_nWinRateLower = 30;
    m_chart->m_nWinRateUpper = 30;
    m_chart->m_vecRecords = {{L"", 70, 5, 1}};
    Plot();
    const std::uint32_t corner = At(53 + 20, 214 - 20);
    EXPECT_GT(Red(corner), Green(corner) + 30);
    // An upper bound of 0 also puts it on the bottom axis.
    m_chart->m_nWinRateLower = -10;
    m_chart->m_nWinRateUpper = 0;
    Plot();
    const std::uint32_t bottom = At(53 + 20, 214 - 20);
    EXPECT_GT(Red(bottom), Green(bottom) + 30);
    EXPECT_EQ(At(380, 30), 0xFF102030u);
}

}  // namespace
