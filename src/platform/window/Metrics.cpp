/*
 * Answers Win32 questions about the screen, its monitors, system colours and the double-click
 * time. Monitor questions go through MonitorList, which fetches the backend's list afresh and puts
 * the primary monitor first. A handle is a place in that order plus kFirstMonitor, so it keeps its
 * meaning only while the list keeps its order. MonitorFromWindow and MonitorFromPoint turn their
 * input into a rectangle and leave the choice to MonitorFromRect. The double-click time lives in
 * the window manager's input state and is read and written under its lock.
 */
#include "platform/window/Metrics.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/display/Display.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

// Monitor handles are the monitors' places in the backend's list (the
// primary one first), from this number on.
constexpr std::uintptr_t kFirstMonitor = 0x10001;

// Turns a length for 96 DPI into one for the screen's DPI. Multiplying first keeps the precision
// and the division drops the fraction: 17 at 144 DPI gives 2448 / 96 = 25.
int Scaled(int value) {
    return value * platform::CurrentDisplay().Screen().dpi / 96;
}

// The comparisons are strict because right and bottom lie just outside a rectangle: 0..1920 and
// 1920..3840 share an edge but no pixel.
bool Intersects(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The list must not be empty, since callers read front() and monitors[0] unchecked; when the
// backend reports none, the qualified call takes the base class's own list instead. The partition
// is stable so that the other monitors keep the backend's order, and with it their handles.
std::vector<platform::DisplayMonitor> MonitorList() {
    std::vector<platform::DisplayMonitor> monitors = platform::CurrentDisplay().Monitors();
    if (monitors.empty()) {
        monitors = platform::CurrentDisplay().IDisplay::Monitors();
    }
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const platform::DisplayMonitor& monitor) { return monitor.primary; });
    return monitors;
}

// Counting from kFirstMonitor keeps the first monitor's handle apart from null, which means no
// monitor.
HMONITOR MonitorHandle(std::size_t index) {
    return reinterpret_cast<HMONITOR>(kFirstMonitor + index);
}

