#include <gtest/gtest.h>

#include "support/ColourProbes.h"
#include "support/PaintedControlFixture.h"
#include "ui/controls/DuiStar.h"

using test::PixelCanvas;
using testsupport::kBack;
using testsupport::kYellow;

namespace {

class DuiStarTest : public testsupport::PaintedControlTest {
protected:
    CDuiStar* LoadStar(const std::wstring& attributes) {
        const std::wstring layout =
            L"<layout><star name=\"s\" pos=\"0,0,40,20\" " + attributes + L"/></layout>";
        return dynamic_cast<CDuiStar*>(Load(layout.c_str(), L"s"));
    }
};

TEST_F(DuiStarTest, TagAndAttributes) {
    CDuiStar* star = LoadStar(L"");
    ASSERT_NE(star, nullptr);
    EXPECT_STREQ(star->GetClassName(), L"star");
    EXPECT_STREQ(star->GetBaseClassName(), L"control");
    EXPECT_TRUE(star->IsClassName(L"star"));
    EXPECT_TRUE(star->IsClassName(L"control"));
    EXPECT_EQ(star->SetAttribute(L"color", L"FFFF00", TRUE), 0);
    EXPECT_EQ(star->SetAttribute(L"radius", L"30", TRUE), 0);
    EXPECT_EQ(star->SetAttribute(L"crframe", L"FFFF00", TRUE), E_FAIL);
}

TEST_F(DuiStarTest, StarIsInscribedInTheShorterSide) {
    // 40 x 20: centre (20, 10), outer radius 10, inner 5, first point at (20, 0).
    for (const wchar_t* radius : {L"", L"radius=\"30\""}) {
        CDuiStar* star = LoadStar(std::wstring(L"color=\"FFFF00\" ") + radius);
        PixelCanvas canvas(40, 20, kBack);
        Paint(star, canvas);
        const RECT bounds = canvas.BoundsOfNot(kBack);
        // The outline (width 2, mitred) reaches a few pixels past the points.
        EXPECT_GE(bounds.left, 6);
        EXPECT_LE(bounds.left, 11);
        EXPECT_GE(bounds.right, 29);
        EXPECT_LE(bounds.right, 34);
        EXPECT_LE(bounds.top, 0);
        EXPECT_GE(bounds.bottom, 18);
        EXPECT_EQ(canvas.At(20, 10), kYellow);
        EXPECT_EQ(canvas.At(20, 2), kYellow);  // the top point
        EXPECT_EQ(canvas.At(14, 3), kBack);    // between the top point and the upper-left one
        EXPECT_EQ(canvas.At(26, 3), kBack);
        EXPECT_EQ(canvas.At(20, 18), kBack);  // between the two lower points
        EXPECT_EQ(canvas.At(5, 10), kBack);   // beside the star
    }
}

}  // namespace
