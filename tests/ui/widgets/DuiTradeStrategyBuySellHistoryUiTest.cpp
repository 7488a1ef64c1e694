// Trade-strategy history charts in a headless dialog: the x step, content
// width and scroll bar from the number of records, the offset at the end
// of the bar, the line, the trade markers and the selected one read from
// pixels, labels that would overlap left out, the wheel, and charts with no
// records or a flat price range.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/widgets/DuiTradeStrategyBuySellHistory.h"

using testsupport::Opaque;

namespace {

constexpr std::uint32_t kBackground = 0xFF0B0F12;
constexpr std::uint32_t kGrid = 0xFF1A2125;

// A chart of 540 x 200 on a dark dialog.
const wchar_t* const kBuySellChart =
    LR"(<dlg width="560" height="220" crbk="0B0F12"><body>)"
    LR"(<tradestrategy_buysell_history name="chart" pos="0,0,540,200"/>)"
    LR"(</body></dlg>)";

class DuiTradeStrategyBuySellHistoryUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        ASSERT_NE(OpenDialog(kBuySellChart), nullptr);
        m_chart = FindAs<CDuiTradeStrategyBuySellHistory>(L"chart");
        ASSERT_NE(m_chart, nullptr);
    }
    // Records of the price 15 between the bounds 10 and 20, then laid out.
    void Fill(int count, double minimum = 10.0, double maximum = 20.0) {
        m_chart->m_vecRecords.assign(static_cast<std::size_t>(count), TradeHistoryRecord{0, "", 15.0});
        m_chart->m_dMinPrice = minimum;
        m_chart->m_dMaxPrice = maximum;
        m_chart->OnPositionChange();
        m_chart->UpdateControl(TRUE, FALSE);
        Display().RunUntilIdle();
    }
    std::uint32_t At(int x, int y) { return Opaque(Picture().Pixel(x, y)); }
    // Whether any pixel of the box is label-coloured (light grey).
    bool HasText(int left, int top, int right, int bottom) {
        const platform::Surface picture = Picture();
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (((Opaque(picture.Pixel(x, y)) >> 8) & 0xFF) > 0x60) {
                    return true;
                }
            }
        }
        return false;
    }

    CDuiTradeStrategyBuySellHistory* m_chart = nullptr;
};

TEST_F(DuiTradeStrategyBuySellHistoryUiTest, TheLayoutFollowsTheNumberOfRecords) {
    struct Case {
        int count;
        float step;
        int contentWidth;
        bool bar;
        float bottomY;  // where the minimum price lands
    };
    const Case cases[] = {
        {300, 500.0f / 300.0f, 500, false, 165.0f},
        {1000, 2.0f, 2000, true, 155.0f},
        {0, 2.0f, 0, false, 165.0f},
    };
    for (const Case& c : cases) {
        Fill(c.count);
        EXPECT_FLOAT_EQ(m_chart->GetXStep(), c.step) << c.count;
        EXPECT_EQ(m_chart->GetVirtualWidth(), c.contentWidth) << c.count;
        EXPECT_EQ(m_chart->GetHScrollBar()->GetVisible() != FALSE, c.bar) << c.count;
        if (c.count > 0) {
            m_chart->m_vecRecords.front().dPrice = 10.0;
            m_chart->m_vecRecords.back().dPrice = 20.0;
            m_chart->LayoutPoints();
            EXPECT_FLOAT_EQ(m_chart->GetPoints().front().Y, c.bottomY) << c.count;
            EXPECT_FLOAT_EQ(m_chart->GetPoints().back().Y, 3.0f) << c.count;
        } else {
            EXPECT_TRUE(m_chart->GetPoints().empty());
        }
    }
    // At the end of the bar the content is shifted by 2000 - 540 + 50.
    Fill(1000);
    m_chart->GetHScrollBar()->SetScrollCurrentPos(2000);
    EXPECT_EQ(m_chart->GetScrollOffsetX(), 1510);
}

