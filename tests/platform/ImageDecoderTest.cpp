// The pixel budget of the image decoder: what a file announces in its
// headers is checked before anything is decoded.

#include "platform/gdiplus/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/MadeUpImages.h"

namespace {

using platform::gdiplus::DecodePicture;

bool Decodes(const test::Bytes& bytes) {
    return DecodePicture(bytes.data(), bytes.size()).has_value();
}

TEST(ImageDecoderTest, GifScreensAndFramesBeyondThePixelBudgetAreRefused) {
    struct Case {
        int width;
        int height;
        int frames;
        bool decodes;
    };
    const Case cases[] = {
        {64, 64, 3, true},       {4200, 4200, 1, false},  // a tiny frame on a screen of 17.6 million pixels
        {15620, 4100, 1, false}, {2048, 2048, 5, false},  // each frame is a whole screen once decoded
        {17000, 1, 1, false},                             // a side longer than any picture
    };
    for (const Case& c : cases) {
        std::vector<test::GifFrame> frames(static_cast<std::size_t>(c.frames),
                                           test::GifFrame{1, 10, 0, 0, 1, 1});
        EXPECT_EQ(Decodes(test::MakeGif(c.width, c.height, frames)), c.decodes)
            << c.width << "x" << c.height << " x" << c.frames;
    }
}

// A GIF screen of the size with a global table of two colours.
test::Bytes GifScreen(int width, int height) {
    test::Bytes bytes = {'G', 'I', 'F', '8', '9', 'a'};
    for (int value : {width, height}) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    bytes.insert(bytes.end(), {0x80, 0, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

// An empty frame at the origin: descriptor, LZW code size, no data.
void AppendEmptyFrame(test::Bytes& bytes) {
    bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0x00});
}

// Frames that a count of descriptors misses but the decoder makes: each file
// announces one frame within the budget and decodes to two beyond it.
TEST(ImageDecoderTest, GifFramesTheDecoderMakesAnswerToTheBudget) {
    // 577 x 16,130: one frame is 9.3 million pixels, two are 18.6 million.
    test::Bytes cutShort = GifScreen(577, 16130);
    AppendEmptyFrame(cutShort);
    cutShort.push_back(0x2C);  // a second descriptor, cut short: read as zeros
    ASSERT_EQ(cutShort.size(), 32u);

    // A graphic control extension of length 3 is skipped without its
    // sub-blocks: the "sub-block" behind it holds a descriptor.
    test::Bytes hidden = GifScreen(4096, 2100);
    AppendEmptyFrame(hidden);
    hidden.insert(hidden.end(), {0x21, 0xF9, 0x03, 0, 0, 0});
    AppendEmptyFrame(hidden);
    hidden.push_back(0x3B);

    struct Case {
        const char* name;
        test::Bytes bytes;
    };
    const Case cases[] = {{"cut short", cutShort}, {"behind an extension", hidden}};
    for (const Case& c : cases) {
        const auto picture = DecodePicture(c.bytes.data(), c.bytes.size());
        std::int64_t pixels = 0;
        for (std::size_t i = 0; picture && i < picture->frames.size(); ++i) {
            pixels += std::int64_t{picture->frames[i].width} * picture->frames[i].height;
        }
        EXPECT_FALSE(picture.has_value()) << c.name << ": " << pixels << " pixels";
        EXPECT_LE(pixels, platform::gdiplus::kMaxPicturePixels) << c.name;
    }

    // The same frames on a screen small enough for both are made, both.
    test::Bytes small = GifScreen(64, 64);
    AppendEmptyFrame(small);
    small.insert(small.end(), {0x21, 0xF9, 0x03, 0, 0, 0});
    AppendEmptyFrame(small);
    small.push_back(0x3B);
    const auto picture = DecodePicture(small.data(), small.size());
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->frames.size(), 2u);
}

// Red over the whole screen, kept; green over it, to be restored to what
// was before once shown; blue at the top left corner. The decoder would
// restore the third frame's screen from memory before its own buffer: it is
// restored to the frame's background, which is the red frame kept here.
TEST(ImageDecoderTest, RestoringThePreviousFrameFromTheThirdOnRestoresTheBackground) {
    test::Bytes gif = test::MakeGif(2, 2, {{0, 5}, {1, 5}, {2, 5, 0, 0, 1, 1}});
    const std::uint8_t disposals[] = {0x04, 0x0C, 0x0C};  // keep, restore, restore
    int extensions = 0;
    for (std::size_t i = 0; i + 3 < gif.size() && extensions < 3; ++i) {
        if (gif[i] == 0x21 && gif[i + 1] == 0xF9 && gif[i + 2] == 0x04) {
            gif[i + 3] = disposals[extensions++];
        }
    }
    ASSERT_EQ(extensions, 3);
    const auto picture = DecodePicture(gif.data(), gif.size());
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->frames.size(), 3u);
    EXPECT_EQ(picture->frames[1].pixels[3], test::kGifColors[1]);
    EXPECT_EQ(picture->frames[2].pixels[0], test::kGifColors[2]);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(picture->frames[2].pixels[i], test::kGifColors[0]) << i;
    }
}

TEST(ImageDecoderTest, StillPicturesBeyondThePixelBudgetAreRefused) {
    EXPECT_TRUE(Decodes(test::MakeSolidPng(4096, 8, 0xFF102030u)));
    EXPECT_FALSE(Decodes(test::MakeSolidPng(16384, 1100, 0xFF102030u)));  // 18 million pixels
}

TEST(ImageDecoderTest, APngChunkLongerThanTheFileIsRefused) {
    test::Bytes png = test::MakeSolidPng(2, 2, 0xFF102030u);
    ASSERT_TRUE(Decodes(png));
    // The first chunk after IHDR (at 8 + 25) announces 1.7 GB.
    const std::size_t chunk = 8 + 25;
    ASSERT_LT(chunk + 8, png.size());
    const std::uint8_t huge[4] = {0x6F, 0xFF, 0xFF, 0xFF};
    std::memcpy(png.data() + chunk, huge, 4);
    EXPECT_FALSE(Decodes(png));
}

}  // namespace
