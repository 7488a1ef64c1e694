#pragma once
// The frame of the toolkit's frameless windows (dialogs, popups, region
// dialogs): the client area is the whole window.

#include "platform/base/WinDef.h"
#include "platform/window/WinUser.h"

// WM_NCCALCSIZE of a frameless window: the client area becomes the window's
// new rectangle, inset by `band` pixels on every side (a resizable dialog
// keeps a 1-pixel band for its sizing edge), or the current window rectangle
// when no new place is given.
void DuiFramelessClientArea(HWND hwnd, BOOL calcValidRects, NCCALCSIZE_PARAMS* params, int band = 0);
