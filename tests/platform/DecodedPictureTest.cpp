// Pictures decoded from bytes answer to one budget of decoded pixels for the
// process: past it the pixels of the pictures read least recently are let
// go and decoded again when next read. Random sequences of loads, draws,
// reads, writes, copies and deletions give the same pixels and the same
// answers under a budget that lets go of nearly everything as under one
// that keeps everything, and the decoded pixels held stay within the budget.

#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/HeldMemory.h"
#include "platform/gdiplus/DecodedPicture.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Stream.h"
#include "platform/gdiplus/TextureBrush.h"
#include "support/MadeUpImages.h"

using platform::gdiplus::DecodedPixelBytes;
using platform::gdiplus::ScopedDecodedPixelBudget;
using platform::gdiplus::ScopedDrawnCopyLeastBytes;

namespace {

// Files of every kind the decoder reads as several frames or one, with
// straight alpha that premultiplying rounds.
std::vector<test::Bytes> PictureFiles() {
    std::vector<test::Bytes> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(test::MakePng(24 + 9 * i, 17 + 5 * i, [i](int x, int y) -> std::uint32_t {
            const std::uint32_t alpha = 0x40u + static_cast<std::uint32_t>((x * 7 + y * 3 + i * 50) % 0xC0);
            return (alpha << 24) | (static_cast<std::uint32_t>(x * 11 + i * 40) % 256 << 16) |
                   (static_cast<std::uint32_t>(y * 13) % 256 << 8) |
                   static_cast<std::uint32_t>(x * y + i) % 256;
        }));
    }
    files.push_back(test::MakeGif(
        20, 14, {{0, 7, 0, 0, 0, 0}, {1, 3, 2, 3, 10, 6}, {2, 12, 5, 1, 8, 9}, {3, 5, 0, 0, 0, 0}}));
    files.push_back(test::MakeIco({{16, test::MakeSolidPng(16, 16, 0x80FF8000u)},
                                   {32, test::MakePng(32, 32, [](int x, int y) -> std::uint32_t {
                                        return 0xFF000000u | static_cast<std::uint32_t>(x * 8) << 8 |
                                               static_cast<std::uint32_t>(y * 8);
                                    })}}));
    return files;
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// The canvas's pixels, as one number.
std::uint64_t PixelsOf(Gdiplus::Bitmap& canvas) {
    std::uint64_t hash = 0;
    for (INT y = 0; y < static_cast<INT>(canvas.GetHeight()); ++y) {
        for (INT x = 0; x < static_cast<INT>(canvas.GetWidth()); ++x) {
            Gdiplus::Color color;
            canvas.GetPixel(x, y, &color);
            hash = Mix(hash, color.GetValue());
        }
    }
    return hash;
}

// What an image answers without drawing.
std::vector<std::uint64_t> AnswersOf(Gdiplus::Image& image) {
    std::vector<std::uint64_t> answers{image.GetWidth(), image.GetHeight(), image.GetType(),
                                       static_cast<std::uint64_t>(image.GetPixelFormat()),
                                       image.GetFrameDimensionsCount()};
    GUID dimension{};
    if (image.GetFrameDimensionsList(&dimension, 1) == Gdiplus::Ok) {
        answers.push_back(image.GetFrameCount(&dimension));
        answers.push_back(dimension == Gdiplus::FrameDimensionTime);
    }
    answers.push_back(image.GetPropertyCount());
    const UINT size = image.GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
    if (size > 0) {
        std::vector<std::uint8_t> buffer(size);
        auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
        if (image.GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
            const auto* delays = static_cast<const std::int32_t*>(item->value);
            for (ULONG i = 0; i < item->length / sizeof(std::int32_t); ++i) {
                answers.push_back(static_cast<std::uint64_t>(delays[i]));
            }
        }
    }
    answers.push_back(image.GetLastStatus());
    return answers;
}

std::unique_ptr<Gdiplus::Bitmap> BitmapOf(const test::Bytes& bytes) {
    IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(stream);
    stream->Release();
    return bitmap;
}

// One random sequence of calls over up to six images, drawing into a
// canvas; the record holds every answer and the canvas after every step.
// With `most` given, the decoded pixels held are checked against it after
// every step.
std::vector<std::uint64_t> RunSequence(unsigned seed, std::size_t most = 0) {
    static const std::vector<test::Bytes> files = PictureFiles();
    std::mt19937 random(seed);
    auto pick = [&random](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> images;
    Gdiplus::Bitmap canvas(48, 40);
    std::vector<std::uint64_t> record;
    for (int step = 0; step < 60; ++step) {
        if (images.empty() || (images.size() < 6 && pick(4) == 0)) {
            images.push_back(BitmapOf(files[static_cast<std::size_t>(pick(static_cast<int>(files.size())))]));
        }
        Gdiplus::Bitmap& image = *images[static_cast<std::size_t>(pick(static_cast<int>(images.size())))];
        const int action = pick(11);
        record.push_back(static_cast<std::uint64_t>(action));
        switch (action) {
            case 0:
            case 1: {  // drawn at a place and scale, whole or a part
                Gdiplus::Graphics graphics(&canvas);
                const Gdiplus::RectF destination(
                    static_cast<Gdiplus::REAL>(pick(40) - 8), static_cast<Gdiplus::REAL>(pick(30) - 8),
                    static_cast<Gdiplus::REAL>(1 + pick(60)), static_cast<Gdiplus::REAL>(1 + pick(50)));
                record.push_back(graphics.DrawImage(
                    &image, destination, static_cast<Gdiplus::REAL>(pick(10)),
                    static_cast<Gdiplus::REAL>(pick(10)), static_cast<Gdiplus::REAL>(1 + pick(30)),
                    static_cast<Gdiplus::REAL>(1 + pick(20)), Gdiplus::UnitPixel));
                break;
            }
            case 2: {  // another frame
                GUID dimension{};
                if (image.GetFrameDimensionsList(&dimension, 1) == Gdiplus::Ok) {
                    const UINT frames = image.GetFrameCount(&dimension);
                    record.push_back(
                        image.SelectActiveFrame(&dimension, static_cast<UINT>(pick(frames + 1))));
                }
                break;
            }
            case 3: {  // a copy, read on its own
                std::unique_ptr<Gdiplus::Image> copy(image.Clone());
                Gdiplus::Graphics graphics(&canvas);
                record.push_back(graphics.DrawImage(copy.get(), pick(30), pick(30)));
                if (images.size() < 6) {
                    images.push_back(
                        std::unique_ptr<Gdiplus::Bitmap>(static_cast<Gdiplus::Bitmap*>(copy.release())));
                }
                break;
            }
            case 4: {  // pixels read: one, a locked area, a texture
                Gdiplus::Color color;
                record.push_back(image.GetPixel(pick(40), pick(30), &color));
                record.push_back(color.GetValue());
                Gdiplus::BitmapData data{};
                const Gdiplus::Rect area(0, 0, 4, 3);
                if (image.LockBits(&area, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data) ==
                    Gdiplus::Ok) {
                    for (int y = 0; y < 3; ++y) {
                        for (int x = 0; x < 4; ++x) {
                            record.push_back(
                                static_cast<const std::uint32_t*>(data.Scan0)[y * data.Stride / 4 + x]);
                        }
                    }
                    image.UnlockBits(&data);
                }
                Gdiplus::TextureBrush brush(&image, Gdiplus::WrapModeTile, 0, 0, 5, 4);
                Gdiplus::Graphics graphics(&canvas);
                graphics.FillRectangle(&brush, pick(40), pick(30), 9, 7);
                break;
            }
            case 5: {  // written in place: a pixel, a locked area, a drawing
                record.push_back(image.SetPixel(pick(20), pick(15), Gdiplus::Color(0xFF123456u)));
                Gdiplus::BitmapData data{};
                const Gdiplus::Rect area(1, 1, 3, 2);
                if (image.LockBits(&area, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB,
                                   &data) == Gdiplus::Ok) {
                    for (int y = 0; y < 2; ++y) {
                        for (int x = 0; x < 3; ++x) {
                            static_cast<std::uint32_t*>(data.Scan0)[y * data.Stride / 4 + x] = 0x80204060u;
                        }
                    }
                    image.UnlockBits(&data);
                }
                Gdiplus::Graphics into(&image);
                Gdiplus::SolidBrush brush(Gdiplus::Color(0xC0F0A000u));
                into.FillRectangle(&brush, pick(10), pick(10), 6, 5);
                break;
            }
            case 9:
            case 10: {  // drawn small, a few sizes at places within a pixel, whole or a part
                constexpr Gdiplus::REAL kSizes[][2] = {{5, 4}, {3.5f, 6}, {2, 2.25f}, {12, 8}};
                const auto& size = kSizes[pick(4)];
                Gdiplus::Graphics graphics(&canvas);
                if (pick(3) == 0) {
                    graphics.SetClip(Gdiplus::Rect(pick(20), pick(20), 4 + pick(20), 4 + pick(20)));
                }
                graphics.SetInterpolationMode(pick(2) == 0 ? Gdiplus::InterpolationModeHighQualityBicubic
                                                           : Gdiplus::InterpolationModeDefault);
                const Gdiplus::RectF destination(static_cast<Gdiplus::REAL>(pick(40) - 4) + pick(4) * 0.25f,
                                                 static_cast<Gdiplus::REAL>(pick(36) - 4) + pick(4) * 0.25f,
                                                 size[0], size[1]);
                const bool whole = pick(2) == 0;
                record.push_back(graphics.DrawImage(&image, destination,
                                                    whole ? 0 : static_cast<Gdiplus::REAL>(pick(8)),
                                                    whole ? 0 : static_cast<Gdiplus::REAL>(pick(6)),
                                                    whole ? static_cast<Gdiplus::REAL>(image.GetWidth())
                                                          : static_cast<Gdiplus::REAL>(8 + pick(16)),
                                                    whole ? static_cast<Gdiplus::REAL>(image.GetHeight())
                                                          : static_cast<Gdiplus::REAL>(6 + pick(10)),
                                                    Gdiplus::UnitPixel));
                break;
            }
            case 6:  // answers
                for (std::uint64_t answer : AnswersOf(image)) {
                    record.push_back(answer);
                }
                break;
            case 7:  // another picture loaded in its place
                images[static_cast<std::size_t>(pick(static_cast<int>(images.size())))] =
                    BitmapOf(files[static_cast<std::size_t>(pick(static_cast<int>(files.size())))]);
                break;
            default:  // one goes
                images.erase(images.begin() + pick(static_cast<int>(images.size())));
                break;
        }
        record.push_back(PixelsOf(canvas));
        if (most > 0) {
            EXPECT_LE(DecodedPixelBytes(), most) << "seed " << seed << " step " << step;
        }
    }
    return record;
}

TEST(DecodedPictureTest, RandomSequencesGiveTheSamePixelsAndAnswersUnderAnyBudget) {
    // Every picture drawn straight from its pixels, then every one drawn
    // through its copies as drawn.
    for (const std::size_t least : {~std::size_t{0}, std::size_t{0}}) {
        const ScopedDrawnCopyLeastBytes copies(least);
        for (unsigned seed = 1; seed <= 40; ++seed) {
            std::vector<std::uint64_t> ample;
            {
                const ScopedDecodedPixelBudget budget(std::size_t{1} << 30);
                ample = RunSequence(seed);
            }
            // A budget of one byte keeps only the picture being read (the
            // largest is 51 x 32).
            const ScopedDecodedPixelBudget budget(1);
            EXPECT_EQ(RunSequence(seed, 52 * 32 * 4), ample) << "seed " << seed << " least " << least;
        }
    }
}

TEST(DecodedPictureTest, PixelsPastTheBudgetAreLetGoAndDecodedTheSameWhenRead) {
    const ScopedDecodedPixelBudget budget(3 * 64 * 64 * 4);
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
    for (std::uint32_t i = 0; i < 8; ++i) {
        pictures.push_back(BitmapOf(test::MakeSolidPng(64, 64, 0xFF000000u | (i * 0x1F0F07u))));
        ASSERT_EQ(pictures.back()->GetLastStatus(), Gdiplus::Ok);
        EXPECT_LE(DecodedPixelBytes(), std::size_t{3 * 64 * 64 * 4}) << i;
    }
    // The first ones went; read again they are the same.
    for (std::uint32_t i = 0; i < 8; ++i) {
        Gdiplus::Color color;
        ASSERT_EQ(pictures[i]->GetPixel(63, 63, &color), Gdiplus::Ok);
        EXPECT_EQ(color.GetValue(), 0xFF000000u | (i * 0x1F0F07u)) << i;
        EXPECT_LE(DecodedPixelBytes(), std::size_t{3 * 64 * 64 * 4}) << i;
    }
    // Written in place: kept, outside the budget, however many are read.
    ASSERT_EQ(pictures[0]->SetPixel(0, 0, Gdiplus::Color(0xFF0000FFu)), Gdiplus::Ok);
    for (std::uint32_t i = 1; i < 8; ++i) {
        Gdiplus::Color color;
        pictures[i]->GetPixel(0, 0, &color);
    }
    Gdiplus::Color written;
    ASSERT_EQ(pictures[0]->GetPixel(0, 0, &written), Gdiplus::Ok);
    EXPECT_EQ(written.GetValue(), 0xFF0000FFu);
    // Gone with their pictures.
    pictures.clear();
    EXPECT_EQ(DecodedPixelBytes(), 0u);
}

// A pointer to the pixels stays valid while the thread reads no other
// picture, even when the budget let them go meanwhile.
TEST(DecodedPictureTest, ASurfaceHandedOutOutlivesItsPixelsBeingLetGo) {
    std::unique_ptr<Gdiplus::Bitmap> picture = BitmapOf(test::MakeSolidPng(32, 32, 0xFF336699u));
    cairo_surface_t* surface = picture->Surface();
    ASSERT_NE(surface, nullptr);
    const ScopedDecodedPixelBudget budget(0);
    EXPECT_EQ(DecodedPixelBytes(), 0u);
    cairo_surface_flush(surface);
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                      31 * cairo_image_surface_get_stride(surface)),
              0xFF336699u);
    // Drawing reads the pixels anew.
    Gdiplus::Bitmap canvas(8, 8);
    Gdiplus::Graphics graphics(&canvas);
    ASSERT_EQ(graphics.DrawImage(picture.get(), 0, 0, 8, 8), Gdiplus::Ok);
    Gdiplus::Color color;
    canvas.GetPixel(4, 4, &color);
    EXPECT_EQ(color.GetValue(), 0xFF336699u);
}

