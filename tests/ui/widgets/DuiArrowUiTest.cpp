// Arrow and triangle shapes in a headless dialog: the direction of each
// arrow and the placement of each triangle read from pixels, the inset
// that grows with the width, the hover and pressed frames, the press and
// click messages with their limits, and the attribute tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/PaintedControlFixture.h"
#include "ui/widgets/DuiArrow.h"
#include "ui/widgets/DuiTriangle.h"

namespace {

using testsupport::kWhite;
using testsupport::Opaque;
using testsupport::RecordedEvent;

constexpr std::uint32_t kInk = 0xFF2050C0u;

// Four filled big arrows of 50 x 50 (up, down, left, right), one open
// arrow, two filled arrows of an odd size (25 x 25), and the eight triangles of 40 x 40 in a row below.
const wchar_t* const kShapes =
    LR"(<dlg width="420" height="200" crbk="FFFFFF"><body>)"
    LR"(<arrow name="up" pos="0,0,50,50" size="big" filled="1" color="FF2050C0" crhover="FFC02020"/>)"
    LR"(<arrow name="down" pos="60,0,110,50" size="big" filled="true" direction="down" color="FF2050C0"/>)"
    LR"(<arrow name="left" pos="120,0,170,50" size="big" filled="1" direction="left" color="FF2050C0"/>)"
    LR"(<arrow name="right" pos="180,0,230,50" size="big" filled="1" direction="right" color="FF2050C0"/>)"
    LR"(<arrow name="open" pos="240,0,264,20" direction="down" color="FF2050C0" crdown="FF20A020"/>)"
    LR"(<arrow name="oddup" pos="280,0,305,25" size="big" filled="1" color="FF2050C0"/>)"
    LR"(<arrow name="oddleft" pos="320,0,345,25" size="big" filled="1" direction="left" color="FF2050C0"/>)"
    LR"(<triangle name="t0" pos="0,100,40,140" type="top" color="FF2050C0"/>)"
    LR"(<triangle name="t1" pos="50,100,90,140" type="bottom" color="FF2050C0"/>)"
    LR"(<triangle name="t2" pos="100,100,140,140" type="left" color="FF2050C0"/>)"
    LR"(<triangle name="t3" pos="150,100,190,140" type="right" color="FF2050C0"/>)"
    LR"(<triangle name="t4" pos="200,100,240,140" type="left-top" color="FF2050C0"/>)"
    LR"(<triangle name="t5" pos="250,100,290,140" type="left-bottom" color="FF2050C0"/>)"
    LR"(<triangle name="t6" pos="300,100,340,140" type="right-top" color="FF2050C0"/>)"
    LR"(<triangle name="t7" pos="350,100,390,140" type="right-bottom" color="FF2050C0"/>)"
    LR"(<triangle name="odd" pos="0,150,31,170" type="top" color="FF2050C0"/>)"
    LR"(</body></dlg>)";

class DuiArrowUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        ASSERT_NE(OpenDialog(kShapes), nullptr);
        m_dialog->SetDuiHandler(&m_handler);
    }
    void TearDown() override {
        if (m_dialog != nullptr) {
            m_dialog->SetDuiHandler(nullptr);
        }
        ContainerDialogTest::TearDown();
    }
    std::vector<UINT> MessagesOf(const wchar_t* name) const {
        std::vector<UINT> list;
        for (const RecordedEvent& event : m_handler.events) {
            if (event.name == name && (event.message == 1 || event.message == 2)) {
                list.push_back(event.message);
            }
        }
        return list;
    }
    std::uint32_t At(int x, int y) { return Opaque(Picture().Pixel(x, y)); }
    // Within the smoothing of an edge of the ink colour.
    bool IsInk(int x, int y) { return testsupport::Near(At(x, y), kInk, 24); }
    void Repaint() {
        m_dialog->InvalidateRect(nullptr);
        Display().RunUntilIdle();
    }

    testsupport::RecordingHandler m_handler;
};

TEST_F(DuiArrowUiTest, EachArrowPointsWhereItsDirectionSays) {
    // Big arrows 50 wide: inset 4 x 50 / 25 = 8, half-depth 5 round the
    // centre (25, 25). An up arrow is wide at the bottom (y 29.5) and
    // narrow at the top (y 20.5); a down arrow the other way round.
    struct Case {
        int left;
        int wideX, wideY;      // inside near the wide base
        int narrowX, narrowY;  // the same distance from the tip side: outside
    };
    const Case cases[] = {
        {0, 12, 28, 12, 22},    // up
        {60, 12, 22, 12, 28},   // down
        {120, 28, 14, 22, 14},  // left: wide on the right
        {180, 21, 14, 28, 14},  // right: wide on the left
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsInk(c.left + c.wideX, c.wideY)) << c.left;
        EXPECT_EQ(At(c.left + c.narrowX, c.narrowY), kWhite) << c.left;
        EXPECT_TRUE(IsInk(c.left + 25, 25)) << c.left;  // the middle is filled
        EXPECT_EQ(At(c.left + 2, 2), kWhite) << c.left;
    }
    // The open chevron (24 wide, inset 7 unscaled) leaves its inside empty.
    EXPECT_EQ(At(240 + 12, 9), kWhite);
    EXPECT_TRUE(WritePicture("DuiArrowShapes"));
}

