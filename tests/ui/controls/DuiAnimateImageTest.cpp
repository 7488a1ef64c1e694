#include <gtest/gtest.h>

#include <malloc.h>

#include "platform/display/Surface.h"
#include "platform/file/BoundedFile.h"
#include "platform/string/Encoding.h"
#include "support/ContainerDialogTest.h"
#include "support/FileStamps.h"
#include "support/MadeUpImages.h"
#include "support/PaintedControlFixture.h"
#include "ui/controls/DuiAnimateImage.h"
#include "ui/toolkit/DuiSystem.h"

using test::Bytes;
using test::PixelCanvas;
using testsupport::kBack;

namespace {

constexpr std::uint32_t kGifRed = test::kGifColors[0];
constexpr std::uint32_t kGifGreen = test::kGifColors[1];
constexpr std::uint32_t kGifBlue = test::kGifColors[2];

// The parts of a GIF made by test::MakeGif: header with screen descriptor
// and 4-colour table, then per frame its graphic control extension and its
// image block (descriptor and data).
struct GifParts {
    Bytes header;
    std::vector<std::pair<Bytes, Bytes>> frames;
};

GifParts SplitMadeUpGif(const Bytes& gif) {
    GifParts parts;
    parts.header.assign(gif.begin(), gif.begin() + 25);
    std::size_t at = 25;
    while (gif[at] == 0x21) {
        Bytes control(gif.begin() + at, gif.begin() + at + 8);
        std::size_t end = at + 8 + 10 + 1;  // descriptor, LZW code size
        while (gif[end] != 0) {
            end += gif[end] + 1u;
        }
        ++end;
        parts.frames.emplace_back(control, Bytes(gif.begin() + at + 8, gif.begin() + end));
        at = end;
    }
    return parts;
}

Bytes Join(const std::vector<Bytes>& pieces) {
    Bytes all;
    for (const Bytes& piece : pieces) {
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

const Bytes kComment = {0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00};
const Bytes kApplication = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                            'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
const Bytes kTrailer = {0x3B};

// The same GIF with every colour table moved from the header into the
// image descriptors (local tables).
Bytes WithLocalTables(const GifParts& parts) {
    Bytes header(parts.header.begin(), parts.header.begin() + 13);
    const Bytes table(parts.header.begin() + 13, parts.header.end());
    header[10] = 0x00;
    std::vector<Bytes> pieces{header};
    for (const auto& [control, image] : parts.frames) {
        Bytes local(image.begin(), image.begin() + 10);
        local[9] = 0x81;
        local.insert(local.end(), table.begin(), table.end());
        local.insert(local.end(), image.begin() + 10, image.end());
        pieces.push_back(control);
        pieces.push_back(local);
    }
    pieces.push_back(kTrailer);
    return Join(pieces);
}

class DuiAnimateImageTest : public testsupport::PaintedControlTest {
protected:
    CDuiAnimateImage* LoadAnimation(const std::wstring& attributes) {
        const std::wstring layout =
            L"<layout><animateimg name=\"a\" pos=\"0,0,20,10\" " + attributes + L"/></layout>";
        return dynamic_cast<CDuiAnimateImage*>(Load(layout.c_str(), L"a"));
    }
    void WriteGif(const std::string& name, const std::vector<test::GifFrame>& frames, int width = 20,
                  int height = 10) {
        WriteFile(name, test::AsString(test::MakeGif(width, height, frames)));
    }
    // Three whole-screen frames: red, green, blue.
    void WriteTrafficGif() { WriteGif("lights.gif", {{0, 10}, {1, 0}, {2, 20}}); }
    static std::uint32_t Shown(CDuiAnimateImage* image) {
        PixelCanvas canvas(20, 10, kBack);
        Paint(image, canvas);
        return canvas.At(10, 5);
    }
    // Ticks until the index moves; returns how many ticks that took (0 when
    // it did not move within the limit).
    static int TicksToAdvance(CDuiAnimateImage* image, int limit = 50) {
        const int start = image->GetCurrentIndex();
        for (int tick = 1; tick <= limit; ++tick) {
            const BOOL repaint = image->OnControlTimer();
            if (image->GetCurrentIndex() != start) {
                EXPECT_TRUE(repaint);
                return tick;
            }
            EXPECT_FALSE(repaint);
        }
        return 0;
    }
};

TEST_F(DuiAnimateImageTest, TagBuildsAnAnimatedImage) {
    CDuiAnimateImage* image = LoadAnimation(L"");
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->GetClassName(), L"animateimg");
    EXPECT_STREQ(image->GetBaseClassName(), L"controlfont");
    EXPECT_TRUE(image->IsClassName(L"animateimg"));
    EXPECT_TRUE(image->IsClassName(L"controlfont"));
    EXPECT_TRUE(image->IsClassName(L"control"));
    EXPECT_EQ(image->GetMaxIndex(), 10);
    EXPECT_EQ(image->GetImageCount(), 10);
    EXPECT_EQ(image->GetTimerCount(), 5);
    EXPECT_FALSE(image->IsRunning());
}

TEST_F(DuiAnimateImageTest, DelaysBecomeTicksOfThirtyMilliseconds) {
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 1},  {1, 1},  {3, 1},
                                         {4, 2},  {10, 4}, {20, 7}, {100, 34}};
    for (const auto& [delay, ticks] : cases) {
        EXPECT_EQ(CDuiAnimateImage::TicksForDelay(delay), ticks) << delay;
    }
}

