// Nine-grid drawing, alpha fades, DIB sections, average colours and
// alignment offsets, probed on memory DCs.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdi/DrawCounts.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdiplus/Gdiplus.h"
#include "support/ColourProbes.h"
#include "support/MadeUpImages.h"
#include "support/PixelCanvas.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"

using test::PixelCanvas;
using testsupport::kWhite;

namespace {

std::unique_ptr<Gdiplus::Image> LoadPng(const test::Bytes& png) {
    Gdiplus::Image* image = nullptr;
    LoadImageFromMemory(png.data(), static_cast<UINT>(png.size()), FALSE, image);
    return std::unique_ptr<Gdiplus::Image>(image);
}

// Nine regions of a square source, each its own colour: column c (0 left,
// 1 middle, 2 right) and row r give 0xFF000000 | (r * 3 + c + 1) * 0x101010...
std::uint32_t RegionColor(int column, int row) {
    static const std::uint32_t colors[9] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu,
                                            0xFFFF00FFu, 0xFF800000u, 0xFF008000u, 0xFF000080u};
    return colors[row * 3 + column];
}

// A source of side n whose margins (left, top, right, bottom) split it into
// nine coloured regions, drawn at offset (ox, oy) of a larger picture.
test::Bytes NineRegionPng(int ox, int oy, int n, int left, int top, int right, int bottom) {
    return test::MakePng(ox + n + 3, oy + n + 3, [=](int x, int y) -> std::uint32_t {
        if (x < ox || y < oy || x >= ox + n || y >= oy + n) {
            return 0xFF808080u;  // outside the source rectangle
        }
        const int sx = x - ox;
        const int sy = y - oy;
        const int column = sx < left ? 0 : sx >= n - right ? 2 : 1;
        const int row = sy < top ? 0 : sy >= n - bottom ? 2 : 1;
        return RegionColor(column, row);
    });
}

struct Probe {
    int x;
    int y;
    int column;
    int row;
};

TEST(DuiImageDrawTest, NineGridKeepsCornersAndStretchesEdgesAndCentre) {
    // A 30 x 30 source with corner 5 into a 100 x 40 destination at (10, 20):
    // corners stay 5 x 5, the centre becomes 90 x 30.
    auto image = LoadPng(NineRegionPng(2, 3, 30, 5, 5, 5, 5));
    PixelCanvas canvas(130, 80, 0);
    Gdiplus::Graphics graphics(canvas.Dc());
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    DrawImageNineGrid(graphics, image.get(), RECT{10, 20, 110, 60}, 2, 3, 30, 30, 5);

    const Probe probes[] = {
        {10, 20, 0, 0},  {14, 24, 0, 0},  {105, 20, 2, 0}, {109, 24, 2, 0}, {10, 55, 0, 2}, {14, 59, 0, 2},
        {105, 55, 2, 2}, {109, 59, 2, 2}, {15, 20, 1, 0},  {104, 24, 1, 0}, {10, 25, 0, 1}, {14, 54, 0, 1},
        {109, 40, 2, 1}, {60, 59, 1, 2},  {15, 25, 1, 1},  {104, 54, 1, 1}, {60, 40, 1, 1},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(canvas.At(p.x, p.y), RegionColor(p.column, p.row)) << p.x << "," << p.y;
    }
    EXPECT_EQ(canvas.BoundsOfNot(0).left, 10);
    EXPECT_EQ(canvas.BoundsOfNot(0).right, 110);
    EXPECT_EQ(canvas.BoundsOfNot(0).bottom, 60);
    EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok);
}

TEST(DuiImageDrawTest, NineGridExUsesFourMargins) {
    // Margins left 2, top 3, right 4, bottom 5 of a 20 x 20 source into 60 x 30.
    auto image = LoadPng(NineRegionPng(0, 0, 20, 2, 3, 4, 5));
    PixelCanvas canvas(60, 30, 0);
    Gdiplus::Graphics graphics(canvas.Dc());
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    DrawImageNineGridEx(graphics, image.get(), RECT{0, 0, 60, 30}, 0, 0, 20, 20, 2, 3, 4, 5);

    const Probe probes[] = {
        {1, 2, 0, 0},  {2, 2, 1, 0},  {1, 3, 0, 1},   {55, 2, 1, 0},  {56, 2, 2, 0},
        {59, 0, 2, 0}, {56, 3, 2, 1}, {59, 24, 2, 1}, {59, 25, 2, 2}, {0, 25, 0, 2},
        {1, 29, 0, 2}, {2, 29, 1, 2}, {30, 15, 1, 1}, {2, 3, 1, 1},   {55, 24, 1, 1},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(canvas.At(p.x, p.y), RegionColor(p.column, p.row)) << p.x << "," << p.y;
    }
}

