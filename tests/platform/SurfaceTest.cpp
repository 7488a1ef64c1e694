// Window surfaces stay within the pixel budget whatever size a window asks
// for; the top-left part keeps its pixels.

#include "platform/display/Surface.h"

#include <gtest/gtest.h>

namespace {

TEST(SurfaceTest, SizesAreHeldWithinThePixelBudget) {
    struct Case {
        int width, height;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {100, 50, 100, 50},
        {-5, 7, 0, 7},
        {100000, 10, 16384, 10},
        {16384, 16384, 16384, 2048},  // 2^25 pixels in all
        {2147483647, 2147483647, 16384, 2048},
        {4096, 8192, 4096, 8192},
    };
    for (const Case& c : cases) {
        platform::Surface surface(c.width, c.height);
        EXPECT_EQ(surface.Width(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(surface.Height(), c.expectedHeight) << c.width << "x" << c.height;
    }
    platform::Surface grown(4, 4);
    grown.SetPixel(1, 1, 0xFF112233u);
    grown.Resize(1000000, 1000000);
    EXPECT_EQ(grown.Pixel(1, 1), 0xFF112233u);
    EXPECT_EQ(grown.Width(), 16384);
}

}  // namespace