// In a box of odd size the tip keeps its half pixel: at 12.5 of 25, like the
// two base corners (4.5 and 20.5), so the arrow mirrors about x = 12.5 (y for
// a left arrow). Pixel i is centred on i, so pixel i mirrors onto 25 - i.
// The base line (at 17) is left out: the outline starts and ends at one
// corner and turns at the other, so the two corners differ.
TEST_F(DuiArrowUiTest, AnArrowOfOddSizeKeepsTheHalfPixelOfItsCentre) {
    const auto apart = [](std::uint32_t p, std::uint32_t q) {
        int most = 0;
        for (int shift : {0, 8, 16}) {
            most = std::max(most, std::abs(testsupport::Channel(p, shift) - testsupport::Channel(q, shift)));
        }
        return most;
    };
    // One picture for all the pairs: a capture for each pixel read would cost
    // the test most of its time and read the same pixels.
    const platform::Surface shown = Picture();
    const auto at = [&shown](int x, int y) { return Opaque(shown.Pixel(x, y)); };
    int worstUp = 0;
    int worstLeft = 0;
    for (int a = 0; a < 16; ++a) {
        for (int b = 1; b <= 12; ++b) {
            worstUp = std::max(worstUp, apart(at(280 + b, a), at(280 + 25 - b, a)));
            worstLeft = std::max(worstLeft, apart(at(320 + a, b), at(320 + a, 25 - b)));
        }
    }
    EXPECT_LE(worstUp, 8);
    EXPECT_LE(worstLeft, 8);
    EXPECT_TRUE(IsInk(280 + 12, 12));
    EXPECT_TRUE(IsInk(320 + 12, 12));
}

TEST_F(DuiArrowUiTest, TheInsetGrowsWithTheWidthButNotBelow25) {
    // A filled default arrow (inset 7, half-depth 3.3) 24 and 50 wide: the
    // base spans 7.5..16.5 at 24 wide and 14.5..35.5 at 50 wide.
    auto* narrow = FindAs<CDuiArrow>(L"open");
    ASSERT_NE(narrow, nullptr);
    narrow->SetAttribute(L"filled", L"1", FALSE);
    narrow->SetAttribute(L"direction", L"up", FALSE);
    narrow->SetUpdate(FALSE);
    auto* wide = FindAs<CDuiArrow>(L"right");
    wide->SetAttribute(L"size", L"default", FALSE);
    wide->SetAttribute(L"direction", L"up", FALSE);
    wide->SetUpdate(FALSE);
    Repaint();
    // Base row y = 10 + 3.3 - 0.5 (narrow, height 20) and 25 + 2.8 (wide).
    EXPECT_TRUE(IsInk(240 + 9, 12));
    EXPECT_EQ(At(240 + 5, 12), kWhite);
    EXPECT_TRUE(IsInk(180 + 20, 27));
    // Unscaled, the base would reach x = 7.5 here.
    EXPECT_EQ(At(180 + 11, 27), kWhite);
    EXPECT_EQ(At(180 + 8, 27), kWhite);
}

TEST_F(DuiArrowUiTest, HoverAndPressPickTheirFramesAndReport) {
    auto* up = FindAs<CDuiArrow>(L"up");
    ASSERT_NE(up, nullptr);
    Move(25, 27);
    EXPECT_EQ(up->GetState(), 1);
    Repaint();
    EXPECT_EQ(At(25, 27), 0xFFC02020u);  // hover colour
    Press(25, 27);
    EXPECT_EQ(up->GetState(), 2);
    Repaint();
    EXPECT_EQ(At(25, 27), 0xFFC02020u);  // no pressed colour: the hover one
    Release(25, 27);
    EXPECT_EQ(up->GetState(), 1);
    EXPECT_EQ(MessagesOf(L"up"), (std::vector<UINT>{1, 2}));

    // Pressed inside, released outside: the press only.
    m_handler.events.clear();
    up->OnControlLButtonDown(0, CPoint(25, 27));
    up->OnControlLButtonUp(0, CPoint(300, 180));
    EXPECT_EQ(MessagesOf(L"up"), (std::vector<UINT>{1}));
    // A move between press and release makes it hover: no click.
    m_handler.events.clear();
    up->OnControlLButtonDown(0, CPoint(25, 27));
    up->OnControlMouseMove(0, CPoint(26, 27));
    up->OnControlLButtonUp(0, CPoint(26, 27));
    EXPECT_EQ(MessagesOf(L"up"), (std::vector<UINT>{1}));

    // Disabled: still hovers, never presses, says nothing.
    m_handler.events.clear();
    up->OnControlMouseMove(0, CPoint(300, 180));
    up->SetDisable(TRUE);
    EXPECT_TRUE(up->OnControlMouseMove(0, CPoint(25, 27)));
    EXPECT_FALSE(up->OnControlLButtonDown(0, CPoint(25, 27)));
    EXPECT_FALSE(up->OnControlLButtonUp(0, CPoint(25, 27)));
    EXPECT_EQ(up->GetState(), 1);
    EXPECT_TRUE(MessagesOf(L"up").empty());
}

