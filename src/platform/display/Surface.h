#pragma once
// A 32-bit pixel buffer: BGRA in memory, premultiplied alpha, rows `Stride()`
// bytes apart. This is Cairo's ARGB32 layout on a little-endian machine, so
// the drawing layer can wrap a surface with
// cairo_image_surface_create_for_data(Data(), CAIRO_FORMAT_ARGB32, ...).
// Every window owns one of its window size; the display composes them.

#include <cstdint>
#include <string>

#include "platform/base/PixelMemory.h"
#include "platform/base/WinDef.h"

namespace platform {

class Surface {
public:
    Surface() = default;
    Surface(int width, int height);
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    Surface(Surface&& other) noexcept = default;
    Surface& operator=(Surface&& other) noexcept = default;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_width * 4; }
    bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }
    std::uint8_t* Data() { return m_pixels.Data(); }
    const std::uint8_t* Data() const { return m_pixels.Data(); }

    // Changes the size; the overlapping top-left part keeps its pixels and
    // new pixels are transparent black. A window larger than the pixel
    // budget gets a surface of its top-left part within the budget (each
    // side at most kMaxSide, kMaxPixels in all): a layout may ask for any
    // window size, but no screen shows more.
    void Resize(int width, int height);

    static constexpr int kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 25;

    // A pixel as 0xAARRGGBB (premultiplied); 0 outside the surface.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t argb);
    // Fills the rectangle (clipped to the surface) with one premultiplied pixel.
    void Fill(const RECT& rect, std::uint32_t argb);
    // Fills with an opaque colour given as a Windows colour value.
    void FillColor(const RECT& rect, COLORREF color);

    // Draws `source` at (x, y) with source-over blending, each source pixel
    // scaled by `alpha` (0..255) first. Clipped to `clip` (in this surface).
    void Blend(const Surface& source, int x, int y, const RECT& clip, int alpha = 255);

    // Writes the surface as a PNG file; false when the file cannot be written.
    bool WritePng(const std::string& path) const;

private:
    std::uint32_t* Pixels() const { return reinterpret_cast<std::uint32_t*>(m_pixels.Data()); }

    int m_width = 0;
    int m_height = 0;
    PixelMemory m_pixels;
};

// Premultiplied pixel from straight components.
std::uint32_t PremultipliedPixel(BYTE alpha, BYTE red, BYTE green, BYTE blue);
// Red, green, blue of a pixel as a Windows colour value (alpha ignored).
COLORREF PixelToColor(std::uint32_t argb);
inline BYTE PixelAlpha(std::uint32_t argb) {
    return static_cast<BYTE>(argb >> 24);
}

}  // namespace platform
