// The pixel budget of the image decoder: what a file announces in its
// headers is checked before anything is decoded. A PNG whose size is read
// from its header chunk alone gives the decoder's pixels, premultiplied.

#include "platform/gdiplus/ImageDecoder.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// An icon's headers tell the size its decoding gives, of the entry the
// decoder tries first (the largest), whether a PNG or a bitmap; an icon
// whose entries lie outside its data is told by nothing.
TEST(ImageDecoderTest, AnIconsOutlineIsTheSizeItsDecodingGives) {
    // A 24-bit bitmap entry of 3 x 2: its header (height doubled for the
    // mask), two colour rows of 12 bytes, two mask rows of 4.
    test::Bytes bitmap(40 + 24 + 8, 0);
    const auto put = [&bitmap](std::size_t at, std::uint32_t value) {
        for (int k = 0; k < 4; ++k) {
            bitmap[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
        }
    };
    put(0, 40);
    put(4, 3);
    put(8, 4);
    bitmap[12] = 1;
    bitmap[14] = 24;
    test::Bytes outside = test::MakeIco({{4, test::MakeSolidPng(4, 4, 0xFF102030u)}});
    outside[18] = 0xFF;  // the entry's offset, past the data
    // An icon is outlined only where the entry tried first is seen to give
    // what its decoding gives: a PNG entry with others after it may prove
    // damaged past its headers, and the decoding then goes on.
    const struct {
        const char* name;
        test::Bytes icon;
        bool outlined;
        bool decodes;
        int width;
        int height;
    } cases[] = {
        {"one PNG", test::MakeIco({{5, test::MakePng(5, 3, [](int, int) { return 0x80102030u; })}}), true,
         true, 5, 3},
        {"the larger PNG last",
         test::MakeIco(
             {{2, test::MakeSolidPng(2, 2, 0xFF102030u)}, {8, test::MakeSolidPng(8, 8, 0xFF304050u)}}),
         true, true, 8, 8},
        {"a bitmap", test::MakeIco({{3, bitmap}}), true, true, 3, 2},
        {"a bitmap first, a PNG after",
         test::MakeIco({{3, bitmap}, {2, test::MakeSolidPng(2, 2, 0xFF102030u)}}), true, true, 3, 2},
        {"an entry outside", outside, false, false, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto outline = platform::gdiplus::ReadStillOutline(row.icon.data(), row.icon.size());
        const auto decoded = DecodePicture(row.icon.data(), row.icon.size());
        ASSERT_EQ(outline.has_value(), row.outlined);
        ASSERT_EQ(decoded.has_value(), row.decodes);
        if (!row.decodes) {
            continue;
        }
        ASSERT_EQ(decoded->frames.size(), 1u);
        EXPECT_EQ(decoded->frames[0].width, row.width);
        EXPECT_EQ(decoded->frames[0].height, row.height);
        if (row.outlined) {
            EXPECT_EQ(outline->format, platform::gdiplus::PictureFormat::Icon);
            EXPECT_EQ(outline->width, row.width);
            EXPECT_EQ(outline->height, row.height);
        }
    }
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

// A PNG of the rows (each its filter byte, then its samples) under the
// header; `chunks` go between the header and the data, which is split in
// `pieces` chunks. With `badCheck` the stream's checksum is wrong.
struct PngParts {
    int width = 0;
    int height = 0;
    int depth = 8;
    int colour = 0;
    std::vector<std::uint8_t> rows;
    std::vector<test::Bytes> chunks;
    int pieces = 1;
    bool badCheck = false;
};

void PutChunk(test::Bytes& png, const char* type, const std::vector<std::uint8_t>& data) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        png.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    }
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    for (int shift = 24; shift >= 0; shift -= 8) {
        png.push_back(static_cast<std::uint8_t>(crc >> shift));
    }
}

PngParts Parts(int width, int height, int depth, int colour, std::vector<test::Bytes> chunks = {},
               int pieces = 1, bool badCheck = false) {
    PngParts parts;
    parts.width = width;
    parts.height = height;
    parts.depth = depth;
    parts.colour = colour;
    parts.chunks = std::move(chunks);
    parts.pieces = pieces;
    parts.badCheck = badCheck;
    return parts;
}

test::Bytes PngOf(const PngParts& parts) {
    test::Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    for (int value : {parts.width, parts.height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(parts.depth), static_cast<std::uint8_t>(parts.colour), 0, 0, 0});
    PutChunk(png, "IHDR", header);
    for (const test::Bytes& chunk : parts.chunks) {
        png.insert(png.end(), chunk.begin(), chunk.end());
    }
    uLongf packedSize = compressBound(static_cast<uLong>(parts.rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, parts.rows.data(), static_cast<uLong>(parts.rows.size()));
    packed.resize(packedSize);
    if (parts.badCheck) {
        packed.back() ^= 0x5A;
    }
    const std::size_t piece = (packed.size() + parts.pieces - 1) / parts.pieces;
    for (std::size_t at = 0; at < packed.size(); at += piece) {
        PutChunk(png, "IDAT",
                 std::vector<std::uint8_t>(packed.begin() + at,
                                           packed.begin() + std::min(packed.size(), at + piece)));
    }
    PutChunk(png, "IEND", {});
    return png;
}

// Rows of random samples, the filters taken in turn (or `filter` for all).
std::vector<std::uint8_t> RandomRows(int width, int height, int channels, std::mt19937& random,
                                     int filter = -1) {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(static_cast<std::uint8_t>(filter >= 0 ? filter : y % 5));
        for (int i = 0; i < width * channels; ++i) {
            rows.push_back(static_cast<std::uint8_t>(random()));
        }
    }
    return rows;
}

// The general decoder's pixels, premultiplied BGRA as DecodePicture gives
// them; empty when it refuses the data.
std::vector<std::uint32_t> GeneralDecoding(const test::Bytes& png) {
    int width = 0, height = 0, components = 0;
    stbi_uc* rgba =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &components, 4);
    std::vector<std::uint32_t> pixels;
    for (int i = 0; rgba && i < width * height; ++i) {
        const std::uint32_t alpha = rgba[i * 4 + 3];
        auto channel = [alpha](std::uint32_t value) {
            const std::uint32_t t = value * alpha + 128;
            return (t + (t >> 8)) >> 8;
        };
        pixels.push_back(alpha << 24 | channel(rgba[i * 4]) << 16 | channel(rgba[i * 4 + 1]) << 8 |
                         channel(rgba[i * 4 + 2]));
    }
    std::free(rgba);
    return pixels;
}