TEST_F(DuiArrowUiTest, OnlyAPressedColourLeavesTheHoverFrameNormal) {
    auto* open = FindAs<CDuiArrow>(L"open");
    ASSERT_NE(open, nullptr);
    open->SetAttribute(L"filled", L"1", FALSE);
    open->SetAttribute(L"pen-width", L"3", FALSE);
    open->SetUpdate(FALSE);
    Repaint();
    const int x = 240 + 12;
    const int y = 10;
    open->OnControlMouseMove(0, CPoint(x, y));
    Repaint();
    EXPECT_EQ(At(x, y), kInk);
    open->OnControlLButtonDown(0, CPoint(x, y));
    Repaint();
    EXPECT_EQ(At(x, y), 0xFF20A020u);
}

TEST_F(DuiArrowUiTest, AttributesOutsideTheirTablesAreNotTaken) {
    auto* arrow = FindAs<CDuiArrow>(L"down");
    ASSERT_NE(arrow, nullptr);
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        bool taken;
    };
    const Case cases[] = {
        {L"size", L"large", false}, {L"direction", L"Up", false}, {L"crhover", L"", false},
        {L"crdown", L"", false},    {L"filled", L"yes", true},    {L"color", L"", true},
        {L"other", L"1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(arrow->SetAttribute(c.name, c.value, FALSE) != E_FAIL, c.taken)
            << c.name << L"=" << c.value;
    }
    EXPECT_EQ(arrow->GetDirection(), 1);
    EXPECT_EQ(arrow->GetArrowSize(), 2);
    struct Fill {
        const wchar_t* value;
        BOOL filled;
    };
    for (const Fill& f : {Fill{L"1", TRUE}, Fill{L"true", TRUE}, Fill{L"0", FALSE}, Fill{L"yes", FALSE},
                          Fill{L"TRUE", FALSE}}) {
        arrow->SetAttribute(L"filled", f.value, FALSE);
        EXPECT_EQ(arrow->IsFilled(), f.filled) << f.value;
    }
    // An empty colour is transparent: nothing shows after a rebuild.
    arrow->SetAttribute(L"filled", L"1", FALSE);
    arrow->SetAttribute(L"color", L"", FALSE);
    arrow->SetUpdate(FALSE);
    Repaint();
    EXPECT_EQ(At(60 + 25, 25), kWhite);

    auto* triangle = FindAs<CDuiTriangle>(L"t0");
    EXPECT_EQ(triangle->SetAttribute(L"type", L"Top", FALSE), E_FAIL);
    EXPECT_EQ(triangle->GetType(), 0);
}

TEST_F(DuiArrowUiTest, TrianglesFillTheirPlacement) {
    struct Case {
        int left;
        POINT inside;
        POINT outside;
    };
    const Case cases[] = {
        {0, {20, 35}, {3, 3}},   {50, {20, 5}, {3, 37}},  {100, {35, 20}, {3, 3}}, {150, {5, 20}, {37, 3}},
        {200, {5, 5}, {35, 35}}, {250, {5, 35}, {35, 5}}, {300, {35, 5}, {5, 35}}, {350, {35, 35}, {5, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(At(c.left + c.inside.x, 100 + c.inside.y), kInk) << c.left;
        EXPECT_EQ(At(c.left + c.outside.x, 100 + c.outside.y), kWhite) << c.left;
    }
    // Odd width 31: the apex of "top" is at x = 15, not in the middle (15.5).
    auto ink = [this](int x, int y) { return 255 - static_cast<int>((At(x, y) >> 16) & 0xFF); };
    // The apex sits on pixel 15 alone; its neighbours stay nearly clear.
    EXPECT_GT(ink(15, 150), 0);
    EXPECT_EQ(ink(14, 150), 0);
    EXPECT_EQ(ink(16, 150), 0);
    EXPECT_GT(ink(15, 151), ink(14, 151) + 100);
    EXPECT_GT(ink(15, 151), ink(16, 151) + 100);
    EXPECT_EQ(At(15, 160), kInk);
}

}  // namespace
