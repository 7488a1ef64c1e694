/*
 * Paints the img control from small generated images and checks chosen pixels, colour counts and
 * the bounds of what was drawn. The tests cover each show mode in turn, then the cached picture
 * that later paints copy, and finally controls built without a layout tag. The source images use
 * flat colour areas, so the colour at a target pixel tells which part of the image was mapped
 * there. Several tests use a canvas larger than the control, so drawing beyond its edges would be
 * seen.
 */
#include <gtest/gtest.h>

#include "platform/gdi/DrawCounts.h"
#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/MadeUpImages.h"
#include "support/PaintedControlFixture.h"
#include "ui/controls/DuiPicture.h"

using test::PixelCanvas;
using testsupport::kBack;
using testsupport::kBlue;
using testsupport::kGreen;
using testsupport::kRed;
using testsupport::kYellow;
using testsupport::Near;

namespace {

class DuiPictureTest : public testsupport::PaintedControlTest {
protected:
    // The result is null if the layout yields no control named pic or one of another type.
    CDuiPicture* LoadPicture(const std::wstring& attributes) {
        const std::wstring layout = L"<layout><img name=\"pic\" " + attributes + L"/></layout>";
        return dynamic_cast<CDuiPicture*>(Load(layout.c_str(), L"pic"));
    }
    void WritePng(const std::string& name, int width, int height,
                  const std::function<std::uint32_t(int, int)>& f) {
        WriteFile(name, test::AsString(test::MakePng(width, height, f)));
    }
};

TEST_F(DuiPictureTest, TagBuildsAPictureWithItsClassNames) {
    CDuiPicture* picture = LoadPicture(L"pos=\"0,0,10,10\"");
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->GetClassName(), L"img");
    EXPECT_STREQ(picture->GetBaseClassName(), L"controlfont");
    EXPECT_TRUE(picture->IsClassName(L"img"));
    EXPECT_TRUE(picture->IsClassName(L"controlfont"));
    EXPECT_TRUE(picture->IsClassName(L"control"));
    EXPECT_FALSE(picture->IsClassName(L"animateimg"));
    // These are the defaults when the layout gives only a position; later tests rely on normal
    // mode being in force without a mode attribute.
    EXPECT_EQ(picture->GetShowMode(), PictureModeNormal);
    EXPECT_EQ(picture->GetFrameSize(), 3);
    EXPECT_EQ(picture->GetImageCount(), 1);
}

TEST_F(DuiPictureTest, AttributeTable) {
    CDuiPicture* picture = LoadPicture(L"pos=\"0,0,10,10\"");
    ASSERT_NE(picture, nullptr);
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT result;
    };
    // The rows run in order on one control. The accepted sizes answer 1, the accepted modes and
    // the alignment 0. Mode names are case-sensitive, so "Tile" is refused, and ratioextrude is
    // the last good mode before the refusals.
    const Case cases[] = {
        {L"framesize", L"7", 1},       {L"width-lt", L"2", 1},     {L"height-lt", L"3", 1},
        {L"width-rb", L"4", 1},        {L"height-rb", L"5", 1},    {L"mode", L"tile", 0},
        {L"mode", L"ratioextrude", 0}, {L"mode", L"Tile", E_FAIL}, {L"mode", L"stretch", E_FAIL},
        {L"unknown", L"1", E_FAIL},    {L"align", L"center", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture->SetAttribute(c.name, c.value, TRUE), c.result)
            << platform::ToUtf8(c.name) << "=" << platform::ToUtf8(c.value);
    }
    // The refused values left the last good mode in place.
    EXPECT_EQ(picture->GetShowMode(), PictureModeRatioExtrude);
    EXPECT_EQ(picture->GetFrameSize(), 7);
}

