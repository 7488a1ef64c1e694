/*
 * Creates icon and cursor handles from pixel arrays and draws the pictures, scaled, onto a device
 * context. Icons and cursors are registered as the same object kind, so one lookup serves both.
 * Drawing wraps the stored pixels in a temporary cairo surface between BeginDraw and EndDraw.
 */
#include "platform/gdi/GdiIcon.h"

#include <cairo.h>

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PixelGrid.h"

namespace platform::gdi {

HICON CreateIconFromPixels(int width, int height, const std::uint32_t* pixels) {
    if (!pixels || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return nullptr;
    // The caller must supply width * height values; they are copied, so its array may be freed
    // after the call.
    std::vector<std::uint32_t> copy(pixels, pixels + static_cast<std::size_t>(width) * height);
    return static_cast<HICON>(RegisterHandle(std::make_shared<GdiIcon>(width, height, std::move(copy))));
}

HCURSOR CreateCursorFromPixels(int width, int height, const std::uint32_t* pixels, int hotX, int hotY) {
    if (!pixels || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return nullptr;
    std::vector<std::uint32_t> copy(pixels, pixels + static_cast<std::size_t>(width) * height);
    // The hot spot is clamped to the last pixel: 40 in a picture 32 wide becomes 31.
    return static_cast<HCURSOR>(RegisterHandle(std::make_shared<GdiIcon>(width, height, std::move(copy), true,
                                                                         std::clamp(hotX, 0, width - 1),
                                                                         std::clamp(hotY, 0, height - 1))));
}

const GdiIcon* IconFromHandle(HICON icon) {
    return Lookup<GdiIcon>(icon, ObjectKind::Icon);
}

}  // namespace platform::gdi

BOOL DestroyIcon(HICON icon) {
    if (!platform::gdi::IconFromHandle(icon))
        return FALSE;
    return platform::gdi::RetireHandle(icon) ? TRUE : FALSE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags) {
    platform::gdi::DeviceContext* dc = platform::gdi::DcFromHandle(hdc);
    const platform::gdi::GdiIcon* picture = platform::gdi::IconFromHandle(icon);
    if (!dc || !picture)
        return FALSE;
    // A size of zero or less means the picture's own size on that axis.
    if (width <= 0)
        width = picture->Width();
    if (height <= 0)
        height = picture->Height();
    // The surface borrows the icon's pixels instead of copying them, so it must be destroyed
    // before they go. The const_cast only satisfies cairo's signature; the surface is used as a
    // source.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(picture->Pixels().data())),
        CAIRO_FORMAT_ARGB32, picture->Width(), picture->Height(), picture->Width() * 4);
    cairo_t* cr = dc->BeginDraw();
    if (!cr) {
        cairo_surface_destroy(surface);
        return FALSE;
    }
    if (flags & DI_IMAGE) {
        // The clip is set before the transform, so it is in target coordinates. A picture 16 wide
        // drawn at 32 is then scaled by 2.
        cairo_rectangle(cr, x, y, width, height);
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, static_cast<double>(width) / picture->Width(),
                    static_cast<double>(height) / picture->Height());
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        platform::gdi::PaintOnPixelGrid(cr, pattern, 1.0);
        cairo_pattern_destroy(pattern);
    }
    dc->EndDraw();
    cairo_surface_destroy(surface);
    return TRUE;
}
