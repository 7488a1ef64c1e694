#include "platform/window/Metrics.h"

#include <algorithm>
#include <mutex>

#include "platform/base/LastError.h"
#include "platform/display/Display.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

const HMONITOR kPrimaryMonitor = reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x10001));

int Scaled(int value) {
    return value * platform::CurrentDisplay().Screen().dpi / 96;
}

bool Intersects(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

int GetSystemMetrics(int index) {
    const platform::ScreenInfo screen = platform::CurrentDisplay().Screen();
    const int workWidth = screen.workArea.right - screen.workArea.left;
    const int workHeight = screen.workArea.bottom - screen.workArea.top;
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
            return screen.width;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            return screen.height;
        case SM_XVIRTUALSCREEN:
        case SM_YVIRTUALSCREEN:
            return 0;
        case SM_CXFULLSCREEN:
            return workWidth;
        case SM_CYFULLSCREEN:
            return workHeight - Scaled(23);
        case SM_CXMAXIMIZED:
            return workWidth;
        case SM_CYMAXIMIZED:
            return workHeight;
        case SM_CXMAXTRACK:
            return screen.width + Scaled(12);
        case SM_CYMAXTRACK:
            return screen.height + Scaled(12);
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return Scaled(17);
        case SM_CYCAPTION:
            return Scaled(23);
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return Scaled(3);
        case SM_CXFRAME:
        case SM_CYFRAME:
            return Scaled(4);
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return Scaled(32);
        case SM_CXSMICON:
        case SM_CYSMICON:
            return Scaled(16);
        case SM_CXSIZE:
        case SM_CYSIZE:
            return Scaled(36);
        case SM_CXMIN:
        case SM_CXMINTRACK:
            return Scaled(136);
        case SM_CYMIN:
        case SM_CYMINTRACK:
            return Scaled(39);
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        case SM_SWAPBUTTON:
            return 0;
        case SM_MOUSEWHEELPRESENT:
        case SM_CMONITORS:
            return 1;
        default:
            return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID value, UINT) {
    if (action == SPI_GETWORKAREA && value) {
        *static_cast<RECT*>(value) = platform::CurrentDisplay().Screen().workArea;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT rect;
    if (!GetWindowRect(hwnd, &rect)) {
        return flags == MONITOR_DEFAULTTONULL ? nullptr : kPrimaryMonitor;
    }
    return MonitorFromRect(&rect, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    const RECT rect{point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&rect, flags);
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    const platform::ScreenInfo screen = platform::CurrentDisplay().Screen();
    if (rect && Intersects(*rect, RECT{0, 0, screen.width, screen.height})) {
        return kPrimaryMonitor;
    }
    return flags == MONITOR_DEFAULTTONULL ? nullptr : kPrimaryMonitor;
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    if (monitor != kPrimaryMonitor || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const platform::ScreenInfo screen = platform::CurrentDisplay().Screen();
    info->rcMonitor = RECT{0, 0, screen.width, screen.height};
    info->rcWork = screen.workArea;
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

DWORD GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
        case COLOR_INFOTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNFACE:
            return RGB(240, 240, 240);
        case COLOR_INFOBK:
            return RGB(255, 255, 225);
        default:
            return RGB(192, 192, 192);
    }
}

UINT GetDpiForWindow(HWND) {
    return static_cast<UINT>(platform::CurrentDisplay().Screen().dpi);
}

UINT GetDoubleClickTime() {
    auto& manager = platform::WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    return manager.Input().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT milliseconds) {
    auto& manager = platform::WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    manager.Input().doubleClickTime = milliseconds ? milliseconds : 500;
    return TRUE;
}