TEST_F(DuiPictureTest, NormalModePlacesTheImageByAlignment) {
    WritePng("box.png", 10, 6, [](int, int) { return kGreen; });
    struct Case {
        const wchar_t* align;
        RECT bounds;
    };
    // The control is 40 x 30 and the image 10 x 6, drawn unscaled. Centred, it starts at 10 + (40
    // - 10) / 2 = 25 and 10 + (30 - 6) / 2 = 22; at the right and bottom it starts at 50 - 10 = 40
    // and 40 - 6 = 34.
    const Case cases[] = {
        {L"align=\"left\" valign=\"top\"", {10, 10, 20, 16}},
        {L"align=\"center\" valign=\"middle\"", {25, 22, 35, 28}},
        {L"align=\"right\" valign=\"bottom\"", {40, 34, 50, 40}},
    };
    for (const Case& c : cases) {
        CDuiPicture* picture = LoadPicture(std::wstring(L"image=\"box.png\" pos=\"10,10,50,40\" ") + c.align);
        ASSERT_NE(picture, nullptr);
        PixelCanvas canvas(60, 50, kBack);
        Paint(picture, canvas);
        const RECT bounds = canvas.BoundsOfNot(kBack);
        EXPECT_EQ(bounds.left, c.bounds.left) << platform::ToUtf8(c.align);
        EXPECT_EQ(bounds.top, c.bounds.top) << platform::ToUtf8(c.align);
        EXPECT_EQ(bounds.right, c.bounds.right) << platform::ToUtf8(c.align);
        EXPECT_EQ(bounds.bottom, c.bounds.bottom) << platform::ToUtf8(c.align);
    }
}

TEST_F(DuiPictureTest, TransparentPixelsShowTheBackground) {
    // The right half has alpha 0, so the canvas colour must survive there.
    WritePng("holed.png", 10, 10, [](int x, int) { return x < 5 ? kRed : 0x00000000u; });
    CDuiPicture* picture = LoadPicture(L"image=\"holed.png\" pos=\"0,0,10,10\"");
    PixelCanvas canvas(10, 10, kBack);
    Paint(picture, canvas);
    EXPECT_EQ(canvas.At(2, 5), kRed);
    EXPECT_EQ(canvas.At(7, 5), kBack);
}

TEST_F(DuiPictureTest, TileRepeatsWholeCellsAndCutsTheLastOnes) {
    // A red marker pixel at each cell's top-left corner, the rest green.
    WritePng("cell.png", 10, 10, [](int x, int y) { return x == 0 && y == 0 ? kRed : kGreen; });
    CDuiPicture* exact = LoadPicture(L"image=\"cell.png\" mode=\"tile\" pos=\"0,0,30,20\"");
    PixelCanvas canvas(40, 30, kBack);
    Paint(exact, canvas);
    // 30 x 20 holds three by two whole cells, and each cell shows exactly one red marker.
    EXPECT_EQ(canvas.Count(RECT{0, 0, 40, 30}, [](std::uint32_t p) { return p == kRed; }), 6);
    EXPECT_EQ(canvas.BoundsOfNot(kBack).right, 30);
    EXPECT_EQ(canvas.BoundsOfNot(kBack).bottom, 20);

    CDuiPicture* cut = LoadPicture(L"image=\"cell.png\" mode=\"tile\" pos=\"0,0,25,15\"");
    PixelCanvas partial(40, 30, kBack);
    Paint(cut, partial);
    // Cells still start at x 0, 10 and 20 and at y 0 and 10. Cutting takes away their right and
    // bottom parts, so all six markers remain.
    EXPECT_EQ(partial.Count(RECT{0, 0, 40, 30}, [](std::uint32_t p) { return p == kRed; }), 6);
    EXPECT_EQ(partial.At(24, 14), kGreen);
    EXPECT_EQ(partial.At(25, 14), kBack);
    EXPECT_EQ(partial.At(24, 15), kBack);
}

// A small picture over a large control: the cells cost nothing each, or a
// 1 x 1 picture over a full screen cost two million draws at every paint.
TEST_F(DuiPictureTest, ATileFillsTheControlWithoutADrawPerCell) {
    // A red pixel and a transparent one: odd columns show what lies behind.
    WritePng("stripe.png", 2, 1, [](int x, int) { return x == 0 ? kRed : 0u; });
    CDuiPicture* picture = LoadPicture(L"image=\"stripe.png\" mode=\"tile\" pos=\"0,0,301,200\"");
    ASSERT_NE(picture, nullptr);
    PixelCanvas canvas(310, 210, kBack);
    // Only the difference across this one paint is tested, so draws counted earlier do not matter.
    const std::uint64_t before = platform::gdiplus::DrawImageCallCount();
    Paint(picture, canvas);
    // The control spans 151 cells across and 200 down. One image draw at most is allowed for all
    // of them, which rules out a loop that draws each cell.
    EXPECT_LE(platform::gdiplus::DrawImageCallCount() - before, 1u);  // 30,200 cells
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(1, 0), kBack);
    // Even columns are red and odd ones transparent, so 298 and 299 show the two halves of the
    // last whole cell.
    EXPECT_EQ(canvas.At(298, 199), kRed);
    EXPECT_EQ(canvas.At(299, 199), kBack);
    EXPECT_EQ(canvas.At(300, 100), kRed);  // the last cell, cut to its first column
    EXPECT_EQ(canvas.At(301, 100), kBack);
    EXPECT_EQ(canvas.At(0, 200), kBack);
    // The even columns from 0 to 300 make 151 red columns, each 200 pixels high.
    EXPECT_EQ(canvas.Count(RECT{0, 0, 310, 210}, [](std::uint32_t p) { return p == kRed; }), 151 * 200);
}

