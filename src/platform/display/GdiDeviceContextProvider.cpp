/*
 * Turns window surfaces into GDI device contexts and gives the window layer access to DC pixels,
 * regions and brush fills. A DC from CreateWindowDC has the target's origin as its viewport origin
 * and is clipped to the target's clip; it ends in ReleaseWindowDC. The one provider object
 * registers itself during static initialisation.
 */
#include "platform/display/GdiDeviceContextProvider.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/gdi/WinGdi.h"

namespace platform {

HDC GdiDeviceContextProvider::CreateWindowDC(const WindowDCTarget& target) {
    if (!target.surface) {
        // The screen DC: answers GetDeviceCaps and makes compatible DCs.
        return CreateCompatibleDC(nullptr);
    }
    Surface& surface = *target.surface;
    if (surface.IsEmpty()) {
        // A window of no width or height still paints through a real DC; it
        // clips everything, so nothing it draws lands anywhere.
        HDC dc = CreateCompatibleDC(nullptr);
        if (dc) {
            IntersectClipRect(dc, 0, 0, 0, 0);
        }
        return dc;
    }
    HDC dc = gdi::CreateSurfaceDC(surface.Data(), surface.Width(), surface.Height(), surface.Stride());
    if (!dc) {
        return nullptr;
    }
    SetViewportOrgEx(dc, target.origin.x, target.origin.y, nullptr);
    // The clip arrives in surface coordinates, but the DC now counts from its origin, so the
    // origin is subtracted: with origin.x 8, a clip from 8 to 208 becomes 0 to 200.
    IntersectClipRect(dc, target.clip.left - target.origin.x, target.clip.top - target.origin.y,
                      target.clip.right - target.origin.x, target.clip.bottom - target.origin.y);
    return dc;
}

void GdiDeviceContextProvider::ReleaseWindowDC(HDC dc) {
    DeleteDC(dc);
}

bool GdiDeviceContextProvider::CopyPixels(HDC dc, const RECT& source, Surface* out) {
    gdi::DeviceContext* context = gdi::DcFromHandle(dc);
    const std::shared_ptr<gdi::GdiBitmap> bitmap = context ? context->Target() : nullptr;
    if (!bitmap) {
        return false;
    }
    bitmap->Flush();
    // Only the corner is converted; from there pixels are copied one to one in device units.
    const POINT origin = context->ToDevice(source.left, source.top);
    out->Resize(source.right - source.left, source.bottom - source.top);
    // The loops use the size `out` really took, because Resize turns negative sizes into 0 and
    // caps large ones.
    for (int y = 0; y < out->Height(); ++y) {
        const int row = origin.y + y;
        for (int x = 0; x < out->Width(); ++x) {
            const int column = origin.x + x;
            // Parts of the rectangle beyond the bitmap become transparent black instead of failing
            // the call.
            const bool inside = row >= 0 && row < bitmap->Height() && column >= 0 && column < bitmap->Width();
            out->SetPixel(x, y, inside ? bitmap->Row(row)[column] : 0);
        }
    }
    return true;
}

bool GdiDeviceContextProvider::RegionRects(HRGN region, std::vector<RECT>* rects) {
    const std::optional<gdi::RectRegion> shape = gdi::RegionFromHandle(region);
    if (!shape) {
        return false;
    }
    *rects = shape->Rectangles();
    return true;
}

void GdiDeviceContextProvider::DeleteRegion(HRGN region) {
    DeleteObject(region);
}

bool GdiDeviceContextProvider::FillRect(HDC dc, const RECT& rect, HBRUSH brush) {
    // The member hides the global function of the same name, hence the `::`.
    return ::FillRect(dc, &rect, brush) != 0;
}

namespace {
GdiDeviceContextProvider g_provider;
// Initialised after g_provider, which stands above it in this file, so the registered object
// already exists.
const bool g_installed = [] {
    InstallDeviceContextProvider(&g_provider);
    return true;
}();
}  // namespace

}  // namespace platform