TEST_F(DuiAnimateImageTest, GifIsSplitIntoFramesWithTheirDelays) {
    WriteTrafficGif();
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"lights.gif\"");
    ASSERT_TRUE(image->IsGif());
    ASSERT_EQ(image->GetFrames().size(), 3u);
    EXPECT_EQ(image->GetMaxIndex(), 3);
    EXPECT_EQ(image->GetTimerCount(), 4);
    EXPECT_EQ(image->GetFrameWidth(), 20);
    EXPECT_EQ(image->GetImageHeight(), 10);
    const int delays[] = {10, 0, 20};
    for (std::size_t i = 0; i < 3; ++i) {
        const GifFrame& frame = image->GetFrames()[i];
        EXPECT_NE(frame.image, nullptr) << i;
        EXPECT_EQ(frame.delay, delays[i]) << i;
        EXPECT_EQ(frame.width, 20) << i;
        EXPECT_EQ(frame.height, 10) << i;
    }
}

TEST_F(DuiAnimateImageTest, TimerTicksAdvanceTheFrameByItsDelay) {
    WriteTrafficGif();
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"lights.gif\" run=\"1\"");
    ASSERT_TRUE(image->IsRunning());
    EXPECT_EQ(Shown(image), kGifRed);
    EXPECT_EQ(TicksToAdvance(image), 4);  // delay 10
    EXPECT_EQ(image->GetCurrentIndex(), 1);
    EXPECT_EQ(Shown(image), kGifGreen);
    EXPECT_EQ(TicksToAdvance(image), 1);  // delay 0
    EXPECT_EQ(Shown(image), kGifBlue);
    EXPECT_EQ(TicksToAdvance(image), 7);  // delay 20, then back to the first frame
    EXPECT_EQ(image->GetCurrentIndex(), 0);
    EXPECT_EQ(Shown(image), kGifRed);
}

TEST_F(DuiAnimateImageTest, AFrameTickRepaintsFromTheCache) {
    WriteTrafficGif();
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"lights.gif\" run=\"1\" timer-count=\"1\"");
    Shown(image);
    Dialog().repaints.clear();
    ASSERT_TRUE(image->OnControlTimer());
    ASSERT_EQ(Dialog().repaints.size(), 1u);
    EXPECT_EQ(Dialog().repaints[0], CRect(0, 0, 20, 10));
    EXPECT_TRUE(image->GetUpdate());  // the rendered frames stay current
    EXPECT_EQ(Shown(image), kGifGreen);
}

TEST_F(DuiAnimateImageTest, RunStartsOnlyWithOneAndNotWhileDisabled) {
    WriteTrafficGif();
    struct Case {
        const wchar_t* attributes;
        HRESULT result;
        bool running;
    };
    const Case cases[] = {
        {L"run=\"1\"", 1, true},
        {L"run=\"true\"", 1, false},
        {L"run=\"0\"", 1, false},
        {L"disable=\"1\" run=\"1\"", 1, false},
    };
    for (const Case& c : cases) {
        CDuiAnimateImage* image = LoadAnimation(std::wstring(L"img-gif=\"lights.gif\" ") + c.attributes);
        EXPECT_EQ(image->IsRunning() ? true : false, c.running) << platform::ToUtf8(c.attributes);
        EXPECT_EQ(TicksToAdvance(image, 10) != 0, c.running) << platform::ToUtf8(c.attributes);
    }
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"lights.gif\"");
    EXPECT_EQ(image->SetAttribute(L"run", L"", TRUE), E_FAIL);
    EXPECT_EQ(image->SetAttribute(L"run", L"1", FALSE), 0);
    EXPECT_TRUE(image->IsRunning());
}

