// The vector shapes of the controls, probed on memory DCs: rounded
// rectangles and corner masks, capsules, triangles, arrows, layout glyphs,
// signs, check marks, the grid's sort mark and circles.

#include <gtest/gtest.h>

#include <string>

#include "core/centres/ColorCenter.h"
#include "core/color/Color.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "platform/gdiplus/Gdiplus.h"
#include "support/ColourProbes.h"
#include "support/PixelCanvas.h"
#include "support/SettingsTableFolder.h"
#include "ui/toolkit/DuiDrawShape.h"

using Gdiplus::PointF;
using Gdiplus::RectF;
using test::PixelCanvas;
using testsupport::kBlue;
using testsupport::kRed;
using testsupport::kWhite;

namespace {

// A white canvas with a Graphics on it and red paint.
struct Sheet {
    // The Graphics is made from the canvas's DC, which already exists at that point because canvas
    // is declared first and members are built in declaration order.
    explicit Sheet(int width = 60, int height = 50) : canvas(width, height, kWhite), graphics(canvas.Dc()) {}
    // Painted() is true for any change from white, so a half-covered edge pixel counts. Red()
    // wants the exact colour, so the same pixel fails it.
    bool Painted(int x, int y) const { return canvas.At(x, y) != kWhite; }
    bool Red(int x, int y) const { return canvas.At(x, y) == kRed; }
    int PaintedCount() const { return canvas.CountNot(RECT{0, 0, canvas.Width(), canvas.Height()}, kWhite); }

