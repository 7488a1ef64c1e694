// Geometry, show states, z-order, hit testing, regions and layering.
#include <algorithm>

#include "platform/base/LastError.h"
#include "platform/display/DeviceContextProvider.h"
#include "platform/display/Display.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace platform {
namespace {

// A minimised window keeps a real rectangle, only far off any usual screen: Minimize passes these
// four values to SetWindowPos, which stores -32000, -32000, -31840, -31972. Code that needs the
// place the user knows must therefore read normalRect while WS_MINIMIZE is set, as
// GetWindowPlacement does.
constexpr int kIconicX = -32000;
constexpr int kIconicY = -32000;
constexpr int kIconicWidth = 160;
constexpr int kIconicHeight = 28;

// Expects a point in window coordinates and the manager's lock held. The rectangles may overlap,
// so one hit is enough.
bool InRegion(const WindowObject& window, POINT local) {
    if (!window.hasRegion) {
        return true;
    }
    return std::any_of(window.region.begin(), window.region.end(),
                       [local](const RECT& rect) { return Contains(rect, local); });
}

// Layered windows let the pointer through where the user sees nothing: fully
// transparent pixels, colour-keyed pixels, a window alpha of 0, or a layered
// window that was never given a picture or attributes.
bool IsClickThroughLayered(WindowObject& window, POINT local) {
    // The picture is tested before the attributes. Pixels that matched the colour key were stored
    // as 0 by UpdateLayeredWindow, so the alpha test catches them too and the key need not be
    // compared again here.
    if (window.hasLayeredPicture) {
        return window.pictureAlpha == 0 || PixelAlpha(window.layeredPicture.Pixel(local.x, local.y)) == 0;
    }
    if (window.hasLayeredAttributes) {
        if ((window.layeredFlags & LWA_ALPHA) && window.alpha == 0) {
            return true;
        }
        // The key is compared with the pixel the user sees at that point, which may belong to a
        // child's surface; the window's own surface would give the wrong colour under a child.
        return (window.layeredFlags & LWA_COLORKEY) &&
               PixelToColor(VisiblePixel(window, local)) == window.colorKey;
    }
    return true;
}

// Both the point and child.rect are in the parent's client coordinates; the region is in the
// child's window coordinates, hence the subtraction. WS_DISABLED is not tested here, because a
// disabled child still covers the siblings below it: WindowsUnderPoint stops at it and gives the
// point to the parent.
bool ChildTakesPoint(WindowObject& child, POINT inParentClient) {
    if (!child.IsVisibleFlag() || (child.exStyle & WS_EX_TRANSPARENT) ||
        !Contains(child.rect, inParentClient)) {
        return false;
    }
    return InRegion(child, POINT{inParentClient.x - child.rect.left, inParentClient.y - child.rect.top});
}

// Compares with the active window of the calling thread, not with that of the thread which created
// the window.
bool WasActive(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    return Manager().Ui(CurrentThreadId()).active == hwnd;
}

// The lambda returns a copy of the handle list, so the lock is free while messages are sent and a
// handler may create or destroy windows during the loop. For the same reason each popup is looked
// up again before it is touched.
void HideOwnedPopups(HWND owner) {
    for (HWND popup : [owner] {
             std::lock_guard lock(Manager().Lock());
             return Manager().OwnedWindows(owner);
         }()) {
        bool hide = false;
        {
            std::lock_guard lock(Manager().Lock());
            WindowObject* window = Manager().Get(popup);
            // A popup that is already hidden is left unmarked, so ShowHiddenOwnedPopups will not
            // reveal a window the program had hidden itself.
            hide = window && window->IsVisibleFlag() && (window->style & WS_POPUP);
            if (hide) {
                window->hiddenByOwner = true;
            }
        }
        if (hide) {
            SendMessageW(popup, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
            SetWindowPos(popup, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

// Undoes HideOwnedPopups: of the owned windows, those carrying the hiddenByOwner mark and still
// hidden are shown, without activating them or changing their z-order.
void ShowHiddenOwnedPopups(HWND owner) {
    for (HWND popup : [owner] {
             std::lock_guard lock(Manager().Lock());
             return Manager().OwnedWindows(owner);
         }()) {
        bool show = false;
        {
            std::lock_guard lock(Manager().Lock());
            WindowObject* window = Manager().Get(popup);
            show = window && window->hiddenByOwner && !window->IsVisibleFlag();
            // The mark is dropped even when the popup has become visible in the meantime. Left
            // set, it would make a later call show a popup that the program had since hidden on
            // purpose.
            if (window) {
                window->hiddenByOwner = false;
            }
        }
        if (show) {
            SendMessageW(popup, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
            SetWindowPos(popup, nullptr, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

// Shows a window without touching its place, size or minimised and maximised styles. WM_SHOWWINDOW
// goes out only on a real change from hidden to shown. Without activation SWP_NOZORDER is set as
// well, so HWND_TOP has no effect and the window does not jump above the one in use.
void ShowInPlace(HWND hwnd, bool activate, bool wasVisible) {
    if (!wasVisible) {
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    }
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;
    if (!activate) {
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    }
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
}

void Minimize(HWND hwnd, int command, bool wasVisible) {
    bool alreadyMinimized = false;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        alreadyMinimized = (window->style & WS_MINIMIZE) != 0;
        if (!alreadyMinimized) {
            // The rectangle of a maximised window is not the place to return to; normalRect
            // already holds that. A window at 100, 100, 500, 400 that is maximised and then
            // minimised keeps 100, 100, 500, 400 in normalRect, and restoreToMaximized records the
            // step in between.
            if (!(window->style & WS_MAXIMIZE)) {
                window->normalRect = window->rect;
            }
            window->restoreToMaximized = (window->style & WS_MAXIMIZE) != 0;
            // The style must change before the SetWindowPos call below: SetWindowPos reads
            // WS_MINIMIZE to give the window an empty client rectangle and to leave the surface at
            // its former size.
            window->style = (window->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        }
    }
    if (!wasVisible) {
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    }
    if (!alreadyMinimized) {
        HideOwnedPopups(hwnd);
    }
    const bool active = WasActive(hwnd);
    const UINT flags =
        SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | (alreadyMinimized ? 0 : SWP_FRAMECHANGED);
    SetWindowPos(hwnd, nullptr, kIconicX, kIconicY, kIconicWidth, kIconicHeight, flags);
    // SW_SHOWMINIMIZED makes the minimised window active, SW_MINIMIZE passes the activation on if
    // this window had it, and SW_SHOWMINNOACTIVE changes nothing. ShowWindow has already turned
    // SW_SHOWMINIMIZED into the last one for windows that may not be activated.
    if (command == SW_SHOWMINIMIZED) {
        ActivateWindow(hwnd, WA_ACTIVE);
    } else if (command == SW_MINIMIZE && active) {
        ActivateOtherWindow(hwnd);
    }
}

// Where a maximised window goes: the maximised place and size that
// WM_GETMINMAXINFO gave for the primary monitor, carried over to the
// window's own monitor. A place at the primary's work-area corner becomes
// that monitor's work-area corner, any other place is kept from the
// monitor's corner; a size covering the primary's work area covers the
// monitor's (with the same overhang), a smaller one is kept.
RECT MaximizedRect(HWND hwnd, const MINMAXINFO& info) {
    MONITORINFO primary{};
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &primary);
    // The monitor of the restored place: a window coming back from the
    // task bar still stands at the minimised place.
    WINDOWPLACEMENT placement{};
    GetWindowPlacement(hwnd, &placement);
    MONITORINFO own{};
    GetMonitorInfoW(MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONEAREST), &own);
    // The work-area corner is taken relative to the monitor, because ptMaxPosition is measured
    // that way. With a 40 pixel bar along the top of the primary it is 0, 40; an answer of 0, 40
    // then means the work area's corner, even on a monitor that has no bar.
    const POINT primaryCorner{primary.rcWork.left - primary.rcMonitor.left,
                              primary.rcWork.top - primary.rcMonitor.top};
    POINT place{own.rcMonitor.left + info.ptMaxPosition.x, own.rcMonitor.top + info.ptMaxPosition.y};
    if (info.ptMaxPosition.x == primaryCorner.x && info.ptMaxPosition.y == primaryCorner.y) {
        place = POINT{own.rcWork.left, own.rcWork.top};
    }
    const LONG primaryWidth = primary.rcWork.right - primary.rcWork.left;
    const LONG primaryHeight = primary.rcWork.bottom - primary.rcWork.top;
    LONG width = info.ptMaxSize.x;
    LONG height = info.ptMaxSize.y;
    // The difference between the two work areas is added, which keeps any overhang. If the primary
    // is 1920 wide, the own monitor 2560 and the window asked for 1936, the result is 1936 + 640 =
    // 2576, still 16 more than the work area. A width of 800 stays 800.
    if (width >= primaryWidth) {
        width += (own.rcWork.right - own.rcWork.left) - primaryWidth;
    }
    if (height >= primaryHeight) {
        height += (own.rcWork.bottom - own.rcWork.top) - primaryHeight;
    }
    return RECT{place.x, place.y, place.x + width, place.y + height};
}

// Restore also ends here for a window minimised from maximised. It has by then swapped WS_MINIMIZE
// for WS_MAXIMIZE, so normalRect is left as it is and the owned popups are not handled a second
// time.
void Maximize(HWND hwnd, bool activate, bool wasVisible) {
    if (!wasVisible) {
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    }
    MINMAXINFO info;
    // The defaults go in before the message, so a handler that changes one field, or none, still
    // leaves a complete structure.
    FillMinMaxInfo(hwnd, &info);
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const RECT target = MaximizedRect(hwnd, info);
    bool wasMinimized = false;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        // The messages sent above run window code, which may have destroyed the window.
        if (!window) {
            return;
        }
        wasMinimized = (window->style & WS_MINIMIZE) != 0;
        // normalRect is taken from the rectangle just when the window is in its plain state.
        // Minimised, the rectangle is the off-screen place; maximised, it is the large one. Saving
        // either would lose the way back.
        if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
            window->normalRect = window->rect;
        }
        window->restoreToMaximized = false;
        window->style = (window->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    }
    if (wasMinimized) {
        ShowHiddenOwnedPopups(hwnd);
    }
    // SWP_FRAMECHANGED makes SetWindowPos ask for the client rectangle again even if the size
    // happens to stay the same, since the answer may depend on the new style.
    UINT flags = SWP_FRAMECHANGED | SWP_SHOWWINDOW;
    if (!activate) {
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    }
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, flags);
}

// Leaves the minimised or maximised state. The target is normalRect, unless the window was
// maximised when it was minimised; then Maximize works out the place afresh, so a changed work
// area is respected.
void Restore(HWND hwnd, bool activate, bool wasVisible) {
    RECT target{};
    bool wasMinimized = false;
    bool backToMaximized = false;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            return;
        }
        wasMinimized = (window->style & WS_MINIMIZE) != 0;
        backToMaximized = wasMinimized && window->restoreToMaximized;
        // The flag is used up here, so restoring again from the maximised state leads to
        // normalRect and not back to maximised.
        window->restoreToMaximized = false;
        if (backToMaximized) {
            // Minimised from maximised: it comes back maximised.
            window->style = (window->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        } else {
            window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            target = window->normalRect;
        }
    }
    if (wasMinimized) {
        ShowHiddenOwnedPopups(hwnd);
    }
    if (backToMaximized) {
        Maximize(hwnd, activate, wasVisible);
        return;
    }
    if (!wasVisible) {
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    }
    UINT flags = SWP_FRAMECHANGED | SWP_SHOWWINDOW;
    if (!activate) {
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    }
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, flags);
}

// Asks the window for its client area and returns it in window coordinates. Sends a message, so it
// must be called without the lock, and the caller has to look the window up again afterwards.
RECT ComputeClient(HWND hwnd, const RECT& windowRect, WINDOWPOS* pos, bool minimized) {
    // A minimised window has an empty client area, whatever its handler would answer, so
    // WM_NCCALCSIZE is not sent.
    if (minimized) {
        return RECT{};
    }
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = windowRect;
    params.rgrc[1] = windowRect;
    params.rgrc[2] = windowRect;
    params.lppos = pos;
    SendMessageW(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    // The handler answers in the coordinates of windowRect. For a window at 100, 100, 500, 400 the
    // answer 104, 130, 496, 396 becomes 4, 30, 396, 296.
    RECT client = params.rgrc[0];
    const LONG width = windowRect.right - windowRect.left;
    const LONG height = windowRect.bottom - windowRect.top;
    // Clamping keeps 0 <= left <= right <= width, and the same vertically, for any answer. Left
    // and top must come first, because they are the lower bounds for right and bottom: an answer
    // with right before left gives an empty client area instead of a negative width.
    client.left = std::clamp<LONG>(client.left - windowRect.left, 0, width);
    client.top = std::clamp<LONG>(client.top - windowRect.top, 0, height);
    client.right = std::clamp<LONG>(client.right - windowRect.left, client.left, width);
    client.bottom = std::clamp<LONG>(client.bottom - windowRect.top, client.top, height);
    return client;
}

}  // namespace

// Writes the values WM_GETMINMAXINFO starts from. What is needed from the window is copied under
// the lock, and the monitor and metric calls follow after its release. An unknown handle is
// treated like a top-level popup, with no smallest size.
void FillMinMaxInfo(HWND hwnd, MINMAXINFO* info) {
    *info = MINMAXINFO{};
    bool child = false;
    bool overlapped = false;
    RECT parentClient{};
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (window) {
            child = window->IsChild();
            overlapped = !(window->style & (WS_POPUP | WS_CHILD));
            if (child) {
                if (WindowObject* parent = Manager().Get(window->parent)) {
                    parentClient = parent->client;
                }
            }
        }
    }
    // A maximised child fills the client area of its parent, so its place is the client corner and
    // no monitor is involved. If the parent is not found the size is 0.
    if (child) {
        info->ptMaxSize =
            POINT{parentClient.right - parentClient.left, parentClient.bottom - parentClient.top};
        info->ptMaxPosition = POINT{0, 0};
    } else {
        // As on Windows: the primary monitor's work area, from that
        // monitor's corner; Maximize moves it to the window's own monitor.
        MONITORINFO primary{};
        GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &primary);
        info->ptMaxSize = POINT{primary.rcWork.right - primary.rcWork.left, primary.rcWork.bottom - primary.rcWork.top};
        info->ptMaxPosition =
            POINT{primary.rcWork.left - primary.rcMonitor.left, primary.rcWork.top - primary.rcMonitor.top};
    }
    // Only overlapped windows get the system's smallest tracking size: popups
    // (menus, tooltips, the toolkit's frameless dialogs) may be any size.
    info->ptMinTrackSize =
        overlapped ? POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)} : POINT{};
    info->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
}

// Finds the pixel shown at a point in window coordinates by descending to the topmost visible
// child there, each child having a surface of its own. With the client area at 4, 30 and a child
// at 20, 10, the point 30, 50 is 26, 20 in the client area and 6, 10 in the child. The caller
// holds the lock.
std::uint32_t VisiblePixel(WindowObject& window, POINT point) {
    const POINT inClient{point.x - window.client.left, point.y - window.client.top};
    for (HWND hwnd : window.children) {
        WindowObject* child = Manager().Get(hwnd);
        if (child && child->IsVisibleFlag() && Contains(child->rect, inClient)) {
            return VisiblePixel(*child, POINT{inClient.x - child->rect.left, inClient.y - child->rect.top});
        }
    }
    return window.surface.Pixel(point.x, point.y);
}

// Lists the windows that could take the pointer, in the order they should be asked; the caller
// holds the lock. For each top-level window the deepest child comes first and the window itself
// last. If A contains B, B contains C, and D is the next top-level window, the result is C, B, A,
// D.
std::vector<HWND> WindowsUnderPoint(POINT screen) {
    auto& manager = Manager();
    std::vector<HWND> result;
    for (HWND top : manager.TopLevels()) {
        WindowObject* window = manager.Get(top);
        if (!window || !window->IsVisibleFlag() || (window->style & WS_MINIMIZE) ||
            (window->exStyle & WS_EX_TRANSPARENT) || !Contains(window->rect, screen)) {
            continue;
        }
        const POINT local{screen.x - window->rect.left, screen.y - window->rect.top};
        if (!InRegion(*window, local) ||
            ((window->exStyle & WS_EX_LAYERED) && IsClickThroughLayered(*window, local))) {
            continue;
        }
        std::vector<HWND> chain{top};
        WindowObject* current = window;
        for (;;) {
            // The client origin is taken anew on each level, because child rectangles count from
            // the client corner of their direct parent.
            const POINT origin = manager.ClientOrigin(*current);
            const POINT inClient{screen.x - origin.x, screen.y - origin.y};
            WindowObject* next = nullptr;
            // The children are stored from the top of the z-order down, so the first one that
            // takes the point hides the rest.
            for (HWND hwnd : current->children) {
                WindowObject* child = manager.Get(hwnd);
                if (child && ChildTakesPoint(*child, inClient)) {
                    next = child;
                    break;
                }
            }
            // A disabled child leaves the point to its parent.
            if (!next || (next->style & WS_DISABLED)) {
                break;
            }
            chain.push_back(next->handle);
            current = next;
        }
        // The chain was built from the outside in; it is appended reversed so that the innermost
        // window is asked first.
        result.insert(result.end(), chain.rbegin(), chain.rend());
    }
    return result;
}

// Collects the candidates under the lock, then asks them without it, since WM_NCHITTEST runs
// window code. Returns null with HTNOWHERE when no candidate accepts the point.
HWND HitTestScreen(POINT screen, LRESULT* hit) {
    std::vector<HWND> candidates;
    {
        std::lock_guard lock(Manager().Lock());
        candidates = WindowsUnderPoint(screen);
    }
    for (HWND hwnd : candidates) {
        // The screen coordinates travel as two 16-bit words. A position left of the primary
        // monitor such as -5 is sent as 0xFFFB, so a handler has to read the words as signed.
        const LRESULT code = SendMessageW(
            hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
        // HTTRANSPARENT passes the point to the next candidate, which is the parent or a window
        // further down. The handler may also have destroyed its own window, and a dead handle must
        // not be returned.
        if (code != HTTRANSPARENT && IsWindow(hwnd)) {
            *hit = code;
            return hwnd;
        }
    }
    *hit = HTNOWHERE;
    return nullptr;
}

bool SetWindowRegionRects(HWND hwnd, const std::vector<RECT>& rects, bool redraw) {
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        // An empty list removes the region and the whole rectangle counts again. To leave nothing
        // of the window, the caller passes one empty rectangle, as SetWindowRgn does.
        window->hasRegion = !rects.empty();
        window->region = rects;
    }
    if (redraw) {
        InvalidateClient(hwnd, nullptr, true);
    }
    NotifyTopLevelChanged(hwnd);
    return true;
}

// The keyboard focus never stays in a hidden window: keys typed there would
// change what nobody sees. When the hidden child window holds the focus, or
// one of its descendants does, the focus goes to its parent.
void RevertFocusFromHidden(HWND hwnd) {
    HWND parent = nullptr;
    {
        auto& manager = Manager();
        std::lock_guard lock(manager.Lock());
        WindowObject* window = manager.Get(hwnd);
        // A top-level window is left alone here; in that case ShowWindow has already called
        // ActivateOtherWindow.
        if (!window || !window->IsChild()) {
            return;
        }
        const HWND focus = manager.Ui(CurrentThreadId()).focus;
        if (!focus || !manager.IsAncestorOrSelf(hwnd, focus)) {
            return;
        }
        parent = window->parent;
    }
    // Runs after the lock is released. If the parent is missing or gone by now, the focus is
    // cleared rather than left in the hidden window.
    SetFocusInternal(parent && IsWindow(parent) ? parent : nullptr);
}

}  // namespace platform

