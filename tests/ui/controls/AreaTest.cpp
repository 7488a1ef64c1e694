/*
 * Loads an area control from a one-tag layout, paints it on a canvas of the same 100 x 50 size and
 * reads single pixels back. LoadArea builds the layout and Coverage turns a pixel into the
 * strength of the red laid over white, so the gradient checks compare plain numbers. The remaining
 * tests cover class names, attribute result codes, the default look and painting over a coloured
 * background.
 */
#include <gtest/gtest.h>

#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/PaintedControlFixture.h"
#include "ui/controls/Area.h"

using test::PixelCanvas;
using testsupport::kRed;
using testsupport::kWhite;
using testsupport::Near;

namespace {

class AreaTest : public testsupport::PaintedControlTest {
protected:
    // The attributes are pasted into the tag as they stand, so they must be well-formed XML. The
    // result is null when the tag yields some other type.
    CArea* LoadArea(const std::wstring& attributes) {
        const std::wstring layout =
            L"<layout><area name=\"a\" pos=\"0,0,100,50\" " + attributes + L"/></layout>";
        return dynamic_cast<CArea*>(Load(layout.c_str(), L"a"));
    }
    // Red laid over white lowers the green channel: 0 where only the
    // background shows, 255 where only the colour does.
    static int Coverage(std::uint32_t pixel) { return 255 - static_cast<int>((pixel >> 8) & 0xFF); }
};

TEST_F(AreaTest, TagBuildsAnAreaWithItsAttributes) {
    CArea* area = LoadArea(L"");
    ASSERT_NE(area, nullptr);
    EXPECT_STREQ(area->GetClassName(), L"area");
    EXPECT_STREQ(area->GetBaseClassName(), L"control");
    EXPECT_TRUE(area->IsClassName(L"area"));
    EXPECT_TRUE(area->IsClassName(L"control"));
    EXPECT_FALSE(area->IsClassName(L"rect"));
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT result;
    };
    // Results are compared exactly, so 0 (S_OK) and 1 (S_FALSE) are told apart even though both
    // count as success.
    const Case cases[] = {
        {L"color", L"FF0000", 1},
        {L"transparent-type", L"horizontal", 0},
        {L"transparent-type", L"vertical", 0},
        {L"transparent-type", L"diagonal", E_FAIL},
        {L"begin-transparent", L"20", 1},
        {L"end-transparent", L"80", 1},
        {L"crframe", L"FF0000", E_FAIL},
        {L"show", L"true", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(area->SetAttribute(c.name, c.value, TRUE), c.result) << platform::ToUtf8(c.name);
    }
}

TEST_F(AreaTest, TransparencyRunsAcrossOrDown) {
    struct Case {
        const wchar_t* attributes;
        bool horizontal;
    };
    const Case cases[] = {
        {L"transparent-type=\"horizontal\"", true},
        {L"transparent-type=\"vertical\"", false},
        {L"", false},  // vertical by default
    };
    for (const Case& c : cases) {
        CArea* area =
            LoadArea(std::wstring(L"color=\"FF0000\" begin-transparent=\"100\" end-transparent=\"0\" ") +
                     c.attributes);
        PixelCanvas canvas(100, 50, kWhite);
        Paint(area, canvas);
        const std::string label = platform::ToUtf8(c.attributes);
        // Invisible at the start, fully laid over at the end.
        EXPECT_LE(Coverage(canvas.At(0, 0)), 8) << label;
        EXPECT_GE(Coverage(canvas.At(99, 49)), 245) << label;
        if (c.horizontal) {
            EXPECT_TRUE(Near(canvas.At(50, 0), canvas.At(50, 49), 1)) << label;
            EXPECT_NEAR(Coverage(canvas.At(50, 25)), 128, 8) << label;
            EXPECT_LT(Coverage(canvas.At(25, 25)), Coverage(canvas.At(75, 25))) << label;
        } else {
            EXPECT_TRUE(Near(canvas.At(0, 25), canvas.At(99, 25), 1)) << label;
            // Over 50 rows one step is about 5 levels, against 2.5 per column over 100, so the
            // middle is allowed a little more drift than in the horizontal case.
            EXPECT_NEAR(Coverage(canvas.At(50, 25)), 128, 10) << label;
            EXPECT_LT(Coverage(canvas.At(50, 10)), Coverage(canvas.At(50, 40))) << label;
        }
    }
}

TEST_F(AreaTest, DefaultIsHalfTransparentWhite) {
    CArea* area = LoadArea(L"");
    PixelCanvas canvas(100, 50, 0xFF000000u);
    Paint(area, canvas);
    // White at half strength over black gives 255 / 2, about 0x7F in each channel.
    EXPECT_TRUE(Near(canvas.At(10, 10), 0xFF7F7F7Fu, 2)) << std::hex << canvas.At(10, 10);
    EXPECT_TRUE(Near(canvas.At(90, 45), 0xFF7F7F7Fu, 2)) << std::hex << canvas.At(90, 45);
}

TEST_F(AreaTest, ColourIsLaidOverWhatLiesBehind) {
    CArea* area = LoadArea(L"color=\"FF0000\" begin-transparent=\"0\" end-transparent=\"0\"");
    PixelCanvas canvas(100, 50, 0xFF0000FFu);
    Paint(area, canvas);
    // With both transparencies at 0 no blue may remain, hence the exact comparison.
    EXPECT_EQ(canvas.At(50, 25), kRed);
    EXPECT_EQ(canvas.At(99, 49), kRed);
}

}  // namespace