TEST_F(DuiPictureTest, ExtrudeStretchesTheWholeImage) {
    WritePng("halves.png", 10, 10, [](int x, int) { return x < 5 ? kRed : kBlue; });
    CDuiPicture* picture = LoadPicture(L"image=\"halves.png\" mode=\"extrude\" pos=\"0,0,40,20\"");
    PixelCanvas canvas(50, 30, kBack);
    Paint(picture, canvas);
    // The image grows four times in width, which moves the colour border from x 5 to x 20. The
    // probes keep at least five pixels away from it, so blending at the border does not affect
    // them.
    EXPECT_EQ(canvas.At(2, 10), kRed);
    EXPECT_EQ(canvas.At(15, 18), kRed);
    EXPECT_EQ(canvas.At(25, 1), kBlue);
    EXPECT_EQ(canvas.At(38, 18), kBlue);
    EXPECT_EQ(canvas.BoundsOfNot(kBack).right, 40);
    EXPECT_EQ(canvas.BoundsOfNot(kBack).bottom, 20);
}

// A 12 x 12 skin: 3 x 3 red corners, green edges, blue centre.
std::uint32_t FrameSkin(int x, int y) {
    // Columns 0 to 2 and 9 to 11 are edge columns. A pixel that is in both an edge column and an
    // edge row is a corner.
    const bool edgeX = x < 3 || x >= 9;
    const bool edgeY = y < 3 || y >= 9;
    return edgeX && edgeY ? kRed : (edgeX || edgeY ? kGreen : kBlue);
}

TEST_F(DuiPictureTest, FrameModeKeepsCornersAndStretchesEdgesAndCentre) {
    WritePng("frame.png", 12, 12, FrameSkin);
    CDuiPicture* picture =
        LoadPicture(L"image=\"frame.png\" mode=\"frame\" framesize=\"3\" pos=\"0,0,60,40\"");
    PixelCanvas canvas(60, 40, kBack);
    Paint(picture, canvas);
    struct Probe {
        int x, y;
        std::uint32_t color;
    };
    // The corners keep their 3 pixels, so the right ones start at x 57 and the bottom ones at y
    // 37. The points 5,5 and 54,34 lie just inside the centre and would show an edge colour
    // bleeding into it when the 6 x 6 centre is stretched to 54 x 34.
    const Probe probes[] = {
        {0, 0, kRed},     {2, 2, kRed},    {57, 0, kRed},    {59, 39, kRed},  {0, 37, kRed}, {30, 1, kGreen},
        {30, 38, kGreen}, {1, 20, kGreen}, {58, 20, kGreen}, {30, 20, kBlue}, {5, 5, kBlue}, {54, 34, kBlue},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.x << "," << p.y;
    }
    // The red corners stay 3 x 3: nine red pixels in each.
    EXPECT_EQ(canvas.Count(RECT{0, 0, 60, 40}, [](std::uint32_t p) { return p == kRed; }), 36);
}

// A 20 x 20 skin cut at x 2 and 16, y 3 and 15: each of the nine parts one colour.
std::uint32_t MidSkin(int x, int y) {
    // The cuts leave margins of 2 on the left, 3 at the top, 20 - 16 = 4 on the right and 20 - 15
    // = 5 at the bottom. All four differ, so margins used in the wrong place change the picture.
    const int column = x < 2 ? 0 : (x < 16 ? 1 : 2);
    const int row = y < 3 ? 0 : (y < 15 ? 1 : 2);
    static const std::uint32_t colors[3][3] = {
        {0xFF100000u, 0xFF200000u, 0xFF300000u},
        {0xFF001000u, 0xFF002000u, 0xFF003000u},
        {0xFF000010u, 0xFF000020u, 0xFF000030u},
    };
    return colors[row][column];
}