TEST_F(DuiAnimateImageTest, HiddenControlDoesNotTick) {
    WriteTrafficGif();
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"lights.gif\" run=\"1\" timer-count=\"1\" show=\"0\"");
    EXPECT_EQ(TicksToAdvance(image, 10), 0);
}

TEST_F(DuiAnimateImageTest, ImageStripCyclesItsCells) {
    WriteFile("strip.png", test::AsString(test::MakePng(30, 10, [](int x, int) {
                  return x < 10 ? kGifRed : (x < 20 ? kGifGreen : kGifBlue);
              })));
    CDuiAnimateImage* image =
        LoadAnimation(L"image=\"strip.png\" maxindex=\"3\" timer-count=\"2\" run=\"1\" align=\"center\"");
    EXPECT_FALSE(image->IsGif());
    EXPECT_EQ(image->GetMaxIndex(), 3);
    EXPECT_EQ(image->GetFrameWidth(), 10);
    PixelCanvas canvas(20, 10, kBack);
    Paint(image, canvas);
    EXPECT_EQ(canvas.At(4, 5), kBack);  // a 10-pixel cell centred in 20
    EXPECT_EQ(canvas.At(5, 5), kGifRed);
    EXPECT_EQ(canvas.At(14, 5), kGifRed);
    EXPECT_EQ(canvas.At(15, 5), kBack);
    const std::uint32_t order[] = {kGifGreen, kGifBlue, kGifRed};
    for (std::uint32_t color : order) {
        EXPECT_EQ(TicksToAdvance(image), 2);
        EXPECT_EQ(Shown(image), color);
    }
}

TEST_F(DuiAnimateImageTest, MaxIndexIsBoundedByTheGifAndNeedsAnImage) {
    WriteTrafficGif();
    WriteFile("strip.png", test::AsString(test::MakeSolidPng(40, 10, kGifRed)));
    CDuiAnimateImage* bare = LoadAnimation(L"img-gif=\"lights.gif\"");
    EXPECT_EQ(bare->SetAttribute(L"maxindex", L"2", TRUE), E_FAIL);  // no control image
    EXPECT_EQ(bare->GetMaxIndex(), 3);

    CDuiAnimateImage* image = LoadAnimation(L"image=\"strip.png\" img-gif=\"lights.gif\"");
    EXPECT_EQ(image->SetAttribute(L"maxindex", L"", TRUE), E_FAIL);
    EXPECT_EQ(image->SetAttribute(L"maxindex", L"9", TRUE), 1);
    EXPECT_EQ(image->GetMaxIndex(), 3);
    EXPECT_EQ(image->SetAttribute(L"maxindex", L"2", FALSE), 0);
    EXPECT_EQ(image->GetMaxIndex(), 2);
    EXPECT_EQ(image->SetAttribute(L"maxindex", L"0", TRUE), E_FAIL);
    EXPECT_EQ(image->GetMaxIndex(), 2);
}

TEST_F(DuiAnimateImageTest, FramesStopWhereTogetherTheyWouldPassOneDecodedPicture) {
    // Every frame decodes to the whole logical screen: six one-pixel frames on
    // a 2048 x 2048 screen (4 M pixels each) are built only while the frames
    // together stay within 16 M pixels, the most one decoded picture may hold.
    std::vector<test::GifFrame> frames;
    for (int i = 0; i < 6; ++i) {
        frames.push_back(test::GifFrame{i % 3, 10, 0, 0, 1, 1});
    }
    Bytes gif = test::MakeGif(20, 10, frames);
    gif[6] = 0x00;  // screen width 2048
    gif[7] = 0x08;
    gif[8] = 0x00;  // screen height 2048
    gif[9] = 0x08;
    WriteFile("wide.gif", test::AsString(gif));
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"wide.gif\" run=\"1\"");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsGif());
    EXPECT_EQ(image->GetFrames().size(), 4u);
    EXPECT_EQ(image->GetMaxIndex(), 4);
    for (int frame = 1; frame <= 4; ++frame) {
        EXPECT_GT(TicksToAdvance(image), 0);
        EXPECT_EQ(image->GetCurrentIndex(), frame % 4);
    }
}

