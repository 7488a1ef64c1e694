#include "platform/gdiplus/ImageDecoder.h"

#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace platform::gdiplus {

FramePixels::FramePixels(std::size_t count) {
    if (count > 0 && count <= SIZE_MAX / sizeof(std::uint32_t)) {
        m_data = static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t)));
        m_size = m_data ? count : 0;
    }
}

FramePixels::FramePixels(FramePixels&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

FramePixels& FramePixels::operator=(FramePixels&& other) noexcept {
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

FramePixels::~FramePixels() {
    std::free(m_data);
}

std::uint32_t* FramePixels::release() {
    m_size = 0;
    return std::exchange(m_data, nullptr);
}

namespace {

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

std::uint32_t PremultipliedPixel(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    auto mul = [a](std::uint32_t c) {
        std::uint32_t t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    if (a != 255) {
        r = mul(r);
        g = mul(g);
        b = mul(b);
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// RGBA bytes (straight alpha) as premultiplied BGRA words, written over
// `out` (which may be the bytes themselves: each word replaces its own four
// bytes). True when every alpha is 255: learnt in the same pass, so that
// what covers what is known without reading the pixels again.
bool ConvertRgba(const std::uint8_t* rgba, std::size_t pixelCount, void* out) {
    auto* target = static_cast<std::uint8_t*>(out);
    std::uint32_t alphas = 255;
    for (std::size_t i = 0; i < pixelCount; ++i) {
        alphas &= rgba[i * 4 + 3];
    }
    if (alphas == 255 && std::endian::native == std::endian::little) {
        // Opaque (most pictures): only red and blue change places, in a loop
        // the compiler turns into vector code.
        for (std::size_t i = 0; i < pixelCount; ++i) {
            std::uint32_t word;
            std::memcpy(&word, rgba + i * 4, 4);
            word = (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu) | ((word & 0xFFu) << 16);
            std::memcpy(target + i * 4, &word, 4);
        }
        return true;
    }
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const std::uint8_t* p = rgba + i * 4;
        const std::uint32_t word = PremultipliedPixel(p[0], p[1], p[2], p[3]);
        std::memcpy(target + i * 4, &word, 4);
    }
    return alphas == 255;
}

// Samples of one, two or three channels (grey, grey and alpha, RGB; straight
// alpha) as premultiplied BGRA words in `out`: what ConvertRgba gives for the
// same samples widened to RGBA. True when every alpha is 255.
bool ConvertNarrow(const std::uint8_t* samples, int channels, std::size_t pixelCount, std::uint32_t* out) {
    switch (channels) {
        case 1:
            for (std::size_t i = 0; i < pixelCount; ++i) {
                out[i] = 0xFF000000u | std::uint32_t{samples[i]} * 0x010101u;
            }
            return true;
        case 3:
            for (std::size_t i = 0; i < pixelCount; ++i) {
                const std::uint8_t* p = samples + i * 3;
                out[i] = 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            }
            return true;
        default: {
            std::uint32_t alphas = 255;
            for (std::size_t i = 0; i < pixelCount; ++i) {
                const std::uint8_t grey = samples[i * 2];
                const std::uint8_t alpha = samples[i * 2 + 1];
                alphas &= alpha;
                out[i] = PremultipliedPixel(grey, grey, grey, alpha);
            }
            return alphas == 255;
        }
    }
}

// A copy of RGBA bytes as premultiplied BGRA words; empty without memory.
FramePixels FromRgba(const std::uint8_t* rgba, std::size_t pixelCount, bool& opaque) {
    FramePixels pixels(pixelCount);
    opaque = false;
    if (!pixels.empty()) {
        opaque = ConvertRgba(rgba, pixelCount, pixels.data());
    }
    return pixels;
}

bool SizeAcceptable(int width, int height, std::int64_t frames = 1) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           std::int64_t{width} * height * frames <= kMaxPicturePixels;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// Whether every chunk of a PNG up to its end lies inside the data: the
// decoder sizes its buffer from a chunk's announced length before reading
// it, so a short file announcing a huge chunk would allocate that much.
bool PngChunksFit(const std::uint8_t* data, std::size_t size) {
    std::size_t position = 8;  // after the signature
    while (position + 12 <= size) {
        const std::uint32_t length = BigEndian32(data + position);
        if (length > size - position - 12) {
            return false;
        }
        const bool end = std::memcmp(data + position + 4, "IEND", 4) == 0;
        position += 12 + std::size_t{length};
        if (end) {
            return true;
        }
    }
    return true;  // a truncated tail: the decoder reports it
}

// The size the header chunk of a PNG announces, when it comes first and
// the decoder's own reading of the headers would accept it and stop there
// (a picture without a palette): the same answer without the decoder trying
// every other format's headers first. Nothing when the decoder must tell.
std::optional<std::pair<int, int>> PlainPngSize(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeaderEnd = 8 + 8 + 13;
    if (size < kHeaderEnd || std::memcmp(data, "\x89PNG\r\n\x1A\n", 8) != 0 || BigEndian32(data + 8) != 13 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint32_t width = BigEndian32(data + 16);
    const std::uint32_t height = BigEndian32(data + 20);
    const std::uint8_t depth = data[24];
    const std::uint8_t colour = data[25];
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return std::nullopt;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return std::nullopt;
    if (colour > 6 || colour == 3 || (colour & 1) != 0 || data[26] != 0 || data[27] != 0 || data[28] > 1)
        return std::nullopt;
    const std::uint32_t components = (colour & 2 ? 3 : 1) + (colour & 4 ? 1 : 0);
    if ((1u << 30) / width / components < height)
        return std::nullopt;
    return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
}

// Whether a transparency chunk comes before a PNG's image data; nothing
// when the chunks up to the data do not lie inside it.
std::optional<bool> PngTransparencyBeforeData(const std::uint8_t* data, std::size_t size) {
    std::size_t position = 8;  // after the signature
    while (position + 12 <= size) {
        const std::uint32_t length = BigEndian32(data + position);
        if (std::memcmp(data + position + 4, "tRNS", 4) == 0)
            return true;
        if (std::memcmp(data + position + 4, "IDAT", 4) == 0)
            return false;
        if (length > size - position - 12)
            return std::nullopt;
        position += 12 + std::size_t{length};
    }
    return std::nullopt;
}

// The size a still picture's headers announce, when the decoder may be
// asked to decode it.
bool StillSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    if (size > INT_MAX)
        return false;
    int components = 0;
    if (const std::optional<std::pair<int, int>> plain = PlainPngSize(data, size)) {
        width = plain->first;
        height = plain->second;
    } else if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components)) {
        return false;
    }
    if (!SizeAcceptable(width, height))
        return false;
    return !StartsWith(data, size, "\x89PNG", 4) || PngChunksFit(data, size);
}

// The channels the decoder gives a PNG in when asked for its own (1 to 4),
// when they are sure to be those its header tells: a colour type without a
// palette, and no transparency chunk (with one the decoder adds an alpha
// channel it does not count). 0 when it must be asked for RGBA.
int PngOwnChannels(const std::uint8_t* data, std::size_t size) {
    if (!PlainPngSize(data, size) || PngTransparencyBeforeData(data, size) != false)
        return 0;
    const std::uint8_t colour = data[25];
    return (colour & 2 ? 3 : 1) + (colour & 4 ? 1 : 0);
}

std::optional<PictureFrame> DecodeStill(const std::uint8_t* data, std::size_t size) {
    int width = 0, height = 0, components = 0;
    if (!StillSize(data, size, width, height))
        return std::nullopt;
    // A PNG of fewer channels is taken as it is and widened here in one
    // pass: the decoder's own widening to RGBA costs as much as its decoding.
    const int own = PngOwnChannels(data, size);
    const int asked = own > 0 && own < 4 ? own : 4;
    stbi_uc* samples =
        stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &components, asked);
    if (!samples)
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    PictureFrame frame;
    frame.width = width;
    frame.height = height;
    if (asked == 4) {
        // Converted in place: the decoder's buffer (from malloc) becomes the
        // frame's pixels.
        frame.opaque = ConvertRgba(samples, count, samples);
        frame.pixels = FramePixels(reinterpret_cast<std::uint32_t*>(samples), count);
        return frame;
    }
    frame.pixels = FramePixels(count);
    if (frame.pixels.empty()) {
        std::free(samples);
        return std::nullopt;
    }
    frame.opaque = ConvertNarrow(samples, asked, count, frame.pixels.data());
    std::free(samples);
    return frame;
}

// The number of frames the GIF decoder will make of the data, found by
// walking the blocks as the decoder does, so that its allocation for all
// frames can be bounded first: bytes past the end read as 0 (a descriptor cut
// short still makes a frame), and a graphic control extension of any length
// but 4 is skipped without its sub-blocks. A frame the decoder would give up
// on midway is counted all the same, so the count is never below what it
// makes. Frames that lie wholly within the data are counted apart: a file
// without one is refused. The places of the disposal flags that ask to
// restore the previous frame are kept (see DecodeGif).
struct GifFrameCount {
    int made = 0;
    int whole = 0;
    std::vector<std::size_t> restorePrevious;
};

GifFrameCount CountGifFrames(const std::uint8_t* data, std::size_t size) {
    GifFrameCount count;
    if (size < 13)
        return count;
    auto byteAt = [data, size](std::size_t at) -> std::uint8_t { return at < size ? data[at] : 0; };
    auto skipSubBlocks = [&byteAt](std::size_t at) {
        for (std::uint8_t length = byteAt(at++); length != 0; length = byteAt(at++))
            at += length;
        return at;
    };
    const int screenWidth = U16(data + 6);
    const int screenHeight = U16(data + 8);
    const std::uint8_t packed = data[10];
    const bool globalTable = (packed & 0x80) != 0;
    std::size_t position = 13;
    if (globalTable)
        position += 3u * (2u << (packed & 7));
    while (position < size) {
        const std::uint8_t kind = byteAt(position++);
        if (kind == 0x2C) {
            const int x = byteAt(position) | (byteAt(position + 1) << 8);
            const int y = byteAt(position + 2) | (byteAt(position + 3) << 8);
            const int w = byteAt(position + 4) | (byteAt(position + 5) << 8);
            const int h = byteAt(position + 6) | (byteAt(position + 7) << 8);
            position += 8;
            if (x + w > screenWidth || y + h > screenHeight)
                break;
            const std::uint8_t local = byteAt(position++);
            if (local & 0x80)
                position += 3u * (2u << (local & 7));
            else if (!globalTable)
                break;
            if (byteAt(position++) > 12)  // LZW minimum code size
                break;
            position = skipSubBlocks(position);
            ++count.made;
            if (position <= size)
                ++count.whole;
        } else if (kind == 0x21) {
            const std::uint8_t label = byteAt(position++);
            if (label == 0xF9) {
                const std::uint8_t length = byteAt(position++);
                if (length == 4 && position < size && ((data[position] >> 2) & 7) == 3)
                    count.restorePrevious.push_back(position);
                position += length;
                if (length != 4)
                    continue;
            }
            position = skipSubBlocks(position);
        } else {
            break;  // the trailer, or a block the decoder stops at
        }
    }
    return count;
}

std::optional<Picture> DecodeGif(const std::uint8_t* data, std::size_t size) {
    if (size > INT_MAX || size < 13)
        return std::nullopt;
    const GifFrameCount frameCount = CountGifFrames(data, size);
    int width = U16(data + 6);
    int height = U16(data + 8);
    if (frameCount.whole <= 0 || !SizeAcceptable(width, height, frameCount.made))
        return std::nullopt;
    // The decoder restores "the previous frame" from a place before its own
    // buffer from the third frame on (it does not keep that frame): such a
    // frame is disposed of to the background instead, as the decoder does
    // for the first two.
    std::vector<std::uint8_t> patched;
    if (frameCount.made >= 3 && !frameCount.restorePrevious.empty()) {
        patched.assign(data, data + size);
        for (const std::size_t at : frameCount.restorePrevious)
            patched[at] = static_cast<std::uint8_t>((patched[at] & ~0x1C) | (2 << 2));
        data = patched.data();
    }
    int* delays = nullptr;
    int components = 0;
    int frames = 0;
    stbi_uc* rgba = stbi_load_gif_from_memory(data, static_cast<int>(size), &delays, &width, &height, &frames,
                                              &components, 4);
    if (!rgba)
        return std::nullopt;
    // What was made, not what was counted, answers to the budget.
    if (frames > frameCount.made || !SizeAcceptable(width, height, frames)) {
        stbi_image_free(rgba);
        if (delays)
            stbi_image_free(delays);
        return std::nullopt;
    }
    Picture picture;
    picture.format = PictureFormat::Gif;
    const std::size_t framePixels = static_cast<std::size_t>(width) * height;
    for (int i = 0; i < frames; ++i) {
        PictureFrame frame;
        frame.width = width;
        frame.height = height;
        frame.pixels = FromRgba(rgba + i * framePixels * 4, framePixels, frame.opaque);
        if (frame.pixels.empty()) {
            picture.frames.clear();
            break;
        }
        frame.delay = delays ? delays[i] / 10 : 0;
        picture.frames.push_back(std::move(frame));
    }
    stbi_image_free(rgba);
    if (delays)
        stbi_image_free(delays);
    if (picture.frames.empty())
        return std::nullopt;
    return picture;
}

// The size one bitmap entry of an icon announces, when its headers let it
// be decoded: a BITMAPINFOHEADER whose height covers the colour rows and
// the 1-bit AND mask below them, and the colour rows within the entry.
bool IconBitmapSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    if (size < 40)
        return false;
    std::uint32_t headerSize = U32(data);
    width = static_cast<std::int32_t>(U32(data + 4));
    std::int32_t doubledHeight = static_cast<std::int32_t>(U32(data + 8));
    std::uint16_t bitCount = U16(data + 14);
    std::uint32_t compression = U32(data + 16);
    if (headerSize < 40 || headerSize > size || compression != 0)
        return false;
    if ((bitCount != 32 && bitCount != 24) || width <= 0 || width > 1024)
        return false;
    height = std::abs(doubledHeight) / 2;
    if (height <= 0 || height > 1024)
        return false;
    const std::size_t colorStride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    return colorStride * height <= size - headerSize;
}

// One bitmap entry of an icon (IconBitmapSize).
std::optional<PictureFrame> DecodeIconBitmap(const std::uint8_t* data, std::size_t size) {
    int width = 0;
    int height = 0;
    if (!IconBitmapSize(data, size, width, height))
        return std::nullopt;
    const std::uint32_t headerSize = U32(data);
    const std::uint16_t bitCount = U16(data + 14);
    const std::size_t colorStride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::uint8_t* colors = data + headerSize;
    const std::size_t available = size - headerSize;
    const std::uint8_t* mask = colors + colorStride * height;
    const bool haveMask = colorStride * height + maskStride * height <= available;

    bool anyAlpha = false;
    if (bitCount == 32) {
        for (int y = 0; y < height && !anyAlpha; ++y) {
            for (int x = 0; x < width; ++x) {
                if (colors[y * colorStride + x * 4 + 3] != 0) {
                    anyAlpha = true;
                    break;
                }
            }
        }
    }
    PictureFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels = FramePixels(static_cast<std::size_t>(width) * height);
    if (frame.pixels.empty())
        return std::nullopt;
    for (int y = 0; y < height; ++y) {
        int sourceRow = height - 1 - y;  // rows are stored bottom-up
        const std::uint8_t* row = colors + sourceRow * colorStride;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * (bitCount / 8);
            std::uint32_t alpha = 255;
            if (bitCount == 32 && anyAlpha) {
                alpha = p[3];
            } else if (haveMask) {
                bool transparent = (mask[sourceRow * maskStride + x / 8] >> (7 - x % 8)) & 1;
                alpha = transparent ? 0 : 255;
            }
            frame.pixels[static_cast<std::size_t>(y) * width + x] =
                PremultipliedPixel(p[2], p[1], p[0], alpha);
        }
    }
    return frame;
}

