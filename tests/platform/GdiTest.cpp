/*
 * Checks a GDI implementation by what it leaves behind: tests draw through Win32 calls or the MFC
 * wrappers, then read back pixels, region answers, object records and text measurements.
 * PixelCanvas supplies a surface with a DC and a known starting fill, so a pixel that differs from
 * the fill was drawn. Pixel words hold alpha in the top byte, then red, green and blue, while a
 * COLORREF has red lowest, so expected colours go through PixelOf. Text is judged by ink bounds
 * and tolerances, since exact glyph shapes depend on the font in use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/Color.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/gdi/WinGdi.h"
#include "support/ColourProbes.h"
#include "support/PixelCanvas.h"

using test::PixelCanvas;
using testsupport::Channel;
using testsupport::ExpectNear;
using testsupport::kWhite;

namespace {

// The alpha byte is set, which separates drawn black from the word 0 that some canvases start
// with.
constexpr std::uint32_t kBlack = 0xFF000000u;

// Pixel word of an opaque COLORREF.
constexpr std::uint32_t PixelOf(COLORREF color) {
    // RGB(255, 0, 0) is 0x000000FF as a COLORREF and 0xFFFF0000 as a pixel word: red and blue
    // change places and the alpha becomes opaque.
    return platform::gdi::ColorRefToArgb(color);
}

// The height is passed on with its sign, which decides the row order: positive means the bottom
// row comes first in memory, negative the top row. The remaining members stay zero, which BI_RGB
// allows even for the image size.
BITMAPINFO Info32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Rows of a DIB are padded to four bytes. At 32 bits per pixel there is nothing to pad, so a row
// is exactly width words long. The row counts in memory order, not from the top of the picture.
std::uint32_t* DibRow(void* bits, int width, int memoryRow) {
    return static_cast<std::uint32_t*>(bits) + static_cast<std::size_t>(memoryRow) * width;
}

}  // namespace

TEST(GdiTest, FillRectAndFillSolidRectPaintOpaqueColourInsideOnly) {
    PixelCanvas canvas(40, 30, 0);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    RECT rect{5, 6, 15, 16};
    ASSERT_EQ(FillRect(canvas.Dc(), &rect, brush), 1);
    DeleteObject(brush);

    EXPECT_EQ(canvas.At(5, 6), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(14, 15), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(15, 15), 0u) << "right edge is exclusive";
    EXPECT_EQ(canvas.At(14, 16), 0u) << "bottom edge is exclusive";
    // The rectangle is 10 by 10 with its right and bottom edges left out, so 100 pixels differ
    // from the fill. The count also catches paint outside the corners probed above.
    EXPECT_EQ(canvas.CountNot(RECT{0, 0, 40, 30}, 0), 100);

    CDC* dc = CDC::FromHandle(canvas.Dc());
    dc->FillSolidRect(20, 0, 5, 4, RGB(0, 128, 255));
    EXPECT_EQ(canvas.At(22, 2), PixelOf(RGB(0, 128, 255)));
    EXPECT_EQ(dc->GetBkColor(), RGB(0, 128, 255)) << "FillSolidRect leaves the background colour set";
    EXPECT_EQ(GetPixel(canvas.Dc(), 22, 2), RGB(0, 128, 255));
}

TEST(GdiTest, FrameRectDrawsOnePixelBorder) {
    PixelCanvas canvas(20, 20, kWhite);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    RECT rect{2, 3, 12, 10};
    ASSERT_EQ(FrameRect(canvas.Dc(), &rect, brush), 1);
    DeleteObject(brush);

    for (int x = 2; x < 12; ++x) {
        EXPECT_EQ(canvas.At(x, 3), kBlack) << x;
        EXPECT_EQ(canvas.At(x, 9), kBlack) << x;
    }
    for (int y = 3; y < 10; ++y) {
        EXPECT_EQ(canvas.At(2, y), kBlack) << y;
        EXPECT_EQ(canvas.At(11, y), kBlack) << y;
    }
    EXPECT_EQ(canvas.CountNot(RECT{3, 4, 11, 9}, kWhite), 0) << "interior untouched";
    // The frame is 10 wide and 7 high. The top and bottom rows give 20 pixels, and each side adds
    // 5, because its two corners are already counted.
    EXPECT_EQ(canvas.CountNot(RECT{0, 0, 20, 20}, kWhite), 2 * 10 + 2 * 5);
}

TEST(GdiTest, RoundRectRegionContainsCentreButNotCorners) {
    // The last two arguments are the full width and height of the corner ellipse, so the corner
    // radius is 10. Point (2,2) is about 11.3 from the corner's centre at (10,10) and lies
    // outside, while (4,4) is about 8.5 away and lies inside.
    HRGN region = CreateRoundRectRgn(0, 0, 100, 60, 20, 20);
    ASSERT_NE(region, nullptr);
    struct Probe {
        int x, y;
        bool inside;
    };
    for (Probe p : std::vector<Probe>{{50, 30, true},
                                      {0, 0, false},
                                      {99, 0, false},
                                      {0, 59, false},
                                      {99, 59, false},
                                      {2, 2, false},
                                      {10, 0, true},
                                      {0, 10, true},
                                      {0, 30, true},
                                      {99, 30, true},
                                      {100, 30, false},
                                      {50, 60, false},
                                      {4, 4, true}}) {
        EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
    }
    RECT box{};
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 60);

    // What the window layer asks of a window's shape.
    RECT bounds{};
    ASSERT_TRUE(platform::gdi::RegionBounds(region, &bounds));
    EXPECT_EQ(bounds.right, 100);
    EXPECT_TRUE(platform::gdi::RegionContains(region, 50, 1));
    // The rectangles must cover the shape without overlapping, or the sum of their areas would be
    // too large.
    std::vector<RECT> rects = platform::gdi::RegionRectangles(region);
    ASSERT_GT(rects.size(), 1u);
    long area = 0;
    for (const RECT& r : rects)
        area += (r.right - r.left) * (r.bottom - r.top);
    EXPECT_LT(area, 100 * 60);
    // Each rounded corner loses about 21 of its 100 pixels, so the area is near 5914. The lower
    // limit gives away four whole corner squares, which leaves room for different rounding.
    EXPECT_GT(area, 100 * 60 - 4 * 100);
    DeleteObject(region);
}

TEST(GdiTest, CombineRegionModes) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so the result has to be created first, even if it
    // is empty.
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        POINT in, out;
        int complexity;
    };
    // The squares overlap from 5 to 10, so AND gives a plain rectangle, while OR, XOR and DIFF
    // leave shapes that need several. RGN_COPY takes the first region alone, which is why (12,12),
    // found only in the second, must be outside.
    for (Case c : std::vector<Case>{{RGN_AND, {7, 7}, {2, 2}, SIMPLEREGION},
                                    {RGN_OR, {12, 12}, {12, 2}, COMPLEXREGION},
                                    {RGN_XOR, {2, 2}, {7, 7}, COMPLEXREGION},
                                    {RGN_DIFF, {2, 2}, {7, 7}, COMPLEXREGION},
                                    {RGN_COPY, {2, 2}, {12, 12}, SIMPLEREGION}}) {
        EXPECT_EQ(CombineRgn(result, a, b, c.mode), c.complexity) << c.mode;
        EXPECT_TRUE(PtInRegion(result, c.in.x, c.in.y)) << c.mode;
        EXPECT_FALSE(PtInRegion(result, c.out.x, c.out.y)) << c.mode;
    }
    HRGN empty = CreateRectRgn(20, 20, 20, 20);
    EXPECT_EQ(CombineRgn(result, a, empty, RGN_AND), NULLREGION);
    // RGN_OR needs both sources, so a missing one is an error and not an empty region.
    EXPECT_EQ(CombineRgn(result, a, nullptr, RGN_OR), ERROR);
    for (HRGN r : {a, b, result, empty})
        DeleteObject(r);
}

TEST(GdiTest, DibSectionRowOrderFollowsSignOfHeight) {
    struct Case {
        LONG height;
        int memoryRowOfTop;
    };
    // With height 4 the top row of the picture is memory row 3, and with -4 it is row 0. The
    // expression 3 - memoryRowOfTop then names the bottom row in either case.
    for (Case c : {Case{4, 3}, Case{-4, 0}}) {
        SCOPED_TRACE(c.height);
        BITMAPINFO info = Info32(3, c.height);
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(DibRow(bits, 3, 0)[0], 0u) << "DIB sections start zeroed";
        // Drawing reaches the bitmap only while it is selected. The previous one is kept so that
        // it can be put back before the DIB is deleted.
        HGDIOBJ previous = SelectObject(dc, dib);

        // Drawing the picture's top row lands in the row the formula names.
        RECT top{0, 0, 3, 1};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &top, red);
        DeleteObject(red);
        EXPECT_EQ(DibRow(bits, 3, c.memoryRowOfTop)[1], 0xFFFF0000u);
        EXPECT_EQ(DibRow(bits, 3, 3 - c.memoryRowOfTop)[1], 0u);

        // Pixels written directly are read back by drawing calls the same way.
        DibRow(bits, 3, 3 - c.memoryRowOfTop)[2] = 0xFF00FF00u;
        // Row 3 of the picture is the bottom one, whichever way it lies in memory, so the drawing
        // calls have to hide the row order.
        EXPECT_EQ(GetPixel(dc, 2, 3), RGB(0, 255, 0));

        DIBSECTION section{};
        // GetObject returns the number of bytes it filled in, and the larger structure is
        // available because the bitmap was made as a DIB section.
        ASSERT_EQ(GetObject(dib, sizeof(section), &section), static_cast<int>(sizeof(DIBSECTION)));
        EXPECT_EQ(section.dsBm.bmBits, bits);
        EXPECT_EQ(section.dsBmih.biHeight, c.height);

        // GetDIBits gives either row order on request.
        for (LONG asked : {4, -4}) {
            BITMAPINFO out = Info32(3, asked);
            // The filler cannot be mistaken for a copied pixel, so a row that GetDIBits left out
            // would be noticed.
            std::vector<std::uint32_t> copy(12, 0xDEADBEEF);
            EXPECT_EQ(GetDIBits(dc, dib, 0, 4, copy.data(), &out, DIB_RGB_COLORS), 4);
            int topRow = asked > 0 ? 3 : 0;
            EXPECT_EQ(copy[static_cast<std::size_t>(topRow) * 3 + 1], 0xFFFF0000u) << asked;
            EXPECT_EQ(copy[static_cast<std::size_t>(3 - topRow) * 3 + 2], 0xFF00FF00u) << asked;
        }
        SelectObject(dc, previous);
        DeleteObject(dib);
        DeleteDC(dc);
    }
}

TEST(GdiTest, GetDibitsWithoutBufferReportsSize) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 7, 5);
    // The bit count is left at zero and no buffer is passed, which asks GetDIBits to describe the
    // bitmap instead of copying its rows.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_NE(GetDIBits(dc, bitmap, 0, 5, nullptr, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.bmiHeader.biWidth, 7);
    EXPECT_EQ(info.bmiHeader.biHeight, 5);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    BITMAP record{};
    EXPECT_EQ(GetObject(bitmap, sizeof(record), &record), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(record.bmWidth, 7);
    EXPECT_EQ(record.bmBitsPixel, 32);
    // A compatible bitmap offers no direct access to its pixels, unlike a DIB section, so the
    // pointer in the record is null.
    EXPECT_EQ(record.bmBits, nullptr);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(GdiTest, AlphaBlendWithConstantAlphaMixesOpaqueColours) {
    PixelCanvas source(4, 4, PixelOf(RGB(200, 100, 50)));
    for (BYTE alpha : {BYTE{0}, BYTE{1}, BYTE{64}, BYTE{128}, BYTE{200}, BYTE{255}}) {
        PixelCanvas target(4, 4, PixelOf(RGB(0, 0, 255)));
        BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
        ASSERT_TRUE(AlphaBlend(target.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, 4, 4, blend));
        auto mix = [alpha](int s, int d) {
            // Adding 127 before dividing by 255 rounds to the nearest value. For alpha 128, red is
            // (200 * 128 + 127) / 255 = 100 and blue is (50 * 128 + 255 * 127 + 127) / 255 = 152.
            return static_cast<std::uint32_t>((s * alpha + d * (255 - alpha) + 127) / 255);
        };
        std::uint32_t expected = 0xFF000000u | (mix(200, 0) << 16) | (mix(100, 0) << 8) | mix(50, 255);
        ExpectNear(target.At(2, 2), expected);
    }
}

TEST(GdiTest, AlphaBlendConstantAlphaIgnoresSourceAlphaBytes) {
    // Without AC_SRC_ALPHA the source's alpha bytes do not count.
    PixelCanvas source(2, 2, 0x00204060u);
    PixelCanvas target(2, 2, PixelOf(RGB(255, 255, 255)));
    // At a constant of 255 the source replaces the target completely. Its alpha byte is 0, so if
    // that byte were used, the white target would remain.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
    ASSERT_TRUE(AlphaBlend(target.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, 2, 2, blend));
    ExpectNear(target.At(0, 0), 0xFF204060u);
}

TEST(GdiTest, AlphaBlendWithPerPixelAlphaUsesPremultipliedSource) {
    struct Case {
        std::uint32_t source;  // premultiplied
        std::uint32_t target;
        BYTE constant;
    };
    // In the first row, red is 100 at alpha 128 over 10: 100 + 10 * (1 - 128 / 255) is about 105.
    // The colour bytes already contain the alpha, so they are not multiplied by it again. The row
    // of zeros must leave its target unchanged.
    for (Case c : std::vector<Case>{{0x80643219u, 0xFF0A141Eu, 255},
                                    {0x80643219u, 0xFF0A141Eu, 128},
                                    {0x00000000u, 0xFF0A141Eu, 255},
                                    {0xFF102030u, 0xFFFFFFFFu, 255},
                                    {0x40404040u, 0x80402010u, 200}}) {
        PixelCanvas source(3, 3, c.source);
        PixelCanvas target(3, 3, c.target);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, AC_SRC_ALPHA};
        ASSERT_TRUE(AlphaBlend(target.Dc(), 0, 0, 3, 3, source.Dc(), 0, 0, 3, 3, blend));
        // Dst = Src * k + Dst * (1 - SrcAlpha * k), k = constant / 255.
        double k = c.constant / 255.0;
        double sourceAlpha = Channel(c.source, 24) / 255.0 * k;
        std::uint32_t expected = 0;
        // Alpha goes through the same formula as the colours, so an opaque target stays opaque and
        // the half transparent one gets a mixed alpha.
        for (int shift : {0, 8, 16, 24}) {
            double value = Channel(c.source, shift) * k + Channel(c.target, shift) * (1 - sourceAlpha);
            expected |= static_cast<std::uint32_t>(value + 0.5) << shift;
        }
        SCOPED_TRACE(testing::Message() << std::hex << c.source << " over " << c.target);
        ExpectNear(target.At(1, 1), expected);
    }
}

TEST(GdiTest, AlphaBlendRefusesSourceOutsideItsSurface) {
    PixelCanvas source(4, 4, kBlack);
    PixelCanvas target(4, 4, kWhite);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, 0};
    // Columns 1 to 5 would read one past a source that is 4 wide. The call has to fail as a whole,
    // and the count below confirms that no part was drawn.
    EXPECT_FALSE(AlphaBlend(target.Dc(), 0, 0, 4, 4, source.Dc(), 1, 0, 4, 4, blend));
    EXPECT_FALSE(AlphaBlend(target.Dc(), 0, 0, -4, 4, source.Dc(), 0, 0, 4, 4, blend));
    EXPECT_EQ(target.CountNot(RECT{0, 0, 4, 4}, kWhite), 0);
    // An empty strip is fine and draws nothing.
    EXPECT_TRUE(AlphaBlend(target.Dc(), 0, 0, 4, 0, source.Dc(), 0, 0, 4, 0, blend));
}

TEST(GdiTest, AlphaBlendStripsMakeAGradient) {
    // The toolkit's fades blend one-pixel strips with falling alpha.
    PixelCanvas source(255, 2, kBlack);
    PixelCanvas target(255, 2, kWhite);
    for (int i = 0; i < 255; ++i) {
        // Alpha falls by one per column. Column 0 has 255 and becomes black, column 128 has 127
        // and ends at 128 or 0x80, and column 254 has 1 and ends at 254 or 0xFE.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(255 - i), 0};
        ASSERT_TRUE(AlphaBlend(target.Dc(), i, 0, 1, 2, source.Dc(), i, 0, 1, 2, blend));
    }
    EXPECT_EQ(target.At(0, 0), kBlack);
    ExpectNear(target.At(128, 1), 0xFF808080u);
    ExpectNear(target.At(254, 0), 0xFFFEFEFEu);
}

TEST(GdiTest, StretchBltScalesUpAndDown) {
    // A 2 x 2 checker stretched to 8 x 8 keeps its quadrants.
    PixelCanvas source(2, 2, kWhite);
    source.Set(0, 0, kBlack);
    source.Set(1, 1, kBlack);
    PixelCanvas target(8, 8, 0);
    // This mode repeats source pixels without mixing them, so each one becomes a solid 4 by 4
    // block and the counts can be exact.
    SetStretchBltMode(target.Dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(target.Dc(), 0, 0, 8, 8, source.Dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(target.CountNot(RECT{0, 0, 4, 4}, kBlack), 0);
    EXPECT_EQ(target.CountNot(RECT{4, 0, 8, 4}, kWhite), 0);
    EXPECT_EQ(target.CountNot(RECT{0, 4, 4, 8}, kWhite), 0);
    EXPECT_EQ(target.CountNot(RECT{4, 4, 8, 8}, kBlack), 0);

    // HALFTONE averages a 16x reduction: the edge of a white disc drawn at
    // 16 times the size comes out graded, not stepped.
    PixelCanvas big(160, 160, 0);
    HRGN disc = CreateEllipticRgn(0, 0, 160, 160);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRgn(big.Dc(), disc, white);
    PixelCanvas small(10, 10, 0);
    // The call returns the mode it replaces, and BLACKONWHITE is what a new DC starts with.
    EXPECT_EQ(SetStretchBltMode(small.Dc(), HALFTONE), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(small.Dc(), 0, 0, 10, 10, big.Dc(), 0, 0, 160, 160, SRCCOPY));
    EXPECT_EQ(small.At(5, 5), kWhite);
    // This pixel stands for the source block from 0 to 16. Even its nearest corner is about 90
    // from the centre of a disc with radius 80, so nothing white is averaged in.
    EXPECT_EQ(small.At(0, 0), 0u);
    // The surface around the disc is 0, so averaging lowers the alpha along the edge as well.
    // Pixels with an alpha clearly between both ends are the graded ones.
    int graded = small.Count(RECT{0, 0, 10, 10}, [](std::uint32_t p) {
        auto a = p >> 24;
        return a > 16 && a < 240;
    });
    EXPECT_GE(graded, 8);
    DeleteObject(disc);
    DeleteObject(white);
}

TEST(GdiTest, BitBltCopiesAlphaAndHonoursOriginAndClip) {
    PixelCanvas source(10, 10, 0x80402010u);
    PixelCanvas target(20, 20, kWhite);
    SetViewportOrgEx(target.Dc(), 5, 5, nullptr);
    IntersectClipRect(target.Dc(), 0, 0, 4, 4);  // logical: device (5,5)-(9,9)
    // A 10 by 10 copy is asked for, but the clip lets just 4 by 4 pixels through, starting at
    // device point (5,5).
    ASSERT_TRUE(BitBlt(target.Dc(), 0, 0, 10, 10, source.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(target.At(5, 5), 0x80402010u) << "SRCCOPY keeps the alpha byte";
    EXPECT_EQ(target.At(8, 8), 0x80402010u);
    EXPECT_EQ(target.At(9, 9), kWhite) << "outside the clip";
    EXPECT_EQ(target.At(4, 4), kWhite) << "before the origin";
    RECT clipBox{};
    EXPECT_EQ(GetClipBox(target.Dc(), &clipBox), SIMPLEREGION);
    // The clip box is reported in logical coordinates, so it reads 0 to 4 although the area lies
    // at 5 to 9 on the device.
    EXPECT_EQ(clipBox.left, 0);
    EXPECT_EQ(clipBox.right, 4);
}

TEST(GdiTest, BitBltWithinOneSurfaceCopiesOverlappingArea) {
    PixelCanvas canvas(10, 1, kWhite);
    for (int x = 0; x < 5; ++x)
        canvas.Set(x, 0, 0xFF000000u | static_cast<std::uint32_t>(x));
    // The source covers columns 0 to 4 and the target 2 to 6. A simple copy from left to right
    // would overwrite column 2 before reading it and put 0 into column 4 instead of 2.
    ASSERT_TRUE(BitBlt(canvas.Dc(), 2, 0, 5, 1, canvas.Dc(), 0, 0, SRCCOPY));
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(canvas.At(x + 2, 0), 0xFF000000u | static_cast<std::uint32_t>(x));
}

TEST(GdiTest, SaveAndRestoreBringBackClipColoursAndObjects) {
    PixelCanvas canvas(10, 10, kWhite);
    HDC dc = canvas.Dc();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    EXPECT_EQ(previousPen, GetStockObject(BLACK_PEN));
    SetTextColor(dc, RGB(1, 2, 3));
    IntersectClipRect(dc, 0, 0, 1, 1);
    // -1 restores the state saved last and removes it from the stack, which is why the request for
    // level 1 below finds nothing.
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    RECT box{};
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 10);
    EXPECT_FALSE(RestoreDC(dc, 1)) << "nothing left to restore";
    // RestoreDC has already put the black pen back, so this pen is no longer selected when it is
    // deleted.
    DeleteObject(pen);
}

TEST(GdiTest, ClipRegionLimitsFills) {
    PixelCanvas canvas(40, 40, kWhite);
    HRGN round = CreateRoundRectRgn(0, 0, 40, 40, 16, 16);
    // The result describes the shape of the clip: rounded corners cannot be one rectangle, so it
    // is COMPLEXREGION.
    EXPECT_EQ(SelectClipRgn(canvas.Dc(), round), COMPLEXREGION);
    DeleteObject(round);  // the DC keeps its own copy
    RECT all{0, 0, 40, 40};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(canvas.Dc(), &all, blue);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    EXPECT_EQ(canvas.At(20, 20), PixelOf(RGB(0, 0, 255)));
    EXPECT_EQ(canvas.At(20, 0), PixelOf(RGB(0, 0, 255)));
    // A null region removes the clip. The second fill then reaches the corner that the first one
    // had to leave white.
    SelectClipRgn(canvas.Dc(), nullptr);
    FillRect(canvas.Dc(), &all, blue);
    EXPECT_EQ(canvas.At(0, 0), PixelOf(RGB(0, 0, 255)));
    DeleteObject(blue);
}

TEST(GdiTest, ShapesUseSelectedPenAndBrush) {
    PixelCanvas canvas(30, 30, kWhite);
    HDC dc = canvas.Dc();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The right and bottom edges are exclusive, so the border runs along 2 and 11, and column 12
    // keeps the background.
    ASSERT_TRUE(Rectangle(dc, 2, 2, 12, 12));
    EXPECT_EQ(canvas.At(2, 5), PixelOf(RGB(255, 0, 0)));
    EXPECT_EQ(canvas.At(11, 5), PixelOf(RGB(255, 0, 0)));
    EXPECT_EQ(canvas.At(12, 5), kWhite);
    EXPECT_EQ(canvas.At(6, 6), PixelOf(RGB(0, 255, 0)));

    MoveToEx(dc, 15, 20, nullptr);
    LineTo(dc, 25, 20);
    EXPECT_EQ(canvas.At(15, 20), PixelOf(RGB(255, 0, 0)));
    EXPECT_EQ(canvas.At(24, 20), PixelOf(RGB(255, 0, 0)));
    EXPECT_EQ(canvas.At(25, 20), kWhite) << "LineTo leaves out the last pixel";

    POINT triangle[] = {{15, 2}, {28, 2}, {21, 12}};
    // Only the brush changes, so the triangle keeps the red outline. The probe at (21,5) lies well
    // away from the edges and sees the black fill.
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Polygon(dc, triangle, 3));
    EXPECT_EQ(canvas.At(21, 5), kBlack);
    // Pen and brush are put back before they are deleted, because the DC must not be left holding
    // them.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiTest, DrawTextDrawsCjkInsideItsBox) {
    PixelCanvas canvas(200, 60, kWhite);
    HDC dc = canvas.Dc();
    // A negative height asks for the em size without the leading, so 20 pixels here is also the
    // expected width of one full-width character.
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微軟正黑體");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT box{10, 10, 190, 50};
    const wchar_t* text = L"台股加權指數";
    int height = DrawTextW(dc, text, -1, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(height, 20);

    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text, 6, &extent));
    EXPECT_NEAR(extent.cx, 6 * 20, 8) << "CJK glyphs are one em wide";

    RECT ink = canvas.BoundsOfNot(kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    // One pixel of slack is allowed on the right, where smoothing may go slightly beyond the
    // measured width.
    EXPECT_LE(ink.right, 10 + extent.cx + 1);
    EXPECT_LE(ink.bottom, 10 + height);
    // Counts pixels whose green value is below half. At least 180 are needed for six characters,
    // which empty boxes or missing glyphs would hardly reach.
    int dark = canvas.Count(RECT{10, 10, 10 + extent.cx, 10 + height},
                            [](std::uint32_t p) { return Channel(p, 8) < 128; });
    EXPECT_GT(dark, 6 * 30) << "each glyph has real strokes";
    SelectObject(dc, old);
    DeleteObject(font);
}

TEST(GdiTest, DrawTextCalcRectMeasuresWithoutDrawing) {
    PixelCanvas canvas(200, 100, kWhite);
    HDC dc = canvas.Dc();
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
    SelectObject(dc, font);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
    EXPECT_GE(metrics.tmHeight, 16);
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);

    // With DT_SINGLELINE the width of 60 is no limit: measuring widens the rectangle to the text.
    // With DT_WORDBREAK below, the width holds and the height grows instead.
    RECT single{0, 0, 60, 0};
    int singleHeight = DrawTextW(dc, L"one two three four five", -1, &single, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(single.right, 60) << "one line grows as wide as the text";
    EXPECT_NEAR(singleHeight, metrics.tmHeight, 1);

    RECT wrapped{0, 0, 60, 0};
    int wrappedHeight = DrawTextW(dc, L"one two three four five", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_LE(wrapped.right, 60);
    EXPECT_GE(wrappedHeight, 2 * metrics.tmHeight);
    EXPECT_EQ(wrapped.bottom, wrappedHeight);
    RECT broken{0, 0, 200, 0};
    EXPECT_NEAR(DrawTextW(dc, L"up\r\ndown", -1, &broken, DT_CALCRECT | DT_SINGLELINE), metrics.tmHeight, 1)
        << "line breaks do not break a single line";
    RECT twoLines{0, 0, 200, 0};
    EXPECT_GE(DrawTextW(dc, L"up\ndown", -1, &twoLines, DT_CALCRECT), 2 * metrics.tmHeight - 1);
    EXPECT_EQ(canvas.CountNot(RECT{0, 0, 200, 100}, kWhite), 0) << "DT_CALCRECT draws nothing";
    // Selecting a stock font releases the created one, so it can be deleted while the canvas still
    // has its DC.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(GdiTest, DrawTextEndEllipsisKeepsLongTextInsideItsBox) {
    const wchar_t* text = L"A very long caption that cannot fit in the box";
    RECT box{10, 10, 90, 40};
    // Draws on a new canvas each time and returns the right edge of the ink. The canvas is 400
    // wide and the box ends at 90, so text that runs over becomes visible instead of being cut by
    // the surface.
    auto rightmostInk = [&](UINT format) {
        PixelCanvas canvas(400, 50, kWhite);
        HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        HGDIOBJ old = SelectObject(canvas.Dc(), font);
        SetBkMode(canvas.Dc(), TRANSPARENT);
        // DrawTextW takes a rectangle it may change, so it gets a copy and the shared box stays
        // the same for the next call.
        RECT r = box;
        DrawTextW(canvas.Dc(), text, -1, &r, format);
        SelectObject(canvas.Dc(), old);
        DeleteObject(font);
        return canvas.BoundsOfNot(kWhite).right;
    };
    EXPECT_GT(rightmostInk(DT_SINGLELINE | DT_NOCLIP), 200) << "without ellipsis the text runs on";
    EXPECT_LE(rightmostInk(DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS), 90);
    EXPECT_LE(rightmostInk(DT_SINGLELINE), 90) << "clipped to the box";
}

TEST(GdiTest, DrawTextAlignsSingleLineInItsBox) {
    struct Case {
        UINT format;
        double centreX, centreY;  // expected ink centre, within the tolerance
    };
    // Two characters of 16 pixels are about 32 wide. Centred ink is around 100, right-aligned ink
    // around 184 and left-aligned ink around 16, and the tolerance of 6 accepts these for 100, 180
    // and 20.
    for (Case c : std::vector<Case>{{DT_CENTER | DT_VCENTER | DT_SINGLELINE, 100, 50},
                                    {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 180, 88},
                                    {DT_LEFT | DT_TOP | DT_SINGLELINE, 20, 12}}) {
        PixelCanvas canvas(200, 100, kWhite);
        HFONT font = CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微軟正黑體");
        HGDIOBJ old = SelectObject(canvas.Dc(), font);
        RECT box{0, 0, 200, 100};
        SetBkMode(canvas.Dc(), TRANSPARENT);
        DrawTextW(canvas.Dc(), L"頁頁", -1, &box, c.format);
        RECT ink = canvas.BoundsOfNot(kWhite);
        EXPECT_NEAR((ink.left + ink.right) / 2.0, c.centreX, 6) << c.format;
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, c.centreY, 6) << c.format;
        SelectObject(canvas.Dc(), old);
        DeleteObject(font);
    }
}

TEST(GdiTest, DrawTextPrefixAndOpaqueBackground) {
    PixelCanvas canvas(120, 30, kWhite);
    HDC dc = canvas.Dc();
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 0));
    RECT box{0, 0, 120, 30};
    // DT_CALCRECT writes the measured size into the rectangle, so both measurements work on copies
    // and the full box remains for the drawing below.
    RECT measured = box;
    DrawTextW(dc, L"&&A", -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    RECT plain = box;
    // DT_NOPREFIX takes the ampersand literally, so this gives the width that the doubled one must
    // have once the prefix is processed.
    DrawTextW(dc, L"&A", -1, &plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(measured.right, plain.right) << "&& shows one ampersand";

    DrawTextW(dc, L"Text", -1, &box, DT_SINGLELINE);
    EXPECT_EQ(canvas.At(1, 1), PixelOf(RGB(255, 255, 0))) << "OPAQUE fills behind the run";
    EXPECT_EQ(canvas.At(110, 1), kWhite) << "only behind the run";
}

TEST(GdiTest, FontsKeepTheirLogFontAndScaleWithHeight) {
    LOGFONTW log{};
    log.lfHeight = -24;
    log.lfWeight = FW_BOLD;
    log.lfItalic = 1;
    log.lfUnderline = 1;
    std::wcscpy(log.lfFaceName, L"新細明體");
    HFONT font = CreateFontIndirectW(&log);
    LOGFONTW back{};
    ASSERT_EQ(GetObject(font, sizeof(back), &back), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(back.lfHeight, -24);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_STREQ(back.lfFaceName, L"新細明體");

    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    SIZE big{};
    GetTextExtentPoint32W(dc, L"字字", 2, &big);
    HFONT small = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"新細明體");
    SelectObject(dc, small);
    SIZE little{};
    GetTextExtentPoint32W(dc, L"字字", 2, &little);
    // The heights are 24 and 12, so the widths should be in the ratio of two to one, with 3 pixels
    // left for rounding.
    EXPECT_NEAR(big.cx, 2 * little.cx, 3);

    // A positive height is the cell height: its line is about that tall.
    HFONT cell = CreateFontW(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    SelectObject(dc, cell);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    EXPECT_NEAR(metrics.tmHeight, 30, 2);
    // The cell height includes the space above the em, so the em itself must be smaller than the
    // 30 pixels asked for.
    EXPECT_GT(metrics.tmInternalLeading, 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    // The DC goes first because the last font is still selected in it. After that the fonts are
    // free to be deleted.
    DeleteDC(dc);
    for (HFONT f : {font, small, cell})
        DeleteObject(f);
}

TEST(GdiTest, UnderlineAndStrikeoutAddStrokes) {
    // Returns both the ink bounds and the number of inked pixels, since an underline shows in the
    // bounds, while a strike line crosses the letters and shows only in the count.
    auto inkBox = [](BYTE underline, BYTE strikeOut) {
        PixelCanvas canvas(100, 40, kWhite);
        HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, underline, strikeOut, 0, 0, 0, 0, 0, L"Arial");
        HGDIOBJ old = SelectObject(canvas.Dc(), font);
        SetBkMode(canvas.Dc(), TRANSPARENT);
        // The letter "o" has no part below the baseline, so extra ink at the bottom can come only
        // from the underline.
        TextOutW(canvas.Dc(), 5, 5, L"ooo", 3);
        SelectObject(canvas.Dc(), old);
        DeleteObject(font);
        return std::pair{canvas.BoundsOfNot(kWhite), canvas.CountNot(RECT{0, 0, 100, 40}, kWhite)};
    };
    auto [plain, plainCount] = inkBox(0, 0);
    auto [underlined, underlinedCount] = inkBox(1, 0);
    auto [struck, struckCount] = inkBox(0, 1);
    EXPECT_GT(underlined.bottom, plain.bottom) << "the underline sits below the letters";
    EXPECT_GT(struckCount, plainCount) << "the strike line adds pixels";
    EXPECT_EQ(struck.bottom, plain.bottom);
}

TEST(GdiTest, DeletedOrForeignHandlesAreRefused) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_TRUE(DeleteObject(brush));
    // The second call gets a handle whose object is gone and has to refuse it, and GetObject below
    // must report 0 bytes for it.
    EXPECT_FALSE(DeleteObject(brush));
    LOGBRUSH log{};
    EXPECT_EQ(GetObject(brush, sizeof(log), &log), 0);
    int local = 0;
    // This address was never handed out as a handle, so it must be refused without being treated
    // as an object.
    EXPECT_FALSE(DeleteObject(&local));
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(WHITE_BRUSH)), nullptr);
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects ignore deletion";
    EXPECT_NE(GetObjectType(GetStockObject(WHITE_BRUSH)), 0u);
}

TEST(GdiTest, BitmapDeletedWhileSelectedStaysUsableByItsDc) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Deleting ends the handle at once, but the DC still draws into the bitmap. The pixels
    // therefore have to live until it is deselected, as the fill and the reads below show.
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "the handle is gone";
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0)) << "compatible bitmaps start black";
    RECT all{0, 0, 4, 4};
    EXPECT_EQ(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST(GdiTest, MfcWrappersSelectAndRestoreObjects) {
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, 16, 8));
    // The previous bitmap has to be put back before the end of the test: locals are destroyed in
    // reverse order, so the bitmap goes away before the DC that would still hold it.
    CBitmap* previous = memory.SelectObject(&bitmap);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(memory.GetCurrentBitmap()->GetSafeHandle(), bitmap.GetSafeHandle());
    BITMAP record{};
    bitmap.GetBitmap(&record);
    EXPECT_EQ(record.bmWidth, 16);

    CBrush red(RGB(255, 0, 0));
    CRect rect(0, 0, 16, 8);
    memory.FillRect(&rect, &red);
    EXPECT_EQ(memory.GetPixel(3, 3), RGB(255, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* oldPen = memory.SelectObject(&pen);
    memory.MoveTo(0, 0);
    // The end point is left out, so ending at 16 covers the row up to column 15.
    memory.LineTo(16, 0);
    EXPECT_EQ(memory.GetPixel(5, 0), RGB(0, 0, 255));
    memory.SelectObject(oldPen);

    CRgn region;
    region.CreateRoundRectRgn(0, 0, 16, 8, 4, 4);
    EXPECT_TRUE(region.PtInRegion(8, 4));
    EXPECT_FALSE(region.PtInRegion(CPoint(0, 0)));

    CSize extent = memory.GetTextExtent(CString(L"Hi"));
    EXPECT_GT(extent.cx, 0);
    memory.SelectObject(previous);
    EXPECT_TRUE(CDC::FromHandle(memory.GetSafeHdc()) != nullptr);
}

TEST(GdiTest, SurfaceDcDrawsIntoCallerPixels) {
    // How a window hands its pixel buffer to painting code.
    std::vector<std::uint32_t> pixels(8 * 4, 0);
    // The last argument is the length of a row in bytes, 8 pixels of 4 bytes. The DC draws
    // straight into the vector, which must neither move nor be released before DeleteDC.
    HDC dc = platform::gdi::CreateSurfaceDC(reinterpret_cast<BYTE*>(pixels.data()), 8, 4, 8 * 4);
    ASSERT_NE(dc, nullptr);
    RECT rect{2, 1, 4, 3};
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The index is row times width plus column, so this is the top left pixel of the filled
    // rectangle.
    EXPECT_EQ(pixels[1 * 8 + 2], kWhite);
    EXPECT_EQ(pixels[0], 0u);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr) << "a window DC takes no bitmap";
    DeleteObject(bitmap);
    DeleteDC(memory);
    DeleteDC(dc);
}

TEST(GdiTest, RectHelpersFollowUser32) {
    CRect a(0, 0, 10, 10);
    CRect b(5, 5, 15, 15);
    EXPECT_EQ(a & b, CRect(5, 5, 10, 10));
    EXPECT_EQ(a | b, CRect(0, 0, 15, 15));
    CRect none;
    // Rectangles that do not meet give FALSE and set the result to zero, so it must not be used as
    // if it kept an earlier value.
    EXPECT_FALSE(none.IntersectRect(&a, CRect(20, 20, 30, 30)));
    EXPECT_TRUE(none.IsRectNull());
    EXPECT_TRUE(a.PtInRect(CPoint(9, 9)));
    EXPECT_FALSE(a.PtInRect(CPoint(10, 5)));
    // Both sides move inwards, so the width drops by 2 and the height by 4, giving (1, 2) to (9,
    // 8).
    a.DeflateRect(1, 2);
    EXPECT_EQ(a, CRect(1, 2, 9, 8));
    EXPECT_EQ(a.Width(), 8);
    // The two coordinates are packed as 16-bit halves and have to be read back with their sign.
    // Otherwise -3 would come out as 65533, which matters for points left of or above the origin.
    EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELPARAM(static_cast<WORD>(-3), 7))), CPoint(-3, 7));
}