TEST_F(DuiAnimateImageTest, ExtensionsInsideAFrameStayWithIt) {
    const GifParts parts = SplitMadeUpGif(test::MakeGif(20, 10, {{0, 10}, {1, 5}}));
    ASSERT_EQ(parts.frames.size(), 2u);
    const Bytes gif = Join({parts.header, kApplication, parts.frames[0].first, kComment, kApplication,
                            parts.frames[0].second, kComment, parts.frames[1].first, kComment,
                            parts.frames[1].second, kTrailer});
    WriteFile("extended.gif", test::AsString(gif));
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"extended.gif\" run=\"1\"");
    ASSERT_EQ(image->GetFrames().size(), 2u);
    EXPECT_EQ(image->GetFrames()[0].delay, 10);
    EXPECT_EQ(image->GetFrames()[1].delay, 5);
    EXPECT_NE(image->GetFrames()[0].image, nullptr);
    EXPECT_NE(image->GetFrames()[1].image, nullptr);
    EXPECT_EQ(Shown(image), kGifRed);
    TicksToAdvance(image);
    EXPECT_EQ(Shown(image), kGifGreen);
}

TEST_F(DuiAnimateImageTest, GifWithoutGlobalTableAfterOneWithIt) {
    WriteTrafficGif();
    const GifParts parts = SplitMadeUpGif(test::MakeGif(20, 10, {{2, 3}, {0, 6}}));
    WriteFile("local.gif", test::AsString(WithLocalTables(parts)));
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"lights.gif\"");
    ASSERT_EQ(image->GetFrames().size(), 3u);
    ASSERT_EQ(image->SetAttribute(L"img-gif", L"local.gif", FALSE), 0);
    ASSERT_EQ(image->GetFrames().size(), 2u);
    EXPECT_EQ(image->GetMaxIndex(), 2);
    EXPECT_EQ(image->GetFrames()[0].delay, 3);
    EXPECT_EQ(Shown(image), kGifBlue);
}

TEST_F(DuiAnimateImageTest, FramesKeepTheirPlaceOnTheScreen) {
    // A full blue frame, then a 5 x 4 red patch at (10, 2) drawn alone over
    // the background (earlier frames are not composed under it).
    WriteGif("patch.gif", {{2, 10}, {0, 10, 10, 2, 5, 4}});
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"patch.gif\" index=\"1\"");
    const GifFrame& patch = image->GetFrames()[1];
    EXPECT_EQ(patch.left, 10);
    EXPECT_EQ(patch.top, 2);
    EXPECT_EQ(patch.width, 5);
    EXPECT_EQ(patch.height, 4);
    PixelCanvas canvas(20, 10, kBack);
    Paint(image, canvas);
    EXPECT_EQ(canvas.At(10, 2), kGifRed);
    EXPECT_EQ(canvas.At(14, 5), kGifRed);
    const RECT bounds = canvas.BoundsOfNot(kBack);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 2);
    EXPECT_EQ(bounds.right, 15);
    EXPECT_EQ(bounds.bottom, 6);

    // Stretched to a control twice the screen size, the patch doubles.
    CDuiAnimateImage* stretched =
        dynamic_cast<CDuiAnimateImage*>(Load(L"<layout><animateimg name=\"a\" pos=\"0,0,40,20\" "
                                             L"img-gif=\"patch.gif\" index=\"1\" gif-extrude=\"1\"/>"
                                             L"</layout>",
                                             L"a"));
    PixelCanvas large(40, 20, kBack);
    Paint(stretched, large);
    const RECT doubled = large.BoundsOfNot(kBack);
    EXPECT_EQ(doubled.left, 20);
    EXPECT_EQ(doubled.top, 4);
    EXPECT_EQ(doubled.right, 30);
    EXPECT_EQ(doubled.bottom, 12);
}

TEST_F(DuiAnimateImageTest, FramesKeptInStripsDrawEachInItsPlace) {
    // 40 patches on a 2,000 x 4 screen: sixteen frames share a strip, so the
    // frames lie in three strips; each draws its own patch alone.
    std::vector<test::GifFrame> frames;
    for (int i = 0; i < 40; ++i) {
        frames.push_back(test::GifFrame{i % 3, 5, i * 45 + i % 7, i % 2, 30, 3});
    }
    WriteGif("strips.gif", frames, 2000, 4);
    auto* image = dynamic_cast<CDuiAnimateImage*>(
        Load(L"<layout><animateimg name=\"a\" pos=\"0,0,2000,4\" img-gif=\"strips.gif\"/></layout>", L"a"));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetFrames().size(), 40u);
    for (int i = 0; i < 40; ++i) {
        image->SetAttribute(L"index", std::to_wstring(i).c_str(), FALSE);
        PixelCanvas canvas(2000, 4, kBack);
        Paint(image, canvas);
        const RECT bounds = canvas.BoundsOfNot(kBack);
        EXPECT_EQ(bounds.left, i * 45 + i % 7) << i;
        EXPECT_EQ(bounds.right, i * 45 + i % 7 + 30) << i;
        EXPECT_EQ(bounds.top, i % 2) << i;
        EXPECT_EQ(bounds.bottom, i % 2 + 3) << i;
        EXPECT_EQ(canvas.At(i * 45 + i % 7 + 15, 2), test::kGifColors[i % 3]) << i;
    }
}