struct IconEntry {
    int width, height, bitCount;
    std::uint32_t offset, length;
};

// The entries of an icon that lie within its data, in the order they are
// tried: the largest picture first, the deepest colour first among equals.
// Empty for data that is no icon.
std::vector<IconEntry> IconEntries(const std::uint8_t* data, std::size_t size) {
    if (size < 6 || U16(data) != 0)
        return {};
    std::uint16_t type = U16(data + 2);
    std::uint16_t count = U16(data + 4);
    if ((type != 1 && type != 2) || count == 0 || 6 + std::size_t{count} * 16 > size)
        return {};
    std::vector<IconEntry> entries;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint8_t* e = data + 6 + i * 16;
        IconEntry entry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, U16(e + 6), U32(e + 12), U32(e + 8)};
        if (entry.offset >= size || entry.length > size - entry.offset || entry.length < 8)
            continue;
        entries.push_back(entry);
    }
    // The largest picture first, the deepest colour first among equals.
    std::stable_sort(entries.begin(), entries.end(), [](const IconEntry& a, const IconEntry& b) {
        if (a.width * a.height != b.width * b.height)
            return a.width * a.height > b.width * b.height;
        return a.bitCount > b.bitCount;
    });
    return entries;
}

std::optional<Picture> DecodeIcon(const std::uint8_t* data, std::size_t size) {
    for (const IconEntry& entry : IconEntries(data, size)) {
        const std::uint8_t* image = data + entry.offset;
        std::optional<PictureFrame> frame;
        if (StartsWith(image, entry.length, "\x89PNG", 4)) {
            frame = DecodeStill(image, entry.length);
        } else {
            frame = DecodeIconBitmap(image, entry.length);
        }
        if (frame) {
            Picture picture;
            picture.format = PictureFormat::Icon;
            picture.frames.push_back(std::move(*frame));
            return picture;
        }
    }
    return std::nullopt;
}

