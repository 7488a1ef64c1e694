/*
 * Turns raw pointer, wheel, key and character input into window messages queued for the target
 * window. A pointer move or button first updates the shared InputState, then feeds a running move
 * or size if there is one; otherwise the target is found, leave and hover tracking follow it, and
 * a press may activate a window before its message is queued. InputState belongs to the window
 * manager and is touched only under the manager's lock. Those lock scopes close before messages
 * are sent or windows are moved, because window procedures run then and may come back into the
 * same state.
 */
#include "platform/window/InputRouter.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace platform {
namespace {

// How far the pointer may wander and still rest for hovering.
constexpr int kHoverSlack = 2;

// Where one pointer event goes. A null `hwnd` means that no window takes it, and `captured` means
// that `hit` was set to HTCLIENT without a hit test.
struct Target {
    HWND hwnd = nullptr;
    LRESULT hit = HTNOWHERE;
    bool captured = false;
};

// The capture owner gets the pointer wherever it is, even far outside the window. The hit test
// runs after the lock is released.
Target FindTarget(POINT screen) {
    Target target;
    {
        std::lock_guard lock(Manager().Lock());
        target.hwnd = Manager().CaptureOwner();
    }
    if (target.hwnd) {
        target.hit = HTCLIENT;
        target.captured = true;
        return target;
    }
    target.hwnd = HitTestScreen(screen, &target.hit);
    return target;
}

// Each coordinate keeps its low 16 bits, so an x of -5 travels as 0xFFFB and the receiver must
// sign-extend it.
LPARAM PackPoint(POINT point) {
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

// With a client origin of (100, 50), the screen point (130, 90) becomes (30, 40). If the window is
// gone the origin is (0, 0) and the screen point goes through unchanged.
LPARAM ClientPoint(HWND hwnd, POINT screen) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    const POINT origin = window ? Manager().ClientOrigin(*window) : POINT{};
    return PackPoint(POINT{screen.x - origin.x, screen.y - origin.y});
}

WPARAM KeyFlags() {
    std::lock_guard lock(Manager().Lock());
    return MouseKeyFlags(Manager().Input());
}

// Leave and hover tracking follow the pointer onto `target`.
void FollowPointer(const Target& target, POINT screen) {
    HWND leaving = nullptr;
    UINT leaveMessage = WM_MOUSELEAVE;
    {
        std::lock_guard lock(Manager().Lock());
        InputState& input = Manager().Input();
        if (input.leaveWindow) {
            // Client and non-client tracking are separate: moving from the client area onto the
            // caption of the same window ends client tracking, and the reverse ends non-client
            // tracking.
            const bool stillOver = target.hwnd == input.leaveWindow &&
                                   (input.leaveNonClient ? target.hit != HTCLIENT : target.hit == HTCLIENT);
            if (!stillOver) {
                leaving = input.leaveWindow;
                leaveMessage = input.leaveNonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE;
                // Tracking is cleared as soon as the leave is noticed, so one request yields one
                // leave message. Hovering over the same window ends with it.
                input.leaveWindow = nullptr;
                if (input.hoverWindow == leaving) {
                    input.hoverWindow = nullptr;
                }
            }
        }
        // A drift of up to 2 pixels on each axis still counts as resting: from (10, 10), the point
        // (12, 12) keeps the timer running, while (13, 10) restarts it and becomes the new resting
        // point.
        if (input.hoverWindow && (std::abs(screen.x - input.hoverPoint.x) > kHoverSlack ||
                                  std::abs(screen.y - input.hoverPoint.y) > kHoverSlack)) {
            input.hoverStart = CurrentClock().TickMilliseconds();
            input.hoverPoint = screen;
        }
        input.pointerWindow = target.hwnd;
        input.pointerHit = target.hit;
    }
    // Posted outside the lock scope, since PostMessageW takes the manager's lock itself to find
    // the queue.
    if (leaving) {
        PostMessageW(leaving, leaveMessage, 0, 0);
    }
}

bool IsClientHit(const Target& target) {
    return target.captured || target.hit == HTCLIENT;
}

// The middle button has no non-client form here and ignores `client`. RouteMouseButton therefore
// treats it as a client press everywhere, so that the coordinates match the message.
UINT ButtonMessage(MouseButton button, bool down, bool client) {
    switch (button) {
        case MouseButton::Left:
            return client ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                          : (down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP);
        case MouseButton::Right:
            return client ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                          : (down ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP);
        case MouseButton::Middle:
            return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return WM_NULL;
}

int ButtonKey(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return VK_LBUTTON;
        case MouseButton::Right:
            return VK_RBUTTON;
        case MouseButton::Middle:
            return VK_MBUTTON;
    }
    return VK_LBUTTON;
}

// A press becomes a double click when it repeats the last press on the same
// window within the double-click time and distance (client presses only for
// classes with CS_DBLCLKS); the press after a double click starts afresh.
UINT DoubleClickOrPress(HWND hwnd, UINT message, bool client, POINT screen) {
    std::lock_guard lock(Manager().Lock());
    InputState& input = Manager().Input();
    WindowObject* window = Manager().Get(hwnd);
    const std::uint64_t now = CurrentClock().TickMilliseconds();
    // Non-client presses can double without CS_DBLCLKS. A client press needs the class style, and
    // a window that no longer exists never qualifies.
    const bool wantsDouble = !client || (window && (window->windowClass->style & CS_DBLCLKS));
    // The metrics give the full width and height of the zone around the last press, so half
    // applies to each side: a width of 4 allows 2 pixels left or right.
    const bool repeats = input.clickWindow == hwnd && input.clickMessage == message &&
                         !input.clickWasDouble && now - input.clickTick <= input.doubleClickTime &&
                         std::abs(screen.x - input.clickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                         std::abs(screen.y - input.clickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // The plain press code is stored even when a double click is returned, and `clickWasDouble` is
    // what stops a third quick press from matching. Three fast presses give press, double click,
    // press.
    input.clickWindow = hwnd;
    input.clickMessage = message;
    input.clickTick = now;
    input.clickPoint = screen;
    input.clickWasDouble = wantsDouble && repeats;
    return input.clickWasDouble ? message + 2 : message;  // ..DOWN + 2 is ..DBLCLK
}

// Click activation; false when the click is eaten.
bool ActivateByClick(const Target& target, UINT message) {
    HWND top = nullptr;
    bool disabled = false;
    bool noActivate = false;
    bool active = false;
    {
        std::lock_guard lock(Manager().Lock());
        top = Manager().TopLevelOf(target.hwnd);
        WindowObject* window = Manager().Get(top);
        // The target's top-level window has gone since the hit test, so the click is dropped.
        if (!window) {
            return false;
        }
        disabled = (window->style & WS_DISABLED) != 0;
        noActivate = (window->exStyle & WS_EX_NOACTIVATE) != 0;
        active = Manager().Ui(window->threadId).active == top;
    }
    if (disabled) {
        // A window disabled by a modal run: the click brings the modal window forward.
        const HWND popup = GetLastActivePopup(top);
        if (popup && popup != top) {
            ActivateWindow(popup, WA_CLICKACTIVE);
        }
        return false;
    }
    // A window that is already active gets the click at once, without being asked through
    // WM_MOUSEACTIVATE.
    if (active) {
        return true;
    }
    const LRESULT answer =
        SendMessageW(target.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                     MAKELPARAM(static_cast<WORD>(target.hit), static_cast<WORD>(message)));
    // WS_EX_NOACTIVATE overrides the answer for activation only. Whether the click is delivered
    // still depends on the answer alone, so MA_ACTIVATE on such a window delivers the click and
    // leaves activation as it was.
    const bool activate = (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && !noActivate;
    // The WM_MOUSEACTIVATE handler may have destroyed the window, so it is checked again.
    if (activate && IsWindow(top)) {
        ActivateWindow(top, WA_CLICKACTIVE);
    }
    return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

bool IsSizingEdge(LRESULT hit, LRESULT a, LRESULT b, LRESULT c) {
    return hit == a || hit == b || hit == c;
}

// Each step works from the pointer position and rectangle saved at the start, not from the
// previous step. Rounding or clamping in one step therefore never builds up, and moving the
// pointer back restores the original size.
void ContinueSizeMove(POINT screen) {
    HWND hwnd = nullptr;
    LRESULT hit = 0;
    POINT start;
    RECT rect;
    {
        std::lock_guard lock(Manager().Lock());
        InputState& input = Manager().Input();
        hwnd = input.sizeMoveWindow;
        hit = input.sizeMoveHit;
        start = input.sizeMoveStart;
        rect = input.sizeMoveRect;
    }
    const LONG dx = screen.x - start.x;
    const LONG dy = screen.y - start.y;
    if (hit == HTCAPTION) {
        SetWindowPos(hwnd, nullptr, rect.left + dx, rect.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    MINMAXINFO info;
    // The defaults go in first so that a window which ignores WM_GETMINMAXINFO still leaves usable
    // limits.
    FillMinMaxInfo(hwnd, &info);
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const auto clampSize = [](LONG size, LONG minimum, LONG maximum) {
        // std::clamp needs its lower bound not to exceed its upper one, so a maximum below the
        // minimum is raised to it.
        return std::clamp(size, minimum, std::max(minimum, maximum));
    };
    if (IsSizingEdge(hit, HTLEFT, HTTOPLEFT, HTBOTTOMLEFT)) {
        // The right edge stays fixed and the left one is derived from the clamped width. With left
        // 100, right 400, dx 250 and a minimum of 120, the width of 50 becomes 120 and left
        // becomes 280, so the window does not slide once it hits the limit.
        rect.left =
            rect.right - clampSize(rect.right - rect.left - dx, info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
    } else if (IsSizingEdge(hit, HTRIGHT, HTTOPRIGHT, HTBOTTOMRIGHT)) {
        rect.right =
            rect.left + clampSize(rect.right - rect.left + dx, info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
    }
    // Tested apart from the horizontal edges, so a corner such as HTTOPLEFT changes both width and
    // height.
    if (IsSizingEdge(hit, HTTOP, HTTOPLEFT, HTTOPRIGHT)) {
        rect.top = rect.bottom -
                   clampSize(rect.bottom - rect.top - dy, info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
    } else if (IsSizingEdge(hit, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT)) {
        rect.bottom =
            rect.top + clampSize(rect.bottom - rect.top + dy, info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
    }
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void EndSizeMove() {
    HWND hwnd = nullptr;
    bool holdsCapture = false;
    {
        std::lock_guard lock(Manager().Lock());
        InputState& input = Manager().Input();
        hwnd = input.sizeMoveWindow;
        // Cleared before the capture is released and WM_EXITSIZEMOVE is sent, so input routed from
        // those handlers finds no move under way and the end is announced once.
        input.sizeMoveWindow = nullptr;
        // The capture is released only if this window still owns it; another window that has taken
        // it over keeps it.
        holdsCapture = hwnd && Manager().CaptureOwner() == hwnd;
    }
    if (!hwnd) {
        return;
    }
    if (holdsCapture) {
        ReleaseCaptureInternal();
    }
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// True while a move or size with the pointer is under way; it ends when the
// window loses the capture.
bool SizeMoveActive() {
    bool ended = false;
    {
        std::lock_guard lock(Manager().Lock());
        InputState& input = Manager().Input();
        if (!input.sizeMoveWindow) {
            return false;
        }
        ended = Manager().CaptureOwner() != input.sizeMoveWindow;
    }
    // Acted on after the lock scope, because EndSizeMove takes the lock and sends a message.
    if (ended) {
        EndSizeMove();
        return false;
    }
    return true;
}

}  // namespace

void BeginSizeMove(HWND hwnd, LRESULT hit) {
    {
        std::lock_guard lock(Manager().Lock());
        InputState& input = Manager().Input();
        WindowObject* window = Manager().Get(hwnd);
        if (!window || !(input.keys[VK_LBUTTON] & 0x80)) {
            return;  // the button is up already: nothing to follow
        }
        // ContinueSizeMove measures every later step against this snapshot of the cursor and the
        // window rectangle.
        input.sizeMoveWindow = hwnd;
        input.sizeMoveHit = hit;
        input.sizeMoveStart = input.cursor;
        input.sizeMoveRect = window->rect;
    }
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    // SizeMoveActive compares the capture owner with the moving window, so the move goes on only
    // while this capture lasts.
    SetCaptureInternal(hwnd);
}

void RouteMouseMove(POINT screen) {
    {
        std::lock_guard lock(Manager().Lock());
        // Stored before any routing, because queued messages are stamped with this cursor
        // position.
        Manager().Input().cursor = screen;
    }
    if (SizeMoveActive()) {
        ContinueSizeMove(screen);
        return;
    }
    const Target target = FindTarget(screen);
    // Runs even when no window was hit, so a tracked window still gets its leave message when the
    // pointer moves onto empty space.
    FollowPointer(target, screen);
    if (!target.hwnd) {
        return;
    }
    // With the mouse captured no WM_SETCURSOR is sent, which leaves the cursor shape to the
    // capturing window.
    if (!target.captured) {
        SendMessageW(target.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(target.hwnd),
                     MAKELPARAM(static_cast<WORD>(target.hit), WM_MOUSEMOVE));
    }
    // Client moves carry key flags and client coordinates; non-client moves carry the hit code and
    // screen coordinates.
    if (IsClientHit(target)) {
        PostInputMessage(target.hwnd, WM_MOUSEMOVE, KeyFlags(), ClientPoint(target.hwnd, screen));
    } else {
        PostInputMessage(target.hwnd, WM_NCMOUSEMOVE, static_cast<WPARAM>(target.hit), PackPoint(screen));
    }
}

void RouteMouseButton(MouseButton button, bool down, POINT screen) {
    {
        std::lock_guard lock(Manager().Lock());
        InputState& input = Manager().Input();
        BYTE& key = input.keys[static_cast<std::size_t>(ButtonKey(button))];
        // Bit 0x80 means down and bit 0x01 flips on each change from up to down. From 0x00, a
        // press gives 0x81, the release 0x01 and the next press 0x80; a repeated press without a
        // release flips nothing.
        key = down ? static_cast<BYTE>((key | 0x80) ^ ((key & 0x80) ? 0 : 0x01))
                   : static_cast<BYTE>(key & ~0x80);
        input.cursor = screen;
    }
    // During a move or size every button event is swallowed, though the key state above is still
    // updated. Only the release of the left button ends it.
    if (SizeMoveActive()) {
        if (!down && button == MouseButton::Left) {
            EndSizeMove();
        }
        return;
    }
    const Target target = FindTarget(screen);
    FollowPointer(target, screen);
    if (!target.hwnd || (!target.captured && (target.hit == HTNOWHERE || target.hit == HTERROR))) {
        return;
    }
    const bool client = IsClientHit(target) || button == MouseButton::Middle;
    UINT message = ButtonMessage(button, down, client);
    if (down) {
        if (!target.captured) {
            // An eaten click returns before DoubleClickOrPress, so it cannot count as the first
            // half of a double click.
            if (!ActivateByClick(target, message)) {
                return;
            }
            SendMessageW(target.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(target.hwnd),
                         MAKELPARAM(static_cast<WORD>(target.hit), static_cast<WORD>(message)));
        }
        message = DoubleClickOrPress(target.hwnd, message, client, screen);
    }
    // The activation and cursor messages ran window code that may have destroyed the target.
    if (!IsWindow(target.hwnd)) {
        return;
    }
    if (client) {
        PostInputMessage(target.hwnd, message, KeyFlags(), ClientPoint(target.hwnd, screen));
    } else {
        PostInputMessage(target.hwnd, message, static_cast<WPARAM>(target.hit), PackPoint(screen));
    }
}

void RouteMouseWheel(int delta, POINT screen) {
    {
        std::lock_guard lock(Manager().Lock());
        Manager().Input().cursor = screen;
    }
    Target target = FindTarget(screen);
    if (!target.hwnd) {
        // With no window under the pointer, the wheel goes to the focus window instead.
        target.hwnd = GetFocus();
    }
    if (!target.hwnd) {
        return;
    }
    // The delta sits in the high word as a signed 16-bit value, so -120 is stored as 0xFF88. The
    // point stays in screen coordinates even though the message goes to one window.
    PostInputMessage(target.hwnd, WM_MOUSEWHEEL,
                     MAKEWPARAM(static_cast<WORD>(KeyFlags()), static_cast<WORD>(static_cast<short>(delta))),
                     PackPoint(screen));
}

void RouteKey(UINT virtualKey, bool down) {
    // The code is used as an index into the key table below.
    if (virtualKey > 255) {
        return;
    }
    HWND target = nullptr;
    UINT message = WM_NULL;
    LPARAM lParam = 1;
    {
        std::lock_guard lock(Manager().Lock());
        InputState& input = Manager().Input();
        // The generic and the left-hand codes of a modifier move together.
        std::vector<UINT> keys{virtualKey};
        // For the generic code itself the list holds the same key twice. This is harmless: the
        // second pass finds the key already down and does not flip the toggle bit again.
        if (virtualKey == VK_SHIFT || virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT)
            keys = {VK_SHIFT, virtualKey};
        if (virtualKey == VK_CONTROL || virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL)
            keys = {VK_CONTROL, virtualKey};
        if (virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU)
            keys = {VK_MENU, virtualKey};
        // Read before the loop changes the table, so it tells a first press from an auto-repeat.
        const bool wasDown = (input.keys[virtualKey] & 0x80) != 0;
        for (UINT key : keys) {
            BYTE& state = input.keys[key];
            if (down) {
                if (!(state & 0x80)) {
                    state ^= 0x01;
                }
                state |= 0x80;
            } else {
                state &= static_cast<BYTE>(~0x80);
            }
        }
        // When Alt itself is released the loop has already cleared its down bit, so the second
        // half makes that release count as an Alt key and go out as WM_SYSKEYUP.
        const bool alt =
            (input.keys[VK_MENU] & 0x80) != 0 ||
            (!down && (virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU));
        const bool control = (input.keys[VK_CONTROL] & 0x80) != 0;
        WindowObject* foreground = Manager().Get(input.foreground);
        HWND focus = foreground ? Manager().Ui(foreground->threadId).focus : nullptr;
        // Without a focus window the key goes to the foreground window, and `!focus` below makes
        // it a system key.
        target = focus ? focus : input.foreground;
        // Alt combinations, F10 and keys without a focus window are system keys.
        const bool system = (alt && !control) || virtualKey == static_cast<UINT>(VK_F10) || !focus;
        message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        // The low part is a repeat count of 1. A held key's repeat adds KF_REPEAT_BIT, and a
        // normal release carries both KF_REPEAT_BIT and KF_UP_BIT, as the key was down before.
        lParam = 1 | (alt ? KF_ALTDOWN_BIT : 0) | (wasDown ? KF_REPEAT_BIT : 0) | (down ? 0 : KF_UP_BIT);
    }
    if (target) {
        PostInputMessage(target, message, virtualKey, lParam);
    }
}

// Picks the target as RouteKey does, but queues WM_CHAR directly and leaves the key table alone,
// so TranslateMessage has no part in it.
void RouteCharacter(wchar_t character) {
    HWND target = nullptr;
    {
        std::lock_guard lock(Manager().Lock());
        InputState& input = Manager().Input();
        WindowObject* foreground = Manager().Get(input.foreground);
        HWND focus = foreground ? Manager().Ui(foreground->threadId).focus : nullptr;
        target = focus ? focus : input.foreground;
    }
    if (target) {
        PostInputMessage(target, WM_CHAR, static_cast<WPARAM>(character), 1);
    }
}

}  // namespace platform
