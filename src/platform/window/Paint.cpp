/*
 * Tracks which parts of a window need repainting, hands out device contexts and composes pictures
 * of windows. Invalidation adds rectangles to a window's update region and wakes its queue;
 * BeginPaint takes that region over and returns a DC clipped to its bounds, and EndPaint releases
 * the DC and tells the display. CaptureWindow builds its picture from the surfaces of a window and
 * its children. Window state is handled under the manager's lock and the DC tables under g_dcLock,
 * while messages, display calls and provider calls are made with neither held.
 */
#include "platform/window/Paint.h"

#include <algorithm>
#include <map>
#include <mutex>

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

// Rectangles an update region keeps before it is merged into its bounds.
constexpr std::size_t kMaxInvalidRects = 32;

// Not held together with the manager's lock: the functions here release one before they take the
// other. Nesting them would create a lock order that all callers had to follow.
std::mutex g_dcLock;
std::map<HDC, WindowDCTarget> g_windowDCs;  // guarded by g_dcLock
// Has the same keys as g_windowDCs; both are filled in MakeDC and erased in ReleaseWindowDC.
std::map<HDC, bool> g_fromProvider;         // guarded by g_dcLock
// Next handle value for DCs made without a provider.
std::uintptr_t g_nextDC = 0x7D000000;       // guarded by g_dcLock
// Guarded by g_dcLock and not owned; null means there is no drawing layer.
IDeviceContextProvider* g_provider = nullptr;

// Right and bottom are exclusive, so a rectangle with equal edges is empty, and so is an inverted
// one.
bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that do not overlap, or only touch, give the all-zero rectangle rather than an
// inverted one.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return IsEmptyRect(r) ? RECT{} : r;
}

RECT Bounds(const std::vector<RECT>& rects) {
    RECT bounds{};
    bool first = true;
    for (const RECT& r : rects) {
        // An empty rectangle must not count, or an all-zero one would stretch the bounds to the
        // origin.
        if (IsEmptyRect(r)) {
            continue;
        }
        if (first) {
            bounds = r;
            first = false;
        } else {
            bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                          std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
        }
    }
    return bounds;
}

// `from` less `cut`: up to four rectangles.
void Subtract(const RECT& from, const RECT& cut, std::vector<RECT>* out) {
    // The strips above and below take the full width, and those at the sides only the height of
    // the overlap, so no two pieces overlap. Cutting {2,3,5,6} from {0,0,10,10} gives {0,0,10,3},
    // {0,6,10,10}, {0,3,2,6} and {5,3,10,6}.
    const RECT overlap = Intersect(from, cut);
    if (IsEmptyRect(overlap)) {
        out->push_back(from);
        return;
    }
    if (from.top < overlap.top)
        out->push_back(RECT{from.left, from.top, from.right, overlap.top});
    if (overlap.bottom < from.bottom)
        out->push_back(RECT{from.left, overlap.bottom, from.right, from.bottom});
    if (from.left < overlap.left)
        out->push_back(RECT{from.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < from.right)
        out->push_back(RECT{overlap.right, overlap.top, from.right, overlap.bottom});
}

// The client rectangle is stored relative to the window's corner; this moves it to start at 0,0,
// the coordinates the update region uses.
RECT ClientArea(const WindowObject& window) {
    return RECT{0, 0, window.client.right - window.client.left, window.client.bottom - window.client.top};
}

// Takes a rectangle out of the update region, or empties the region when rect is null. A window
// that no longer exists is ignored.
void ValidateClient(HWND hwnd, const RECT* rect) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        return;
    }
    if (!rect) {
        window->invalid.clear();
        window->erasePending = false;
        Manager().PaintStateChanged(*window);
        return;
    }
    std::vector<RECT> remaining;
    for (const RECT& r : window->invalid) {
        Subtract(r, *rect, &remaining);
    }
    window->invalid = std::move(remaining);
    // With nothing left to paint there is nothing left to erase either; a partly validated region
    // keeps its pending erase.
    if (window->invalid.empty()) {
        window->erasePending = false;
    }
    Manager().PaintStateChanged(*window);
}

