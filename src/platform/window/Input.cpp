/*
 * Implements focus, activation, capture, key state, cursor, mouse tracking and the caret on state
 * kept by the window manager. Active window, focus, capture and caret belong to the calling
 * thread; keys, cursor, foreground window and tracking are shared by all threads. The usual
 * pattern is to read or change the state under the manager's lock, release it, and then send
 * messages or tell the display. Handlers can therefore call back in and change the state or
 * destroy windows, which is why handles are checked again after a send. Focus and activation
 * depend on each other: SetFocusInternal activates the top-level window first, and ActivateWindow
 * drops a focus that lies outside the new active window.
 */
#include "platform/window/Input.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/display/Display.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/InputRouter.h"
#include "platform/window/Message.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace platform {
namespace {

// In milliseconds, for requests that pass HOVER_DEFAULT.
constexpr DWORD kDefaultHoverTime = 400;

// Decides which windows ActivateOtherWindow may pick by itself. ActivateWindow does not ask it, so
// an explicit call can still activate a WS_EX_NOACTIVATE window. It reads the window object
// directly, so the manager's lock must be held.
bool CanTakeActivation(WindowObject& window) {
    return window.life == WindowLife::Alive && window.IsVisibleFlag() && !(window.style & WS_DISABLED) &&
           !(window.exStyle & WS_EX_NOACTIVATE) && !(window.style & WS_MINIMIZE);
}

// Bit 0x80 of a key's byte means held; bit 0x01 is the toggle state and is ignored here. `key` is
// used as an index without a check.
bool IsDown(const InputState& input, int key) {
    return (input.keys[static_cast<std::size_t>(key)] & 0x80) != 0;
}

}  // namespace