    // Keep canvas above graphics: members are destroyed in reverse order, so the Graphics goes
    // away while its DC is still there.
    PixelCanvas canvas;
    Gdiplus::Graphics graphics;
    Gdiplus::SolidBrush red{Gdiplus::Color(kRed)};
    Gdiplus::Pen bluePen{Gdiplus::Color(kBlue), 1.0f};
};

TEST(DuiDrawShapeTest, RoundRectRoundsOnlyTheCornersOfTheMask) {
    const struct {
        // A set bit rounds a corner. Bit 2 is the top right and bit 8 the bottom right; 5 = 1 + 4
        // rounds both left corners, and 15 rounds all four.
        int mask;
        bool topLeft, topRight, bottomLeft, bottomRight;  // rounded?
    } cases[] = {
        {15, true, true, true, true},   {5, true, false, true, false},  {0, false, false, false, false},
        {2, false, true, false, false}, {8, false, false, false, true},
    };
    for (const auto& c : cases) {
        Sheet sheet;
        // The rectangle spans x 10 to 50 and y 10 to 40, so the corner probes at 11, 48 and 38 lie
        // just inside its edges. A corner probe is red exactly when its corner is square, hence
        // EXPECT_NE against the rounded flag.
        DrawRoundRect(sheet.graphics, RectF(10, 10, 40, 30), 8, &sheet.red, nullptr, c.mask);
        // Pixel centres lie on whole coordinates, so the edge pixels are half
        // covered; the first whole pixel inside a rounded corner stays unpainted.
        EXPECT_NE(sheet.Red(11, 11), c.topLeft) << "mask " << c.mask;
        EXPECT_NE(sheet.Red(48, 11), c.topRight) << "mask " << c.mask;
        EXPECT_NE(sheet.Red(11, 38), c.bottomLeft) << "mask " << c.mask;
        EXPECT_NE(sheet.Red(48, 38), c.bottomRight) << "mask " << c.mask;
        // The centre and the middle of the left edge are filled whatever the mask, and nothing
        // spills past x = 10 or x = 50.
        EXPECT_TRUE(sheet.Red(30, 25));
        EXPECT_TRUE(sheet.Red(11, 25));
        EXPECT_FALSE(sheet.Painted(9, 25));
        EXPECT_FALSE(sheet.Painted(51, 25));
    }
}

TEST(DuiDrawShapeTest, RoundRectDefaultsToAllCornersAndLeavesItsModes) {
    Sheet sheet;
    // Set to a mode other than the expected one, so the SourceOver found at the end can only come
    // from the call. The helper does not put the caller's modes back.
    sheet.graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    DrawRoundRect(sheet.graphics, RectF(10, 10, 40, 30), 8, nullptr, &sheet.bluePen);
    EXPECT_FALSE(sheet.Painted(10, 10));
    EXPECT_TRUE(sheet.Painted(30, 10));   // the outline along the top
    EXPECT_FALSE(sheet.Painted(30, 25));  // no brush: hollow
    EXPECT_EQ(sheet.graphics.GetSmoothingMode(), Gdiplus::SmoothingModeAntiAlias);
    EXPECT_EQ(sheet.graphics.GetCompositingMode(), Gdiplus::CompositingModeSourceOver);

    // With neither brush nor pen the call is valid and leaves the canvas untouched.
    Sheet nothing;
    DrawRoundRect(nothing.graphics, RectF(10, 10, 40, 30), 8, nullptr, nullptr);
    EXPECT_EQ(nothing.PaintedCount(), 0);
}

TEST(DuiDrawShapeTest, CapsuleHasHalfCircleEnds) {
    Sheet sheet;
    // At 50 x 20 the ends have radius 10 around (15, 20) and (45, 20). The probe (6, 11) is about
    // 12.7 from the left centre and stays white, while (7, 20) is 8 away and is red.
    DrawCapsule(sheet.graphics, RectF(5, 10, 50, 20), &sheet.red, nullptr);
    EXPECT_FALSE(sheet.Painted(6, 11));
    EXPECT_FALSE(sheet.Painted(54, 29));
    EXPECT_TRUE(sheet.Red(30, 11));
    EXPECT_TRUE(sheet.Red(7, 20));
    EXPECT_TRUE(sheet.Red(53, 20));
    EXPECT_FALSE(sheet.Painted(30, 31));
    // The mode stays on the Graphics after the call, and it is not the one DrawRoundRect leaves.
    // Code drawing next on the same Graphics inherits it.
    EXPECT_EQ(sheet.graphics.GetSmoothingMode(), Gdiplus::SmoothingModeHighQuality);
}

TEST(DuiDrawShapeTest, TrianglesPointWhereTheyAreTold) {
    // In a 40 x 40 rectangle at (10, 5): a pixel near the apex side is
    // painted and the opposite corners stay empty.
    const struct {
        int direction;
        // Tested for exact red although a blue outline is drawn as well, so the point must keep
        // clear of the pen's line. Moving it closer to the apex would mix in blue.
        POINT inside;
        POINT outside1, outside2;
    } cases[] = {
        {kDirectionLeft, {14, 25}, {11, 6}, {11, 43}},
        {kDirectionRight, {45, 25}, {48, 6}, {48, 43}},
        {kDirectionUp, {30, 8}, {11, 6}, {48, 6}},
        {kDirectionDown, {30, 42}, {11, 43}, {48, 43}},
    };
    for (const auto& c : cases) {
        Sheet sheet;
        DrawTriangle(sheet.graphics, RectF(10, 5, 40, 40), &sheet.red, &sheet.bluePen, c.direction);
        EXPECT_TRUE(sheet.Red(c.inside.x, c.inside.y)) << c.direction;
        EXPECT_FALSE(sheet.Painted(c.outside1.x, c.outside1.y)) << c.direction;
        EXPECT_FALSE(sheet.Painted(c.outside2.x, c.outside2.y)) << c.direction;
    }
    // Values outside the four directions draw nothing, neither fill nor outline, even though both
    // brush and pen are given.
    for (int direction : {0, 5, -1}) {
        Sheet sheet;
        DrawTriangle(sheet.graphics, RectF(10, 5, 40, 40), &sheet.red, &sheet.bluePen, direction);
        EXPECT_EQ(sheet.PaintedCount(), 0) << direction;
    }
}

TEST(DuiDrawShapeTest, ArrowGlyphOnItsDesignSize) {
    // 25 x 25 at (20, 10), left: (17.5, 6), (7.5, 12.5), (17.5, 19) relative.
    Sheet filled;
    DrawArrowGlyph(filled.graphics, RectF(20, 10, 25, 25), &filled.red, nullptr, kDirectionLeft);
    EXPECT_TRUE(filled.Red(20 + 15, 10 + 12));
    EXPECT_TRUE(filled.Red(20 + 10, 10 + 12));
    EXPECT_FALSE(filled.Painted(20 + 19, 10 + 12));  // beyond x = 17.5
    EXPECT_FALSE(filled.Painted(20 + 16, 10 + 4));   // above y = 6
    EXPECT_FALSE(filled.Painted(20 + 16, 10 + 21));  // below y = 19
    // The points lie on half pixels, such as the tip at 20 + 7.5, and the slanted edges are only
    // partly covered, so each side of the box may be off by one.
    const RECT box = filled.canvas.BoundsOfNot(kWhite);
    EXPECT_NEAR(box.left, 20 + 7, 1);
    EXPECT_NEAR(box.right, 20 + 18, 1);
    EXPECT_NEAR(box.top, 10 + 6, 1);
    EXPECT_NEAR(box.bottom, 10 + 19, 1);

    // Without a brush an open chevron: the tip is drawn, the inside is not.
    Sheet chevron;
    Gdiplus::Pen pen(Gdiplus::Color(kBlue), 2.0f);
    DrawArrowGlyph(chevron.graphics, RectF(20, 10, 25, 25), nullptr, &pen, kDirectionDown);
    // Down: (7.5, 7.5), (12.5, 17.5), (17.5, 7.5).
    EXPECT_TRUE(chevron.Painted(20 + 12, 10 + 17));
    // The left arm runs from (7.5, 7.5) to (12.5, 17.5) and passes x = 10 at y = 12.5. At y = 10
    // the arms are at x = 8.75 and 16.25, so the probe at 12 below falls in the open space between
    // them.
    EXPECT_TRUE(chevron.Painted(20 + 10, 10 + 12));
    EXPECT_FALSE(chevron.Painted(20 + 12, 10 + 10));

    // An unknown direction draws nothing here either, as with DrawTriangle.
    for (int direction : {0, 5}) {
        Sheet sheet;
        DrawArrowGlyph(sheet.graphics, RectF(20, 10, 25, 25), &sheet.red, &sheet.bluePen, direction);
        EXPECT_EQ(sheet.PaintedCount(), 0) << direction;
    }
}

TEST(DuiDrawShapeTest, ArrowInsetsGrowWithTheSquareOfTheUnit) {
    // 50 wide: u = 2, insets 6u² = 24 across a 50-high arrow pointing right,
    // so its top point is at y = 24.
    Sheet sheet(80, 70);
    // At the design width of 25 the unit is 1 and 6u² equals 6u, so only another size tells the
    // two apart. A linear inset would put the top point at 12. With 24 from above and below, just
    // 2 of the 50 pixels remain. The larger sheet is needed because the rectangle reaches y = 60.
    DrawArrowGlyph(sheet.graphics, RectF(10, 10, 50, 50), &sheet.red, nullptr, kDirectionRight);
    const RECT box = sheet.canvas.BoundsOfNot(kWhite);
    EXPECT_NEAR(box.top, 10 + 24, 1);
    EXPECT_NEAR(box.bottom, 10 + 26, 1);
}

TEST(DuiDrawShapeTest, SplitGlyphDrawsTheFrameAndTheLayoutLines) {
    // Frame 30 x 20 at (10, 10): layout 6 adds a vertical line at x = 25.
    Sheet layout6;
    DrawSplitGlyph(layout6.graphics, RectF(10, 10, 30, 20), nullptr, &layout6.bluePen, 6);
    EXPECT_TRUE(layout6.Painted(25, 20));
    EXPECT_TRUE(layout6.Painted(20, 10));  // frame
    // This point is on the row of the horizontal line that layout 8 adds, so it must stay empty
    // for layout 6.
    EXPECT_FALSE(layout6.Painted(18, 20));

    // Layout 8 also has the horizontal line at y = 20.
    Sheet layout8;
    DrawSplitGlyph(layout8.graphics, RectF(10, 10, 30, 20), nullptr, &layout8.bluePen, 8);
    EXPECT_TRUE(layout8.Painted(18, 20));
    EXPECT_TRUE(layout8.Painted(25, 15));

    // Another layout: the frame alone; layout 0 or no pen: nothing.
    Sheet frameOnly;
    DrawSplitGlyph(frameOnly.graphics, RectF(10, 10, 30, 20), nullptr, &frameOnly.bluePen, 11);
    EXPECT_TRUE(frameOnly.Painted(20, 10));
    EXPECT_FALSE(frameOnly.Painted(25, 20));
    EXPECT_FALSE(frameOnly.Painted(18, 20));
    Sheet none;
    // Both calls share one sheet and pass a brush, so the zero count also shows that a brush
    // without a pen paints nothing.
    DrawSplitGlyph(none.graphics, RectF(10, 10, 30, 20), &none.red, &none.bluePen, 0);
    DrawSplitGlyph(none.graphics, RectF(10, 10, 30, 20), &none.red, nullptr, 3);
    EXPECT_EQ(none.PaintedCount(), 0);
}

TEST(DuiDrawShapeTest, MathGlyphsSetThePenAndDrawTheirSign) {
    const struct {
        int sign;
        bool centreColumn, centreRow, diagonal;
    } cases[] = {
        {kSignPlus, true, true, false},
        {kSignMinus, false, true, false},
        {kSignCross, false, false, true},
        {4, false, false, false},
    };
    for (const auto& c : cases) {
        Sheet sheet;
        // Starts at 3.0 so that the 1.6 found afterwards must have been set by the call. The
        // change stays on the caller's pen, so a pen used for other lines as well would come back
        // altered.
        Gdiplus::Pen pen(Gdiplus::Color(kBlue), 3.0f);
        DrawMathGlyph(sheet.graphics, RectF(10, 10, 20, 20), &pen, c.sign);
        EXPECT_EQ(sheet.Painted(20, 13), c.centreColumn) << c.sign;
        EXPECT_EQ(sheet.Painted(13, 20), c.centreRow) << c.sign;
        // The square's centre is (20, 20). The points (14, 14) and (26, 14) lie on its two
        // diagonals, clear of the centre row and column that plus and minus use.
        EXPECT_EQ(sheet.Painted(14, 14), c.diagonal) << c.sign;
        EXPECT_EQ(sheet.Painted(26, 14), c.diagonal) << c.sign;
        EXPECT_FLOAT_EQ(pen.GetWidth(), 1.6f);
        EXPECT_EQ(pen.GetStartCap(), Gdiplus::LineCapRound);
        EXPECT_EQ(pen.GetEndCap(), Gdiplus::LineCapRound);
    }
    Sheet none;
    Gdiplus::Pen pen(Gdiplus::Color(kBlue), 3.0f);
    // Sign 0 returns before the pen is touched, so its width is still 3.0 below. Sign 4 in the
    // table differs: it draws nothing at the probes but does set the pen.
    DrawMathGlyph(none.graphics, RectF(10, 10, 20, 20), &pen, 0);
    DrawMathGlyph(none.graphics, RectF(10, 10, 20, 20), nullptr, 1);
    EXPECT_EQ(none.PaintedCount(), 0);
    EXPECT_FLOAT_EQ(pen.GetWidth(), 3.0f);
}

TEST(DuiDrawShapeTest, CheckMarkRunsThroughItsThreePoints) {
    // 13 x 9 box at (10, 10): (11, 14), (15, 18), (22, 11).
    Sheet sheet;
    Gdiplus::Pen pen(Gdiplus::Color(kBlue), 1.0f);
    // Like DrawMathGlyph, this changes the caller's pen: the width goes from 1 to 2 and the start
    // cap becomes round.
    DrawCheckMark(sheet.graphics, RectF(10, 10, 13, 9), &pen);
    EXPECT_FLOAT_EQ(pen.GetWidth(), 2.0f);
    EXPECT_EQ(pen.GetStartCap(), Gdiplus::LineCapRound);
    EXPECT_TRUE(sheet.Painted(11, 14));
    EXPECT_TRUE(sheet.Painted(15, 18));
    EXPECT_TRUE(sheet.Painted(22, 11));
    // On the long stroke, halfway between (15, 18) and (22, 11), where x + y is 33. The two points
    // after it lie off the strokes, one on each side.
    EXPECT_TRUE(sheet.Painted(18, 15));
    EXPECT_FALSE(sheet.Painted(14, 11));
    EXPECT_FALSE(sheet.Painted(20, 18));
}

class DuiGridMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each row gives the standard theme's colour first and the light theme's second. The order
        // of the three steps matters: the file must exist before the query reads it, and the query
        // must be reloaded before the colour centre loads from it.
        m_folder.WriteTable("color.ini",
                            "1|FF0000|00FF00|漲跌 Rise&Fall/Flat_1\n2|0000FF|FFFF00|標誌 Icon/Disabled\n");
        CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CColorQuery>();
        GetColorCenter().Load();
    }
    // The colour centre is shared by the whole process and one test switches its theme, so without
    // this reset later tests would see the light colours.
    void TearDown() override { GetColorCenter().m_nTheme = CColorCenter::kStandardTheme; }

    // Colours of the up triangle's and the down triangle's middle pixels for
    // a mark of side 32 at (4, 4).
    static std::pair<std::uint32_t, std::uint32_t> Draw(int state, CColor* highlight, CColor* other) {
        PixelCanvas canvas(40, 40, kWhite);
        Gdiplus::Graphics graphics(canvas.Dc());
        // The canvas is 40 wide, the mark's 32 plus 4 on each side. A null highlight or other
        // makes the mark take its colours from the tokens.
        DrawGridMark(graphics, 4, 4, 32, state, highlight, other);
        // Up: (12, 8)-(28, 18); down: (12, 22)-(28, 32).
        return {canvas.At(20, 14), canvas.At(20, 25)};
    }

    SettingsTableFolder m_folder;
};

