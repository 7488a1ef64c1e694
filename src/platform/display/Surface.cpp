/*
 * Holds a window's pixels in a tightly packed buffer and does the copying, filling, blending and
 * PNG output on it. Every size change goes through Resize or an assignment, which replace the
 * buffer together with width and height, so a pointer from Data() must be fetched again
 * afterwards. Pixels are premultiplied throughout, which Blend relies on when it adds source
 * colours without multiplying them by alpha first.
 */
#include "platform/display/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace platform {

Surface::Surface(int width, int height) {
    Resize(width, height);
}

Surface::Surface(const Surface& other) {
    *this = other;
}

Surface& Surface::operator=(const Surface& other) {
    if (this == &other) {
        return *this;
    }
    const std::size_t bytes = static_cast<std::size_t>(other.m_width) *
                              static_cast<std::size_t>(other.m_height) * sizeof(std::uint32_t);
    // The new buffer is filled before any member changes, so a failed allocation leaves this
    // surface as it was. An empty source needs no memory, and a null buffer is then no error.
    PixelMemory pixels(bytes);
    if (bytes != 0 && !pixels) {
        throw std::bad_alloc();
    }
    if (bytes != 0) {
        std::memcpy(pixels.Data(), other.m_pixels.Data(), bytes);
    }
    m_pixels = std::move(pixels);
    m_width = other.m_width;
    m_height = other.m_height;
    return *this;
}

void Surface::Resize(int width, int height) {
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    // The product is taken in 64 bits. 16384 x 16384 exceeds the budget of 33554432 pixels, so the
    // height drops to 33554432 / 16384 = 2048. A width of 0 never reaches the division, as its
    // product is 0.
    if (std::int64_t{width} * height > kMaxPixels) {
        height = static_cast<int>(kMaxPixels / width);
    }
    // An unchanged size keeps the buffer, its address and its pixels.
    if (width == m_width && height == m_height) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    PixelMemory pixels(count * sizeof(std::uint32_t));
    if (count != 0 && !pixels) {
        throw std::bad_alloc();
    }
    auto* to = reinterpret_cast<std::uint32_t*>(pixels.Data());
    std::fill_n(to, count, 0u);
    const int keepWidth = std::min(width, m_width);
    const int keepHeight = std::min(height, m_height);
    // Rows are copied one at a time because the old and new buffers have different row lengths;
    // m_width must still be the old width here.
    for (int y = 0; y < keepHeight; ++y) {
        std::copy_n(Pixels() + static_cast<std::ptrdiff_t>(y) * m_width, keepWidth,
                    to + static_cast<std::ptrdiff_t>(y) * width);
    }
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
}

std::uint32_t Surface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    return Pixels()[static_cast<std::size_t>(y) * m_width + x];
}

void Surface::SetPixel(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    Pixels()[static_cast<std::size_t>(y) * m_width + x] = argb;
}

void Surface::Fill(const RECT& rect, std::uint32_t argb) {
    const int left = std::max<int>(rect.left, 0);
    const int top = std::max<int>(rect.top, 0);
    const int right = std::min<int>(rect.right, m_width);
    const int bottom = std::min<int>(rect.bottom, m_height);
    for (int y = top; y < bottom; ++y) {
        // A rectangle wholly beside the surface gives a negative width, which counts as 0.
        std::fill_n(Pixels() + static_cast<std::ptrdiff_t>(y) * m_width + left, std::max(right - left, 0),
                    argb);
    }
}

void Surface::FillColor(const RECT& rect, COLORREF color) {
    Fill(rect, PremultipliedPixel(255, GetRValue(color), GetGValue(color), GetBValue(color)));
}

void Surface::Blend(const Surface& source, int x, int y, const RECT& clip, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    // The drawn area is the overlap of the clip, the placed source and this surface, so the direct
    // write to `dst` below stays inside the buffer.
    const int left = std::max({static_cast<int>(clip.left), x, 0});
    const int top = std::max({static_cast<int>(clip.top), y, 0});
    const int right = std::min({static_cast<int>(clip.right), x + source.m_width, m_width});
    const int bottom = std::min({static_cast<int>(clip.bottom), y + source.m_height, m_height});
    for (int row = top; row < bottom; ++row) {
        for (int col = left; col < right; ++col) {
            std::uint32_t src = source.Pixel(col - x, row - y);
            if (alpha != 255) {
                // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 =
                // 100. Colours are scaled along with alpha to keep the pixel premultiplied.
                const auto scale = [alpha](std::uint32_t c) {
                    return (c * static_cast<std::uint32_t>(alpha) + 127) / 255;
                };
                src = scale(src >> 24) << 24 | scale((src >> 16) & 0xFF) << 16 |
                      scale((src >> 8) & 0xFF) << 8 | scale(src & 0xFF);
            }
            const std::uint32_t srcAlpha = src >> 24;
            std::uint32_t& dst = Pixels()[static_cast<std::size_t>(row) * m_width + col];
            if (srcAlpha == 255) {
                dst = src;
                continue;
            }
            // Each channel becomes s + d * (255 - srcAlpha) / 255. Half red 0x80800000 over opaque
            // blue 0xFF0000FF has inverse 127 and gives 0xFF80007F. The cap at 255 stops a source
            // colour larger than its alpha from carrying into the next channel.
            const std::uint32_t inverse = 255 - srcAlpha;
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                const std::uint32_t s = (src >> shift) & 0xFF;
                const std::uint32_t d = (dst >> shift) & 0xFF;
                out |= std::min<std::uint32_t>(s + (d * inverse + 127) / 255, 255) << shift;
            }
            dst = out;
        }
    }
}

bool Surface::WritePng(const std::string& path) const {
    if (IsEmpty()) {
        return false;
    }
    // Cairo only reads the buffer here; the cast drops const for its signature.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(Data()), CAIRO_FORMAT_ARGB32, m_width, m_height, Stride());
    // Cairo reports failure through an error surface rather than null, and that surface is
    // destroyed too.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return false;
    }
    const cairo_status_t status = cairo_surface_write_to_png(image, path.c_str());
    cairo_surface_destroy(image);
    return status == CAIRO_STATUS_SUCCESS;
}

// Alpha 128 with red 255 gives 0x80800000.
std::uint32_t PremultipliedPixel(BYTE alpha, BYTE red, BYTE green, BYTE blue) {
    const auto scale = [alpha](BYTE c) { return (static_cast<std::uint32_t>(c) * alpha + 127) / 255; };
    return static_cast<std::uint32_t>(alpha) << 24 | scale(red) << 16 | scale(green) << 8 | scale(blue);
}

// A COLORREF has red in its lowest byte, so 0xFF112233 becomes 0x00332211. The colours are not
// divided by alpha and stay premultiplied.
COLORREF PixelToColor(std::uint32_t argb) {
    return RGB(static_cast<BYTE>((argb >> 16) & 0xFF), static_cast<BYTE>((argb >> 8) & 0xFF),
               static_cast<BYTE>(argb & 0xFF));
}

}  // namespace platform
