/*
 * Paints the imgstr control on a 40 x 20 canvas and reads back which glyph landed in which cell.
 * Each test gets a strip of twelve one-colour glyphs written to digits.png, loads a control from a
 * one-element layout, then checks its properties or its pixels. The strip follows the character
 * order of kMask, so the frame expected for a character is its index in that string.
 */
#include <gtest/gtest.h>

#include "platform/string/Encoding.h"
#include "support/MadeUpImages.h"
#include "support/PaintedControlFixture.h"
#include "ui/controls/DuiImageString.h"

using test::PixelCanvas;
using testsupport::kBack;

namespace {

constexpr int kGlyphWidth = 4;
constexpr int kGlyphHeight = 6;
// '0' to '9' are frames 0 to 9, '.' is frame 10 and '-' is frame 11.
constexpr const wchar_t* kMask = L"0123456789.-";

// Glyph i of the strip is one solid colour, so each drawn glyph names its frame.
std::uint32_t GlyphColor(int frame) {
    // Only the red byte varies, from 10 for frame 0 to 230 for frame 11, so twelve frames fit in
    // one byte without repeating.
    return 0xFF000000u | static_cast<std::uint32_t>(frame * 20 + 10) << 16;
}

class DuiImageStringTest : public testsupport::PaintedControlTest {
protected:
    void SetUp() override {
        PaintedControlTest::SetUp();
        // The strip is 48 x 6: columns 0 to 3 belong to frame 0 and columns 44 to 47 to frame 11.
        WriteFile("digits.png", test::AsString(test::MakePng(kGlyphWidth * 12, kGlyphHeight, [](int x, int) {
                      return GlyphColor(x / kGlyphWidth);
                  })));
    }
    CDuiImageString* LoadString(const std::wstring& attributes) {
        const std::wstring layout =
            L"<layout><imgstr name=\"s\" pos=\"0,0,40,20\" " + attributes + L"/></layout>";
        return dynamic_cast<CDuiImageString*>(Load(layout.c_str(), L"s"));
    }
    // The frame drawn in the glyph cell at x, or -1 for the background.
    static int FrameAt(const PixelCanvas& canvas, int x, int y) {
        const std::uint32_t pixel = canvas.At(x + 1, y + 1);
        for (int frame = 0; frame < 12; ++frame) {
            if (pixel == GlyphColor(frame)) {
                return frame;
            }
        }
        // -2 marks a colour that is neither a glyph nor the background, so a blended or scaled
        // glyph cannot pass for a gap.
        return pixel == kBack ? -1 : -2;
    }
};

TEST_F(DuiImageStringTest, TagBuildsAnImageStringTitledZero) {
    CDuiImageString* text = LoadString(L"");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetClassName(), L"imgstr");
    EXPECT_STREQ(text->GetBaseClassName(), L"controlfont");
    EXPECT_TRUE(text->IsClassName(L"imgstr"));
    EXPECT_TRUE(text->IsClassName(L"controlfont"));
    EXPECT_TRUE(text->IsClassName(L"control"));
    EXPECT_EQ(text->GetTitle(), CString(L"0"));
    EXPECT_EQ(text->SetAttribute(L"mask", L"", TRUE), E_FAIL);
    EXPECT_EQ(text->SetAttribute(L"glyphs", L"01", TRUE), E_FAIL);
    // An accepted mask answers 1 when the last argument is TRUE and 0 when it is FALSE.
    EXPECT_EQ(text->SetAttribute(L"mask", L"01", TRUE), 1);
    EXPECT_EQ(text->SetAttribute(L"mask", L"01", FALSE), 0);
}

TEST_F(DuiImageStringTest, MaskCutsOneGlyphPerCharacter) {
    CDuiImageString* text =
        LoadString(std::wstring(L"image=\"digits.png\" mask=\"") + kMask + L"\" title=\"-1.5\"");
    // The 48-pixel strip divided by the twelve mask characters gives a frame width of 4.
    EXPECT_EQ(text->GetFrameWidth(), kGlyphWidth);
    EXPECT_EQ(text->GetImageHeight(), kGlyphHeight);
    PixelCanvas canvas(40, 20, kBack);
    Paint(text, canvas);
    EXPECT_EQ(FrameAt(canvas, 0, 0), 11);
    EXPECT_EQ(FrameAt(canvas, 4, 0), 1);
    EXPECT_EQ(FrameAt(canvas, 8, 0), 10);
    EXPECT_EQ(FrameAt(canvas, 12, 0), 5);
    EXPECT_EQ(FrameAt(canvas, 16, 0), -1);
    // The right bound is exclusive: four glyphs of 4 pixels fill columns 0 to 15.
    EXPECT_EQ(canvas.BoundsOfNot(kBack).right, 16);
    EXPECT_EQ(canvas.BoundsOfNot(kBack).bottom, kGlyphHeight);
}

// The 'x' still takes a 4-pixel cell, so the 9 stands at x 8 and not at x 4.
TEST_F(DuiImageStringTest, CharacterOutsideTheMaskLeavesAGap) {
    CDuiImageString* text =
        LoadString(std::wstring(L"image=\"digits.png\" mask=\"") + kMask + L"\" title=\"7x9\"");
    PixelCanvas canvas(40, 20, kBack);
    Paint(text, canvas);
    EXPECT_EQ(FrameAt(canvas, 0, 0), 7);
    EXPECT_EQ(FrameAt(canvas, 4, 0), -1);
    EXPECT_EQ(FrameAt(canvas, 8, 0), 9);
}

TEST_F(DuiImageStringTest, AlignmentPlacesTheGlyphRun) {
    struct Case {
        const wchar_t* align;
        int x;
        int y;
    };
    // Three glyphs make a run of 12 x 6 in the 40 x 20 control, so the centred run starts at 14,7
    // and the right-bottom one at 28,14.
    const Case cases[] = {
        {L"align=\"left\" valign=\"top\"", 0, 0},
        {L"align=\"center\" valign=\"middle\"", (40 - 3 * kGlyphWidth) / 2, (20 - kGlyphHeight) / 2},
        {L"align=\"right\" valign=\"bottom\"", 40 - 3 * kGlyphWidth, 20 - kGlyphHeight},
    };
    for (const Case& c : cases) {
        CDuiImageString* text = LoadString(std::wstring(L"image=\"digits.png\" mask=\"") + kMask +
                                           L"\" title=\"123\" " + c.align);
        PixelCanvas canvas(40, 20, kBack);
        Paint(text, canvas);
        const RECT bounds = canvas.BoundsOfNot(kBack);
        EXPECT_EQ(bounds.left, c.x) << platform::ToUtf8(c.align);
        EXPECT_EQ(bounds.top, c.y) << platform::ToUtf8(c.align);
        EXPECT_EQ(FrameAt(canvas, c.x + kGlyphWidth, c.y), 2) << platform::ToUtf8(c.align);
    }
}

// The mask arrives while there is no image to divide, so the cut has to happen once the image is
// set; the result must match the usual attribute order.
TEST_F(DuiImageStringTest, MaskBeforeTheImageCutsTheImageWhenItLoads) {
    CDuiImageString* text =
        LoadString(std::wstring(L"mask=\"") + kMask + L"\" image=\"digits.png\" title=\"40\"");
    EXPECT_EQ(text->GetFrameWidth(), kGlyphWidth);
    PixelCanvas canvas(40, 20, kBack);
    Paint(text, canvas);
    EXPECT_EQ(FrameAt(canvas, 0, 0), 4);
    EXPECT_EQ(FrameAt(canvas, 4, 0), 0);
}

}  // namespace