TEST_F(DuiGridMarkTest, StatesColourTheTrianglesFromTheTokens) {
    const std::uint32_t rise = 0xFFFF0000u;
    const std::uint32_t disabled = 0xFF0000FFu;
    const struct {
        // State 1 marks the up triangle and state 2 the down one, both in the same rise colour;
        // the unmarked one gets the disabled colour. State 0 marks neither, and state 3 draws
        // nothing, so the paper stays white.
        int state;
        std::uint32_t up, down;
    } cases[] = {{0, disabled, disabled}, {1, rise, disabled}, {2, disabled, rise}, {3, kWhite, kWhite}};
    for (const auto& c : cases) {
        const auto [up, down] = Draw(c.state, nullptr, nullptr);
        EXPECT_EQ(up, c.up) << "state " << c.state;
        EXPECT_EQ(down, c.down) << "state " << c.state;
    }

    // The tokens are resolved again: the light theme's colours show.
    GetColorCenter().m_nTheme = CColorCenter::kLightTheme;
    // Only the theme was switched, with no Load() in between. State 1 now gives the second colours
    // of the rows: 00FF00 for the marked triangle and FFFF00 for the other.
    const auto [up, down] = Draw(1, nullptr, nullptr);
    EXPECT_EQ(up, 0xFF00FF00u);
    EXPECT_EQ(down, 0xFFFFFF00u);
}

