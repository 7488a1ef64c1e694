#pragma once
// The object behind an HBITMAP: 32-bit premultiplied BGRA pixels and the
// Cairo surface over them. A bottom-up bitmap keeps its rows in memory from
// the bottom row of the picture up, as a DIB with a positive height does;
// the surface then walks the memory with a negative stride, so drawing and
// direct pixel access agree on which row is which.

#include <cstdint>
#include <memory>

#include "platform/base/PixelMemory.h"
#include "platform/base/WinDef.h"
#include "platform/gdi/HandleObject.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::gdi {

class GdiBitmap : public HandleObject {
public:
    enum class RowOrder { TopDown, BottomUp };

    // Largest bitmap made, in pixels (a request above it fails).
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 27;

    // Null when the size is not positive or too large.
    static std::shared_ptr<GdiBitmap> Create(int width, int height, RowOrder order, bool dibSection,
                                             std::uint32_t fill);
    // A bitmap over pixel memory that the caller owns and keeps alive
    // (a window's surface): top-down rows, stride in bytes.
    static std::shared_ptr<GdiBitmap> Wrap(BYTE* pixels, int width, int height, int stride);
    // A bitmap over the `width` x `height` part of `source` at `x`, `y`
    // (from its top left): the same pixel memory, rows in the same order,
    // so what is drawn on either shows in both. It keeps `source` alive.
    // Null when the part is empty or not wholly within `source`.
    static std::shared_ptr<GdiBitmap> View(const std::shared_ptr<GdiBitmap>& source, int x, int y, int width,
                                           int height);

    ~GdiBitmap() override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int RowBytes() const { return m_rowBytes; }
    bool IsBottomUp() const { return m_order == RowOrder::BottomUp; }
    bool IsDibSection() const { return m_dibSection; }
    // The first byte of the pixel memory (the bottom row when bottom-up).
    BYTE* Bits() const { return m_bits; }
    // Row y counted from the top of the picture.
    std::uint32_t* Row(int y) const;

    cairo_surface_t* Surface() const { return m_surface; }
    // Before drawing with Cairo after the pixels were written directly.
    void MarkDirty() const;
    // After drawing with Cairo, before the pixels are read directly.
    void Flush() const;

private:
    GdiBitmap(int width, int height, RowOrder order, bool dibSection);
    void CreateSurface();

    int m_width;
    int m_height;
    int m_rowBytes;
    RowOrder m_order;
    bool m_dibSection;
    platform::PixelMemory m_owned;
    BYTE* m_bits = nullptr;
    cairo_surface_t* m_surface = nullptr;
    std::shared_ptr<GdiBitmap> m_viewed;  // the bitmap whose pixels a view shares
};

}  // namespace platform::gdi
