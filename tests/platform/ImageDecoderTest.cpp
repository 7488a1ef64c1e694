// The pixel budget of the image decoder: what a file announces in its
// headers is checked before anything is decoded.

#include "platform/gdiplus/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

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