TEST_F(DuiTradeStrategyBuySellHistoryUiTest, MarkersSitOnTheLineInTheirColours) {
    m_chart->m_mapMarkers = {{"a-buy", {60, 0}},
                             {"b-sell", {240, 1}},
                             {"c-odd", {120, 5}},
                             {"d-chosen", {150, 1}},
                             {"e-beyond", {900, 0}}};
    m_chart->m_strSelectedMarker = "d-chosen";
    m_chart->m_vecPriceLabels = {L"20", L"17.5", L"15", L"12.5", L"10"};
    Fill(300);
    // Price 15 lies at y = 162 - 81 + 3 = 84; x = index x 5/3.
    EXPECT_EQ(At(100, 84), 0xFFFF0000u);
    EXPECT_EQ(At(400, 84), 0xFF00C800u);
    EXPECT_EQ(At(250, 84), 0xFFFFB600u);
    EXPECT_EQ(At(252, 84 + 2), 0xFFFFB600u);  // radius 4, not 3
    EXPECT_NE(At(200, 84 + 2), 0xFFFF0000u);  // kind 5: no marker
    EXPECT_NE(At(200, 84 + 2), 0xFF00C800u);
    // The grid's top line, and the background between the lines.
    EXPECT_EQ(At(30, 3), kGrid);
    EXPECT_EQ(At(30, 20), kBackground);
    // The price labels stand in the strip on the right.
    EXPECT_TRUE(HasText(505, 0, 540, 12));
    EXPECT_TRUE(WritePicture("DuiTradeStrategyBuySellHistory"));
}

TEST_F(DuiTradeStrategyBuySellHistoryUiTest, OverlappingLabelsAreLeftOut) {
    // A narrow label at x 50, a wide one at x 60 over it (left out), one
    // at x 200, and one at the end moved back inside the content.
    m_chart->m_vecAxisLabels = {
        {0, L"", L"1", 30}, {0, L"", L"WWWWWWWWWWWW", 36}, {0, L"", L"22", 120}, {0, L"", L"END", 299}};
    Fill(300);
    const int row = 165 + 17;
    EXPECT_TRUE(HasText(44, row - 8, 56, row + 8));
    EXPECT_FALSE(HasText(85, row - 8, 120, row + 8));
    EXPECT_TRUE(HasText(190, row - 8, 210, row + 8));
    EXPECT_TRUE(HasText(470, row - 8, 500, row + 8));
}

TEST_F(DuiTradeStrategyBuySellHistoryUiTest, TheWheelScrollsOnlyAWideHistory) {
    Fill(300);
    EXPECT_FALSE(m_chart->OnControlScroll(TRUE, 1, CPoint(100, 100), 1));
    EXPECT_EQ(m_chart->GetHScrollBar()->GetScrollCurrentPos(), 0);
    Fill(1000);
    m_chart->OnControlScroll(TRUE, 1, CPoint(100, 100), 1);
    const int forward = m_chart->GetHScrollBar()->GetScrollCurrentPos();
    EXPECT_GT(forward, 0);
    m_chart->OnControlScroll(TRUE, 0, CPoint(100, 100), 1);
    EXPECT_LT(m_chart->GetHScrollBar()->GetScrollCurrentPos(), forward);
}

TEST_F(DuiTradeStrategyBuySellHistoryUiTest, AFlatPriceRangeDrawsNoLine) {
    m_chart->m_mapMarkers = {{"a", {10, 0}}};
    Fill(300, 15.0, 15.0);
    EXPECT_TRUE(m_chart->GetPoints().empty());
    for (int y = 4; y < 165; y += 3) {
        // Only the dark grid, never the light price line.
        EXPECT_LT((At(17, y) >> 8) & 0xFF, 0x40u) << y;
    }
    // No records and no range at all: the grid alone, nothing outside.
    Fill(0, 0.0, 0.0);
    EXPECT_EQ(At(545, 100), kBackground);
    EXPECT_EQ(At(100, 205), kBackground);
}

}  // namespace