TEST_F(DuiGridMarkTest, GivenColoursReplaceTheTokens) {
    CColor highlight(static_cast<DWORD>(0xFF112233u));
    CColor other(static_cast<DWORD>(0xFF445566u));
    // The first colour follows the marked triangle, not the upper one: in state 2 the highlight
    // 112233 lands on the down triangle.
    const auto [up, down] = Draw(2, &highlight, &other);
    EXPECT_EQ(up, 0xFF445566u);
    EXPECT_EQ(down, 0xFF112233u);
}

TEST(DuiDrawShapeTest, FillCircleFillsAroundTheCentre) {
    Sheet sheet;
    // The third argument is the radius: 10 around x = 30 gives the box from 20 to 40 checked
    // below. The probe (22, 17) is about 11.3 from the centre.
    EXPECT_EQ(FillCircle(sheet.graphics, PointF(30, 25), 10, &sheet.red), Gdiplus::Ok);
    EXPECT_TRUE(sheet.Red(30, 25));
    EXPECT_TRUE(sheet.Red(21, 25));
    EXPECT_FALSE(sheet.Painted(22, 17));  // outside the circle, inside its box
    const RECT box = sheet.canvas.BoundsOfNot(kWhite);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.right, 40);
    // A missing brush is reported through the returned status, which the caller has to check.
    EXPECT_NE(FillCircle(sheet.graphics, PointF(30, 25), 10, nullptr), Gdiplus::Ok);
}

}  // namespace