// Whether a PNG's headers rule out transparency: a colour type without
// alpha, and no transparency chunk before the image data.
bool PngWithoutAlpha(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kColourType = 8 + 8 + 9;  // signature, IHDR's length and type, size and depth
    if (size <= kColourType || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const std::uint8_t colourType = data[kColourType];
    if (colourType != 0 && colourType != 2 && colourType != 3)
        return false;
    return PngTransparencyBeforeData(data, size) == false;
}

// The format of a still picture's data; nothing for other data.
std::optional<PictureFormat> StillFormat(const std::uint8_t* data, std::size_t size) {
    if (StartsWith(data, size, "GIF8", 4))
        return std::nullopt;
    if (data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0)
        return std::nullopt;
    if (StartsWith(data, size, "\x89PNG", 4))
        return PictureFormat::Png;
    if (data[0] == 0xFF && data[1] == 0xD8)
        return PictureFormat::Jpeg;
    if (StartsWith(data, size, "BM", 2))
        return PictureFormat::Bmp;
    return std::nullopt;
}

// Whether a PNG's image data inflates whole to at least the bytes its rows
// hold, each row's filter one the decoder knows: then its decoding gives
// the picture its headers tell, where damaged data would make the decoding
// of an icon go on to its next entry. Only for a PNG without a palette
// (PlainPngSize) that is not interlaced; the inflated bytes are looked at
// a block at a time and kept nowhere.
bool PngDataInflatesWhole(const std::uint8_t* data, std::size_t size) {
    const std::optional<std::pair<int, int>> plain = PlainPngSize(data, size);
    if (!plain || data[28] != 0)
        return false;
    const std::uint64_t components = (data[25] & 2 ? 3 : 1) + (data[25] & 4 ? 1 : 0);
    const std::uint64_t stride = (static_cast<std::uint64_t>(plain->first) * components * data[24] + 7) / 8;
    const std::uint64_t expected = static_cast<std::uint64_t>(plain->second) * (1 + stride);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    unsigned char block[16384];
    std::uint64_t total = 0;
    std::uint64_t nextRow = 0;  // where the next row's filter byte falls
    int status = Z_OK;
    bool sound = true;
    std::size_t position = 8;
    while (sound && status != Z_STREAM_END && position + 12 <= size) {
        const std::uint32_t length = BigEndian32(data + position);
        if (length > size - position - 12)
            break;
        const bool image = std::memcmp(data + position + 4, "IDAT", 4) == 0;
        if (std::memcmp(data + position + 4, "IEND", 4) == 0)
            break;
        if (image) {
            stream.next_in = const_cast<std::uint8_t*>(data + position + 8);
            stream.avail_in = length;
            for (;;) {
                stream.next_out = block;
                stream.avail_out = sizeof(block);
                status = inflate(&stream, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                    sound = false;
                    break;
                }
                const std::uint64_t produced = sizeof(block) - stream.avail_out;
                for (; nextRow < expected && nextRow < total + produced; nextRow += 1 + stride) {
                    sound = sound && block[nextRow - total] <= 4;
                }
                total += produced;
                if (status == Z_STREAM_END || status == Z_BUF_ERROR ||
                    (stream.avail_in == 0 && stream.avail_out != 0))
                    break;
            }
        }
        position += 12 + std::size_t{length};
    }
    inflateEnd(&stream);
    return sound && status == Z_STREAM_END && total >= expected;
}

// An icon's outline: what the headers of the entry tried first tell, when
// they let it be decoded and tell what the decoding gives (whether its
// pixels are opaque is learnt once they are). A bitmap entry whose headers
// pass decodes; a PNG entry's data may prove damaged only past its
// headers, and the decoding then goes on to the next entry, so with an
// entry after it its data must be seen to inflate whole.
std::optional<StillOutline> IconOutline(const std::uint8_t* data, std::size_t size) {
    const std::vector<IconEntry> entries = IconEntries(data, size);
    if (entries.empty())
        return std::nullopt;
    const std::uint8_t* image = data + entries.front().offset;
    const std::size_t length = entries.front().length;
    const bool png = StartsWith(image, length, "\x89PNG", 4);
    if (png && entries.size() > 1 && !PngDataInflatesWhole(image, length))
        return std::nullopt;
    StillOutline outline;
    outline.format = PictureFormat::Icon;
    const bool told = png ? StillSize(image, length, outline.width, outline.height)
                          : IconBitmapSize(image, length, outline.width, outline.height);
    if (!told)
        return std::nullopt;
    return outline;
}

}  // namespace