// A frame keeps its own pixels, not its logical screen's: GIFs of a few
// bytes naming a 2,048 x 1,024 screen with 1 x 1 frames held 24 MB each.
TEST_F(DuiAnimateImageTest, SmallFramesOnALargeScreenKeepOnlyTheirOwnPixels) {
    constexpr int kGifs = 4;
    for (int i = 0; i < kGifs; ++i) {
        WriteGif("dot" + std::to_string(i) + ".gif",
                 {{0, 5, 3 + i, 2, 1, 1}, {1, 5, 4 + i, 2, 1, 1}, {2, 5, 5 + i, 3, 1, 1}}, 2048, 1024 - i);
    }
    std::wstring layout = L"<layout>";
    for (int i = 0; i < kGifs; ++i) {
        layout += L"<animateimg name=\"a" + std::to_wstring(i) + L"\" pos=\"0,0,20,10\" img-gif=\"dot" +
                  std::to_wstring(i) + L".gif\" run=\"1\"/>";
    }
    layout += L"</layout>";
    const std::size_t heapBefore = ::mallinfo2().uordblks + ::mallinfo2().hblkhd;
    Load(layout.c_str(), L"a0");
    const std::size_t heapAfter = ::mallinfo2().uordblks + ::mallinfo2().hblkhd;
    EXPECT_LT(static_cast<std::int64_t>(heapAfter) - static_cast<std::int64_t>(heapBefore), 1 << 20);
    for (int i = 0; i < kGifs; ++i) {
        SCOPED_TRACE(i);
        auto* image = dynamic_cast<CDuiAnimateImage*>(Dialog().Find((L"a" + std::to_wstring(i)).c_str()));
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->IsGif());
        ASSERT_EQ(image->GetFrames().size(), 3u);
        // Each frame draws its one pixel in its place on the screen.
        for (int index = 0; index < 3; ++index) {
            image->SetAttribute(L"index", std::to_wstring(index).c_str(), FALSE);
            PixelCanvas canvas(20, 10, kBack);
            Paint(image, canvas);
            const RECT bounds = canvas.BoundsOfNot(kBack);
            EXPECT_EQ(bounds.left, 3 + i + index) << index;
            EXPECT_EQ(bounds.top, index == 2 ? 3 : 2) << index;
            EXPECT_EQ(bounds.right - bounds.left, 1) << index;
            EXPECT_EQ(bounds.bottom - bounds.top, 1) << index;
            EXPECT_EQ(canvas.At(bounds.left, bounds.top), test::kGifColors[index]) << index;
        }
    }
}

TEST_F(DuiAnimateImageTest, StillPicturesAndDamagedGifs) {
    WriteGif("single.gif", {{1, 7}});
    WriteFile("still.png", test::AsString(test::MakeSolidPng(20, 10, kGifBlue)));
    Bytes broken = test::MakeGif(20, 10, {{0, 10}, {1, 10}});
    broken.resize(40);  // cut inside the first frame's image descriptor
    WriteFile("broken.gif", test::AsString(broken));
    WriteFile("notes.txt.gif", "GIF89a");

    struct Case {
        const wchar_t* value;
        HRESULT result;
        bool gif;
        std::uint32_t shown;
    };
    const Case cases[] = {
        {L"single.gif", 1, false, kGifGreen},  // one frame: a still control image
        {L"still.png", 1, false, kGifBlue},
        {L"broken.gif", E_FAIL, false, kBack},
        {L"notes.txt.gif", E_FAIL, false, kBack},
        {L"missing.gif", E_FAIL, false, kBack},
        {L"noextension", 1, false, kBack},  // accepted, nothing loaded
        {L"", E_FAIL, false, kBack},
        {L"skin:unknown", E_FAIL, false, kBack},
    };
    for (const Case& c : cases) {
        CDuiAnimateImage* image = LoadAnimation(L"run=\"1\" timer-count=\"1\"");
        const std::string label = platform::ToUtf8(c.value);
        EXPECT_EQ(image->SetAttribute(L"img-gif", c.value, TRUE), c.result) << label;
        EXPECT_EQ(image->IsGif() ? true : false, c.gif) << label;
        EXPECT_TRUE(image->GetFrames().empty()) << label;
        EXPECT_EQ(Shown(image), c.shown) << label;
        if (c.shown != kBack) {
            // A still picture stays on screen while the animation runs.
            image->OnControlTimer();
            image->OnControlTimer();
            EXPECT_EQ(Shown(image), c.shown) << label;
        }
    }
}