using platform::Manager;
using platform::WindowObject;

// Works in three locked steps: read the present state, settle the new rectangle, store it.
// WM_WINDOWPOSCHANGING and WM_NCCALCSIZE are sent between them without the lock, so the window is
// looked up again each time and the call fails if a handler destroyed it. WM_WINDOWPOSCHANGED
// comes last, when the new state can be read back.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    auto& manager = Manager();
    bool wasVisible = false;
    bool topLevel = false;
    {
        std::lock_guard lock(manager.Lock());
        WindowObject* window = manager.Get(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Callers pass zeros for values that the flags exclude. They are replaced by the present
        // ones so that the WM_WINDOWPOSCHANGING handler sees the true place and size.
        if (flags & SWP_NOMOVE) {
            x = window->rect.left;
            y = window->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            width = window->Width();
            height = window->Height();
        }
        wasVisible = window->IsVisibleFlag();
        topLevel = !window->IsChild();
        if (window->exStyle & WS_EX_NOACTIVATE) {
            flags |= SWP_NOACTIVATE;  // activated only when asked by name
        }
        // A child is not activated through this call and has no topmost band; both topmost
        // requests just mean the top among its siblings.
        if (!topLevel) {
            flags |= SWP_NOACTIVATE;
            if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
                insertAfter = HWND_TOP;
            }
        }
    }
    WINDOWPOS pos;
    pos.hwnd = hwnd;
    pos.hwndInsertAfter = insertAfter;
    pos.x = x;
    pos.y = y;
    pos.cx = std::max(width, 0);
    pos.cy = std::max(height, 0);
    pos.flags = flags;
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    }
    // The handler may have changed the flags as well as the place and size, so the decisions below
    // use its version.
    flags = pos.flags;
    RECT oldRect;
    RECT oldClient;
    RECT newRect;
    bool minimized = false;
    {
        std::lock_guard lock(manager.Lock());
        WindowObject* window = manager.Get(hwnd);
        if (!window) {
            return FALSE;
        }
        oldRect = window->rect;
        oldClient = window->client;
        minimized = (window->style & WS_MINIMIZE) != 0;
        newRect = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
        // The flags are applied again to the current rectangle, because the handler may have set
        // them or moved the window itself. With the window at 100, 100, 500, 400, SWP_NOMOVE and a
        // size of 300 by 200 give 100, 100, 400, 300. The size step comes second, as it builds on
        // the corner fixed here.
        if (flags & SWP_NOMOVE) {
            newRect = RECT{oldRect.left, oldRect.top, oldRect.left + (newRect.right - newRect.left),
                           oldRect.top + (newRect.bottom - newRect.top)};
        }
        if (flags & SWP_NOSIZE) {
            newRect.right = newRect.left + (oldRect.right - oldRect.left);
            newRect.bottom = newRect.top + (oldRect.bottom - oldRect.top);
        }
    }
    const bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
                       (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
    RECT newClient = oldClient;
    // The client rectangle is in window coordinates, so a plain move leaves it valid and no
    // WM_NCCALCSIZE is sent.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        newClient = platform::ComputeClient(hwnd, newRect, &pos, minimized);
    }
    bool showing = false;
    bool hiding = false;
    {
        std::lock_guard lock(manager.Lock());
        WindowObject* window = manager.Get(hwnd);
        if (!window) {
            return FALSE;
        }
        window->rect = newRect;
        window->client = newClient;
        // The surface keeps its buffer while a DC still draws into it. A minimised window keeps
        // its surface too, instead of shrinking it to the small off-screen size.
        if (!minimized && window->openDCs == 0) {
            window->surface.Resize(newRect.right - newRect.left, newRect.bottom - newRect.top);
        }
        if (!(flags & SWP_NOZORDER)) {
            manager.PlaceInZOrder(*window, insertAfter);
        }
        // These are real changes, not requests: showing a visible window or hiding a hidden one
        // sets neither, and so causes no repaint by itself.
        showing = (flags & SWP_SHOWWINDOW) && !window->IsVisibleFlag();
        hiding = (flags & SWP_HIDEWINDOW) && window->IsVisibleFlag();
        if (showing) {
            window->style |= WS_VISIBLE;
        }
        if (hiding) {
            window->style &= ~WS_VISIBLE;
        }
    }
    const bool clientSized = (newClient.right - newClient.left) != (oldClient.right - oldClient.left) ||
                             (newClient.bottom - newClient.top) != (oldClient.bottom - oldClient.top);
    // Compares the client corner measured from the parent or screen. If the window's left edge
    // goes from 100 to 90 while the client's left goes from 0 to 10, the sum stays 100 and the
    // client area has not moved.
    const bool clientMoved = newRect.left + newClient.left != oldRect.left + oldClient.left ||
                             newRect.top + newClient.top != oldRect.top + oldClient.top;
    // SWP_NOREDRAW holds back the repaint after a change of size, but not the one for a window
    // that has just become visible.
    if ((clientSized && !(flags & SWP_NOREDRAW)) || showing) {
        platform::InvalidateClient(hwnd, nullptr, true);
    }
    if (sized || showing || (flags & SWP_FRAMECHANGED)) {
        platform::MarkFrameDirty(hwnd);
    }
    // Activation waits until the visible flag is stored, and a window that is hidden after this
    // call is not activated.
    if (topLevel && !(flags & SWP_NOACTIVATE) && (showing || wasVisible) && !hiding) {
        platform::ActivateWindow(hwnd, WA_ACTIVE);
    }
    platform::NotifyTopLevelChanged(hwnd);
    // The handler gets the rectangle that was really stored, and two extra flags saying whether
    // the client area kept its place or its size.
    pos.x = newRect.left;
    pos.y = newRect.top;
    pos.cx = newRect.right - newRect.left;
    pos.cy = newRect.bottom - newRect.top;
    pos.flags = flags | (clientMoved ? 0 : platform::SWP_NOCLIENTMOVE) |
                (clientSized ? 0 : platform::SWP_NOCLIENTSIZE);
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The result is whether the window was visible before, not whether the call succeeded; showing a
// hidden window returns FALSE.
BOOL ShowWindow(HWND hwnd, int command) {
    bool wasVisible = false;
    bool canActivate = false;
    bool minimizedOrMaximized = false;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = window->IsVisibleFlag();
        // Decides for the commands that would normally activate. Children and WS_EX_NOACTIVATE
        // windows are shown without it.
        canActivate = !window->IsChild() && !(window->exStyle & WS_EX_NOACTIVATE);
        minimizedOrMaximized = (window->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
    }
    switch (command) {
        case SW_HIDE:
            if (!wasVisible) {
                return FALSE;
            }
            SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Hiding with ShowWindow hands the activation on; SetWindowPos alone does not.
            platform::ActivateOtherWindow(hwnd);
            platform::RevertFocusFromHidden(hwnd);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            platform::Minimize(
                hwnd, command == SW_SHOWMINIMIZED && !canActivate ? SW_SHOWMINNOACTIVE : command, wasVisible);
            break;
        case SW_SHOWMAXIMIZED:
            platform::Maximize(hwnd, canActivate, wasVisible);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            // A minimised or maximised window has to go through Restore to get its styles cleared
            // and normalRect back; a plain one is shown where it stands. SW_SHOW below skips this
            // test, so it shows a maximised window still maximised.
            if (minimizedOrMaximized) {
                platform::Restore(hwnd, canActivate, wasVisible);
            } else {
                platform::ShowInPlace(hwnd, canActivate, wasVisible);
            }
            break;
        case SW_SHOWNOACTIVATE:
            if (minimizedOrMaximized) {
                platform::Restore(hwnd, false, wasVisible);
            } else {
                platform::ShowInPlace(hwnd, false, wasVisible);
            }
            break;
        case SW_SHOW:
            platform::ShowInPlace(hwnd, canActivate, wasVisible);
            break;
        case SW_SHOWNA:
            platform::ShowInPlace(hwnd, false, wasVisible);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    return wasVisible ? TRUE : FALSE;
}

// Showing brings back the popups that were marked when they were hidden with their owner, not
// every hidden popup.
BOOL ShowOwnedPopups(HWND owner, BOOL show) {
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (show) {
        platform::ShowHiddenOwnedPopups(owner);
    } else {
        platform::HideOwnedPopups(owner);
    }
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is not passed, so a visible top-level window is also activated, unless it has
    // WS_EX_NOACTIVATE.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) {
        return FALSE;
    }
    // The desktop is answered from the display's size, without a window record.
    if (hwnd == GetDesktopWindow()) {
        const platform::ScreenInfo screen = platform::CurrentDisplay().Screen();
        *rect = RECT{0, 0, screen.width, screen.height};
        return TRUE;
    }
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = Manager().ScreenRect(*window);
    return TRUE;
}

