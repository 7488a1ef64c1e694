/*
 * Builds PNG, GIF and ICO files in memory: cairo encodes the PNGs, while the GIF and ICO
 * structures are written here byte by byte. Both hand-written formats store their numbers with the
 * low byte first, through PutU16 and PutU32. MakeIco does not encode pictures itself; it takes
 * finished PNG files and puts a directory before them.
 */
#include "support/MadeUpImages.h"

#include <cairo.h>

#include <algorithm>
#include <iterator>

namespace test {
namespace {

// The low byte goes first: 320 (0x0140) is written as 40 01. Bits above the 16th are dropped.
void PutU16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Cairo may hand over the file in several pieces, so each one is appended to the Bytes that
// MakePng passes as closure.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo's ARGB32 pixels hold colours already multiplied by alpha. Adding 127 rounds the division:
// with alpha 0x80 a channel of 100 becomes (12800 + 127) / 255 = 50, so 0x80FF6400 turns into
// 0x80803200.
std::uint32_t Premultiply(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    auto channel = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) |
           channel(argb & 0xFF);
}

// LZW data for count pixels of one index of a 4-colour table: a clear code
// before every two pixels keeps every code 3 bits wide.
Bytes GifFrameData(int count, int index) {
    // index must be 0 to 3, since 4 is the clear code and 5 the end code. Three pixels of index 1
    // give the codes 4 1 1 4 1 5, which pack into the bytes 4C 98 02.
    std::vector<int> codes;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0)
            codes.push_back(4);
        codes.push_back(index);
    }
    codes.push_back(5);
    Bytes packed;
    unsigned bits = 0;
    int held = 0;
    for (int code : codes) {
        // Codes fill each byte from its low bits up, and a code may straddle two bytes; the bits
        // left over wait in bits until 8 are held.
        bits |= static_cast<unsigned>(code) << held;
        held += 3;
        while (held >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            held -= 8;
        }
    }
    if (held > 0)
        packed.push_back(static_cast<std::uint8_t>(bits));
    // The minimum code size of 2 bits is what makes 4 the clear code, 5 the end code and 3 bits
    // the first code width.
    Bytes data{2};
    // The data goes out in blocks whose length must fit in one byte: 600 packed bytes become
    // blocks of 255, 255 and 90, and the zero length after them ends the frame.
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, packed.size() - at);
        data.push_back(static_cast<std::uint8_t>(length));
        data.insert(data.end(), packed.begin() + static_cast<long>(at),
                    packed.begin() + static_cast<long>(at + length));
    }
    data.push_back(0);
    return data;
}

}  // namespace

Bytes MakePng(int width, int height, const std::function<std::uint32_t(int, int)>& argb) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    // The stride is in bytes and pixels is indexed in 32-bit units, hence the division; rows must
    // be stepped by it and not by width, as cairo may pad them.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[y * stride + x] = Premultiply(argb(x, y));
    }
    // Cairo has to be told that the pixels were changed behind its back before it reads the
    // surface again.
    cairo_surface_mark_dirty(surface);
    Bytes out;
    cairo_surface_write_to_png_stream(surface, &AppendPng, &out);
    cairo_surface_destroy(surface);
    return out;
}

Bytes MakeSolidPng(int width, int height, std::uint32_t argb) {
    return MakePng(width, height, [argb](int, int) { return argb; });
}

Bytes MakeGif(int width, int height, const std::vector<GifFrame>& frames) {
    Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
    PutU16(gif, static_cast<unsigned>(width));
    PutU16(gif, static_cast<unsigned>(height));
    gif.push_back(0x81);  // global colour table of 4 entries
    gif.push_back(0);
    gif.push_back(0);
    for (std::uint32_t color : kGifColors) {
        gif.push_back(static_cast<std::uint8_t>(color >> 16));
        gif.push_back(static_cast<std::uint8_t>(color >> 8));
        gif.push_back(static_cast<std::uint8_t>(color));
    }
    for (const GifFrame& frame : frames) {
        const int frameWidth = frame.width ? frame.width : width;
        const int frameHeight = frame.height ? frame.height : height;
        // The graphic control extension: its zero flags mean no transparent colour and no disposal
        // rule, so a smaller frame is drawn over what the frames before it left.
        gif.insert(gif.end(), {0x21, 0xF9, 0x04, 0x00});
        PutU16(gif, static_cast<unsigned>(frame.delay));
        gif.insert(gif.end(), {0x00, 0x00});
        gif.push_back(0x2C);
        PutU16(gif, static_cast<unsigned>(frame.left));
        PutU16(gif, static_cast<unsigned>(frame.top));
        PutU16(gif, static_cast<unsigned>(frameWidth));
        PutU16(gif, static_cast<unsigned>(frameHeight));
        gif.push_back(0);
        const Bytes data = GifFrameData(frameWidth * frameHeight, frame.colorIndex);
        gif.insert(gif.end(), data.begin(), data.end());
    }
    gif.push_back(0x3B);
    return gif;
}

Bytes MakeIco(const std::vector<std::pair<int, Bytes>>& sizedPngs) {
    Bytes ico;
    PutU16(ico, 0);
    PutU16(ico, 1);
    PutU16(ico, static_cast<unsigned>(sizedPngs.size()));
    // Picture data starts after the 6-byte header and 16 bytes per entry. With two PNGs of 100 and
    // 200 bytes the offsets are 38 and 138.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizedPngs.size());
    for (const auto& [side, png] : sizedPngs) {
        // A side is stored in one byte, where 0 stands for 256.
        ico.push_back(static_cast<std::uint8_t>(side >= 256 ? 0 : side));
        ico.push_back(static_cast<std::uint8_t>(side >= 256 ? 0 : side));
        ico.push_back(0);
        ico.push_back(0);
        PutU16(ico, 1);
        PutU16(ico, 32);
        PutU32(ico, static_cast<std::uint32_t>(png.size()));
        PutU32(ico, offset);
        offset += static_cast<std::uint32_t>(png.size());
    }
    // The pictures must follow in the order of the directory, because the offsets were summed in
    // that order.
    for (const auto& entry : sizedPngs)
        ico.insert(ico.end(), entry.second.begin(), entry.second.end());
    return ico;
}

std::string AsString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace test