TEST_F(DuiAnimateImageTest, SkinNamesResolveThroughTheSkinTable) {
    WriteIndex("<res type=\"img\" name=\"spinner\" file=\"lights.gif\"/>\n");
    WriteTrafficGif();
    CDuiAnimateImage* image = LoadAnimation(L"img-gif=\"skin:spinner\"");
    EXPECT_EQ(image->GetFrames().size(), 3u);
}

// A strip has no more frames than columns of pixels; numbers too large for
// an int are held, not wrapped.
TEST_F(DuiAnimateImageTest, FrameCountAndTicksAreHeldWithinTheirBounds) {
    WriteFile("strip.png", test::AsString(test::MakeSolidPng(40, 10, kGifRed)));
    const struct {
        const wchar_t* maxindex;
        const wchar_t* timerCount;
        int frames;
        int ticks;
    } cases[] = {
        {L"4", L"5", 4, 5},
        {L"40", L"0", 40, 0},
        {L"1000", L"16777216", 40, 16777216},
        {L"99999999999", L"99999999999", 40, 16777216},
    };
    for (const auto& c : cases) {
        CDuiAnimateImage* image =
            LoadAnimation(L"image=\"strip.png\" maxindex=\"" + std::wstring(c.maxindex) +
                          L"\" timer-count=\"" + c.timerCount + L"\"");
        EXPECT_EQ(image->GetMaxIndex(), c.frames) << platform::ToUtf8(c.maxindex);
        EXPECT_EQ(image->GetFrameWidth(), 40 / c.frames) << platform::ToUtf8(c.maxindex);
        EXPECT_EQ(image->GetTimerCount(), c.ticks) << platform::ToUtf8(c.timerCount);
    }
}

// Frames too many to lie side by side in one bitmap (32,767 pixels wide):
// the shown frame is kept alone, so every frame still shows in turn.
TEST_F(DuiAnimateImageTest, FramesTooManyForOneBitmapShowOneAtATime) {
    const std::uint32_t colors[3] = {kGifRed, kGifGreen, kGifBlue};
    // 100 cells of 160 x 10; in a 400-pixel control the frames would make a
    // strip 40,000 pixels wide.
    WriteFile("long.png", test::AsString(test::MakePng(
                              16000, 10, [&colors](int x, int) { return colors[(x / 160) % 3]; })));
    auto* image = dynamic_cast<CDuiAnimateImage*>(
        Load(LR"(<layout><animateimg name="a" pos="0,0,400,10" image="long.png" maxindex="100" timer-count="1"
                  run="1" align="center"/></layout>)",
             L"a"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetMaxIndex(), 100);
    EXPECT_EQ(image->GetFrameWidth(), 160);
    for (int frame = 0; frame < 5; ++frame) {
        PixelCanvas canvas(400, 10, kBack);
        Paint(image, canvas);
        EXPECT_EQ(image->GetCachedFrame(), frame);
        EXPECT_EQ(canvas.At(200, 5), colors[frame % 3]) << "frame " << frame;
        EXPECT_EQ(canvas.At(100, 5), kBack);
        EXPECT_EQ(TicksToAdvance(image), 1);
    }
}

}  // namespace

// Every animateimg that names one version of a file shares what the file
// gave: it is read once, a GIF is split once, and the frames draw as they
// do for a control alone. A GIF with more frames than the bound shows the
// first ones, with one log line; a changed file is read again.

