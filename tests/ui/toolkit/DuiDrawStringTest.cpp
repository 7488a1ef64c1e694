// Centred strings and text shrunk to fit, on memory DCs with real layout.

#include <gtest/gtest.h>

#include "platform/gdiplus/Gdiplus.h"
#include "support/ColourProbes.h"
#include "support/PixelCanvas.h"
#include "ui/toolkit/DuiDrawString.h"

using Gdiplus::PointF;
using Gdiplus::RectF;
using test::PixelCanvas;
using testsupport::kWhite;

namespace {

TEST(DuiDrawStringTest, CentredStringSitsAroundThePoint) {
    PixelCanvas canvas(200, 80, kWhite);
    Gdiplus::Graphics graphics(canvas.Dc());
    const Gdiplus::Font font(L"微軟正黑體", 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000u));
    DrawStringCentered(graphics, L"50%", PointF(100, 40), &font, &black);

    const RectF box = MeasureStringCentered(graphics, L"50%", PointF(100, 40), &font);
    EXPECT_NEAR(box.X + box.Width / 2, 100, 0.01);
    EXPECT_NEAR(box.Y + box.Height / 2, 40, 0.01);
    EXPECT_GT(box.Width, 20);

    // The ink lies inside the measured box, balanced around the point.
    const RECT ink = canvas.BoundsOfNot(kWhite);
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GE(ink.left, static_cast<LONG>(box.X) - 1);
    EXPECT_LE(ink.right, static_cast<LONG>(box.X + box.Width) + 1);
    EXPECT_GE(ink.top, static_cast<LONG>(box.Y) - 1);
    EXPECT_LE(ink.bottom, static_cast<LONG>(box.Y + box.Height) + 1);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 4);

    // No font: nothing drawn, an empty box.
    PixelCanvas empty(50, 50, kWhite);
    Gdiplus::Graphics emptyGraphics(empty.Dc());
    DrawStringCentered(emptyGraphics, L"x", PointF(25, 25), nullptr, &black);
    EXPECT_EQ(empty.CountNot(RECT{0, 0, 50, 50}, kWhite), 0);
}

// The largest whole size at which the text fits the rectangle, measured the
// way the fitting does.
int LargestFittingSize(Gdiplus::Graphics& graphics, const RectF& rect, const wchar_t* text) {
    const Gdiplus::StringFormat format(0x5800);
    int largest = 0;
    for (int size = 1; size <= 40; ++size) {
        const Gdiplus::Font font(L"微軟正黑體", static_cast<Gdiplus::REAL>(size), Gdiplus::FontStyleRegular,
                                 Gdiplus::UnitPixel);
        RectF box;
        graphics.MeasureString(text, -1, &font, RectF(rect.X, rect.Y, 1000, rect.Height), &format, &box);
        if (box.Width <= rect.Width && box.Height <= rect.Height) {
            largest = size;
        }
    }
    return largest;
}

TEST(DuiDrawStringTest, TextLayoutSearchesInStepsOfTwo) {
    PixelCanvas canvas(300, 60, kWhite);
    Gdiplus::Graphics graphics(canvas.Dc());
    const Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000u));
    const Gdiplus::Font font(L"微軟正黑體", 20, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    const wchar_t* text = L"成交量 12345";

    // Find a width in which sizes up to 14 fit and 15 does not.
    RectF rect(5, 5, 0, 40);
    for (float width = 40; width < 300; width += 1) {
        rect.Width = width;
        if (LargestFittingSize(graphics, rect, text) == 14) {
            break;
        }
    }
    ASSERT_EQ(LargestFittingSize(graphics, rect, text), 14);
    // 15 is too big, 11 fits, 13 fits, and 15 > 13 - 2 ends the search.
    EXPECT_EQ(DrawTextLayout(graphics, rect, text, &font, nullptr, &black, 10), 13);
    const RECT ink = canvas.BoundsOfNot(kWhite);
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, static_cast<LONG>(5 + rect.Width) + 1);

    // Everything fits: the font's own size. Minimum above the size: the minimum.
    EXPECT_EQ(DrawTextLayout(graphics, RectF(0, 0, 300, 60), L"a", &font, nullptr, &black, 10), 20);
    EXPECT_EQ(DrawTextLayout(graphics, RectF(0, 0, 10, 10), text, &font, nullptr, &black, 24), 24);
}

}  // namespace
