#pragma once
// Window device contexts of the drawing layer: GetDC, GetWindowDC and
// BeginPaint give GDI DCs over the window's surface (origin and clip set),
// UpdateLayeredWindow reads any GDI DC's pixels, and SetWindowRgn takes GDI
// regions. Installed when the library loads.

#include "platform/display/DeviceContextProvider.h"

namespace platform {

class GdiDeviceContextProvider final : public IDeviceContextProvider {
public:
    HDC CreateWindowDC(const WindowDCTarget& target) override;
    void ReleaseWindowDC(HDC dc) override;
    bool CopyPixels(HDC dc, const RECT& source, Surface* out) override;
    bool RegionRects(HRGN region, std::vector<RECT>* rects) override;
    void DeleteRegion(HRGN region) override;
    bool FillRect(HDC dc, const RECT& rect, HBRUSH brush) override;
};

}  // namespace platform