TEST_F(DuiPictureTest, MidModeUsesFourMargins) {
    WritePng("mid.png", 20, 20, MidSkin);
    // The margins stay unscaled, and the 14 x 12 middle of the image is stretched to 50 - 2 - 4 =
    // 44 by 40 - 3 - 5 = 32.
    CDuiPicture* picture = LoadPicture(
        L"image=\"mid.png\" mode=\"mid\" width-lt=\"2\" height-lt=\"3\" width-rb=\"4\" height-rb=\"5\" "
        L"pos=\"0,0,50,40\"");
    PixelCanvas canvas(50, 40, kBack);
    Paint(picture, canvas);
    struct Probe {
        int x, y;
        std::uint32_t color;
    };
    // Margins in the control: left 2, top 3, right 4 (46..49), bottom 5 (35..39).
    const Probe probes[] = {
        {0, 0, MidSkin(0, 0)},    {1, 2, MidSkin(0, 0)},     {25, 1, MidSkin(8, 0)},
        {46, 0, MidSkin(16, 0)},  {49, 2, MidSkin(16, 0)},   {0, 20, MidSkin(0, 8)},
        {25, 20, MidSkin(8, 8)},  {47, 20, MidSkin(16, 8)},  {1, 35, MidSkin(0, 15)},
        {25, 38, MidSkin(8, 15)}, {49, 39, MidSkin(16, 15)},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.x << "," << p.y;
    }
}

TEST_F(DuiPictureTest, RatioExtrudeKeepsTheAspectAndCentres) {
    WritePng("wide.png", 20, 10, [](int, int) { return kYellow; });
    WritePng("tall.png", 10, 20, [](int, int) { return kYellow; });
    struct Case {
        const wchar_t* attributes;
        RECT bounds;
    };
    // The image's own shape decides which side is fitted. The 20 x 10 image at width 40 becomes 40
    // x 20 and starts at (100 - 20) / 2 = 40. At width 60 it becomes 60 x 30 in a control 20 high,
    // so the excess is cut; fitting it whole would have left it 40 wide.
    const Case cases[] = {
        // A wide image in a tall control: full width, centred vertically.
        {L"image=\"wide.png\" pos=\"0,0,40,100\"", {0, 40, 40, 60}},
        // A tall image in a wide control: full height, centred horizontally.
        {L"image=\"tall.png\" pos=\"0,0,100,40\"", {40, 0, 60, 40}},
        // A wide image in a flat control overflows vertically and is cut.
        {L"image=\"wide.png\" pos=\"0,0,60,20\"", {0, 0, 60, 20}},
    };
    for (const Case& c : cases) {
        CDuiPicture* picture = LoadPicture(std::wstring(L"mode=\"ratioextrude\" ") + c.attributes);
        PixelCanvas canvas(120, 120, kBack);
        Paint(picture, canvas);
        const RECT bounds = canvas.BoundsOfNot(kBack);
        EXPECT_EQ(bounds.left, c.bounds.left) << platform::ToUtf8(c.attributes);
        EXPECT_EQ(bounds.top, c.bounds.top) << platform::ToUtf8(c.attributes);
        EXPECT_EQ(bounds.right, c.bounds.right) << platform::ToUtf8(c.attributes);
        EXPECT_EQ(bounds.bottom, c.bounds.bottom) << platform::ToUtf8(c.attributes);
    }
}

