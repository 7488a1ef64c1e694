#pragma once
// A memory DC over a top-down 32-bit DIB section for pixel probes in tests.

#include <cstdint>
#include <functional>
#include <string>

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

}  // namespace test
