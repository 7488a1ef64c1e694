/*
 * Makes 32-bit pixel bitmaps and lays a Cairo image surface over their memory, so code can draw
 * with Cairo or touch the pixels directly. The memory is owned, borrowed from the caller, or
 * shared with another bitmap; whichever it is, the pointer, stride and row order are set first and
 * the surface is made from them last. A factory returns null rather than a bitmap without a
 * working surface.
 */
#include "platform/gdi/GdiBitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::gdi {

GdiBitmap::GdiBitmap(int width, int height, RowOrder order, bool dibSection)
    : HandleObject(ObjectKind::Bitmap),
      m_width(width),
      m_height(height),
      m_rowBytes(width * 4),
      m_order(order),
      m_dibSection(dibSection) {}

GdiBitmap::~GdiBitmap() {
    // The surface goes before the members that hold the pixels or the viewed bitmap are released.
    // It is null when creation stopped before reaching the surface.
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::shared_ptr<GdiBitmap> GdiBitmap::Create(int width, int height, RowOrder order, bool dibSection,
                                             std::uint32_t fill) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    // Each side may pass alone and the product still be too large: 32767 x 4096 is allowed, 32767
    // x 4097 is not.
    if (std::int64_t{width} * height > kMaxPixels)
        return nullptr;
    std::shared_ptr<GdiBitmap> bitmap(new GdiBitmap(width, height, order, dibSection));
    std::size_t bytes = static_cast<std::size_t>(bitmap->m_rowBytes) * static_cast<std::size_t>(height);
    bitmap->m_owned = platform::PixelMemory(bytes);
    if (!bitmap->m_owned)
        return nullptr;
    bitmap->m_bits = bitmap->m_owned.Data();
    if (fill == 0) {
        std::memset(bitmap->m_bits, 0, bytes);
    } else {
        std::fill_n(reinterpret_cast<std::uint32_t*>(bitmap->m_bits), bytes / 4, fill);
    }
    bitmap->CreateSurface();
    if (cairo_surface_status(bitmap->m_surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return bitmap;
}

std::shared_ptr<GdiBitmap> GdiBitmap::Wrap(BYTE* pixels, int width, int height, int stride) {
    // Rows are read as 32-bit pixels, so the stride must be a multiple of 4 and hold at least a
    // full row.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4 || stride % 4 != 0)
        return nullptr;
    std::shared_ptr<GdiBitmap> bitmap(new GdiBitmap(width, height, RowOrder::TopDown, false));
    bitmap->m_rowBytes = stride;
    bitmap->m_bits = pixels;
    bitmap->CreateSurface();
    if (cairo_surface_status(bitmap->m_surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return bitmap;
}

std::shared_ptr<GdiBitmap> GdiBitmap::View(const std::shared_ptr<GdiBitmap>& source, int x, int y, int width,
                                           int height) {
    // Written as a subtraction so that x + width cannot overflow; a part wider than the source
    // gives a negative limit, which x already exceeds.
    if (!source || !source->m_bits || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        x > source->m_width - width || y > source->m_height - height)
        return nullptr;
    std::shared_ptr<GdiBitmap> view(new GdiBitmap(width, height, source->m_order, false));
    view->m_rowBytes = source->m_rowBytes;
    // A bottom-up view starts, as its source does, at its bottom row.
    const int firstRow = source->m_order == RowOrder::BottomUp ? y + height - 1 : y;
    // With a bottom-up source 10 rows high, y 2 and height 3, firstRow is 4, in memory row 5. The
    // view's own top row lies two rows further, in memory row 7, which is the source's row 2.
    view->m_bits = reinterpret_cast<BYTE*>(source->Row(firstRow) + x);
    view->m_viewed = source;
    view->CreateSurface();
    if (cairo_surface_status(view->m_surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return view;
}

void GdiBitmap::CreateSurface() {
    if (m_order == RowOrder::BottomUp) {
        // Cairo wants the address of the picture's top row, which is the last one in memory here.
        BYTE* topRow = m_bits + static_cast<std::size_t>(m_rowBytes) * static_cast<std::size_t>(m_height - 1);
        m_surface =
            cairo_image_surface_create_for_data(topRow, CAIRO_FORMAT_ARGB32, m_width, m_height, -m_rowBytes);
    } else {
        m_surface =
            cairo_image_surface_create_for_data(m_bits, CAIRO_FORMAT_ARGB32, m_width, m_height, m_rowBytes);
    }
}

std::uint32_t* GdiBitmap::Row(int y) const {
    int memoryRow = m_order == RowOrder::BottomUp ? m_height - 1 - y : y;
    return reinterpret_cast<std::uint32_t*>(m_bits + static_cast<std::size_t>(m_rowBytes) * memoryRow);
}

void GdiBitmap::MarkDirty() const {
    cairo_surface_mark_dirty(m_surface);
}

void GdiBitmap::Flush() const {
    cairo_surface_flush(m_surface);
}

}  // namespace platform::gdi