namespace {

constexpr std::uint32_t kSharedGifRed = test::kGifColors[0];
constexpr std::uint32_t kSharedGifBlue = test::kGifColors[2];

class DuiAnimateImageSharedUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteIndex(kLogFileEntry);
    }
    // Writes the file and waits until its version is known by its identity.
    void WriteStamped(const std::string& name, const test::Bytes& bytes) {
        WriteFile(name, test::AsString(bytes));
        ASSERT_TRUE(testsupport::WaitUntilStamped(m_folder.Path() + "/" + name));
    }
    // A dialog of animateimg controls a0.. naming the file, 20 x 10 each
    // side by side, control i showing frame index[i].
    CDlgBase* OpenAnimations(const std::wstring& file, const std::vector<int>& index) {
        std::wstring body;
        for (std::size_t i = 0; i < index.size(); ++i) {
            const std::wstring left = std::to_wstring(20 * i);
            const std::wstring right = std::to_wstring(20 * i + 20);
            body += L"<animateimg name=\"a" + std::to_wstring(i) + L"\" pos=\"" + left + L",0," + right +
                    L",10\" img-gif=\"" + file + L"\" index=\"" + std::to_wstring(index[i]) + L"\"/>";
        }
        return OpenDialog(L"<dlg width=\"200\" height=\"40\"><body>" + body + L"</body></dlg>");
    }
    CDuiAnimateImage* Animation(int i) {
        return FindAs<CDuiAnimateImage>((L"a" + std::to_wstring(i)).c_str());
    }
    // The pixels of the 20 x 10 cell at (left, 0) of the dialog.
    std::vector<std::uint32_t> Cell(int left) {
        const platform::Surface picture = Picture();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 10; ++y) {
            for (int x = left; x < left + 20; ++x) {
                pixels.push_back(picture.Pixel(x, y));
            }
        }
        return pixels;
    }
    void CloseDialog() {
        DuiSystem::RemoveDuiDialog(m_dialog);
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
};

TEST_F(DuiAnimateImageSharedUiTest, ControlsNamingOneGifReadItOnceAndDrawAsEachAlone) {
    // Full red, a green patch, full blue.
    const test::Bytes gif = test::MakeGif(20, 10, {{0, 10}, {1, 5, 4, 2, 9, 5}, {2, 20}});
    WriteStamped("shared.gif", gif);
    const std::uint64_t before = platform::BoundedFileBytesRead();
    ASSERT_NE(OpenAnimations(L"shared.gif", {0, 1, 2, 1}), nullptr);
    EXPECT_EQ(platform::BoundedFileBytesRead() - before, gif.size());
    std::vector<std::vector<std::uint32_t>> together;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Animation(i)->IsGif()) << i;
        EXPECT_EQ(Animation(i)->GetFrames().size(), 3u) << i;
        together.push_back(Cell(20 * i));
    }
    EXPECT_EQ(together[0][0], kSharedGifRed);
    EXPECT_EQ(together[2][0], kSharedGifBlue);
    for (int i = 0; i < 4; ++i) {
        CloseDialog();
        // Alone, from the start: the file is read and split again once the
        // last control that held it went.
        ASSERT_NE(OpenAnimations(L"shared.gif", {i == 3 ? 1 : i}), nullptr);
        EXPECT_EQ(Cell(0), together[i]) << i;
    }
}

TEST_F(DuiAnimateImageSharedUiTest, AStillPictureWithBytesAfterItsEndIsReadOncePerUse) {
    test::Bytes png = test::MakeSolidPng(16, 16, kSharedGifBlue);
    png.resize(png.size() + (1u << 20), 0x55);
    WriteStamped("tail.png", png);
    const std::uint64_t before = platform::BoundedFileBytesRead();
    ASSERT_NE(OpenAnimations(L"tail.png", {0, 0, 0, 0, 0, 0, 0, 0}), nullptr);
    // Once to tell what it is, once as the picture it shows.
    EXPECT_LE(platform::BoundedFileBytesRead() - before, 2 * png.size());
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(Animation(i)->IsGif()) << i;
        EXPECT_NE(Animation(i)->GetImage(), nullptr) << i;
        EXPECT_EQ(Picture().Pixel(20 * i + 5, 5), kSharedGifBlue) << i;
    }
}

TEST_F(DuiAnimateImageSharedUiTest, FramesPastTheBoundShowTheFirstOnesWithOneLine) {
    // One-pixel frames: each is charged 4,096 pixels against 2^24.
    const int most = CDuiAnimateImage::MostFramesFor(1, 1);
    EXPECT_EQ(most, 4096);
    EXPECT_EQ(CDuiAnimateImage::MostFramesFor(2048, 2048), 4);
    EXPECT_EQ(CDuiAnimateImage::MostFramesFor(64, 64), 4096);
    EXPECT_EQ(CDuiAnimateImage::MostFramesFor(65, 64), 4032);
    std::vector<test::GifFrame> frames;
    for (int i = 0; i < most + 5; ++i) {
        frames.push_back(test::GifFrame{i % 3, 3});
    }
    WriteStamped("many.gif", test::MakeGif(1, 1, frames));
    const std::string line = "many.gif kept the first 4096 frames";
    const int lines = CountInLog(line);
    ASSERT_NE(OpenAnimations(L"many.gif", {0, 4095, 4096}), nullptr);
    EXPECT_EQ(CountInLog(line) - lines, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Animation(i)->GetFrames().size(), 4096u) << i;
        EXPECT_EQ(Animation(i)->GetMaxIndex(), 4096) << i;
    }
}

