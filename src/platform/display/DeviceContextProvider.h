#pragma once
// The seam between windows and drawing. The window layer hands out device
// contexts for windows (GetDC, GetWindowDC, BeginPaint); the drawing layer
// decides what an HDC is. When it installs a provider, window DCs are made
// by it from the window's surface; without one, the window layer hands out
// plain handles that only name a surface (QueryWindowDC tells which).

#include <vector>

#include "platform/display/Surface.h"
#include "platform/window/WinUser.h"

namespace platform {

// What a window DC draws on. `origin` is where the DC's (0, 0) lies in the
// surface (the client origin for GetDC and BeginPaint, 0,0 for GetWindowDC)
// and `clip` the pixels it may touch, in surface coordinates. GetDC(NULL),
// the screen DC, has no window and no surface. The surface object stays put
// while the window lives; its pixel buffer moves when the window is resized,
// so a DC reads Data() afresh for every drawing call. (The window layer keeps
// the buffer where it is while any DC of the window is open and resizes it
// when the last one is released.)
struct WindowDCTarget {
    HWND hwnd = nullptr;
    Surface* surface = nullptr;
    POINT origin;
    RECT clip;
};

class IDeviceContextProvider {
public:
    virtual ~IDeviceContextProvider() = default;
    virtual HDC CreateWindowDC(const WindowDCTarget& target) = 0;
    virtual void ReleaseWindowDC(HDC dc) = 0;
    // Copies a rectangle (DC coordinates) of the pixels behind any DC the
    // provider made (memory DCs included) into `out`, which takes the
    // rectangle's size; false when the DC has no pixels. Used by
    // UpdateLayeredWindow to take a layered window's picture.
    virtual bool CopyPixels(HDC dc, const RECT& source, Surface* out) = 0;
    // The rectangles whose union is the region (for SetWindowRgn); false
    // for a handle that is not a region. DeleteRegion frees one the window
    // layer took over.
    virtual bool RegionRects(HRGN region, std::vector<RECT>* rects) = 0;
    virtual void DeleteRegion(HRGN region) = 0;
    // Fills a rectangle (DC coordinates) with a brush; used for the class
    // background brush of WM_ERASEBKGND.
    virtual bool FillRect(HDC dc, const RECT& rect, HBRUSH brush) = 0;
};

// The caller keeps the provider alive while it is installed; nullptr removes it.
void InstallDeviceContextProvider(IDeviceContextProvider* provider);
IDeviceContextProvider* CurrentDeviceContextProvider();

// What a window DC handed out by GetDC, GetWindowDC or BeginPaint stands
// for; false for any other handle or one already released.
bool QueryWindowDC(HDC dc, WindowDCTarget* target);

}  // namespace platform
