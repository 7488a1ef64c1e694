#pragma once
// Invalid regions, WM_PAINT and WM_ERASEBKGND, window device contexts, and
// each window's surface.
//
// Every window has a surface of its window size (platform/display/Surface.h)
// that its paints draw into; child windows have their own, and the display
// composes them. A window DC names a surface, an origin and a clip: with the
// drawing layer's provider installed (platform/display/DeviceContextProvider.h)
// it is that layer's HDC; without, a plain handle QueryWindowDC resolves.

#include <string>

#include "platform/display/Surface.h"
#include "platform/window/WinUser.h"

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// BeginPaint sends WM_NCPAINT when the frame needs it and WM_ERASEBKGND when
// the invalidation asked for erasing (fErase tells whether it was left
// undone), and validates the whole update region; rcPaint is its bounds.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

namespace platform {

// The surface a window paints into (window coordinates; the client area
// starts at the client origin, which is (0, 0) unless WM_NCCALCSIZE made a
// frame). Valid until the window is resized or destroyed; UI thread only.
Surface* GetWindowSurface(HWND hwnd);

// What the window shows: its surface, or its UpdateLayeredWindow picture,
// with its visible children composed over it, the window region, colour key
// and window alpha applied. Window-sized; paints pending on the calling
// thread are done first.
Surface CaptureWindow(HWND hwnd);
bool CaptureWindowToPng(HWND hwnd, const std::string& path);

}  // namespace platform