TEST_F(DuiPictureTest, PaintCopiesTheCacheUntilTheModeChanges) {
    WritePng("frame.png", 12, 12, FrameSkin);
    CDuiPicture* picture = LoadPicture(L"image=\"frame.png\" pos=\"0,0,40,40\"");
    PixelCanvas canvas(40, 40, kBack);
    // The first paint fills the cache, including the canvas colour around the image.
    Paint(picture, canvas);
    EXPECT_EQ(canvas.At(30, 30), kBack);  // normal mode: the image covers 12 x 12 only

    // Same mode: nothing to do, no repaint asked.
    Dialog().repaints.clear();
    // The frame size of 9 differs from the default, but in normal mode that does not count as a
    // change.
    EXPECT_EQ(picture->SetShowMode(PictureModeNormal, 9), 0);
    EXPECT_TRUE(Dialog().repaints.empty());
    // The cached frame is copied as it is, whatever lies behind now.
    PixelCanvas other(40, 40, 0xFF000000u);
    Paint(picture, other);
    // The new canvas is black, yet the point outside the image shows the colour of the first
    // canvas, which proves that the copy came from the cache.
    EXPECT_EQ(other.At(30, 30), kBack);

    // A real change answers 1, asks for one repaint and makes the next paint build the picture
    // anew: the corner at 39,39 now lies inside the frame.
    EXPECT_EQ(picture->SetShowMode(PictureModeFrame, 3), 1);
    EXPECT_EQ(Dialog().repaints.size(), 1u);
    Paint(picture, canvas);
    EXPECT_EQ(canvas.At(39, 39), kRed);
    EXPECT_EQ(canvas.At(20, 20), kBlue);

    // Mode 3 again: only a different frame size counts as a change.
    EXPECT_EQ(picture->SetShowMode(PictureModeFrame, 3), 0);
    EXPECT_EQ(picture->SetShowMode(PictureModeFrame, 5), 1);
    EXPECT_EQ(picture->GetFrameSize(), 5);
}

TEST_F(DuiPictureTest, FrameCornersSwitchToMidMode) {
    WritePng("mid.png", 20, 20, MidSkin);
    CDuiPicture* picture = LoadPicture(L"image=\"mid.png\" pos=\"0,0,50,40\"");
    // The arguments are left, top, right and bottom, the same margins that the mid mode test gives
    // as attributes. The call also changes the mode, so no separate SetShowMode is needed.
    EXPECT_EQ(picture->SetFrameCorners(2, 3, 4, 5), 1);
    EXPECT_EQ(picture->GetShowMode(), PictureModeMid);
    PixelCanvas canvas(50, 40, kBack);
    Paint(picture, canvas);
    // The right margin starts at x 46 and the bottom one at y 35, so this point belongs to the
    // bottom-right corner.
    EXPECT_EQ(canvas.At(48, 38), MidSkin(16, 15));
    EXPECT_EQ(canvas.At(25, 20), MidSkin(8, 8));
}

TEST_F(DuiPictureTest, FullConstructorAsTheDialogFramePictureUsesIt) {
    WritePng("frame.png", 12, 12, FrameSkin);
    // The layout has no controls and the result is ignored; the pictures below are built by hand
    // on Dialog().
    Load(L"<layout/>", L"none");
    CDuiPicture picture(nullptr, &Dialog(), 903, CRect(0, 0, 30, 30), TRUE);
    EXPECT_EQ(picture.GetID(), 903);
    EXPECT_EQ(picture.GetImageCount(), 1);
    // Later checks need the image, so the test stops here if it is refused. The accepted value
    // answers 0 because the last argument is FALSE.
    ASSERT_EQ(picture.SetAttribute(L"image", L"frame.png", FALSE), 0);
    EXPECT_EQ(picture.GetFrameWidth(), 12);
    picture.SetShowMode(PictureModeFrame, 3);
    PixelCanvas canvas(30, 30, kBack);
    Paint(&picture, canvas);
    EXPECT_EQ(canvas.At(29, 29), kRed);
    EXPECT_EQ(canvas.At(15, 15), kBlue);

    CDuiPicture hidden(nullptr, &Dialog(), 904, CRect(0, 0, 30, 30), FALSE);
    // This picture gets the same image, so the untouched canvas comes from the FALSE passed to the
    // constructor and not from a missing image.
    hidden.SetAttribute(L"image", L"frame.png", FALSE);
    PixelCanvas untouched(30, 30, kBack);
    Paint(&hidden, untouched);
    EXPECT_EQ(untouched.CountNot(RECT{0, 0, 30, 30}, kBack), 0);
}

TEST_F(DuiPictureTest, WithoutAnImageOnlyTheBackgroundShows) {
    // No test image of this name is written. Extrude would cover the whole control if there were
    // one, so a single changed pixel would reveal a draw.
    CDuiPicture* picture = LoadPicture(L"image=\"missing.png\" mode=\"extrude\" pos=\"0,0,20,20\"");
    PixelCanvas canvas(20, 20, kBack);
    Paint(picture, canvas);
    EXPECT_EQ(canvas.CountNot(RECT{0, 0, 20, 20}, kBack), 0);
}

}  // namespace
