/*
 * Loads single rect controls from short layouts, paints them on small blue canvases and reads
 * pixels back, so blue marks the places where nothing was drawn. LoadRect builds the layout around
 * the attributes under test, and Paint then draws the control it returns. Flat areas are mostly
 * compared exactly, while blended or thin ones go through Near with a tolerance. Other tests check
 * the return values of SetAttribute, a colour taken from the string resources and a control built
 * by its constructor without a layout.
 */
#include <gtest/gtest.h>

#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/PaintedControlFixture.h"
#include "ui/controls/Rectangle.h"
#include "ui/toolkit/DuiSystem.h"

using test::PixelCanvas;
using testsupport::kBlue;
using testsupport::kGreen;
using testsupport::kRed;
using testsupport::Near;

namespace {

class RectangleTest : public testsupport::PaintedControlTest {
protected:
    // The attributes are put into the tag as they are. The result is null when no rect named "r"
    // comes out of the layout, and most tests use it without a check.
    CRectangle* LoadRect(const std::wstring& attributes, const wchar_t* pos = L"0,0,60,30") {
        const std::wstring layout =
            L"<layout><rect name=\"r\" pos=\"" + std::wstring(pos) + L"\" " + attributes + L"/></layout>";
        return dynamic_cast<CRectangle*>(Load(layout.c_str(), L"r"));
    }
    static bool IsRed(std::uint32_t p) { return Near(p, kRed, 40); }
};

TEST_F(RectangleTest, AttributeTable) {
    CRectangle* rect = LoadRect(L"");
    ASSERT_NE(rect, nullptr);
    EXPECT_STREQ(rect->GetClassName(), L"rect");
    EXPECT_STREQ(rect->GetBaseClassName(), L"control");
    EXPECT_TRUE(rect->IsClassName(L"rect"));
    EXPECT_TRUE(rect->IsClassName(L"control"));
    // One SetAttribute call and the exact code it must return.
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        BOOL loading;
        HRESULT result;
    };
    // color, crframe, round and round-corner return 1 while loading and 0 otherwise, whereas
    // round-radius and frame-width return 1 even after loading. The attributes that take a fixed
    // word return 0 for a known one and E_FAIL for an unknown one.
    const Case cases[] = {
        {L"color", L"FF0000", TRUE, 1},
        {L"color", L"FF0000", FALSE, 0},
        {L"crframe", L"00FF00", TRUE, 1},
        {L"crframe", L"00FF00", FALSE, 0},
        {L"round", L"false", TRUE, 1},
        {L"round", L"1", FALSE, 0},
        {L"round-radius", L"6", FALSE, 1},
        {L"round-corner", L"topleft", TRUE, 1},
        {L"round-corner", L"topleft", FALSE, 0},
        {L"defclr", L"KEY", FALSE, 1},
        {L"dashstyle", L"dashdot", TRUE, 0},
        {L"dashstyle", L"dashed", TRUE, E_FAIL},
        {L"frame-width", L"2", FALSE, 1},
        {L"transparent-type", L"none", TRUE, 0},
        {L"transparent-type", L"both", TRUE, E_FAIL},
        {L"begin-transparent", L"10", FALSE, 1},
        {L"end-transparent", L"10", FALSE, 1},
        {L"draw-type", L"tag", TRUE, 0},
        {L"draw-type", L"capsule", TRUE, E_FAIL},
        {L"mode", L"tile", TRUE, E_FAIL},
    };
    // The rows run on the same control, so their settings pile up. That does no harm here, as
    // nothing is painted.
    for (const Case& c : cases) {
        EXPECT_EQ(rect->SetAttribute(c.name, c.value, c.loading), c.result)
            << platform::ToUtf8(c.name) << "=" << platform::ToUtf8(c.value);
    }
}

TEST_F(RectangleTest, DefaultIsAnOpaqueWhiteFillWithoutFrame) {
    CRectangle* rect = LoadRect(L"");
    PixelCanvas canvas(80, 40, kBlue);
    Paint(rect, canvas);
    // 0xFEFFFFFF: white at alpha 254.
    for (POINT p : {POINT{0, 0}, POINT{1, 1}, POINT{30, 15}, POINT{58, 28}}) {
        // At alpha 254 a background channel of 0 comes out as 255 * 254 / 255 = 254, and one of
        // 255 stays 255. The tolerance of 2 covers both.
        EXPECT_TRUE(Near(canvas.At(p.x, p.y), 0xFEFEFEFEu, 2))
            << p.x << "," << p.y << " " << std::hex << canvas.At(p.x, p.y);
    }
    // The right edge is exclusive: column 59 is the last one of the control and 60 is already
    // background.
    EXPECT_EQ(canvas.At(60, 15), kBlue);
}

