/*
 * Loads the line control from one-element layouts and checks its attributes, its placement rules
 * and the exact pixels it paints. The painting tests count pixels equal to kRed, so a blended or
 * misplaced pixel shows up as a wrong total. Placement is tested apart from painting, because a
 * line may have a rectangle with no width or no height, or with neither.
 */
#include <gtest/gtest.h>

#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/PaintedControlFixture.h"
#include "ui/controls/DuiLine.h"

using test::PixelCanvas;
using testsupport::kBack;
using testsupport::kRed;

namespace {

class DuiLineTest : public testsupport::PaintedControlTest {
protected:
    CDuiLine* LoadLine(const std::wstring& attributes) {
        const std::wstring layout = L"<layout><line name=\"l\" " + attributes + L"/></layout>";
        return dynamic_cast<CDuiLine*>(Load(layout.c_str(), L"l"));
    }
    static int RedIn(const PixelCanvas& canvas, const RECT& rect) {
        return canvas.Count(rect, [](std::uint32_t p) { return p == kRed; });
    }
};

TEST_F(DuiLineTest, AttributeTable) {
    CDuiLine* line = LoadLine(L"pos=\"0,0,10,1\"");
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->GetClassName(), L"line");
    EXPECT_STREQ(line->GetBaseClassName(), L"control");
    EXPECT_TRUE(line->IsClassName(L"line"));
    EXPECT_TRUE(line->IsClassName(L"control"));
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT result;
    };
    // The rows run in order on one control: each refused style or direction follows an accepted
    // one, so the getters below show that the refusal changed nothing.
    const Case cases[] = {
        {L"color", L"80FF0000", 0},       {L"style", L"dash-dot", 0},          {L"style", L"dashdot", E_FAIL},
        {L"direction", L"horizontal", 0}, {L"direction", L"diagonal", E_FAIL}, {L"line-width", L"3", 0},
        {L"crframe", L"FF0000", E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line->SetAttribute(c.name, c.value, TRUE), c.result) << platform::ToUtf8(c.name);
    }
    // Eight hex digits carry the alpha byte first, and the getter returns it unchanged.
    EXPECT_EQ(line->GetLineColor(), 0x80FF0000u);
    EXPECT_EQ(line->GetDashStyle(), 3);  // the refused value kept the last style
    EXPECT_EQ(line->GetDirection(), 1);
    EXPECT_EQ(line->GetLineWidth(), 3);
}

TEST_F(DuiLineTest, HorizontalLineRunsAlongTheTopEdge) {
    CDuiLine* line = LoadLine(L"pos=\"0,5,200,6\" direction=\"horizontal\" color=\"FF0000\"");
    PixelCanvas canvas(220, 20, kBack);
    Paint(line, canvas);
    // The rectangle is one row high and its right edge is exclusive, so columns 0 to 199 of row 5
    // are red and the neighbouring rows stay clean.
    EXPECT_EQ(RedIn(canvas, RECT{0, 5, 200, 6}), 200);
    EXPECT_EQ(canvas.At(200, 5), kBack);
    EXPECT_EQ(canvas.At(10, 4), kBack);
    EXPECT_EQ(canvas.At(10, 6), kBack);
}

TEST_F(DuiLineTest, DotStyleLeavesGaps) {
    CDuiLine* line = LoadLine(L"pos=\"0,5,200,6\" direction=\"horizontal\" color=\"FF0000\" style=\"dot\"");
    PixelCanvas canvas(220, 20, kBack);
    Paint(line, canvas);
    const int red = RedIn(canvas, RECT{0, 5, 200, 6});
    // A solid line would give 200 red pixels and a missing one 0; the wide limits prove gaps
    // without fixing the exact dot pattern.
    EXPECT_GT(red, 40);
    EXPECT_LT(red, 160);
}

TEST_F(DuiLineTest, VerticalLineRunsDownTheLeftEdge) {
    // No direction is given, so this also shows that vertical is the default.
    CDuiLine* line = LoadLine(L"pos=\"3,0,4,50\" color=\"FF0000\"");
    PixelCanvas canvas(20, 60, kBack);
    Paint(line, canvas);
    EXPECT_EQ(RedIn(canvas, RECT{3, 0, 4, 50}), 50);
    // The same count over the whole canvas proves that no red fell outside the line's column.
    EXPECT_EQ(RedIn(canvas, RECT{0, 0, 20, 60}), 50);
}

TEST_F(DuiLineTest, PlacementAllowsAnEmptySideAndTwoItemPositions) {
    struct Case {
        const wchar_t* attributes;
        RECT rect;
    };
    // A pair of numbers gives the top-left point, and width or height extends it: 10 + 30 = 40. A
    // negative right edge counts back from the parent's, here 400 - 10 = 390. A four-number
    // position whose two points coincide is refused, although the two-number form may give the
    // same empty rectangle.
    const Case cases[] = {
        {L"pos=\"10,20\"", {10, 20, 10, 20}},
        {L"width=\"30\" pos=\"10,20\"", {10, 20, 40, 20}},
        {L"height=\"30\" pos=\"10,20\"", {10, 20, 10, 50}},
        {L"pos=\"10,20,10,80\"", {10, 20, 10, 80}},
        {L"pos=\"10,20,-10,20\"", {10, 20, 390, 20}},
        {L"pos=\"10,20,10,20\"", {0, 0, 0, 0}},  // nothing applied
        {L"pos=\"10,20,30\"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CDuiLine* line = LoadLine(c.attributes);
        const RECT rc = line->GetRect();
        const std::string label = platform::ToUtf8(c.attributes);
        EXPECT_EQ(rc.left, c.rect.left) << label;
        EXPECT_EQ(rc.top, c.rect.top) << label;
        EXPECT_EQ(rc.right, c.rect.right) << label;
        EXPECT_EQ(rc.bottom, c.rect.bottom) << label;
    }
    CDuiLine* line = LoadLine(L"pos=\"1,1\"");
    EXPECT_EQ(line->SetPosStr(L"", TRUE), E_FAIL);
    // An accepted position answers 1 or 0 according to the last argument, as the attributes of
    // other controls do.
    EXPECT_EQ(line->SetPosStr(L"1,1,5,1", TRUE), 1);
    EXPECT_EQ(line->SetPosStr(L"1,1,5,1", FALSE), 0);
}

TEST_F(DuiLineTest, EmptyLineDrawsNothing) {
    CDuiLine* line = LoadLine(L"pos=\"10,10\" color=\"FF0000\"");
    PixelCanvas canvas(20, 20, kBack);
    Paint(line, canvas);
    EXPECT_EQ(canvas.CountNot(RECT{0, 0, 20, 20}, kBack), 0);
}

TEST_F(DuiLineTest, LineIsDrawnEvenWhenTheUpdateAreaMissesIt) {
    CDuiLine* line = LoadLine(L"pos=\"0,5,100,6\" direction=\"horizontal\" color=\"FF0000\"");
    PixelCanvas canvas(120, 20, kBack);
    CDC dc;
    dc.Attach(canvas.Dc());
    // Draw is called directly so that the test can choose the update area: it starts at row 10,
    // while the line lies on row 5.
    line->Draw(dc, CRect(0, 10, 120, 20));
    // An MFC CDC deletes the handle it still holds when it is destroyed, so the canvas's DC is
    // released from it first.
    dc.Detach();
    EXPECT_EQ(RedIn(canvas, RECT{0, 5, 100, 6}), 100);
}

}  // namespace