// A source DC of opaque white blended onto a transparent destination shows
// each strip's constant alpha as the pixel's alpha.
struct GradientCase {
    const char* name;
    bool horizontal;
    int start;
    int end;
    int length;
    std::vector<int> alphas;  // expected per strip (first ones)
    int last;                 // expected result
};

TEST(DuiImageDrawTest, AlphaGradientsRunFromStartToEndTransparency) {
    std::vector<int> falling(255);
    for (int i = 0; i < 255; ++i) {
        falling[i] = 255 - i;  // 255, 254, ... 1
    }
    std::vector<int> rising(255);
    for (int i = 0; i < 255; ++i) {
        rising[i] = i;  // from fully transparent (start 100) up
    }
    const GradientCase cases[] = {
        {"H 0..100", true, 0, 100, 255, falling, 1},
        {"H 100..0", true, 100, 0, 255, rising, 254},
        {"V 0..100", false, 0, 100, 255, falling, 1},
        {"H 30..30", true, 30, 30, 4, {178, 178, 178, 178}, 178},
        {"V 0..0 copy", false, 0, 0, 3, {255, 255, 255}, 255},
        {"H 20..60 over 4", true, 20, 60, 4, {204, 178, 153, 127}, 127},
    };
    for (const GradientCase& c : cases) {
        PixelCanvas source(260, 260, kWhite);
        PixelCanvas target(260, 260, 0);
        const RECT rect = c.horizontal ? RECT{2, 3, 2 + c.length, 13} : RECT{2, 3, 12, 3 + c.length};
        const int last = c.horizontal
                             ? AlphaGradientH(target.Dc(), source.Dc(), rect, POINT{1, 1}, c.start, c.end)
                             : AlphaGradientV(target.Dc(), source.Dc(), rect, POINT{1, 1}, c.start, c.end);
        EXPECT_EQ(last, c.last) << c.name;
        for (std::size_t i = 0; i < c.alphas.size(); ++i) {
            const int x = c.horizontal ? 2 + static_cast<int>(i) : 7;
            const int y = c.horizontal ? 8 : 3 + static_cast<int>(i);
            ASSERT_EQ(target.Alpha(x, y), c.alphas[i]) << c.name << " strip " << i;
        }
        // Nothing outside the rectangle.
        EXPECT_EQ(target.CountNot(RECT{0, 0, 260, 260}, 0), target.CountNot(rect, 0) + 0) << c.name;
    }
}

TEST(DuiImageDrawTest, EmptyGradientBlendsNothing) {
    PixelCanvas source(10, 10, kWhite);
    PixelCanvas target(10, 10, 0);
    EXPECT_EQ(AlphaGradientV(target.Dc(), source.Dc(), RECT{0, 5, 10, 5}, POINT{0, 0}, 0, 100), 255);
    EXPECT_EQ(AlphaGradientH(target.Dc(), source.Dc(), RECT{5, 0, 5, 10}, POINT{0, 0}, 40, 10), 255);
    EXPECT_EQ(target.CountNot(RECT{0, 0, 10, 10}, 0), 0);
}

