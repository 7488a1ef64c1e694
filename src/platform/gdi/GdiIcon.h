#pragma once
// The object behind an HICON: a picture of premultiplied BGRA pixels in
// top-down rows, as a window icon or the tray needs it.

#include <cstdint>
#include <vector>

#include "platform/gdi/HandleObject.h"
#include "platform/gdi/WinGdi.h"

namespace platform::gdi {

class GdiIcon : public HandleObject {
public:
    GdiIcon(int width, int height, std::vector<std::uint32_t> pixels)
        : HandleObject(ObjectKind::Icon), m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // width * height premultiplied BGRA pixels, top row first.
    const std::vector<std::uint32_t>& Pixels() const { return m_pixels; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

// An icon from width * height premultiplied BGRA pixels (top row first);
// null for an empty or inconsistent picture.
HICON CreateIconFromPixels(int width, int height, const std::uint32_t* pixels);
// The icon behind a handle, or null.
const GdiIcon* IconFromHandle(HICON icon);

}  // namespace platform::gdi