TEST_F(RectangleTest, HorizontalGradientFadesTheFillTowardsTheEnd) {
    CRectangle* rect = LoadRect(
        L"color=\"FF0000\" transparent-type=\"horizontal\" begin-transparent=\"100\" "
        L"end-transparent=\"0\"",
        L"0,0,100,30");
    PixelCanvas canvas(100, 30, kBlue);
    Paint(rect, canvas);
    EXPECT_TRUE(IsRed(canvas.At(2, 15))) << std::hex << canvas.At(2, 15);
    EXPECT_TRUE(Near(canvas.At(99, 15), kBlue, 8)) << std::hex << canvas.At(99, 15);
    // Halfway along, the fill is about half transparent, so red is near 255 / 2, and 12 either way
    // allows for rounding.
    const int redMiddle = static_cast<int>((canvas.At(50, 15) >> 16) & 0xFF);
    EXPECT_NEAR(redMiddle, 128, 12);

    // No transparent-type is given here, so this also fixes vertical as the default direction.
    CRectangle* vertical =
        LoadRect(L"color=\"FF0000\" begin-transparent=\"100\" end-transparent=\"0\"", L"0,0,100,30");
    PixelCanvas down(100, 30, kBlue);
    Paint(vertical, down);
    EXPECT_TRUE(IsRed(down.At(50, 2))) << std::hex << down.At(50, 2);
    EXPECT_TRUE(Near(down.At(50, 29), kBlue, 12)) << std::hex << down.At(50, 29);
}

TEST_F(RectangleTest, NoneFillsInsideTheFrameWidthWithoutAFrame) {
    CRectangle* rect =
        LoadRect(L"color=\"FF0000\" crframe=\"00FF00\" transparent-type=\"none\" frame-width=\"3\"");
    PixelCanvas canvas(80, 40, kBlue);
    Paint(rect, canvas);
    EXPECT_EQ(canvas.At(3, 3), kRed);
    // A frame width of 3 leaves columns 3 to 56 and rows 3 to 26 of the 60 x 30 control filled, so
    // this is the last red pixel.
    EXPECT_EQ(canvas.At(56, 26), kRed);
    EXPECT_EQ(canvas.At(58, 28), kBlue);  // right and bottom margins show the background
    // crframe is set, yet with type none the width acts as a margin and no green appears.
    EXPECT_EQ(canvas.Count(RECT{0, 0, 80, 40}, [](std::uint32_t p) { return Near(p, kGreen, 60); }), 0);
}

TEST_F(RectangleTest, FrameShowsWithItsColourAndDashStyle) {
    // Counts the green pixels in a single row of 200, so the three styles can be compared
    // directly.
    auto framePixels = [this](const wchar_t* dash) {
        CRectangle* rect = LoadRect(
            std::wstring(L"color=\"FF0000\" crframe=\"00FF00\" dashstyle=\"") + dash + L"\"", L"0,0,200,30");
        PixelCanvas canvas(200, 30, kBlue);
        Paint(rect, canvas);
        // The frame's top edge runs along y = 1.
        return canvas.Count(RECT{0, 1, 200, 2}, [](std::uint32_t p) { return Near(p, kGreen, 100); });
    };
    const int solid = framePixels(L"solid");
    const int dashed = framePixels(L"dash");
    const int dotted = framePixels(L"dot");
    // A little under 200, to allow for the ends of the line.
    EXPECT_GE(solid, 190);
    EXPECT_GT(dashed, 40);
    // The gaps must cost more than 30 pixels, so a style drawn as a solid line fails here.
    EXPECT_LT(dashed, solid - 30);
    EXPECT_GT(dotted, 20);
    EXPECT_LT(dotted, solid - 30);
}

TEST_F(RectangleTest, RoundAndTagShapesCutTheCorners) {
    struct Case {
        const wchar_t* attributes;
        POINT background;  // inside the control, outside the shape
    };
    const Case cases[] = {
        {L"round=\"false\" round-radius=\"8\"", {1, 1}},  // any value selects the rounded shape
        {L"draw-type=\"round\" round-radius=\"8\" round-corner=\"bottomright\"", {58, 28}},
        {L"draw-type=\"tag\"", {2, 2}},
    };
    for (const Case& c : cases) {
        CRectangle* rect = LoadRect(std::wstring(L"color=\"FF0000\" crframe=\"00FF00\" ") + c.attributes);
        PixelCanvas canvas(80, 40, kBlue);
        Paint(rect, canvas);
        const std::string label = platform::ToUtf8(c.attributes);
        // The point lies inside the control's rectangle, so blue here means that the corner was
        // cut.
        EXPECT_EQ(canvas.At(c.background.x, c.background.y), kBlue) << label;
        EXPECT_EQ(canvas.At(30, 15), kRed) << label;
        // The middle of the top edge lies away from the corners and is frame in all three shapes.
        // The wide tolerance allows for the frame blending with its surroundings.
        EXPECT_TRUE(Near(canvas.At(30, 0), kGreen, 100)) << label << " " << std::hex << canvas.At(30, 0);
    }
    // With one corner rounded, the other three stay square.
    CRectangle* rect = LoadRect(L"color=\"FF0000\" draw-type=\"round\" round-corner=\"bottomright\"");
    PixelCanvas canvas(80, 40, kBlue);
    Paint(rect, canvas);
    EXPECT_EQ(canvas.At(1, 1), kRed);
    // No frame colour is given, so the fill itself reaches the square corners in plain red.
    EXPECT_EQ(canvas.At(57, 1), kRed);
}