TEST(DuiImageDrawTest, GradientsBlendOnlyTheStripsTheTargetCanShow) {
    // A rectangle 100,000 pixels either side of a 20 x 20 target, its
    // source origin placed so that the target's strips read the source.
    struct Case {
        const char* name;
        bool horizontal;
        RECT clip;  // inside the target; empty: none
        std::uint64_t calls;
        int drawn;  // pixels of the target that took the source
    };
    const Case cases[] = {
        {"V whole target", false, RECT{}, 20, 10 * 20},
        {"H whole target", true, RECT{}, 20, 20 * 10},
        {"V clipped to rows 5..8", false, RECT{0, 5, 20, 8}, 3, 10 * 3},
        {"H clipped to columns 2..3", true, RECT{2, 0, 3, 20}, 1, 1 * 10},
    };
    constexpr int kFar = 100000;
    for (const Case& c : cases) {
        PixelCanvas source(20, 20, kWhite);
        PixelCanvas target(20, 20, 0);
        if (c.clip.right > c.clip.left) {
            IntersectClipRect(target.Dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        }
        const std::uint64_t before = platform::gdi::AlphaBlendCallCount();
        const int last =
            c.horizontal
                ? AlphaGradientH(target.Dc(), source.Dc(), RECT{-kFar, 0, kFar, 10}, POINT{-kFar, 0}, 0, 100)
                : AlphaGradientV(target.Dc(), source.Dc(), RECT{0, -kFar, 10, kFar}, POINT{0, -kFar}, 0, 100);
        EXPECT_EQ(platform::gdi::AlphaBlendCallCount() - before, c.calls) << c.name;
        EXPECT_EQ(target.CountNot(RECT{0, 0, 20, 20}, 0), c.drawn) << c.name;
        // The last strip of the whole rectangle, fading to transparent.
        EXPECT_EQ(last, 0) << c.name;
        // The strip at the target's origin is the middle one of 2 x kFar.
        const int x = c.horizontal ? (c.clip.right > c.clip.left ? c.clip.left : 0) : 0;
        const int y = c.horizontal ? 0 : (c.clip.right > c.clip.left ? c.clip.top : 0);
        const int offset = c.horizontal ? x + kFar : y + kFar;
        EXPECT_EQ(target.Alpha(x, y), static_cast<int>(255 - offset * (255.0 / (2 * kFar)))) << c.name;
    }
}

// A strip whose source reaches past the source's pixels (a control the
// window cuts, blending the window under it) blends the part the source
// holds, at the strip's own alpha; the rest of the strip stays as it was.
TEST(DuiImageDrawTest, AGradientReachingPastItsSourceBlendsWhatTheSourceHolds) {
    struct Case {
        const char* name;
        bool horizontal;
        RECT rect;
        POINT from;
        RECT blended;  // in the target
    };
    const Case cases[] = {
        {"V past the source's right", false, RECT{0, 0, 30, 10}, POINT{10, 2}, RECT{0, 0, 10, 10}},
        {"V before the source's left", false, RECT{0, 0, 30, 10}, POINT{-12, 2}, RECT{12, 0, 30, 10}},
        {"V past both sides", false, RECT{0, 0, 30, 4}, POINT{-5, 0}, RECT{5, 0, 25, 4}},
        {"V rows past the bottom", false, RECT{0, 0, 10, 30}, POINT{0, 8}, RECT{0, 0, 10, 12}},
        {"H past the source's bottom", true, RECT{0, 0, 10, 30}, POINT{2, 10}, RECT{0, 0, 10, 10}},
        {"H before the source's top", true, RECT{0, 0, 10, 30}, POINT{2, -12}, RECT{0, 12, 10, 30}},
        {"H columns past the right", true, RECT{0, 0, 30, 10}, POINT{8, 0}, RECT{0, 0, 12, 10}},
    };
    for (const Case& c : cases) {
        PixelCanvas source(20, 20, kWhite);
        PixelCanvas target(30, 30, 0);
        if (c.horizontal) {
            AlphaGradientH(target.Dc(), source.Dc(), c.rect, c.from, 0, 50);
        } else {
            AlphaGradientV(target.Dc(), source.Dc(), c.rect, c.from, 0, 50);
        }
        const int area = (c.blended.right - c.blended.left) * (c.blended.bottom - c.blended.top);
        EXPECT_EQ(target.CountNot(c.blended, 0), area) << c.name;
        EXPECT_EQ(target.CountNot(RECT{0, 0, 30, 30}, 0), area) << c.name;
        // The strips keep the alphas of the whole rectangle.
        const int n = c.horizontal ? c.rect.right - c.rect.left : c.rect.bottom - c.rect.top;
        const int strip = c.horizontal ? c.blended.left - c.rect.left : c.blended.top - c.rect.top;
        EXPECT_EQ(target.Alpha(c.blended.left, c.blended.top),
                  static_cast<int>(255 - strip * ((255.0 - 127) / n)))
            << c.name;
    }
}

TEST(DuiImageDrawTest, GradientCopiesFromTheSourceOrigin) {
    PixelCanvas source(20, 20, 0xFF000000u);
    source.Set(7, 4, 0xFFFF0000u);
    PixelCanvas target(20, 20, kWhite);
    AlphaGradientH(target.Dc(), source.Dc(), RECT{0, 0, 5, 5}, POINT{5, 2}, 0, 0);
    EXPECT_EQ(target.At(2, 2), 0xFFFF0000u);
    EXPECT_EQ(target.At(3, 2), 0xFF000000u);
    EXPECT_EQ(target.At(5, 2), kWhite);
}

TEST(DuiImageDrawTest, CornerFadeFallsWithDistanceFromTheTopLeftPixel) {
    PixelCanvas source(40, 40, kWhite);
    PixelCanvas target(40, 40, 0);
    // Square of 10 ending at (30 - 2, 35 - 5): pixels (18..27, 20..29).
    AlphaCornerFade(target.Dc(), source.Dc(), 2, 5, 30, 35, 10);
    const struct {
        int i, j;
        int alpha;
    } probes[] = {{0, 0, 255}, {1, 0, 229}, {0, 3, 178}, {3, 4, 127}, {6, 8, 0}, {9, 9, 0}, {9, 0, 25}};
    for (const auto& p : probes) {
        EXPECT_EQ(target.Alpha(18 + p.i, 20 + p.j), p.alpha) << p.i << "," << p.j;
    }
    const RECT box = target.BoundsOfNot(0);
    EXPECT_EQ(box.left, 18);
    EXPECT_EQ(box.top, 20);
    EXPECT_LE(box.right, 28);
    EXPECT_LE(box.bottom, 30);
}

TEST(DuiImageDrawTest, Dib32IsABottomUpScreenDibOfTheRectangle) {
    HBITMAP dib = CreateDib32(RECT{10, 20, 17, 24});
    ASSERT_NE(dib, nullptr);
    DIBSECTION section{};
    ASSERT_EQ(GetObject(dib, sizeof(section), &section), static_cast<int>(sizeof(section)));
    EXPECT_EQ(section.dsBm.bmWidth, 7);
    EXPECT_EQ(section.dsBm.bmHeight, 4);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(section.dsBmih.biHeight, 4);
    EXPECT_EQ(section.dsBmih.biCompression, BI_RGB);
    DeleteObject(dib);
    EXPECT_EQ(CreateDib32(RECT{0, 0, 0, 5}), nullptr);
}

TEST(DuiImageDrawTest, AverageColourOfABitmap) {
    // Left half red, right half (0, 100, 51): the average is (127, 50, 25).
    PixelCanvas canvas(4, 3, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            canvas.Set(x, y, x < 2 ? 0xFFFF0000u : 0xFF006433u);
        }
    }
    CBitmap* bitmap = CBitmap::FromHandle(canvas.Bitmap());
    HDC screen = CreateCompatibleDC(nullptr);
    COLORREF color = 0;
    ASSERT_TRUE(GetAverageColor(screen, *bitmap, SIZE{4, 3}, color));
    EXPECT_EQ(color, RGB(127, 50, 25));
    color = 7;
    EXPECT_FALSE(GetAverageColor(screen, *bitmap, SIZE{0, 3}, color));
    CBitmap none;
    EXPECT_FALSE(GetAverageColor(screen, none, SIZE{4, 3}, color));
    EXPECT_EQ(color, 7u);
    DeleteDC(screen);
}

TEST(DuiImageDrawTest, AlignOffsets) {
    const struct {
        int box, content;
        UINT horizontal, vertical;
        POINT expected;
    } cases[] = {
        {101, 50, DT_CENTER, 0, {25, 0}},           {101, 50, DT_RIGHT, 0, {51, 0}},
        {101, 50, DT_CENTER | DT_RIGHT, 0, {0, 0}}, {101, 50, 0, DT_VCENTER, {0, 25}},
        {101, 50, 0, DT_BOTTOM, {0, 51}},           {101, 50, 0, DT_CENTER, {0, 0}},
        {10, 15, DT_CENTER, DT_VCENTER, {-2, -2}},
    };
    for (const auto& c : cases) {
        POINT offset{99, 99};
        const POINT result =
            GetAlignOffset(offset, c.box, c.box, c.content, c.content, c.horizontal, c.vertical);
        EXPECT_EQ(offset.x, c.expected.x) << c.horizontal << "/" << c.vertical;
        EXPECT_EQ(offset.y, c.expected.y) << c.horizontal << "/" << c.vertical;
        EXPECT_EQ(result.x, offset.x);
        EXPECT_EQ(result.y, offset.y);
    }
}

}  // namespace
