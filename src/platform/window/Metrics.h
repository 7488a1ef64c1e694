#pragma once
// Screen metrics, the work area, monitors and system colours, all read from
// the display backend's screen and monitors (the headless one: one monitor,
// 1920 x 1080 at 96 DPI with a 40-pixel task bar at the bottom, unless a test
// sets another). As on Windows, the screen size and the work area are the
// primary monitor's; the virtual screen holds them all.

#include "platform/window/WinUser.h"

int GetSystemMetrics(int index);
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID value, UINT winIni);
inline BOOL SystemParametersInfo(UINT action, UINT param, PVOID value, UINT winIni) {
    return SystemParametersInfoW(action, param, value, winIni);
}
using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, LPRECT, LPARAM);

// A window's monitor is the one its rectangle (its restored rectangle when
// minimised) overlaps most.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
inline BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
    return GetMonitorInfoW(monitor, info);
}
// Calls `callback` for each monitor that meets `clip` (all without one), with
// the part of it inside `clip`, in screen coordinates. Only the screen: a
// device context must be null.
BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data);
DWORD GetSysColor(int index);
UINT GetDpiForWindow(HWND hwnd);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);