// Threads drawing pictures that they share, under a budget that lets go of
// each picture as soon as another is read, draw the pictures' colours.
TEST(DecodedPictureTest, ThreadsDrawingSharedPicturesUnderATinyBudgetDrawTheirColours) {
    const ScopedDecodedPixelBudget budget(1);
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
    for (std::uint32_t i = 0; i < 6; ++i) {
        pictures.push_back(
            BitmapOf(test::MakeSolidPng(40 + static_cast<int>(i), 30, 0xFF102030u + i * 0x0A0B0Cu)));
    }
    std::atomic<int> wrong{0};
    auto drawMany = [&pictures, &wrong](unsigned seed) {
        std::mt19937 random(seed);
        Gdiplus::Bitmap canvas(4, 4);
        for (int round = 0; round < 300; ++round) {
            const std::uint32_t i = random() % 6;
            Gdiplus::Graphics graphics(&canvas);
            graphics.DrawImage(pictures[i].get(), 0, 0, 4, 4);
            Gdiplus::Color color;
            canvas.GetPixel(2, 2, &color);
            if (color.GetValue() != 0xFF102030u + i * 0x0A0B0Cu) {
                ++wrong;
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 3; ++t) {
        threads.emplace_back(drawMany, t + 1);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

namespace {

// A 64 x 64 picture whose pixels all differ, so that a draw shows where it
// read them.
test::Bytes GradientPng(std::uint32_t tint) {
    return test::MakePng(64, 64, [tint](int x, int y) -> std::uint32_t {
        return 0xFF000000u |
               ((static_cast<std::uint32_t>(x * 4) << 16) + (static_cast<std::uint32_t>(y * 4) << 8) + tint);
    });
}

struct SmallDraw {
    const char* name;
    Gdiplus::RectF destination;
    Gdiplus::RectF source;
};

// The canvas after drawing the picture into it.
std::uint64_t DrawnPixels(Gdiplus::Bitmap& picture, const SmallDraw& draw) {
    Gdiplus::Bitmap canvas(12, 10);
    Gdiplus::Graphics graphics(&canvas);
    EXPECT_EQ(graphics.DrawImage(&picture, draw.destination, draw.source.X, draw.source.Y, draw.source.Width,
                                 draw.source.Height, Gdiplus::UnitPixel),
              Gdiplus::Ok)
        << draw.name;
    return PixelsOf(canvas);
}

}  // namespace

// A picture the budget let go, drawn again as it was drawn before (another
// paint, another window at the same size), is not decoded again, and shows
// what it shows when every picture is kept.
TEST(DecodedPictureTest, APictureDrawnAgainAtTheSameSizeIsNotDecodedAgain) {
    const SmallDraw draws[] = {
        {"scaled down", Gdiplus::RectF(1, 1, 10, 8), Gdiplus::RectF(0, 0, 64, 64)},
        {"whole size, cut by the canvas", Gdiplus::RectF(-3, -2, 64, 64), Gdiplus::RectF(0, 0, 64, 64)},
        {"a part, at a place within a pixel", Gdiplus::RectF(0.5f, 1.25f, 9, 7),
         Gdiplus::RectF(8, 4, 30, 20)},
    };
    const test::Bytes first = GradientPng(0x07);
    const test::Bytes second = GradientPng(0x30);
    // These pictures are drawn as the largest ones are.
    const ScopedDrawnCopyLeastBytes copies(64 * 64 * 4);
    for (const SmallDraw& draw : draws) {
        std::uint64_t ample = 0;
        {
            const ScopedDecodedPixelBudget budget(std::size_t{1} << 30);
            ample = DrawnPixels(*BitmapOf(first), draw);
        }
        // One picture's pixels: reading the second lets the first go.
        const ScopedDecodedPixelBudget budget(64 * 64 * 4);
        std::unique_ptr<Gdiplus::Bitmap> picture = BitmapOf(first);
        std::unique_ptr<Gdiplus::Bitmap> other = BitmapOf(second);
        EXPECT_EQ(DrawnPixels(*picture, draw), ample) << draw.name;
        Gdiplus::Color color;
        ASSERT_EQ(other->GetPixel(0, 0, &color), Gdiplus::Ok);
        const std::uint64_t decodes = platform::gdiplus::PictureDecodeCount();
        EXPECT_EQ(DrawnPixels(*picture, draw), ample) << draw.name;
        EXPECT_EQ(platform::gdiplus::PictureDecodeCount(), decodes) << draw.name;
    }
}

namespace {

// A picture of 32 x 32 of its own colour (drawn 8 x 8, a copy as drawn
// holds a sixteenth of it).
test::Bytes SmallPng(std::uint32_t i) {
    return test::MakeSolidPng(32, 32, 0xFF000000u | (i * 0x010307u));
}
constexpr std::size_t kSmallBytes = 32 * 32 * 4;

}  // namespace

// While a paint reads more pictures than the budget holds, what it read
// first may not go: finding room for each later one looks at one entry,
// not at all of them. Decoded pixels, then copies as drawn.
TEST(DecodedPictureTest, FindingRoomInARoundLooksOnlyAtWhatMayGo) {
    constexpr int kKept = 64;
    constexpr int kRead = 256;
    struct Case {
        const char* name;
        bool copies;
    };
    for (const Case& row : {Case{"decoded pixels", false}, Case{"copies as drawn", true}}) {
        const ScopedDrawnCopyLeastBytes copies(row.copies ? 0 : ~std::size_t{0});
        const ScopedDecodedPixelBudget budget(row.copies ? std::size_t{1} << 30 : kKept * kSmallBytes);
        // Each copy as drawn about 9 x 9.
        const platform::gdiplus::ScopedDrawnCopyBudget drawn(kKept * 9 * 9 * 4);
        std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
        for (int i = 0; i < kRead; ++i) {
            pictures.push_back(BitmapOf(SmallPng(static_cast<std::uint32_t>(i))));
        }
        Gdiplus::Bitmap canvas(8, 8);
        const std::uint64_t before = platform::gdiplus::DecodedBudgetSteps();
        {
            const platform::gdiplus::ScopedDrawingRound round;
            for (int i = 0; i < kRead; ++i) {
                Gdiplus::Graphics graphics(&canvas);
                ASSERT_EQ(graphics.DrawImage(pictures[static_cast<std::size_t>(i)].get(), 0, 0, 8, 8),
                          Gdiplus::Ok);
                Gdiplus::Color color;
                canvas.GetPixel(4, 4, &color);
                EXPECT_EQ(color.GetValue(), 0xFF000000u | (static_cast<std::uint32_t>(i) * 0x010307u))
                    << row.name << " " << i;
            }
        }
        // Each of the reads past the budget looks at the entry that ends
        // the search; walking what the round read looked at 64 each.
        EXPECT_LE(platform::gdiplus::DecodedBudgetSteps() - before, std::uint64_t{2 * kRead}) << row.name;
    }
}

// A picture whose pixels find no room when loaded is decoded once for its
// first draw, not at the load and again at the draw (nor for each look at
// its pixels the draw takes); one whose data proves damaged then is not
// decoded again at later draws.
TEST(DecodedPictureTest, APicturePastTheBudgetIsDecodedOnceForItsLoadAndFirstDraw) {
    test::Bytes damaged = SmallPng(7);
    for (std::size_t at = 8; at + 8 < damaged.size(); ++at) {
        if (std::memcmp(damaged.data() + at, "IDAT", 4) == 0) {
            damaged[at + 4] = 0xFF;  // the compressed stream's header
            damaged[at + 5] = 0xFF;
            break;
        }
    }
    struct Case {
        const char* name;
        test::Bytes bytes;
        Gdiplus::Status firstDraw;
        std::uint64_t decodes;
    };
    const Case cases[] = {
        {"sound", SmallPng(5), Gdiplus::Ok, 1},
        {"damaged past its headers", damaged, Gdiplus::InvalidParameter, 1},
    };
    for (const Case& row : cases) {
        const ScopedDecodedPixelBudget budget(0);
        const std::uint64_t before = platform::gdiplus::PictureDecodeCount();
        std::unique_ptr<Gdiplus::Bitmap> picture = BitmapOf(row.bytes);
        ASSERT_EQ(picture->GetLastStatus(), Gdiplus::Ok) << row.name;
        EXPECT_EQ(picture->GetWidth(), 32u) << row.name;
        Gdiplus::Bitmap canvas(8, 8);
        Gdiplus::Graphics graphics(&canvas);
        EXPECT_EQ(graphics.DrawImage(picture.get(), 0, 0, 8, 8), row.firstDraw) << row.name;
        EXPECT_EQ(platform::gdiplus::PictureDecodeCount() - before, row.decodes) << row.name;
        // Drawn again: the pixels this thread read last, or the failure.
        graphics.DrawImage(picture.get(), 0, 0, 8, 8);
        EXPECT_EQ(platform::gdiplus::PictureDecodeCount() - before, row.decodes) << row.name;
    }
}

// An icon shows the entry its decoding gives, and answers its size,
// whether its pixels find room at the load or not: an entry whose pixels
// prove damaged past sound headers gives way to the next entry either way.
TEST(DecodedPictureTest, AnIconShowsTheSameEntryPastTheBudgetAsWithinIt) {
    test::Bytes damaged = test::MakeSolidPng(32, 32, 0xFF0000FFu);
    for (std::size_t at = 8; at + 8 < damaged.size(); ++at) {
        if (std::memcmp(damaged.data() + at, "IDAT", 4) == 0) {
            damaged[at + 4] = 0xFF;  // the compressed stream's header
            damaged[at + 5] = 0xFF;
            break;
        }
    }
    const test::Bytes red = test::MakeSolidPng(16, 16, 0xFFFF0000u);
    const test::Bytes green = test::MakeSolidPng(32, 32, 0xFF00FF00u);
    struct Case {
        const char* name;
        test::Bytes icon;
        UINT width;
        std::uint32_t shown;  // the colour drawn at (2, 2)
    };
    const Case cases[] = {
        {"first entry damaged, a sound one after", test::MakeIco({{32, damaged}, {16, red}}), 16,
         0xFFFF0000u},
        {"first entry sound", test::MakeIco({{32, green}, {16, red}}), 32, 0xFF00FF00u},
        {"first entry damaged, nothing after", test::MakeIco({{32, damaged}}), 32, 0xFF000000u},
    };
    for (const Case& row : cases) {
        // The default budget, then none.
        for (const bool pastTheBudget : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (pastTheBudget ? ", past the budget" : ", within it"));
            std::optional<ScopedDecodedPixelBudget> budget;
            if (pastTheBudget) {
                budget.emplace(0);
            }
            std::unique_ptr<Gdiplus::Bitmap> picture = BitmapOf(row.icon);
            Gdiplus::Bitmap canvas(8, 8);
            {
                Gdiplus::Graphics graphics(&canvas);
                Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000u));
                graphics.FillRectangle(&black, 0, 0, 8, 8);
            }
            if (picture->GetLastStatus() == Gdiplus::Ok) {
                EXPECT_EQ(picture->GetWidth(), row.width);
                Gdiplus::Graphics graphics(&canvas);
                graphics.DrawImage(picture.get(), 0, 0, 4, 4);
            }
            Gdiplus::Color color;
            canvas.GetPixel(2, 2, &color);
            EXPECT_EQ(color.GetValue(), row.shown);
        }
    }
}

// The decoded pixels are one share of what the process holds in all: what
// another share holds leaves them less room, whatever their own budget.
TEST(DecodedPictureTest, DecodedPixelsKeepWithinWhatTheProcessHoldsInAll) {
    const ScopedDecodedPixelBudget budget(std::size_t{1} << 30);
    const platform::ScopedHeldMemoryBound bound(platform::HeldMemoryBytes() + 8 * kSmallBytes);
    struct Case {
        const char* name;
        std::size_t otherHolds;
        std::size_t pixelsHeld;
    };
    const Case cases[] = {
        {"alone", 0, 8 * kSmallBytes},
        {"beside another share", 5 * kSmallBytes, 3 * kSmallBytes},
    };
    for (const Case& row : cases) {
        platform::HeldMemoryShare other;
        other.Charge(row.otherHolds);
        std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
        for (std::uint32_t i = 0; i < 16; ++i) {
            pictures.push_back(BitmapOf(SmallPng(i)));
            Gdiplus::Color color;
            ASSERT_EQ(pictures.back()->GetPixel(3, 3, &color), Gdiplus::Ok) << row.name;
            EXPECT_EQ(color.GetValue(), 0xFF000000u | (i * 0x010307u)) << row.name;
            EXPECT_LE(platform::HeldMemoryBytes(), platform::HeldMemoryBound()) << row.name << " " << i;
        }
        EXPECT_EQ(DecodedPixelBytes(), row.pixelsHeld) << row.name;
    }
}