// A GIF that found no room beside the frames every GIF keeps shows still;
// the next dialog naming it animates once frames were let go, and stays
// still while they are held.
TEST_F(DuiAnimateImageSharedUiTest, AGifShownStillForWantOfRoomAnimatesWhenRoomReturns) {
    struct Case {
        const char* name;
        bool freeHolder;  // the dialog holding the frames closes first
        bool animates;
    };
    const Case cases[] = {
        {"the holder closed", true, true},
        {"the holder open", false, false},
    };
    // Room for one GIF of three 20 x 10 frames.
    const CDuiAnimateImage::ScopedSplitFrameBoundForTesting bound(3 * 20 * 10);
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string holder = "holder" + std::to_string(round) + ".gif";
        const std::string starved = "starved" + std::to_string(round) + ".gif";
        ++round;
        WriteStamped(holder, test::MakeGif(20, 10, {{0, 10}, {1, 10}, {2, 10}}));
        WriteStamped(starved, test::MakeGif(20, 10, {{2, 10}, {0, 10}}));
        const std::wstring holderName = platform::FromUtf8(holder);
        const std::wstring starvedName = platform::FromUtf8(starved);
        ASSERT_NE(OpenAnimations(holderName, {0}), nullptr);
        CDlgBase* holding = m_dialog;
        ASSERT_TRUE(Animation(0)->IsGif());
        ASSERT_NE(OpenAnimations(starvedName, {0}), nullptr);
        EXPECT_FALSE(Animation(0)->IsGif());
        CDlgBase* still = m_dialog;
        if (c.freeHolder) {
            DuiSystem::RemoveDuiDialog(holding);
            Display().RunUntilIdle();
            holding = nullptr;
        }
        ASSERT_NE(OpenAnimations(starvedName, {1}), nullptr);
        EXPECT_EQ(Animation(0)->IsGif() != FALSE, c.animates);
        EXPECT_EQ(Animation(0)->GetFrames().size(), c.animates ? 2u : 0u);
        if (c.animates) {
            EXPECT_EQ(Picture().Pixel(10, 5), kSharedGifRed);  // the frame asked for
        }
        CloseDialog();
        DuiSystem::RemoveDuiDialog(still);
        if (holding != nullptr) {
            DuiSystem::RemoveDuiDialog(holding);
        }
        Display().RunUntilIdle();
    }
}

TEST_F(DuiAnimateImageSharedUiTest, AChangedFileIsReadAgain) {
    WriteStamped("change.gif", test::MakeGif(20, 10, {{0, 10}, {1, 10}}));
    ASSERT_NE(OpenAnimations(L"change.gif", {0}), nullptr);
    EXPECT_EQ(Picture().Pixel(10, 5), kSharedGifRed);
    CDlgBase* first = m_dialog;
    // Changed while the first dialog still holds the old frames.
    WriteStamped("change.gif", test::MakeGif(20, 10, {{2, 10}, {1, 10}, {0, 10}}));
    const std::uint64_t before = platform::BoundedFileBytesRead();
    ASSERT_NE(OpenAnimations(L"change.gif", {0, 0}), nullptr);
    EXPECT_GT(platform::BoundedFileBytesRead(), before);
    EXPECT_EQ(Animation(0)->GetFrames().size(), 3u);
    EXPECT_EQ(Picture().Pixel(10, 5), kSharedGifBlue);
    // Changed to a still picture, and then to something that is no picture.
    CloseDialog();
    WriteStamped("change.gif", test::MakeSolidPng(20, 10, kSharedGifRed));
    ASSERT_NE(OpenAnimations(L"change.gif", {0}), nullptr);
    EXPECT_FALSE(Animation(0)->IsGif());
    EXPECT_EQ(Picture().Pixel(10, 5), kSharedGifRed);
    CloseDialog();
    WriteStamped("change.gif", test::Bytes{'G', 'I', 'F', '8', '9', 'a'});
    ASSERT_NE(OpenAnimations(L"change.gif", {0}), nullptr);
    EXPECT_TRUE(Animation(0)->GetFrames().empty());
    EXPECT_EQ(Animation(0)->GetImage(), nullptr);
    DuiSystem::RemoveDuiDialog(first);
    Display().RunUntilIdle();
}

}  // namespace