// The area two rectangles share. Both extents must be positive: for rectangles apart on both axes
// they are both negative, and their product would pass for an overlap.
long long OverlapArea(const RECT& a, const RECT& b) {
    const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The squared distance between two rectangles (0 when they touch or meet).
long long GapSquared(const RECT& a, const RECT& b) {
    // On each axis at most one difference is positive, and none when the spans meet: a ending at
    // 100 and b starting at 130 give 30. The square is enough, as gaps are only compared.
    const long long dx = std::max<long long>({0, static_cast<long long>(b.left) - a.right,
                                              static_cast<long long>(a.left) - b.right});
    const long long dy = std::max<long long>({0, static_cast<long long>(b.top) - a.bottom,
                                              static_cast<long long>(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

// The smallest rectangle around all monitors; its left or top is negative when a monitor lies at
// negative coordinates. The list must not be empty.
RECT VirtualScreen(const std::vector<platform::DisplayMonitor>& monitors) {
    RECT all = monitors.front().area;
    for (const platform::DisplayMonitor& monitor : monitors) {
        all.left = std::min(all.left, monitor.area.left);
        all.top = std::min(all.top, monitor.area.top);
        all.right = std::max(all.right, monitor.area.right);
        all.bottom = std::max(all.bottom, monitor.area.bottom);
    }
    return all;
}

}  // namespace

// Lengths passed through Scaled follow the screen's DPI, the others are the same at any DPI. An
// unknown index gives 0, which a caller can't tell from a metric that is 0.
int GetSystemMetrics(int index) {
    const platform::ScreenInfo screen = platform::CurrentDisplay().Screen();
    const int workWidth = screen.workArea.right - screen.workArea.left;
    const int workHeight = screen.workArea.bottom - screen.workArea.top;
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            const RECT primary = MonitorList().front().area;
            return index == SM_CXSCREEN ? primary.right - primary.left : primary.bottom - primary.top;
        }
        case SM_XVIRTUALSCREEN:
            return VirtualScreen(MonitorList()).left;
        case SM_YVIRTUALSCREEN:
            return VirtualScreen(MonitorList()).top;
        case SM_CXVIRTUALSCREEN: {
            const RECT all = VirtualScreen(MonitorList());
            return all.right - all.left;
        }
        case SM_CYVIRTUALSCREEN: {
            const RECT all = VirtualScreen(MonitorList());
            return all.bottom - all.top;
        }
        case SM_CMONITORS:
            return static_cast<int>(MonitorList().size());
        case SM_CXFULLSCREEN:
            return workWidth;
        case SM_CYFULLSCREEN:
            // The work area less a caption of the height SM_CYCAPTION reports: 1040 gives 1017 at
            // 96 DPI.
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
            return 1;
        default:
            return 0;
    }
}

// SPI_GETWORKAREA is the one action answered, and `value` must then point to a RECT; other actions
// and a null `value` fail.
BOOL SystemParametersInfoW(UINT action, UINT, PVOID value, UINT) {
    if (action == SPI_GETWORKAREA && value) {
        *static_cast<RECT*>(value) = MonitorList().front().workArea;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT rect;
    if (IsIconic(hwnd)) {
        WINDOWPLACEMENT placement{};
        GetWindowPlacement(hwnd, &placement);
        rect = placement.rcNormalPosition;
    } else if (!GetWindowRect(hwnd, &rect)) {
        // Without a rectangle there is no place to measure from, so the nearest monitor also comes
        // down to the primary one.
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    }
    return MonitorFromRect(&rect, flags);
}

// The point becomes the one pixel it names, which overlaps at most one monitor when monitors don't
// overlap each other.
HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    const RECT rect{point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&rect, flags);
}

// Takes the monitor with the largest overlap; the flags count only when there is none. A window
// from x 1500 to 2500 over monitors 0..1920 and 1920..3840 has 420 columns on the first and 580 on
// the second, so it belongs to the second. On a tie the earlier monitor stays.
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    const std::vector<platform::DisplayMonitor> monitors = MonitorList();
    if (!rect) {
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    }
    // An empty rectangle still has a place: it counts as its top-left pixel.
    RECT probe = *rect;
    probe.right = std::max(probe.right, probe.left + 1);
    probe.bottom = std::max(probe.bottom, probe.top + 1);
    std::size_t best = 0;
    long long bestOverlap = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const long long overlap = OverlapArea(probe, monitors[i].area);
        if (overlap > bestOverlap) {
            best = i;
            bestOverlap = overlap;
        }
    }
    if (bestOverlap > 0) {
        return MonitorHandle(best);
    }
    if (flags == MONITOR_DEFAULTTONULL) {
        return nullptr;
    }
    if (flags == MONITOR_DEFAULTTONEAREST) {
        // With no overlap found `best` is still 0, so the search starts from the primary monitor,
        // which also wins ties.
        long long bestGap = GapSquared(probe, monitors[0].area);
        for (std::size_t i = 1; i < monitors.size(); ++i) {
            const long long gap = GapSquared(probe, monitors[i].area);
            if (gap < bestGap) {
                best = i;
                bestGap = gap;
            }
        }
        return MonitorHandle(best);
    }
    return MonitorHandle(0);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    const std::vector<platform::DisplayMonitor> monitors = MonitorList();
    // The subtraction is unsigned, so a handle below kFirstMonitor, null included, wraps to a huge
    // index; the test below refuses it by its own value as well.
    const auto index = reinterpret_cast<std::uintptr_t>(monitor) - kFirstMonitor;
    if (!info || reinterpret_cast<std::uintptr_t>(monitor) < kFirstMonitor || index >= monitors.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = monitors[index].area;
    info->rcWork = monitors[index].workArea;
    // MonitorList puts the primary monitor first, so place 0 tells it.
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data) {
    if (dc != nullptr || callback == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The callbacks run on this one copy, so a change of monitors during the calls can't upset the
    // loop.
    const std::vector<platform::DisplayMonitor> monitors = MonitorList();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        // The callback gets a pointer to this local, so the rectangle holds only during that call.
        RECT part = monitors[i].area;
        if (clip) {
            if (!Intersects(part, *clip)) {
                continue;
            }
            part = RECT{std::max(part.left, clip->left), std::max(part.top, clip->top),
                        std::min(part.right, clip->right), std::min(part.bottom, clip->bottom)};
        }
        if (!callback(MonitorHandle(i), nullptr, &part, data)) {
            break;
        }
    }
    return TRUE;
}

// A fixed palette; an index not listed gets light grey, not an error.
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

// The window plays no part: the screen has one DPI, whichever monitor the window is on.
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
    // Zero brings back the default of 500 milliseconds.
    manager.Input().doubleClickTime = milliseconds ? milliseconds : 500;
    return TRUE;
}
