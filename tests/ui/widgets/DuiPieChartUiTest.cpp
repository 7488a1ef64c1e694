// Pie charts in a headless dialog: slice angles with and without
// normalisation, sector colours read at known angles, the hole, hover hit
// testing (borders, hole, outside, corners), dimming and the hint box, and
// charts with no data, one value, zeros or negative values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/PaintedControlFixture.h"
#include "ui/widgets/DuiPieChart.h"

using testsupport::Opaque;

namespace {

constexpr DWORD kSliceRed = 0xFFD02020;
constexpr DWORD kSliceGreen = 0xFF20A040;
constexpr DWORD kSliceBlue = 0xFF2050C0;

const wchar_t* const kCharts =
    LR"(<dlg width="400" height="200" crbk="FFFFFF"><body>)"
    LR"(<pie_chart name="pie" pos="0,0,101,101" inner-width="%50" inner-clr="FF000000" )"
    LR"(select-frame-width="2" select-clr="FFFFB600" hover-other-alpha="40" hint-height="20" )"
    LR"(hint-bk-color="FFFFFFFF" hint-border-color="FF808080" hint-border-width="1" hint-text-color="FF000000"/>)"
    LR"(<pie_chart name="empty" pos="110,0,161,51"/>)"
    LR"(<pie_chart name="one" pos="170,0,221,51"/>)"
    LR"(<pie_chart name="zeros" pos="230,0,281,51" normalize-percentage="1"/>)"
    LR"(<pie_chart name="negative" pos="290,0,341,51" normalize-percentage="1"/>)"
    LR"(<pie_chart name="flat" pos="110,120,211,141"/>)"
    LR"(</body></dlg>)";

class DuiPieChartUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        ASSERT_NE(OpenDialog(kCharts), nullptr);
    }
    CDuiPieChart* Chart(const wchar_t* name, std::vector<PieSliceInfo> slices, bool normalise) {
        auto* chart = FindAs<CDuiPieChart>(name);
        chart->Slices() = std::move(slices);
        chart->SetAttribute(L"normalize-percentage", normalise ? L"1" : L"0", FALSE);
        chart->UpdateControl(TRUE, FALSE);
        return chart;
    }
    // The pixel at an angle (degrees, clockwise from three o'clock) and a
    // distance from a chart's centre.
    std::uint32_t AtAngle(int cx, int cy, double degrees, double radius) {
        const double a = degrees * 3.14159265358979 / 180.0;
        return Opaque(Picture().Pixel(cx + static_cast<int>(std::lround(std::cos(a) * radius)),
                                      cy + static_cast<int>(std::lround(std::sin(a) * radius))));
    }
};

std::vector<PieSliceInfo> ThreeSlices(float a, float b, float c) {
    return {{kSliceRed, a, L"Red", L"A"}, {kSliceGreen, b, L"Green", L"B"}, {kSliceBlue, c, L"Blue", L"C"}};
}

TEST_F(DuiPieChartUiTest, SlicesAreLaidOutClockwiseByShare) {
    struct Case {
        std::vector<float> values;
        bool normalise;
        std::vector<float> starts, sweeps;
    };
    const Case cases[] = {
        {{1, 1, 2}, true, {0, 90, 180}, {90, 90, 180}},
        {{1, 1, 2}, false, {0, 3.6f, 7.2f}, {3.6f, 3.6f, 7.2f}},
        // Nothing to share out, and no negative share.
        {{0, 0, 0}, true, {0, 0, 0}, {0, 0, 0}},
        {{-1, 1, 1}, true, {0, 0, 180}, {0, 180, 180}},
        {{-50, 25, 25}, false, {0, 0, 90}, {0, 90, 90}},
    };
    for (const Case& c : cases) {
        CDuiPieChart* chart = Chart(L"pie", ThreeSlices(c.values[0], c.values[1], c.values[2]), c.normalise);
        const auto& laid = chart->GetLaidOutSlices();
        ASSERT_EQ(laid.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(laid[i].fStartAngle, c.starts[i], 1e-4) << i;
            EXPECT_NEAR(laid[i].fSweepAngle, c.sweeps[i], 1e-4) << i;
        }
    }
}

TEST_F(DuiPieChartUiTest, SectorsShowTheirColoursAtTheirAngles) {
    Chart(L"pie", ThreeSlices(1, 1, 2), true);
    // Centre (50, 50), radius 50, hole 50 wide: the ring runs 25..50.
    EXPECT_EQ(AtAngle(50, 50, 45, 37), kSliceRed);
    EXPECT_EQ(AtAngle(50, 50, 135, 37), kSliceGreen);
    EXPECT_EQ(AtAngle(50, 50, 270, 37), kSliceBlue);
    EXPECT_EQ(AtAngle(50, 50, 200, 37), kSliceBlue);
    EXPECT_EQ(Opaque(Picture().Pixel(50, 50)), 0xFF000000u);  // the hole
    EXPECT_TRUE(WritePicture("DuiPieChart"));
}

