/*
 * Loads a single ellipse control from layout markup, paints it onto a pixel canvas and reads
 * pixels back to see which parts were drawn. The fixture builds the markup around the attributes
 * each test passes in, so fill and frame colours can be combined freely. Attribute results are
 * checked separately through their return codes.
 */
#include <gtest/gtest.h>

#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/PaintedControlFixture.h"
#include "ui/controls/DuiCircle.h"

using test::PixelCanvas;
using testsupport::kBack;
using testsupport::kGreen;
using testsupport::kRed;
using testsupport::Near;

namespace {

class DuiCircleTest : public testsupport::PaintedControlTest {
protected:
    // The result is null when the loaded control is not a circle. The 41 by 21 rectangle has odd
    // sides, so its middle falls on pixel (20, 10).
    CDuiCircle* LoadCircle(const std::wstring& attributes) {
        const std::wstring layout =
            L"<layout><circle name=\"c\" pos=\"0,0,41,21\" " + attributes + L"/></layout>";
        return dynamic_cast<CDuiCircle*>(Load(layout.c_str(), L"c"));
    }
};

TEST_F(DuiCircleTest, TagAndAttributes) {
    CDuiCircle* circle = LoadCircle(L"");
    ASSERT_NE(circle, nullptr);
    EXPECT_STREQ(circle->GetClassName(), L"circle");
    EXPECT_STREQ(circle->GetBaseClassName(), L"control");
    EXPECT_TRUE(circle->IsClassName(L"circle"));
    EXPECT_TRUE(circle->IsClassName(L"control"));
    // An accepted colour returns 1 with TRUE and 0 with FALSE, even when empty; the name "radius"
    // is refused with E_FAIL.
    EXPECT_EQ(circle->SetAttribute(L"color", L"FF0000", TRUE), 1);
    EXPECT_EQ(circle->SetAttribute(L"color", L"", FALSE), 0);
    EXPECT_EQ(circle->SetAttribute(L"crframe", L"00FF00", FALSE), 0);
    EXPECT_EQ(circle->SetAttribute(L"radius", L"4", TRUE), E_FAIL);
}

TEST_F(DuiCircleTest, FillAndFrameAreEachOptional) {
    struct Case {
        const wchar_t* attributes;
        std::uint32_t centre;
        bool frame;
    };
    const Case cases[] = {
        {L"", kBack, false},
        {L"color=\"FF0000\"", kRed, false},
        {L"color=\"FF0000\" crframe=\"00FF00\"", kRed, true},
        {L"crframe=\"00FF00\"", kBack, true},
    };
    for (const Case& c : cases) {
        CDuiCircle* circle = LoadCircle(c.attributes);
        PixelCanvas canvas(50, 30, kBack);
        Paint(circle, canvas);
        const std::string label = platform::ToUtf8(c.attributes);
        EXPECT_EQ(canvas.At(20, 10), c.centre) << label;
        // Inside the rectangle but off the ellipse: (19/20)² + (9/10)² is about 1.71, above 1.
        EXPECT_EQ(canvas.At(1, 1), kBack) << label;  // outside the ellipse
        EXPECT_EQ(canvas.At(39, 19), kBack) << label;
        // The loose thresholds also count edge pixels blended with green, while pure red fails on
        // its green byte.
        const int green = canvas.Count(RECT{0, 0, 50, 30}, [](std::uint32_t p) {
            return ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x90;
        });
        EXPECT_EQ(green > 40, c.frame) << label << " " << green;
    }
}

TEST_F(DuiCircleTest, EmptyColourSwitchesTheFillOff) {
    CDuiCircle* circle = LoadCircle(L"color=\"FF0000\"");
    circle->SetAttribute(L"color", L"", FALSE);
    PixelCanvas canvas(50, 30, kBack);
    Paint(circle, canvas);
    EXPECT_EQ(canvas.CountNot(RECT{0, 0, 50, 30}, kBack), 0);
}

}  // namespace