// Makes and records a DC for the whole window, or for the client area cut down to clipInClient.
// Every DC made for a window raises openDCs and must be given back through ReleaseWindowDC. A null
// hwnd gives a DC tied to no window.
HDC MakeDC(HWND hwnd, bool wholeWindow, const RECT* clipInClient) {
    WindowDCTarget target;
    target.hwnd = hwnd;
    if (hwnd) {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        target.surface = &window->surface;
        // Counted before the lock is released, so the window already shows an open DC while the
        // provider works on its surface. The failure path below has to undo this.
        ++window->openDCs;
        if (wholeWindow) {
            target.origin = POINT{0, 0};
            target.clip = RECT{0, 0, window->Width(), window->Height()};
        } else {
            target.origin = POINT{window->client.left, window->client.top};
            RECT clip = clipInClient ? Intersect(*clipInClient, ClientArea(*window)) : ClientArea(*window);
            // The clip moves from client to surface coordinates. With the client area at 4,23 in
            // the window, {0,0,50,20} becomes {4,23,54,43}.
            clip.left += window->client.left;
            clip.right += window->client.left;
            clip.top += window->client.top;
            clip.bottom += window->client.top;
            target.clip = clip;
        }
    }
    // The provider is called without the DC lock: it may look DCs up itself.
    IDeviceContextProvider* provider = CurrentDeviceContextProvider();
    HDC dc = provider ? provider->CreateWindowDC(target) : nullptr;
    const bool fromProvider = dc != nullptr;
    if (provider && !dc) {
        // No DC that cannot be drawn on is handed out: the caller sees the
        // failure instead.
        if (hwnd) {
            std::lock_guard lock(Manager().Lock());
            // The window is looked up again, since it may have been destroyed while the lock was
            // free. When the last DC is gone the surface is brought to the window's current size;
            // a minimized window keeps the surface it has.
            if (WindowObject* window = Manager().Get(hwnd);
                window && --window->openDCs == 0 && !(window->style & WS_MINIMIZE)) {
                window->surface.Resize(window->Width(), window->Height());
            }
        }
        return nullptr;
    }
    std::lock_guard lock(g_dcLock);
    if (!dc) {
        // Without a drawing layer, a handle that names the window's surface.
        dc = reinterpret_cast<HDC>(g_nextDC);
        // Handles count up in steps of four and are not reused after release: 0x7D000000, then
        // 0x7D000004.
        g_nextDC += 4;
    }
    g_windowDCs[dc] = target;
    g_fromProvider[dc] = fromProvider;
    return dc;
}

// Forgets the DC, then releases it at the provider and lowers the window's DC count. Returns false
// for an unknown handle, so a second release of the same DC does not lower the count twice.
bool ReleaseWindowDC(HDC dc) {
    bool fromProvider = false;
    HWND hwnd = nullptr;
    {
        std::lock_guard lock(g_dcLock);
        const auto found = g_windowDCs.find(dc);
        if (found == g_windowDCs.end()) {
            return false;
        }
        // Read before the entries are erased. Only DCs the provider made go back to it; handles
        // numbered here mean nothing to it.
        fromProvider = g_fromProvider[dc];
        hwnd = found->second.hwnd;
        g_windowDCs.erase(found);
        g_fromProvider.erase(dc);
    }
    IDeviceContextProvider* provider = CurrentDeviceContextProvider();
    if (fromProvider && provider) {
        provider->ReleaseWindowDC(dc);
    }
    if (hwnd) {
        std::lock_guard lock(Manager().Lock());
        // The window may be gone before its DC. If it still exists and this was its last DC, the
        // surface takes the window's current size, unless the window is minimized.
        if (WindowObject* window = Manager().Get(hwnd);
            window && --window->openDCs == 0 && !(window->style & WS_MINIMIZE)) {
            window->surface.Resize(window->Width(), window->Height());
        }
    }
    return true;
}