// Builds the MK_ flags of mouse messages from the key table, where the mouse buttons have entries
// like keys. It takes no lock, so the caller has to keep `input` steady.
WPARAM MouseKeyFlags(const InputState& input) {
    WPARAM flags = 0;
    if (IsDown(input, VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (IsDown(input, VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (IsDown(input, VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (IsDown(input, VK_SHIFT))
        flags |= MK_SHIFT;
    if (IsDown(input, VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

// What a key shows on a US keyboard; empty for keys without a character.
std::wstring UsKeyText(UINT virtualKey, const BYTE* keyState) {
    // Shift counts while held (0x80), Caps Lock while toggled on (0x01), whether or not its key is
    // down.
    const bool shift = (keyState[VK_SHIFT] & 0x80) != 0;
    const bool capsLock = (keyState[VK_CAPITAL] & 0x01) != 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Caps Lock and Shift cancel each other: either alone gives 'A', both together give 'a'.
        // Caps Lock affects only the letters, not the digits or the table below.
        const bool upper = shift != capsLock;
        return std::wstring(1, static_cast<wchar_t>(upper ? virtualKey : virtualKey - 'A' + 'a'));
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        // Indexed by the digit, so the string starts with the sign over 0: Shift with '2' takes
        // index 2, '@'.
        static const wchar_t shifted[] = L")!@#$%^&*(";
        return std::wstring(1, shift ? shifted[virtualKey - '0'] : static_cast<wchar_t>(virtualKey));
    }
    // The number pad gives its digit with or without Shift.
    if (virtualKey >= static_cast<UINT>(VK_NUMPAD0) && virtualKey <= static_cast<UINT>(VK_NUMPAD0) + 9) {
        return std::wstring(1, static_cast<wchar_t>(L'0' + (virtualKey - VK_NUMPAD0)));
    }
    struct Mapping {
        int key;
        wchar_t plain;
        wchar_t shifted;
    };
    // Keys whose character does not depend on Shift carry it twice, so the lookup needs no special
    // case for them.
    static const Mapping mappings[] = {
        {VK_SPACE, L' ', L' '},     {VK_RETURN, L'\r', L'\r'},  {VK_BACK, L'\b', L'\b'},
        {VK_TAB, L'\t', L'\t'},     {VK_ESCAPE, 0x1B, 0x1B},    {VK_MULTIPLY, L'*', L'*'},
        {VK_ADD, L'+', L'+'},       {VK_SUBTRACT, L'-', L'-'},  {VK_DECIMAL, L'.', L'.'},
        {VK_DIVIDE, L'/', L'/'},    {VK_OEM_1, L';', L':'},     {VK_OEM_PLUS, L'=', L'+'},
        {VK_OEM_COMMA, L',', L'<'}, {VK_OEM_MINUS, L'-', L'_'}, {VK_OEM_PERIOD, L'.', L'>'},
        {VK_OEM_2, L'/', L'?'},     {VK_OEM_3, L'`', L'~'},     {VK_OEM_4, L'[', L'{'},
        {VK_OEM_5, L'\\', L'|'},    {VK_OEM_6, L']', L'}'},     {VK_OEM_7, L'\'', L'"'},
    };
    for (const Mapping& mapping : mappings) {
        if (static_cast<UINT>(mapping.key) == virtualKey) {
            return std::wstring(1, shift ? mapping.shifted : mapping.plain);
        }
    }
    return {};
}

// Translates with the key state of this moment. It answers 0 when the key gives no character and
// also when it gives more than one, as a single wchar_t could not hold them. Scan code 0 leaves
// the choice of the physical key to the display.
wchar_t CharacterForKey(UINT virtualKey) {
    BYTE state[256];
    GetKeyboardState(state);
    wchar_t text[4] = {};
    return ToUnicode(virtualKey, 0, state, text, 4, 0) == 1 ? text[0] : 0;
}

// Makes the top-level window of `hwnd` the calling thread's active window, or leaves the thread
// without one when `hwnd` is null. `how` is the WA_ code passed on in WM_ACTIVATE. False means
// that no top-level window was found or that the old window refused. The order is fixed: ask the
// old window, tell it, change the state, tell the new one, then check the focus.
bool ActivateWindow(HWND hwnd, WORD how) {
    auto& manager = Manager();
    const DWORD thread = CurrentThreadId();
    HWND old = nullptr;
    {
        std::lock_guard lock(manager.Lock());
        if (hwnd) {
            // A child window stands for the top-level window that holds it.
            hwnd = manager.TopLevelOf(hwnd);
            if (!hwnd) {
                return false;
            }
        }
        ThreadUiState& ui = manager.Ui(thread);
        old = ui.active;
        // Activating the active window again sends no messages; it only raises the window and
        // makes it the foreground window.
        if (old == hwnd) {
            if (WindowObject* window = manager.Get(hwnd)) {
                manager.PlaceInZOrder(*window, HWND_TOP);
                manager.Input().foreground = hwnd;
            }
            return true;
        }
    }
    if (old && IsWindow(old)) {
        // Asked before any state has changed, so a refusal needs nothing undone.
        if (!SendMessageW(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd))) {
            return false;  // the active window keeps its activation
        }
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                     reinterpret_cast<LPARAM>(hwnd));
    }
    {
        std::lock_guard lock(manager.Lock());
        ThreadUiState& ui = manager.Ui(thread);
        // Looked up again, because the handlers above may have destroyed the window. In that case
        // the thread is left with no active window.
        WindowObject* window = manager.Get(hwnd);
        ui.active = window ? hwnd : nullptr;
        manager.Input().foreground = ui.active;
        if (window) {
            manager.PlaceInZOrder(*window, HWND_TOP);
            // Follows the owners up to the window that has none and records the activated window
            // there: if A owns B and B owns C, activating C sets A's lastActivePopup to C.
            HWND root = hwnd;
            while (WindowObject* owner = manager.Get(manager.Get(root)->owner)) {
                root = owner->handle;
            }
            manager.Get(root)->lastActivePopup = hwnd;
            manager.NoteReferences(root);
        }
    }
    if (old) {
        NotifyTopLevelChanged(old);
    }
    // Sent after the state has changed, so GetActiveWindow called in these handlers already
    // answers the new window. The high word of wParam is 1 for a minimized window.
    if (hwnd && IsWindow(hwnd)) {
        NotifyTopLevelChanged(hwnd);
        SendMessageW(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
        SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd) ? 1 : 0),
                     reinterpret_cast<LPARAM>(old));
    }
    // The keyboard focus stays only inside the active window.
    HWND focus = nullptr;
    // Read after WM_ACTIVATE, whose handler may have moved the focus into the new window already;
    // then there is nothing left to do.
    bool inside = false;
    {
        std::lock_guard lock(manager.Lock());
        ThreadUiState& ui = manager.Ui(thread);
        focus = ui.focus;
        inside = focus && ui.active && manager.IsAncestorOrSelf(ui.active, focus);
    }
    if (focus && !inside) {
        // Passing null skips the activation step in SetFocusInternal, so the two functions do not
        // call each other endlessly.
        SetFocusInternal(nullptr);
    }
    return true;
}

// Hands the activation on when `leaving` can no longer keep it. Nothing happens unless it is the
// calling thread's active window. Its owner is preferred, so closing a dialog returns to the
// window that opened it; otherwise the first suitable top-level window of the same thread is
// taken.
void ActivateOtherWindow(HWND leaving) {
    auto& manager = Manager();
    HWND next = nullptr;
    {
        std::lock_guard lock(manager.Lock());
        ThreadUiState& ui = manager.Ui(CurrentThreadId());
        if (ui.active != leaving) {
            return;
        }
        WindowObject* window = manager.Get(leaving);
        WindowObject* owner = window ? manager.Get(window->owner) : nullptr;
        if (owner && CanTakeActivation(*owner)) {
            next = owner->handle;
        } else {
            for (HWND hwnd : manager.TopLevels()) {
                WindowObject* candidate = manager.Get(hwnd);
                if (hwnd != leaving && candidate->threadId == CurrentThreadId() &&
                    CanTakeActivation(*candidate)) {
                    next = hwnd;
                    break;
                }
            }
        }
    }
    // `next` is still null when no window qualifies, which leaves the thread without an active
    // window. The call is made after the lock is released, as it sends messages.
    ActivateWindow(next, WA_ACTIVE);
}

// Moves the calling thread's focus and returns the window that had it. Null can mean a failure or
// that no window had the focus. A null `hwnd` takes the focus away without touching the
// activation.
HWND SetFocusInternal(HWND hwnd) {
    auto& manager = Manager();
    const DWORD thread = CurrentThreadId();
    if (hwnd) {
        HWND top = nullptr;
        HWND active = nullptr;
        {
            std::lock_guard lock(manager.Lock());
            WindowObject* window = manager.Get(hwnd);
            // A thread can focus only its own windows; the error tells a foreign window from one
            // that does not exist.
            if (!window || window->threadId != thread) {
                SetLastError(window ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            top = manager.TopLevelOf(hwnd);
            active = manager.Ui(thread).active;
        }
        // The focus has to lie inside the active window, so activation comes first, and if it is
        // refused the focus stays where it was.
        if (top != active && !ActivateWindow(top, WA_ACTIVE)) {
            return nullptr;
        }
    }
    HWND old = nullptr;
    {
        std::lock_guard lock(manager.Lock());
        // Read only now, because WM_ACTIVATE may have given the focus to a window during the
        // activation. If it is already `hwnd`, no second pair of messages is sent.
        old = manager.Ui(thread).focus;
        if (old == hwnd) {
            return old;
        }
    }
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    {
        std::lock_guard lock(manager.Lock());
        // The WM_KILLFOCUS handler may have destroyed the window; the focus then becomes null and
        // no WM_SETFOCUS is sent.
        if (hwnd && !manager.Get(hwnd)) {
            hwnd = nullptr;
        }
        manager.Ui(thread).focus = hwnd;
    }
    if (hwnd) {
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

// Stores the new capture before telling the old window, so GetCapture in its WM_CAPTURECHANGED
// handler answers the new one. Setting the same window again sends nothing. `hwnd` is not checked
// here; SetCapture does that.
HWND SetCaptureInternal(HWND hwnd) {
    HWND old = nullptr;
    {
        std::lock_guard lock(Manager().Lock());
        ThreadUiState& ui = Manager().Ui(CurrentThreadId());
        old = ui.capture;
        ui.capture = hwnd;
    }
    if (old && old != hwnd && IsWindow(old)) {
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return old;
}

// The capture is cleared before the message goes out, so a handler that calls ReleaseCapture again
// finds none and the sends do not repeat.
void ReleaseCaptureInternal() {
    HWND old = nullptr;
    {
        std::lock_guard lock(Manager().Lock());
        ThreadUiState& ui = Manager().Ui(CurrentThreadId());
        old = ui.capture;
        ui.capture = nullptr;
    }
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    }
}

CaretInfo GetCaretInfo() {
    std::lock_guard lock(Manager().Lock());
    const ThreadUiState& ui = Manager().Ui(CurrentThreadId());
    CaretInfo info;
    info.window = ui.caretWindow;
    info.position = ui.caretPos;
    info.size = ui.caretSize;
    // ShowCaret and HideCaret count, and the caret shows only when the count is 0.
    info.visible = ui.caretWindow && ui.caretHidden == 0;
    return info;
}

}  // namespace platform

using platform::Manager;
using platform::WindowObject;

HWND SetFocus(HWND hwnd) {
    return platform::SetFocusInternal(hwnd);
}

HWND GetFocus() {
    std::lock_guard lock(Manager().Lock());
    return Manager().Ui(platform::CurrentThreadId()).focus;
}

HWND SetActiveWindow(HWND hwnd) {
    // Read before the activation changes it, as it is the return value. Null therefore comes back
    // on failure and also when no window was active before.
    HWND old = GetActiveWindow();
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (hwnd && platform::WindowManager::Instance().WindowThread(hwnd) != platform::CurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return platform::ActivateWindow(hwnd, WA_ACTIVE) ? old : nullptr;
}

HWND GetActiveWindow() {
    std::lock_guard lock(Manager().Lock());
    return Manager().Ui(platform::CurrentThreadId()).active;
}

HWND GetForegroundWindow() {
    std::lock_guard lock(Manager().Lock());
    return Manager().Input().foreground;
}

// Works only for windows of the calling thread, and unlike SetActiveWindow it sets no error of its
// own when it turns one down.
BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd) ||
        platform::WindowManager::Instance().WindowThread(hwnd) != platform::CurrentThreadId()) {
        return FALSE;
    }
    return platform::ActivateWindow(hwnd, WA_ACTIVE) ? TRUE : FALSE;
}

HWND SetCapture(HWND hwnd) {
    // Both an unknown window and one of another thread are reported as an invalid handle.
    if (!IsWindow(hwnd) ||
        platform::WindowManager::Instance().WindowThread(hwnd) != platform::CurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return platform::SetCaptureInternal(hwnd);
}

BOOL ReleaseCapture() {
    platform::ReleaseCaptureInternal();
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard lock(Manager().Lock());
    return Manager().Ui(platform::CurrentThreadId()).capture;
}

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) {
        return 0;
    }
    std::lock_guard lock(Manager().Lock());
    const BYTE state = Manager().Input().keys[static_cast<std::size_t>(virtualKey)];
    // Moves the held bit from 0x80 to the sign bit, so a held key gives a negative value: a byte
    // of 0x81 becomes 0x8001.
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

// Reads the same table as GetKeyState and drops the toggle bit.
SHORT GetAsyncKeyState(int virtualKey) {
    return static_cast<SHORT>(GetKeyState(virtualKey) & static_cast<SHORT>(0x8000));
}

// Copies the whole key table under one lock, so the bytes belong to one moment. `state` must have
// room for all of it, 256 bytes.
BOOL GetKeyboardState(BYTE* state) {
    if (!state) {
        return FALSE;
    }
    std::lock_guard lock(Manager().Lock());
    const auto& keys = Manager().Input().keys;
    std::copy(keys.begin(), keys.end(), state);
    return TRUE;
}

// Writes no terminator; the return value is the only sign of where the text ends.
int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer, int bufferSize, UINT) {
    if (keyState == nullptr || buffer == nullptr || bufferSize <= 0 || virtualKey > 255) {
        return 0;
    }
    const bool control = (keyState[VK_CONTROL] & 0x80) != 0;
    const bool alt = (keyState[VK_MENU] & 0x80) != 0;
    std::wstring text;
    // Ctrl with Alt is left to the layout as AltGr. Ctrl alone gives letters their number in the
    // alphabet ('C' gives 3) and leaves `text` empty for other keys.
    if (control && !alt) {
        // Control characters belong to the key codes, whatever the layout.
        if (virtualKey >= 'A' && virtualKey <= 'Z') {
            text.assign(1, static_cast<wchar_t>(virtualKey - 'A' + 1));
        }
    } else if (std::optional<std::wstring> layout =
                   platform::CurrentDisplay().KeyText(virtualKey, scanCode, keyState)) {
        // An empty string from the display is an answer too, meaning that the key gives nothing.
        // Only a missing value leads to the US keyboard.
        text = std::move(*layout);
    } else {
        text = platform::UsKeyText(virtualKey, keyState);
    }
    const int count = std::min(static_cast<int>(text.size()), bufferSize);
    std::copy_n(text.begin(), count, buffer);
    return count;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Only system cursors asked for by number are served; a module or a name gives
    // ERROR_FILE_NOT_FOUND.
    if (instance || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    // The handle returned is the number itself, so this range has to match the one in
    // DestroyCursor, which tells system cursors from made ones by it.
    if (id < 32512 || id > 32651) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // The system cursors are known by their resource numbers.
    return reinterpret_cast<HCURSOR>(id);
}

BOOL DestroyCursor(HCURSOR cursor) {
    const auto id = reinterpret_cast<std::uintptr_t>(cursor);
    if (id >= 32512 && id <= 32651) {
        return TRUE;  // shared, never destroyed
    }
    // A cursor outside the system range is destroyed as an icon.
    return DestroyIcon(cursor);
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = nullptr;
    {
        std::lock_guard lock(Manager().Lock());
        old = Manager().Input().cursorShape;
        Manager().Input().cursorShape = cursor;
    }
    // The display is told only of a real change, and after the lock is released.
    if (old != cursor) {
        platform::CurrentDisplay().CursorChanged(cursor);
    }
    return old;
}

HCURSOR GetCursor() {
    std::lock_guard lock(Manager().Lock());
    return Manager().Input().cursorShape;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) {
        return FALSE;
    }
    std::lock_guard lock(Manager().Lock());
    *point = Manager().Input().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // The move goes through the mouse router instead of being written to the state here, so it is
    // handled as pointer input.
    platform::RouteMouseMove(POINT{x, y});
    return TRUE;
}

// Serves three requests: TME_QUERY reports the current tracking, TME_CANCEL ends it, and otherwise
// it starts. The shared input state holds one leave window and one hover window, so a new request
// replaces the previous one of its kind.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    if (!track || track->cbSize < sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& manager = Manager();
    if (track->dwFlags & TME_QUERY) {
        std::lock_guard lock(manager.Lock());
        const platform::InputState& input = manager.Input();
        track->dwFlags = 0;
        // The structure has room for one window; the leave window is named first when both kinds
        // are active.
        track->hwndTrack = input.leaveWindow ? input.leaveWindow : input.hoverWindow;
        if (input.leaveWindow)
            track->dwFlags |= TME_LEAVE | (input.leaveNonClient ? TME_NONCLIENT : 0);
        if (input.hoverWindow)
            track->dwFlags |= TME_HOVER;
        track->dwHoverTime = input.hoverTime;
        return TRUE;
    }
    const HWND hwnd = track->hwndTrack;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
    bool leaveNow = false;
    {
        std::lock_guard lock(manager.Lock());
        platform::InputState& input = manager.Input();
        // Ends only the kinds named in the flags, and only if `hwnd` is the window being tracked;
        // another window's tracking goes on. The call succeeds either way.
        if (track->dwFlags & TME_CANCEL) {
            if ((track->dwFlags & TME_LEAVE) && input.leaveWindow == hwnd)
                input.leaveWindow = nullptr;
            if ((track->dwFlags & TME_HOVER) && input.hoverWindow == hwnd)
                input.hoverWindow = nullptr;
            return TRUE;
        }
        // The pointer must be over this window and in the part asked for: with TME_NONCLIENT a hit
        // on the caption counts, and a hit on the client area does not.
        const bool over = input.pointerWindow == hwnd &&
                          (nonClient ? input.pointerHit != HTCLIENT : input.pointerHit == HTCLIENT);
        if (track->dwFlags & TME_LEAVE) {
            if (over) {
                input.leaveWindow = hwnd;
                input.leaveNonClient = nonClient;
            } else {
                // The pointer is already outside, so the message is due at once. It is posted
                // below, after the lock is released.
                leaveNow = true;
            }
        }
        // A hover request for a window the pointer is not over is dropped without an error.
        // Otherwise the time and the cursor position of this moment become the start of the rest
        // period.
        if ((track->dwFlags & TME_HOVER) && over) {
            input.hoverWindow = hwnd;
            input.hoverTime =
                track->dwHoverTime == HOVER_DEFAULT ? platform::kDefaultHoverTime : track->dwHoverTime;
            input.hoverStart = platform::CurrentClock().TickMilliseconds();
            input.hoverPoint = input.cursor;
        }
    }
    if (leaveNow) {
        PostMessageW(hwnd, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    }
    return TRUE;
}

// Replaces any caret the thread had. The bitmap is ignored, and a width or height of 0 becomes 1
// or 16.
BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(Manager().Lock());
    platform::ThreadUiState& ui = Manager().Ui(platform::CurrentThreadId());
    ui.caretWindow = hwnd;
    ui.caretPos = POINT{0, 0};
    ui.caretSize = SIZE{width ? width : 1, height ? height : 16};
    // A new caret starts hidden, so one ShowCaret makes it visible.
    ui.caretHidden = 1;
    return TRUE;
}

BOOL DestroyCaret() {
    std::lock_guard lock(Manager().Lock());
    platform::ThreadUiState& ui = Manager().Ui(platform::CurrentThreadId());
    if (!ui.caretWindow) {
        return FALSE;
    }
    ui.caretWindow = nullptr;
    ui.caretHidden = 1;
    return TRUE;
}

// Undoes one HideCaret. After CreateCaret (count 1) and HideCaret (2), two calls are needed to
// show the caret. At 0 it fails, which keeps the count from going negative. A null `hwnd` means
// whichever window has the caret.
BOOL ShowCaret(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    platform::ThreadUiState& ui = Manager().Ui(platform::CurrentThreadId());
    if (!ui.caretWindow || (hwnd && hwnd != ui.caretWindow) || ui.caretHidden == 0) {
        return FALSE;
    }
    --ui.caretHidden;
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    platform::ThreadUiState& ui = Manager().Ui(platform::CurrentThreadId());
    if (!ui.caretWindow || (hwnd && hwnd != ui.caretWindow)) {
        return FALSE;
    }
    // Hiding has no upper limit; each call needs a ShowCaret of its own.
    ++ui.caretHidden;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    HWND window = nullptr;
    SIZE size{};
    {
        std::lock_guard lock(Manager().Lock());
        platform::ThreadUiState& ui = Manager().Ui(platform::CurrentThreadId());
        if (!ui.caretWindow) {
            return FALSE;
        }
        ui.caretPos = POINT{x, y};
        // Copied under the lock for the conversion and the display call that follow its release.
        window = ui.caretWindow;
        size = ui.caretSize;
    }
    // The desktop's input method follows the caret (told outside the lock:
    // the display reads the window back).
    POINT at{x, y};
    // The position is in client coordinates while the display takes a screen rectangle: a caret of
    // 1 by 16 at screen point (300,200) is reported as (300,200)-(301,216).
    ClientToScreen(window, &at);
    platform::CurrentDisplay().CaretMoved(window, RECT{at.x, at.y, at.x + size.cx, at.y + size.cy});
    return TRUE;
}

// Does not ask whether a caret exists: DestroyCaret leaves the position alone, so the last one is
// still answered afterwards.
BOOL GetCaretPos(LPPOINT point) {
    if (!point) {
        return FALSE;
    }
    std::lock_guard lock(Manager().Lock());
    *point = Manager().Ui(platform::CurrentThreadId()).caretPos;
    return TRUE;
}