// The result starts at 0, 0, because it is given in the window's own client coordinates; only the
// width and height carry information.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) {
        return FALSE;
    }
    if (hwnd == GetDesktopWindow()) {
        return GetWindowRect(hwnd, rect);
    }
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect =
        RECT{0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top};
    return TRUE;
}

namespace {

// Null and the desktop stand for the screen, whose origin is 0, 0. This lets MapWindowPoints
// convert to and from screen coordinates with a null handle.
bool ClientOriginOf(HWND hwnd, POINT* origin) {
    if (!hwnd || hwnd == GetDesktopWindow()) {
        *origin = POINT{0, 0};
        return true;
    }
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *origin = Manager().ClientOrigin(*window);
    return true;
}

}  // namespace

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    POINT origin;
    if (!point || !ClientOriginOf(hwnd, &origin)) {
        return FALSE;
    }
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    POINT origin;
    if (!point || !ClientOriginOf(hwnd, &origin)) {
        return FALSE;
    }
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT fromOrigin;
    POINT toOrigin;
    if (!ClientOriginOf(from, &fromOrigin) || !ClientOriginOf(to, &toOrigin)) {
        return 0;
    }
    // One offset serves for every point. From a client origin of 100, 50 to one of 30, 20 it is
    // 70, 30, so the point 5, 5 becomes 75, 35.
    const LONG dx = fromOrigin.x - toOrigin.x;
    const LONG dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // An offset of zero returns 0, just as a failure does. The cleared error code lets the caller
    // tell them apart, since a bad handle leaves ERROR_INVALID_WINDOW_HANDLE.
    SetLastError(ERROR_SUCCESS);
    // The horizontal offset goes into the low word and the vertical one into the high word: 70, 30
    // gives 0x001E0046.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window || !placement) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    placement->flags = 0;
    if (window->style & WS_MINIMIZE) {
        placement->showCmd = SW_SHOWMINIMIZED;
    } else if (window->style & WS_MAXIMIZE) {
        placement->showCmd = SW_SHOWMAXIMIZED;
    } else {
        // A hidden window in its plain state reports SW_HIDE, so handing the result back to
        // SetWindowPlacement leaves it hidden.
        placement->showCmd = window->IsVisibleFlag() ? SW_SHOWNORMAL : SW_HIDE;
    }
    placement->ptMinPosition = POINT{platform::kIconicX, platform::kIconicY};
    placement->ptMaxPosition = POINT{-1, -1};
    // normalRect is kept up to date for minimised and maximised windows; in the plain state the
    // current rectangle is the restored place. MaximizedRect relies on this to find the window's
    // monitor.
    placement->rcNormalPosition =
        (window->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? window->normalRect : window->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    if (!placement || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool restored = false;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        // Stored first, so that a restore started by ShowWindow below already returns to the new
        // place.
        window->normalRect = placement->rcNormalPosition;
        restored = !(window->style & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    // A plain window is moved before the show command runs, so a maximise command picks the
    // monitor of the new place. A minimised or maximised window stays where it is until it is
    // restored.
    if (restored) {
        const RECT& r = placement->rcNormalPosition;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) {
    // No frames are drawn: the window rectangle is the client rectangle.
    return rect ? TRUE : FALSE;
}

HWND WindowFromPoint(POINT point) {
    LRESULT hit = HTNOWHERE;
    return platform::HitTestScreen(point, &hit);
}

// Takes a point in the parent's client coordinates and looks at direct children only. Unlike
// WindowFromPoint it sends no message and also finds hidden, disabled and transparent children. A
// point on no child gives the parent, one outside the client area null.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(parent);
    if (!window) {
        return nullptr;
    }
    const RECT client{0, 0, window->client.right - window->client.left,
                      window->client.bottom - window->client.top};
    if (!platform::Contains(client, point)) {
        return nullptr;
    }
    for (HWND hwnd : window->children) {
        WindowObject* child = Manager().Get(hwnd);
        if (child && platform::Contains(child->rect, point)) {
            return hwnd;
        }
    }
    return parent;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    std::vector<RECT> rects;
    // A null region leaves the list empty, which removes the window's region.
    if (region) {
        platform::IDeviceContextProvider* provider = platform::CurrentDeviceContextProvider();
        if (!provider || !provider->RegionRects(region, &rects)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (rects.empty()) {
            rects.push_back(RECT{});  // an empty region: nothing of the window remains
        }
    }
    if (!platform::SetWindowRegionRects(hwnd, rects, redraw != FALSE)) {
        return 0;
    }
    // The handle is deleted only after the rectangles were stored. When the call fails, the region
    // still belongs to the caller.
    if (region) {
        platform::CurrentDeviceContextProvider()->DeleteRegion(region);  // the system owns it now
    }
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
    std::vector<RECT> rects;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return ERROR;
        }
        rects = window->region;
    }
    if (rects.empty() || region == nullptr) {
        return ERROR;
    }
    // The caller's region is emptied first, because the loop adds each rectangle to what is
    // already there.
    SetRectRgn(region, 0, 0, 0, 0);
    HRGN piece = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& rect : rects) {
        SetRectRgn(piece, rect.left, rect.top, rect.right, rect.bottom);
        CombineRgn(region, region, piece, RGN_OR);
    }
    DeleteObject(piece);
    // SetWindowRgn stores an empty region as one empty rectangle, which is reported as NULLREGION
    // here; a window with no region at all has returned ERROR above.
    const bool empty = std::all_of(rects.begin(), rects.end(),
                                   [](const RECT& r) { return r.left >= r.right || r.top >= r.bottom; });
    return empty ? NULLREGION : (rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags) {
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window || !(window->exStyle & WS_EX_LAYERED)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        window->hasLayeredAttributes = true;
        // Attributes and a picture exclude each other: the picture is dropped here and the painted
        // surface counts again. While attributes are set, UpdateLayeredWindow refuses to work.
        window->hasLayeredPicture = false;
        window->layeredFlags = flags;
        window->colorKey = colorKey;
        window->alpha = alpha;
    }
    platform::InvalidateClient(hwnd, nullptr, true);
    platform::NotifyTopLevelChanged(hwnd);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* colorKey, BYTE* alpha, DWORD* flags) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window || !window->hasLayeredAttributes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The three outputs are optional; null skips one.
    if (colorKey)
        *colorKey = window->colorKey;
    if (alpha)
        *alpha = window->alpha;
    if (flags)
        *flags = window->layeredFlags;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* position, SIZE* size, HDC sourceDC, POINT* sourcePoint,
                         COLORREF colorKey, BLENDFUNCTION* blend, DWORD flags) {
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window || !(window->exStyle & WS_EX_LAYERED) || window->hasLayeredAttributes) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    if (position || size) {
        // Place and size change in one step, and an argument left out keeps its present value
        // through the matching flag.
        UINT swp = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
        if (!position)
            swp |= SWP_NOMOVE;
        if (!size)
            swp |= SWP_NOSIZE;
        SetWindowPos(hwnd, nullptr, position ? position->x : 0, position ? position->y : 0,
                     size ? size->cx : 0, size ? size->cy : 0, swp);
    }
    // Take the window-sized picture from the source DC: a window DC of ours,
    // or any DC of the drawing layer.
    RECT windowRect;
    // The size is read back instead of taken from the argument: it may be missing, or a
    // WM_WINDOWPOSCHANGING handler may have changed it.
    GetWindowRect(hwnd, &windowRect);
    const POINT from{sourcePoint ? sourcePoint->x : 0, sourcePoint ? sourcePoint->y : 0};
    const RECT wanted{from.x, from.y, from.x + (windowRect.right - windowRect.left),
                      from.y + (windowRect.bottom - windowRect.top)};
    platform::Surface picture;
    bool havePicture = false;
    platform::WindowDCTarget target;
    if (sourceDC && platform::QueryWindowDC(sourceDC, &target) && target.surface) {
        picture.Resize(wanted.right - wanted.left, wanted.bottom - wanted.top);
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                // The wanted rectangle counts from the DC's origin, the surface from the window's
                // corner. With an origin of 4, 30 and a source point of 10, 0 the first pixel is
                // read at 14, 30.
                picture.SetPixel(x, y,
                                 target.surface->Pixel(target.origin.x + wanted.left + x,
                                                       target.origin.y + wanted.top + y));
            }
        }
        havePicture = true;
    } else if (sourceDC && platform::CurrentDeviceContextProvider()) {
        havePicture = platform::CurrentDeviceContextProvider()->CopyPixels(sourceDC, wanted, &picture);
    }
    // A missing source DC is no error; the call then goes on without pixels to copy.
    if (sourceDC && !havePicture) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            return FALSE;
        }
        const int width = window->Width();
        const int height = window->Height();
        window->layeredPicture.Resize(width, height);
        if (havePicture) {
            // The alpha of the source pixels counts only if ULW_ALPHA is set and the blend
            // function says the source has one.
            const bool perPixel = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint32_t pixel = picture.Pixel(x, y);
                    // The key is tested before the alpha is forced to opaque. A matching pixel
                    // becomes 0, which is fully transparent and also lets the pointer through.
                    // Without per-pixel alpha any other pixel is made opaque, for example
                    // 0x00FF8040 becomes 0xFFFF8040.
                    if ((flags & ULW_COLORKEY) && platform::PixelToColor(pixel) == colorKey) {
                        pixel = 0;
                    } else if (!perPixel) {
                        pixel |= 0xFF000000u;
                    }
                    window->layeredPicture.SetPixel(x, y, pixel);
                }
            }
        }
        window->hasLayeredPicture = true;
        window->pictureFlags = flags;
        window->pictureKey = colorKey;
        // Without ULW_ALPHA or a blend function the window as a whole counts as opaque.
        window->pictureAlpha = (flags & ULW_ALPHA) && blend ? blend->SourceConstantAlpha : 255;
    }
    platform::NotifyTopLevelChanged(hwnd);
    platform::NotifyTopLevelPainted(hwnd);
    return TRUE;
}