TEST_F(DuiPieChartUiTest, TheHoleTakesItsSizeFromInnerWidth) {
    auto* chart = FindAs<CDuiPieChart>(L"pie");
    struct Case {
        const wchar_t* value;
        CRect inner;
    };
    const Case cases[] = {
        {L"%50", {25, 25, 75, 75}}, {L"30", {35, 35, 65, 65}}, {L"50%", {25, 25, 75, 75}},
        {L"0.0", {50, 50, 50, 50}}, {L"0", {0, 0, 0, 0}},      {L"|4", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        chart->SetAttribute(L"inner-width", c.value, FALSE);
        EXPECT_EQ(chart->GetInnerRect(0, 0, 100), c.inner) << c.value;
    }
}

TEST_F(DuiPieChartUiTest, HoverFindsTheSliceUnderTheMouse) {
    CDuiPieChart* chart = Chart(L"pie", ThreeSlices(1, 1, 2), true);
    struct Case {
        int x, y;
        int hovered;
    };
    const Case cases[] = {
        {80, 60, 0},    {20, 60, 1}, {50, 10, 2}, {50, 85, 0},  // exactly 90 degrees: the earlier slice
        {55, 55, -1},                                           // in the hole
        {97, 97, -1},                                           // beyond the outer radius
        {200, 150, -1},
    };
    for (const Case& c : cases) {
        chart->OnControlMouseMove(0, CPoint(c.x, c.y));
        EXPECT_EQ(chart->GetHoverIndex(), c.hovered) << c.x << "," << c.y;
    }
    // A flat chart: the corners lie outside the circle.
    CDuiPieChart* flat = Chart(L"flat", ThreeSlices(1, 1, 2), true);
    EXPECT_FALSE(flat->OnControlMouseMove(0, CPoint(112, 122)));
    EXPECT_TRUE(flat->OnControlMouseMove(0, CPoint(165, 135)));
}

TEST_F(DuiPieChartUiTest, HoveringDimsTheOthersAndOpensTheHintInwards) {
    CDuiPieChart* chart = Chart(L"pie", ThreeSlices(1, 1, 2), true);
    chart->SetSelectIndex(2);
    chart->UpdateControl(TRUE, FALSE);
    const std::uint32_t greenBefore = AtAngle(50, 50, 135, 37);
    Move(85, 70);  // slice 0, lower right
    ASSERT_EQ(chart->GetHoverIndex(), 0);
    EXPECT_NE(AtAngle(50, 50, 135, 37), greenBefore);
    // Anchor (76, 76): the box lies up and to the left of it, white.
    EXPECT_EQ(Opaque(Picture().Pixel(74, 58)), 0xFFFFFFFFu);
    EXPECT_EQ(AtAngle(50, 50, 45, 46), kSliceRed);  // beyond the anchor: the slice
    EXPECT_TRUE(WritePicture("DuiPieChartHover"));
    // Moving within the slice changes nothing; leaving it clears the hover.
    Move(86, 71);
    EXPECT_EQ(chart->GetHoverIndex(), 0);
    Move(300, 180);
    EXPECT_EQ(chart->GetHoverIndex(), -1);
    EXPECT_EQ(AtAngle(50, 50, 135, 37), greenBefore);
}

TEST_F(DuiPieChartUiTest, ChartsWithoutUsableDataDrawNothingOutside) {
    Chart(L"one", {{kSliceGreen, 100.0f, L"", L""}}, false);
    Chart(L"zeros", ThreeSlices(0, 0, 0), true);
    Chart(L"negative", ThreeSlices(-2, -1, 0), true);
    const platform::Surface picture = Picture();
    // One value of 100 %: the whole disc.
    EXPECT_EQ(Opaque(picture.Pixel(170 + 25, 25)), kSliceGreen);
    EXPECT_EQ(Opaque(picture.Pixel(170 + 10, 25)), kSliceGreen);
    // Empty, all-zero and all-negative charts show no slice colour anywhere.
    for (int left : {110, 230, 290}) {
        for (int y = 0; y < 51; y += 5) {
            for (int x = left; x < left + 51; x += 5) {
                const std::uint32_t pixel = Opaque(picture.Pixel(x, y));
                EXPECT_TRUE(pixel != kSliceRed && pixel != kSliceGreen && pixel != kSliceBlue)
                    << x << "," << y;
            }
        }
    }
    // Nothing spills past a chart's rectangle.
    EXPECT_EQ(Opaque(picture.Pixel(225, 25)), 0xFFFFFFFFu);
    EXPECT_EQ(Opaque(picture.Pixel(195, 55)), 0xFFFFFFFFu);
}

TEST_F(DuiPieChartUiTest, AttributesOutsideTheirTablesAreNotTaken) {
    auto* chart = FindAs<CDuiPieChart>(L"pie");
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        bool taken;
    };
    const Case cases[] = {
        {L"hint-align", L"center", true},  {L"hint-align", L"middle", false},
        {L"hint-valign", L"bottom", true}, {L"hint-valign", L"Top", false},
        {L"select-font", L"", false},      {L"select-font", L"no-such", false},
        {L"hint-font", L"no-such", false}, {L"unknown", L"1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chart->SetAttribute(c.name, c.value, FALSE) != E_FAIL, c.taken)
            << c.name << L"=" << c.value;
    }
}

}  // namespace