// An internal paint request counts even with an empty update region. Hidden windows keep their
// region but do not ask for painting.
bool NeedsPaint(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    return window && Manager().IsShown(*window) && (!window->invalid.empty() || window->internalPaint);
}

void ForceOpaque(Surface& surface) {
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            // Sets the alpha byte to 255 and leaves the colour bits as they are.
            surface.SetPixel(x, y, surface.Pixel(x, y) | 0xFF000000u);
        }
    }
}

// Clears the pixels outside the window region. A region that is set but holds no rectangles clears
// the whole picture.
void ClipToRegion(const WindowObject& window, Surface& surface) {
    if (!window.hasRegion) {
        return;
    }
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            const bool inside = std::any_of(
                window.region.begin(), window.region.end(),
                [x, y](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
            if (!inside) {
                surface.SetPixel(x, y, 0);
            }
        }
    }
}

// Lock held.
Surface Compose(WindowObject& window, bool topLevel) {
    const bool layered = topLevel && (window.exStyle & WS_EX_LAYERED);
    // A window that was given a finished picture shows just that; its own surface and its children
    // are not drawn.
    if (layered && window.hasLayeredPicture) {
        // Works on a copy, so that resizing, fading and clipping leave the stored picture as it
        // was.
        Surface picture = window.layeredPicture;
        picture.Resize(window.Width(), window.Height());
        if (window.pictureAlpha != 255) {
            Surface faded(picture.Width(), picture.Height());
            // Blending onto a blank surface scales the whole picture by the alpha value.
            faded.Blend(picture, 0, 0, RECT{0, 0, picture.Width(), picture.Height()}, window.pictureAlpha);
            picture = std::move(faded);
        }
        ClipToRegion(window, picture);
        return picture;
    }
    Surface out = window.surface;
    ForceOpaque(out);  // painted content is opaque, as GDI draws it
    const RECT clientArea{window.client.left, window.client.top, window.client.right, window.client.bottom};
    // Drawn from the back of the list to the front, so the first child ends up on top of its
    // siblings.
    for (auto it = window.children.rbegin(); it != window.children.rend(); ++it) {
        WindowObject* child = Manager().Get(*it);
        if (!child || !child->IsVisibleFlag()) {
            continue;
        }
        const Surface picture = Compose(*child, false);
        // A child's position is relative to the parent's client area, so the client offset is
        // added. The clip keeps children from covering the parent's frame.
        out.Blend(picture, window.client.left + child->rect.left, window.client.top + child->rect.top,
                  clientArea);
    }
    if (layered) {
        if (!window.hasLayeredAttributes) {
            return Surface(window.Width(), window.Height());  // shows nothing until given attributes
        }
        for (int y = 0; y < out.Height(); ++y) {
            for (int x = 0; x < out.Width(); ++x) {
                const std::uint32_t pixel = out.Pixel(x, y);
                // The key is compared before the fade below, while the pixels still have their
                // painted colours.
                if ((window.layeredFlags & LWA_COLORKEY) && PixelToColor(pixel) == window.colorKey) {
                    out.SetPixel(x, y, 0);
                }
            }
        }
        if ((window.layeredFlags & LWA_ALPHA) && window.alpha != 255) {
            Surface faded(out.Width(), out.Height());
            faded.Blend(out, 0, 0, RECT{0, 0, out.Width(), out.Height()}, window.alpha);
            out = std::move(faded);
        }
    }
    // Done last, so that the region cuts the children as well as the window's own content.
    ClipToRegion(window, out);
    return out;
}

void PaintPendingTree(HWND hwnd) {
    for (HWND member : Manager().WindowAndDescendants(hwnd)) {
        // Checked for each member just before sending, because an earlier WM_PAINT handler may
        // have painted, hidden or destroyed it. Windows of other threads are left alone.
        if (Manager().WindowThread(member) == CurrentThreadId() && NeedsPaint(member)) {
            SendMessageW(member, WM_PAINT, 0, 0);
        }
    }
}

}  // namespace

