/*
 * Lets tests paint through GDI and then probe the result pixel by pixel. The constructor selects a
 * DIB section into a memory DC and keeps the pointer to its words, so drawing through the DC and
 * direct reads and writes touch the same memory. The counting and bounding helpers go through the
 * bounds-checked read. The free functions serve tests of clipped painting: PlaceCut works out
 * where a cut control and its whole twin lie, and DifferingFromShifted compares the two pictures
 * under that shift.
 */
#include "support/PixelCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace test {

PixelCanvas::PixelCanvas(int width, int height, std::uint32_t fill) : m_width(width), m_height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height makes the rows run top down, so the pixel at x, y is word y * m_width +
    // x; 32-bit rows need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<std::uint32_t*>(bits);
    m_previous = SelectObject(m_dc, m_bitmap);
    Fill(fill);
}

PixelCanvas::~PixelCanvas() {
    // A bitmap can't be deleted properly while selected into a DC, so the earlier one goes back in
    // first.
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

std::uint32_t PixelCanvas::At(int x, int y) const {
    // Outside the canvas the answer is 0, the same word as a fully transparent pixel;
    // DifferingFromShifted relies on this when the shift leads beyond `whole`.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_bits[static_cast<std::size_t>(y) * m_width + x];
}

void PixelCanvas::Set(int x, int y, std::uint32_t pixel) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_bits[static_cast<std::size_t>(y) * m_width + x] = pixel;
}

void PixelCanvas::Fill(std::uint32_t pixel) {
    std::fill_n(m_bits, static_cast<std::size_t>(m_width) * m_height, pixel);
}

int PixelCanvas::Count(const RECT& rect, const std::function<bool(std::uint32_t)>& test) const {
    int count = 0;
    // Right and bottom are exclusive: a rect from -5 to 3 visits columns 0, 1 and 2.
    for (int y = std::max<int>(0, rect.top); y < std::min<int>(m_height, rect.bottom); ++y) {
        for (int x = std::max<int>(0, rect.left); x < std::min<int>(m_width, rect.right); ++x) {
            if (test(At(x, y)))
                ++count;
        }
    }
    return count;
}

int PixelCanvas::CountNot(const RECT& rect, std::uint32_t pixel) const {
    return Count(rect, [pixel](std::uint32_t p) { return p != pixel; });
}

RECT PixelCanvas::BoundsOfNot(std::uint32_t pixel) const {
    // The box starts inside out, so the first differing pixel sets all four edges. A lone pixel at
    // 3,2 gives 3,2,4,3; with none, right stays 0 and the check below returns an empty rect.
    RECT box{m_width, m_height, 0, 0};
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            if (At(x, y) == pixel)
                continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    }
    if (box.right <= box.left)
        return RECT{};
    return box;
}

bool PixelCanvas::SavePng(const std::string& path) const {
    // The surface borrows m_bits rather than copying them, so destroying it leaves the canvas
    // intact.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(m_bits), CAIRO_FORMAT_ARGB32, m_width, m_height, m_width * 4);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

std::unique_ptr<PixelCanvas> CopyOf(const PixelCanvas& canvas) {
    auto copy = std::make_unique<PixelCanvas>(canvas.Width(), canvas.Height());
    BitBlt(copy->Dc(), 0, 0, canvas.Width(), canvas.Height(), canvas.Dc(), 0, 0, SRCCOPY);
    return copy;
}

CutPlace PlaceCut(const CRect& cut, CPoint shift, const CRect& target) {
    CutPlace place;
    place.whole = cut;
    place.whole.OffsetRect(shift);
    place.shown.IntersectRect(&cut, &target);
    // With cut -10,0,30,20 and target 0,0,100,50, shown is 0,0,30,20 and its middle 15,10; taking
    // off the cut's origin gives 25,10 within the control.
    place.inside = place.shown.CenterPoint();
    place.inside.Offset(-cut.left, -cut.top);
    return place;
}

int DifferingFromShifted(const PixelCanvas& cut, const PixelCanvas& whole, const RECT& area, POINT shift,
                         std::string& first, int tolerance) {
    int differ = 0;
    for (int y = std::max<int>(0, area.top); y < std::min<int>(cut.Height(), area.bottom); ++y) {
        for (int x = std::max<int>(0, area.left); x < std::min<int>(cut.Width(), area.right); ++x) {
            const std::uint32_t a = cut.At(x, y);
            const std::uint32_t b = whole.At(x + shift.x, y + shift.y);
            int most = 0;
            for (int channel = 0; channel < 32; channel += 8) {
                // The widest gap of the four channels decides, not their sum: 80 against 83 (hex)
                // in one channel is 3, which a tolerance of 2 rejects.
                most = std::max(most, std::abs(static_cast<int>((a >> channel) & 0xFF) -
                                               static_cast<int>((b >> channel) & 0xFF)));
            }
            // The increment runs only for pixels beyond the tolerance, so each is counted but just
            // the first writes the text; with none, `first` keeps what the caller had in it.
            if (most > tolerance && differ++ == 0) {
                char text[96];
                std::snprintf(text, sizeof(text), "first at %d,%d: %08X against %08X", x, y, a, b);
                first = text;
            }
        }
    }
    return differ;
}

}  // namespace test
