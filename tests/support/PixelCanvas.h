#pragma once
// A memory DC over a top-down 32-bit DIB section for pixel probes in tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi/Rect.h"
#include "platform/gdi/WinGdi.h"

namespace test {

class PixelCanvas {
public:
    // fill: the premultiplied BGRA word every pixel starts with.
    PixelCanvas(int width, int height, std::uint32_t fill = 0xFFFFFFFFu);
    ~PixelCanvas();
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    HDC Dc() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The rows top down, Width() words each.
    const std::uint32_t* Bits() const { return m_bits; }
    // The premultiplied pixel as 0xAARRGGBB.
    std::uint32_t At(int x, int y) const;
    std::uint8_t Alpha(int x, int y) const { return static_cast<std::uint8_t>(At(x, y) >> 24); }
    void Set(int x, int y, std::uint32_t pixel);
    void Fill(std::uint32_t pixel);
    // Pixels inside rect (clipped to the canvas) for which the test holds.
    int Count(const RECT& rect, const std::function<bool(std::uint32_t)>& test) const;
    // Pixels that differ from the given one.
    int CountNot(const RECT& rect, std::uint32_t pixel) const;
    // Bounding box of the pixels that differ from the given one (empty when none).
    RECT BoundsOfNot(std::uint32_t pixel) const;
    bool SavePng(const std::string& path) const;

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    std::uint32_t* m_bits = nullptr;
};

// A canvas of the same size holding the same pixels.
std::unique_ptr<PixelCanvas> CopyOf(const PixelCanvas& canvas);

// A control placed at `cut` in a target of `target`'s size, and the same
// control whole at `cut` moved by `shift` in a larger target.
struct CutPlace {
    CRect whole;    // where it lies whole
    CRect shown;    // the part of `cut` the target shows
    CPoint inside;  // the middle of what shows, relative to the control
};
CutPlace PlaceCut(const CRect& cut, CPoint shift, const CRect& target);

// Pixels of `cut` inside `area` (clipped to `cut`) that differ from `whole`
// moved by `shift` by more than `tolerance` in a channel. `first` tells the
// first of them and both its values.
int DifferingFromShifted(const PixelCanvas& cut, const PixelCanvas& whole, const RECT& area, POINT shift,
                         std::string& first, int tolerance = 0);

}  // namespace test