TEST_F(RectangleTest, RoundShapeWithoutColourAttributesDrawsNothing) {
    // Unlike the default shape, which falls back to a white fill, the round shape paints nothing
    // until a colour is set.
    CRectangle* rect = LoadRect(L"draw-type=\"round\"");
    PixelCanvas canvas(80, 40, kBlue);
    Paint(rect, canvas);
    EXPECT_EQ(canvas.CountNot(RECT{0, 0, 80, 40}, kBlue), 0);
}

TEST_F(RectangleTest, DefaultColourKeyIsTakenAtTheFirstPaintOnly) {
    WriteIndex("<res type=\"str\" name=\"SEP\" value=\"008080\"/>\n");
    // Type none and a frame width of 0 give a flat fill without a margin, so the pixel is the
    // exact colour.
    CRectangle* rect = LoadRect(L"defclr=\"SEP\" transparent-type=\"none\" frame-width=\"0\"");
    PixelCanvas canvas(60, 30, kBlue);
    Paint(rect, canvas);
    // The resource has six digits, and the colour comes out with full alpha.
    EXPECT_EQ(canvas.At(30, 15), 0xFF008080u);

    WriteIndex("<res type=\"str\" name=\"SEP\" value=\"800000\"/>\n");
    DuiSystem::Instance()->LoadResource();
    // Proves that the reload took effect. Otherwise the old colour below could simply come from
    // the old table.
    ASSERT_EQ(DuiSystem::Instance()->GetString(L"SEP"), CString(L"800000"));
    // Asks for a new picture, so the unchanged colour cannot be explained by a reused one.
    rect->SetUpdate(FALSE);
    PixelCanvas again(60, 30, kBlue);
    Paint(rect, again);
    EXPECT_EQ(again.At(30, 15), 0xFF008080u);
}

TEST_F(RectangleTest, SetFrameColorShowsTheFrame) {
    // No crframe here, so the green found below can come only from the SetFrameColor calls.
    CRectangle* rect = LoadRect(L"color=\"FF0000\" draw-type=\"round\" round-radius=\"4\"");
    EXPECT_EQ(rect->SetFrameColor(L"00FF00", TRUE), 1);
    // Same return values as the crframe attribute: 1 while loading, 0 after.
    EXPECT_EQ(rect->SetFrameColor(L"00FF00", FALSE), 0);
    PixelCanvas canvas(80, 40, kBlue);
    Paint(rect, canvas);
    EXPECT_TRUE(Near(canvas.At(30, 0), kGreen, 100)) << std::hex << canvas.At(30, 0);
}

TEST_F(RectangleTest, FullConstructorMakesAMenuSeparator) {
    // An empty layout is enough to set up the dialog that the constructor takes.
    Load(L"<layout/>", L"none");
    // A local object that did not come from a layout, so the colour, the rectangle and the ID all
    // arrive through the constructor.
    CRectangle separator(nullptr, &Dialog(), 77, CRect(0, 0, 50, 3), 0xFFE3E5E6u, TRUE);
    EXPECT_EQ(separator.GetID(), 77);
    EXPECT_FALSE(separator.IsResponse());
    EXPECT_FALSE(separator.GetDisable());
    // With only 3 rows of height, the fade and the frame margin are switched off to get the plain
    // colour.
    separator.SetAttribute(L"transparent-type", L"none", FALSE);
    separator.SetAttribute(L"frame-width", L"0", FALSE);
    PixelCanvas canvas(60, 10, kBlue);
    Paint(&separator, canvas);
    EXPECT_EQ(canvas.At(25, 1), 0xFFE3E5E6u);
    // Rows 0 to 2 belong to the separator, so row 3 is the first one below it.
    EXPECT_EQ(canvas.At(25, 3), kBlue);
}

}  // namespace