std::optional<StillOutline> ReadStillOutline(const std::uint8_t* data, std::size_t size) {
    if (!data || size < 4)
        return std::nullopt;
    if (data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0)
        return IconOutline(data, size);
    const std::optional<PictureFormat> format = StillFormat(data, size);
    StillOutline outline;
    if (!format || !StillSize(data, size, outline.width, outline.height))
        return std::nullopt;
    outline.format = *format;
    outline.opaque =
        *format == PictureFormat::Jpeg || (*format == PictureFormat::Png && PngWithoutAlpha(data, size));
    return outline;
}

std::optional<Picture> DecodePicture(const std::uint8_t* data, std::size_t size) {
    if (!data || size < 4)
        return std::nullopt;
    if (StartsWith(data, size, "GIF8", 4))
        return DecodeGif(data, size);
    if (data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0)
        return DecodeIcon(data, size);
    const std::optional<PictureFormat> still = StillFormat(data, size);
    if (!still)
        return std::nullopt;
    const PictureFormat format = *still;
    std::optional<PictureFrame> frame = DecodeStill(data, size);
    if (!frame)
        return std::nullopt;
    Picture picture;
    picture.format = format;
    picture.frames.push_back(std::move(*frame));
    return picture;
}

}  // namespace platform::gdiplus
