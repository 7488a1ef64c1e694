#pragma once
// Screen metrics, the work area, monitors and system colours, all read from
// the display backend's screen (the headless one: 1920 x 1080 at 96 DPI
// with a 40-pixel task bar at the bottom, unless a test sets another).

#include "platform/window/WinUser.h"

int GetSystemMetrics(int index);
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID value, UINT winIni);
inline BOOL SystemParametersInfo(UINT action, UINT param, PVOID value, UINT winIni) {
    return SystemParametersInfoW(action, param, value, winIni);
}
// One monitor: the screen.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
inline BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
    return GetMonitorInfoW(monitor, info);
}
DWORD GetSysColor(int index);
UINT GetDpiForWindow(HWND hwnd);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);
