#pragma once
// Pointer and keyboard input from a display backend, routed the way the
// window manager does it: hit testing (WM_NCHITTEST, transparent, layered
// and colour-keyed areas let the pointer through), WM_SETCURSOR, activation
// by click (WM_MOUSEACTIVATE), the mouse capture, double clicks (CS_DBLCLKS,
// within the double-click time and distance), leave and hover tracking,
// moving and sizing after WM_NCLBUTTONDOWN, and the keyboard focus. The
// resulting messages are queued for the window's thread.
//
// Call these on the thread that owns the windows (the headless display's
// test functions and the X11 backend's event polling both do).

#include "platform/window/WinUser.h"

namespace platform {

enum class MouseButton { Left, Right, Middle };

void RouteMouseMove(POINT screen);
void RouteMouseButton(MouseButton button, bool down, POINT screen);
// `delta` in units of WHEEL_DELTA (120 per notch), positive away from the user.
void RouteMouseWheel(int delta, POINT screen);
void RouteKey(UINT virtualKey, bool down);
// A typed character that no key produces (input methods, pasted text).
void RouteCharacter(wchar_t character);

}  // namespace platform