// Erases with the class brush: a system colour (COLOR_x + 1) is filled
// here; any other brush goes to the drawing layer.
bool EraseWithClassBrush(HWND hwnd, HDC dc) {
    HBRUSH brush = nullptr;
    RECT clip{};
    Surface* surface = nullptr;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window || !window->windowClass->background) {
            return false;
        }
        brush = window->windowClass->background;
        surface = &window->surface;
    }
    WindowDCTarget target;
    // The clip comes from the DC, so during a paint only the part being updated is erased.
    if (!QueryWindowDC(dc, &target)) {
        return false;
    }
    clip = target.clip;
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small values are colour indexes plus one, not brush handles: COLOR_WINDOW + 1 is 6 and asks
    // GetSysColor for index 5. The plus one keeps index 0 apart from a null brush, which was
    // turned away above.
    if (value <= 31) {
        surface->FillColor(clip, GetSysColor(static_cast<int>(value) - 1));
        return true;
    }
    IDeviceContextProvider* provider = CurrentDeviceContextProvider();
    if (!provider) {
        return false;
    }
    // The clip is in surface coordinates, while the provider draws relative to the DC's origin.
    // With the origin at 4,23, {4,23,54,43} becomes {0,0,50,20}.
    RECT inDC{clip.left - target.origin.x, clip.top - target.origin.y, clip.right - target.origin.x,
              clip.bottom - target.origin.y};
    return provider->FillRect(dc, inDC, brush);
}

// The provider is not owned and must stay alive while it is installed. Passing null makes MakeDC
// fall back to its own handles.
void InstallDeviceContextProvider(IDeviceContextProvider* provider) {
    std::lock_guard lock(g_dcLock);
    g_provider = provider;
}

IDeviceContextProvider* CurrentDeviceContextProvider() {
    std::lock_guard lock(g_dcLock);
    return g_provider;
}

// Copies the record out under the lock. A null target just asks whether the DC is known.
bool QueryWindowDC(HDC dc, WindowDCTarget* target) {
    std::lock_guard lock(g_dcLock);
    const auto found = g_windowDCs.find(dc);
    if (found == g_windowDCs.end()) {
        return false;
    }
    if (target) {
        *target = found->second;
    }
    return true;
}

// Adds a rectangle in client coordinates to the update region, or the whole client area when rect
// is null. A part outside the client area is cut off, and if nothing remains the queue is not
// woken.
void InvalidateClient(HWND hwnd, const RECT* rect, bool erase) {
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            return;
        }
        const RECT area = ClientArea(*window);
        const RECT r = rect ? Intersect(*rect, area) : area;
        if (IsEmptyRect(r)) {
            return;
        }
        window->invalid.push_back(r);
        // The 33rd rectangle collapses the list into one bounding rectangle. That may repaint more
        // than was asked for, but keeps the list short.
        if (window->invalid.size() > kMaxInvalidRects) {
            window->invalid = {Bounds(window->invalid)};
        }
        Manager().PaintStateChanged(*window);
        // Once asked for, an erase stays pending; a later call without erase does not cancel it.
        window->erasePending = window->erasePending || erase;
        queue = window->queue;
    }
    // The shared pointer keeps the queue alive even if the window is destroyed once the lock is
    // released.
    queue->Wake();
}

// Only sets the mark; the next BeginPaint clears it and sends WM_NCPAINT.
void MarkFrameDirty(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    if (WindowObject* window = Manager().Get(hwnd)) {
        window->frameDirty = true;
    }
}

void NotifyTopLevelChanged(HWND hwnd) {
    HWND top = nullptr;
    {
        std::lock_guard lock(Manager().Lock());
        top = Manager().TopLevelOf(hwnd);
    }
    if (top) {
        CurrentDisplay().TopLevelChanged(top);
    }
}