TEST(ImageDecoderTest, PngsOfEveryKindGiveTheDecodersPixelsPremultiplied) {
    std::mt19937 random(97);
    const auto chunk = [](const char* type, std::vector<std::uint8_t> data) {
        test::Bytes bytes;
        PutChunk(bytes, type, data);
        return bytes;
    };
    std::vector<std::uint8_t> palette(3 * 256);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<std::uint8_t>(i * 37);
    }
    struct Case {
        const char* name;
        PngParts parts;
        int channels;
        int filter;  // -1: every filter in turn
    };
    const std::vector<Case> cases = {
        {"grey", Parts(13, 11, 8, 0), 1, -1},
        {"grey and alpha", Parts(13, 11, 8, 4), 2, -1},
        {"colour", Parts(7, 9, 8, 2), 3, -1},
        {"colour and alpha", Parts(7, 9, 8, 6), 4, -1},
        {"one pixel", Parts(1, 1, 8, 6), 4, 4},
        {"data in three chunks, a text chunk before", Parts(17, 6, 8, 6, {chunk("tEXt", {'a', 0, 'b'})}, 3),
         4, -1},
        {"grey with a transparent shade", Parts(5, 5, 8, 0, {chunk("tRNS", {0, 40})}), 1, 0},
        {"16 bits a sample", Parts(5, 4, 16, 6), 8, -1},
        {"grey, 16 bits a sample", Parts(5, 4, 16, 0), 2, -1},
        {"colour, 16 bits a sample", Parts(5, 4, 16, 2), 6, -1},
        {"grey and alpha, 16 bits a sample", Parts(5, 4, 16, 4), 4, -1},
        {"colour with a transparent colour", Parts(5, 5, 8, 2, {chunk("tRNS", {0, 9, 0, 9, 0, 9})}), 3, 0},
        {"a palette with transparent entries",
         Parts(6, 5, 8, 3, {chunk("PLTE", palette), chunk("tRNS", {0, 128, 255, 3})}), 1, -1},
        {"a wrong checksum", Parts(6, 6, 8, 2, {}, 1, true), 3, -1},
        {"data in many small chunks", Parts(9, 9, 8, 0, {}, 40), 1, -1},
        {"an unknown filter", Parts(6, 6, 8, 2), 3, 5},
    };
    for (Case row : cases) {
        row.parts.rows = RandomRows(row.parts.width, row.parts.height, row.channels, random, row.filter);
        const test::Bytes png = PngOf(row.parts);
        const std::vector<std::uint32_t> expected = GeneralDecoding(png);
        const auto decoded = DecodePicture(png.data(), png.size());
        ASSERT_EQ(decoded.has_value(), !expected.empty()) << row.name;
        if (!decoded) {
            continue;
        }
        ASSERT_EQ(decoded->frames.size(), 1u) << row.name;
        const auto& frame = decoded->frames[0];
        ASSERT_EQ(frame.width, row.parts.width) << row.name;
        ASSERT_EQ(frame.height, row.parts.height) << row.name;
        bool opaque = true;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(frame.pixels[i], expected[i]) << row.name << " pixel " << i;
            opaque = opaque && (expected[i] >> 24) == 255;
        }
        EXPECT_EQ(frame.opaque, opaque) << row.name;
    }
    // Rows longer than the header tells are refused as the general decoder
    // refuses them.
    PngParts longer = Parts(4, 4, 8, 0);
    longer.rows = RandomRows(4, 5, 1, random);
    const test::Bytes png = PngOf(longer);
    EXPECT_EQ(Decodes(png), !GeneralDecoding(png).empty());
}

}  // namespace
