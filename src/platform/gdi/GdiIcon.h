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
    GdiIcon(int width, int height, std::vector<std::uint32_t> pixels, bool cursor = false, int hotX = 0,
            int hotY = 0)
        : HandleObject(ObjectKind::Icon),
          m_width(width),
          m_height(height),
          m_pixels(std::move(pixels)),
          m_cursor(cursor),
          m_hotX(hotX),
          m_hotY(hotY) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // width * height premultiplied BGRA pixels, top row first.
    const std::vector<std::uint32_t>& Pixels() const { return m_pixels; }
    // A cursor, with the point that is its position.
    bool IsCursor() const { return m_cursor; }
    int HotX() const { return m_hotX; }
    int HotY() const { return m_hotY; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    bool m_cursor;
    int m_hotX;
    int m_hotY;
};

// An icon from width * height premultiplied BGRA pixels (top row first);
// null for an empty or inconsistent picture.
HICON CreateIconFromPixels(int width, int height, const std::uint32_t* pixels);
// A cursor from the same kind of picture, with its hot spot (held inside the
// picture); null for an empty or inconsistent picture.
HCURSOR CreateCursorFromPixels(int width, int height, const std::uint32_t* pixels, int hotX, int hotY);
// The icon behind a handle, or null.
const GdiIcon* IconFromHandle(HICON icon);

}  // namespace platform::gdi