void NotifyTopLevelPainted(HWND hwnd) {
    HWND top = nullptr;
    {
        std::lock_guard lock(Manager().Lock());
        top = Manager().TopLevelOf(hwnd);
    }
    if (top) {
        CurrentDisplay().TopLevelPainted(top);
    }
}

// The pointer leads into the window object, so it must not be kept beyond the life of the window.
Surface* GetWindowSurface(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    return window ? &window->surface : nullptr;
}

// On the window's own thread, pending paints in the tree are carried out first, so the picture is
// up to date. From another thread it shows what has been painted so far. An unknown window gives a
// default Surface.
Surface CaptureWindow(HWND hwnd) {
    if (Manager().WindowThread(hwnd) == CurrentThreadId()) {
        PaintPendingTree(hwnd);
    }
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        return Surface();
    }
    return Compose(*window, !window->IsChild());
}

bool CaptureWindowToPng(HWND hwnd, const std::string& path) {
    const Surface picture = CaptureWindow(hwnd);
    return picture.WritePng(path);
}

}  // namespace platform

using platform::Manager;
using platform::WindowObject;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        std::vector<HWND> all;
        {
            std::lock_guard lock(Manager().Lock());
            all = Manager().TopLevels();
        }
        // Runs on a copy of the list, because each call takes the manager's lock itself. Every
        // top-level window is invalidated whole, whatever rect says.
        for (HWND top : all) {
            InvalidateRect(top, nullptr, erase);
        }
        return TRUE;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    platform::InvalidateClient(hwnd, rect, erase != FALSE);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    if (!region) {
        return InvalidateRect(hwnd, nullptr, erase);
    }
    std::vector<RECT> rects;
    platform::IDeviceContextProvider* provider = platform::CurrentDeviceContextProvider();
    // Only the provider can turn a region handle into rectangles, so without one a non-null region
    // fails.
    if (!provider || !provider->RegionRects(region, &rects)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    for (const RECT& r : rects) {
        InvalidateRect(hwnd, &r, erase);
    }
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    platform::ValidateClient(hwnd, rect);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A region takes precedence over rect. With neither given the list stays empty, and the loop
    // below treats that as the whole client area.
    std::vector<RECT> rects;
    if (region) {
        platform::IDeviceContextProvider* provider = platform::CurrentDeviceContextProvider();
        if (!provider || !provider->RegionRects(region, &rects)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    } else if (rect) {
        rects.push_back(*rect);
    }
    // Which windows: the window, and its descendants with RDW_ALLCHILDREN or
    // when it does not clip its children, unless RDW_NOCHILDREN.
    bool children = false;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        children =
            (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(window->style & WS_CLIPCHILDREN));
    }
    const std::vector<HWND> targets =
        children ? Manager().WindowAndDescendants(hwnd) : std::vector<HWND>{hwnd};
    for (HWND target : targets) {
        // Rectangles are in the first window's client coordinates.
        POINT offset{0, 0};
        // Mapping the point 0,0 yields the shift between the two client areas. For a child at
        // 10,20 it is -10,-20, so {15,25,40,50} becomes {5,5,30,30}.
        MapWindowPoints(hwnd, target, &offset, 1);
        std::vector<RECT> mapped;
        for (RECT r : rects) {
            r.left += offset.x;
            r.right += offset.x;
            r.top += offset.y;
            r.bottom += offset.y;
            mapped.push_back(r);
        }
        // Tested on the arguments, not on the list: a region without rectangles must not
        // invalidate everything.
        const bool whole = !region && !rect;
        if (flags & RDW_INVALIDATE) {
            if (whole) {
                platform::InvalidateClient(target, nullptr, (flags & RDW_ERASE) != 0);
            }
            for (const RECT& r : mapped) {
                platform::InvalidateClient(target, &r, (flags & RDW_ERASE) != 0);
            }
            if (flags & RDW_FRAME) {
                platform::MarkFrameDirty(target);
            }
        }
        // Runs after invalidation, so with both flags set the area ends up valid.
        if (flags & RDW_VALIDATE) {
            if (whole) {
                platform::ValidateClient(target, nullptr);
            }
            for (const RECT& r : mapped) {
                platform::ValidateClient(target, &r);
            }
        }
        std::lock_guard lock(Manager().Lock());
        if (WindowObject* window = Manager().Get(target)) {
            if (flags & RDW_INTERNALPAINT)
                window->internalPaint = true;
            if (flags & RDW_NOINTERNALPAINT)
                window->internalPaint = false;
            // Comes after the invalidation above, so it overrides RDW_ERASE when both are given.
            if (flags & RDW_NOERASE)
                window->erasePending = false;
            Manager().PaintStateChanged(*window);
        }
    }
    // Painting waits until all targets are marked, because UpdateWindow runs window procedures
    // that can change any of them.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        for (HWND target : targets) {
            UpdateWindow(target);
        }
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    const DWORD thread = Manager().WindowThread(hwnd);
    if (!thread) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Sends WM_PAINT directly instead of waiting for the queue, and only if something is pending.
    // For a window of another thread nothing is sent and its update region stays as it is.
    if (thread == platform::CurrentThreadId() && platform::NeedsPaint(hwnd)) {
        SendMessageW(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

// Reports the bounds without clearing the region, unlike BeginPaint. FALSE with a zero rectangle
// means nothing is invalid; rect may be null if only the answer matters.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const RECT bounds = platform::Bounds(window->invalid);
    if (rect) {
        *rect = bounds;
    }
    return platform::IsEmptyRect(bounds) ? FALSE : TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    if (!paint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    RECT bounds{};
    bool erase = false;
    bool frame = false;
    {
        std::lock_guard lock(Manager().Lock());
        WindowObject* window = Manager().Get(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // The client area may have shrunk since the rectangles were added, so the bounds are cut
        // to it again. For a purely internal paint the result is empty, and so is the DC's clip.
        bounds = platform::Intersect(platform::Bounds(window->invalid), platform::ClientArea(*window));
        erase = window->erasePending;
        frame = window->frameDirty;
        // Cleared before any message is sent, so whatever the WM_NCPAINT and WM_ERASEBKGND
        // handlers invalidate is kept for the next paint.
        window->invalid.clear();
        window->erasePending = false;
        window->frameDirty = false;
        window->internalPaint = false;
        Manager().PaintStateChanged(*window);
    }
    if (frame) {
        SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    }
    HDC dc = platform::MakeDC(hwnd, false, &bounds);
    paint->hdc = dc;
    paint->rcPaint = bounds;
    paint->fErase = FALSE;
    if (erase) {
        // A nonzero answer means the handler erased the background; zero sets fErase, which leaves
        // the erasing to the caller.
        paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint) {
        platform::ReleaseWindowDC(paint->hdc);
    }
    // Follows the release, so the display hears of the paint after the DC is closed and any
    // surface resize that came with it is done.
    platform::NotifyTopLevelPainted(hwnd);
    return TRUE;
}

// Clipped to the client area only, so drawing is not limited to the update region as it is with
// BeginPaint.
HDC GetDC(HWND hwnd) {
    return platform::MakeDC(hwnd, false, nullptr);
}

// Origin and clip cover the whole window, frame included.
HDC GetWindowDC(HWND hwnd) {
    return platform::MakeDC(hwnd, true, nullptr);
}

int ReleaseDC(HWND hwnd, HDC dc) {
    // The DC's own record decides which window's count goes down; hwnd is used only to tell the
    // display.
    if (!platform::ReleaseWindowDC(dc)) {
        return 0;
    }
    if (hwnd) {
        platform::NotifyTopLevelPainted(hwnd);
    }
    return 1;
}

// Null both for an unknown DC and for one made without a window.
HWND WindowFromDC(HDC dc) {
    platform::WindowDCTarget target;
    return platform::QueryWindowDC(dc, &target) ? target.hwnd : nullptr;
}
