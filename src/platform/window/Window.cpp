// Window classes, creation, destruction, window data and relations.
#include "platform/window/Window.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/base/LastError.h"
#include "platform/display/Display.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/NotifyIcon.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace platform {
namespace {

// The hook belongs to the thread that set it. CreateWindowExW calls it once the window is
// registered with the manager and before that function sends its first message, so a procedure
// installed by the hook receives the whole creation sequence.
thread_local WindowCreateHook t_createHook = nullptr;

// Not a real window: the desktop, as parent of top-level windows.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10000));

// Callers hold the manager lock during the lookup. A null name, or an atom that matches neither
// listed class, yields null, which callers turn into their own error code.
std::shared_ptr<const WindowClassInfo> ClassByNameOrAtom(LPCWSTR name) {
    auto& manager = Manager();
    if (!name) {
        return nullptr;
    }
    if (IS_INTRESOURCE(name)) {
        // An integer resource carries the atom in the pointer value itself, so it is converted to
        // a number and never dereferenced as a string.
        const auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        // Atoms are few; search the names that have one.
        for (const wchar_t* candidate : {L"#32770", L"tooltips_class32"}) {
            auto info = manager.FindClass(candidate);
            if (info && info->atom == atom) {
                return info;
            }
        }
        return nullptr;
    }
    return manager.FindClass(name);
}

// DestroyWindow refuses windows for which this is false, because destruction has to run on the
// thread that created the window.
bool IsOwnThread(const WindowObject& window) {
    return window.threadId == CurrentThreadId();
}

// Preorder list of a window and its descendants.
std::vector<HWND> Subtree(HWND hwnd) {
    // The window itself comes first and each parent precedes its children. DestroyTree walks the
    // list forwards for WM_DESTROY and backwards for WM_NCDESTROY.
    return Manager().WindowAndDescendants(hwnd);
}

// The caret is looked up under the lock in the calling thread's UI state, and DestroyCaret runs
// after the lock is released.
void DestroyCaretIfIn(const std::vector<HWND>& windows) {
    bool owns = false;
    {
        std::lock_guard lock(Manager().Lock());
        const HWND caret = Manager().Ui(CurrentThreadId()).caretWindow;
        owns = caret && std::find(windows.begin(), windows.end(), caret) != windows.end();
    }
    if (owns) {
        DestroyCaret();
    }
}

// The destruction sequence: owned windows first, then the window hides,
// gives up capture, focus and activation, WM_DESTROY goes to it and its
// descendants parents first, WM_NCDESTROY children first, and each record
// goes away after its WM_NCDESTROY.
void DestroyTree(HWND hwnd, bool sendDestroy) {
    // Callers must not hold the manager lock, since this sends messages. With sendDestroy false,
    // used when WM_NCCREATE refuses creation, the windows get WM_NCDESTROY but no WM_DESTROY.
    auto& manager = Manager();
    std::vector<HWND> owned;
    bool topLevelVisible = false;
    {
        std::lock_guard lock(manager.Lock());
        WindowObject* window = manager.Get(hwnd);
        if (!window) {
            return;
        }
        // Marked before any handler can run: a nested DestroyWindow on this handle then returns
        // TRUE at once instead of starting a second teardown.
        window->life = WindowLife::Destroying;
        owned = manager.OwnedWindows(hwnd);
        topLevelVisible = !window->IsChild() && window->IsVisibleFlag();
    }
    for (HWND child : owned) {
        // DestroyWindow rejects windows of other threads, so those are merely detached: they live
        // on without an owner rather than keeping a handle that is about to disappear.
        if (manager.WindowThread(child) == CurrentThreadId()) {
            DestroyWindow(child);
        } else {
            std::lock_guard lock(manager.Lock());
            if (WindowObject* other = manager.Get(child)) {
                other->owner = nullptr;
            }
        }
    }
    if (topLevelVisible) {
        // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE. The call
        // changes visibility alone, leaving z-order and activation to the step below.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ActivateOtherWindow(hwnd);  // only when it is the active window
    // Taken only now because destroying owned windows and hiding can run handlers that add or
    // remove children.
    const std::vector<HWND> tree = Subtree(hwnd);
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND parent = nullptr;
    {
        std::lock_guard lock(manager.Lock());
        ThreadUiState& ui = manager.Ui(CurrentThreadId());
        // Descendants are marked as well, so a handler that calls DestroyWindow on one of its
        // children gets TRUE and the child is still torn down in its proper turn below.
        for (HWND member : tree) {
            if (WindowObject* window = manager.Get(member)) {
                window->life = WindowLife::Destroying;
            }
        }
        const auto inTree = [&tree](HWND h) {
            return h && std::find(tree.begin(), tree.end(), h) != tree.end();
        };
        // Focus and capture are only noted under the lock. Giving them up happens after it is
        // released, and nothing is touched when they lie outside this tree.
        focus = inTree(ui.focus) ? ui.focus : nullptr;
        capture = inTree(ui.capture) ? ui.capture : nullptr;
        if (WindowObject* window = manager.Get(hwnd); window && window->IsChild()) {
            parent = window->parent;
        }
    }
    if (capture) {
        ReleaseCaptureInternal();
    }
    if (focus) {
        // A destroyed child hands focus to its parent if that still exists. A top-level window has
        // no parent here, so the focus becomes null.
        SetFocusInternal(parent && IsWindow(parent) ? parent : nullptr);
    }
    DestroyCaretIfIn(tree);
    RemoveTrayIconsOf(tree);
    if (sendDestroy) {
        for (HWND member : tree) {
            // Each WM_DESTROY handler can run arbitrary window code, so a member's existence is
            // tested right before its own message.
            if (IsWindow(member)) {
                SendMessageW(member, WM_DESTROY, 0, 0);
            }
        }
    }
    // Reversed preorder puts children before parents. If A has children B and D, and B has child
    // C, the tree is A, B, C, D and this loop handles D, C, B, A.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        const HWND member = *it;
        std::shared_ptr<ThreadQueue> queue;
        bool topLevel = false;
        {
            std::lock_guard lock(manager.Lock());
            WindowObject* window = manager.Get(member);
            if (!window) {
                continue;
            }
            // The queue and the top-level flag are copied out now because they are needed after
            // Remove has dropped the window's record.
            queue = window->queue;
            topLevel = !window->IsChild();
        }
        // The record still exists during this message, so the handler can read its window data one
        // last time. Timers and input context are cleared afterwards, which also covers what the
        // handler itself sets up.
        SendMessageW(member, WM_NCDESTROY, 0, 0);
        KillWindowTimers(member);
        ForgetInputContext(member);
        {
            std::lock_guard lock(manager.Lock());
            manager.Remove(member);
        }
        queue->ForgetWindow(member);
        if (topLevel) {
            CurrentDisplay().TopLevelDestroyed(member);
        }
    }
}

// Applies to windows with WS_THICKFRAME and to plain overlapped ones. Popups and children without
// a thick frame keep exactly the size the caller asked for.
void ClampToTrackSize(HWND hwnd, DWORD style, int* width, int* height) {
    if (!(style & WS_THICKFRAME) && (style & (WS_POPUP | WS_CHILD))) {
        return;
    }
    MINMAXINFO info;
    FillMinMaxInfo(hwnd, &info);
    // The window may edit the default limits. The upper bound is raised to at least the lower one,
    // since std::clamp requires ordered bounds: with minimum 200 and maximum 100, every width
    // becomes 200.
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    *width = std::clamp<int>(*width, info.ptMinTrackSize.x,
                             std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    *height = std::clamp<int>(*height, info.ptMinTrackSize.y,
                              std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
}

// Asks the window for its client area and returns it relative to the window's top-left corner. For
// a window at (100,100)-(740,580) whose handler answers (104,130)-(736,576), the result is
// (4,30)-(636,476).
RECT CalcClient(HWND hwnd, const RECT& windowRect, bool sizing, WINDOWPOS* pos) {
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = windowRect;
    params.rgrc[1] = windowRect;
    params.rgrc[2] = windowRect;
    params.lppos = pos;
    // The message expects a plain RECT when its flag is FALSE and NCCALCSIZE_PARAMS when TRUE. One
    // address serves both because rgrc[0] is the structure's first member.
    SendMessageW(hwnd, WM_NCCALCSIZE, sizing ? TRUE : FALSE, reinterpret_cast<LPARAM>(&params));
    RECT client = params.rgrc[0];
    client.left -= windowRect.left;
    client.right -= windowRect.left;
    client.top -= windowRect.top;
    client.bottom -= windowRect.top;
    const LONG width = windowRect.right - windowRect.left;
    const LONG height = windowRect.bottom - windowRect.top;
    // Left and top are clamped first because right and bottom use them as lower bounds. The client
    // area therefore never turns inside out or leaves the window: left 30 with right 10 becomes an
    // empty area at 30.
    client.left = std::clamp<LONG>(client.left, 0, width);
    client.top = std::clamp<LONG>(client.top, 0, height);
    client.right = std::clamp<LONG>(client.right, client.left, width);
    client.bottom = std::clamp<LONG>(client.bottom, client.top, height);
    return client;
}

// The offset counts bytes. With 10 extra bytes and size 8, offset 2 is the last valid one.
// Negative indexes that GetLong doesn't recognise also end here and set ERROR_INVALID_INDEX.
LONG_PTR ReadExtra(const WindowObject& window, int offset, std::size_t size) {
    if (offset < 0 || static_cast<std::size_t>(offset) + size > window.extraBytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value = 0;
    std::memcpy(&value, window.extraBytes.data() + offset, size);
    // Sign-extends the 32-bit form, so a stored LONG of -1 reads back as -1 and not as 4294967295.
    if (size == sizeof(LONG)) {
        value = static_cast<LONG>(value);
    }
    return value;
}

// On a bad offset neither the bytes nor *old are touched, so SetLong returns the 0 it started
// with.
bool WriteExtra(WindowObject& window, int offset, std::size_t size, LONG_PTR value, LONG_PTR* old) {
    if (offset < 0 || static_cast<std::size_t>(offset) + size > window.extraBytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    *old = ReadExtra(window, offset, size);
    // Copies just size bytes: a 4-byte write leaves the following bytes as they were.
    std::memcpy(window.extraBytes.data() + offset, &value, size);
    return true;
}

// Shared by the 32-bit and pointer-sized getters. The size matters only for extra bytes, because
// the named indexes return whole fields. A return of 0 may be a real value, so callers need the
// last error to tell it from a failure.
LONG_PTR GetLong(HWND hwnd, int index, std::size_t size) {
    auto& manager = Manager();
    std::lock_guard lock(manager.Lock());
    WindowObject* window = manager.Get(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWL_STYLE:
            // Passing through LONG sign-extends the style: one with WS_POPUP, the top bit, comes
            // back negative from both getters.
            return static_cast<LONG>(window->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(window->exStyle);
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window->instance);
        case GWLP_HWNDPARENT:
            // One index covers two relations: the parent for a child window, the owner for a
            // top-level one.
            return reinterpret_cast<LONG_PTR>(window->IsChild() ? window->parent : window->owner);
        case GWLP_ID:
            return window->id;
        case GWLP_USERDATA:
            return window->userData;
        default:
            return ReadExtra(*window, index, size);
    }
}

void ChangeStyle(HWND hwnd, int index, DWORD newValue, DWORD* oldValue) {
    STYLESTRUCT change;
    {
        auto& manager = Manager();
        std::lock_guard lock(manager.Lock());
        WindowObject* window = manager.Get(hwnd);
        change.styleOld = index == GWL_STYLE ? window->style : window->exStyle;
    }
    // The new value travels in a structure that the WM_STYLECHANGING handler may edit. What is
    // stored below is taken from that structure, so a window can veto or adjust bits.
    change.styleNew = newValue;
    *oldValue = change.styleOld;
    SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    bool layeringChanged = false;
    {
        auto& manager = Manager();
        std::lock_guard lock(manager.Lock());
        // Looked up again because the handler ran without the lock and may have destroyed the
        // window. In that case nothing is stored and no WM_STYLECHANGED follows.
        WindowObject* window = manager.Get(hwnd);
        if (!window) {
            return;
        }
        if (index == GWL_STYLE) {
            // Being a child or not is fixed at creation.
            window->style = (change.styleNew & ~WS_CHILD) | (window->style & WS_CHILD);
        } else {
            // Topmost changes only through SetWindowPos, as on Windows.
            const DWORD kept = window->IsChild() ? 0 : (window->exStyle & WS_EX_TOPMOST);
            const DWORD newStyle = (change.styleNew & ~WS_EX_TOPMOST) | kept;
            // XOR leaves just the differing bits, so this is true when WS_EX_LAYERED is switched
            // on or off, not when it merely stays set. Such a switch repaints the client area
            // below.
            layeringChanged = ((newStyle ^ window->exStyle) & WS_EX_LAYERED) != 0;
            window->exStyle = newStyle;
            // Leaving layered mode forgets its attributes and picture, so turning the bit on again
            // later doesn't revive old ones.
            if (!(newStyle & WS_EX_LAYERED)) {
                window->hasLayeredAttributes = false;
                window->hasLayeredPicture = false;
            }
        }
    }
    SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    if (layeringChanged) {
        InvalidateClient(hwnd, nullptr, true);
    }
    NotifyTopLevelChanged(hwnd);
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, std::size_t size) {
    auto& manager = Manager();
    // Zero is a legitimate previous value, so the error is cleared first and the caller can tell
    // success from failure by GetLastError.
    SetLastError(ERROR_SUCCESS);
    // Style changes are handled before the lock is taken because ChangeStyle sends messages, and
    // handlers must not run with it held.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        if (!manager.IsWindowAlive(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        DWORD old = 0;
        ChangeStyle(hwnd, index, static_cast<DWORD>(value), &old);
        return static_cast<LONG>(old);
    }
    std::lock_guard lock(manager.Lock());
    WindowObject* window = manager.Get(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(window->proc);
            window->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(window->instance);
            window->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWLP_HWNDPARENT: {
            old = reinterpret_cast<LONG_PTR>(window->IsChild() ? window->parent : window->owner);
            // A child's parent is reported but not changed here; SetParent does that. For others
            // the value is first mapped to its top-level window, so naming a button makes the
            // window around it the owner. A window that would own itself ends up with no owner.
            if (!window->IsChild()) {
                window->owner = manager.TopLevelOf(reinterpret_cast<HWND>(value));
                if (window->owner == hwnd) {
                    window->owner = nullptr;
                }
                manager.NoteReferences(hwnd);
            }
            return old;
        }
        case GWLP_ID:
            old = window->id;
            window->id = value;
            return old;
        case GWLP_USERDATA:
            old = window->userData;
            window->userData = value;
            return old;
        default:
            // If the offset is out of range, old stays 0 and the last error is
            // ERROR_INVALID_INDEX.
            WriteExtra(*window, index, size, value, &old);
            return old;
    }
}

}  // namespace

// Affects the calling thread alone and stays in force until replaced. Passing null turns it off.
void SetWindowCreateHook(WindowCreateHook hook) {
    t_createHook = hook;
}

}  // namespace platform

using platform::Manager;
using platform::WindowManager;
using platform::WindowObject;

// ---- Classes ---------------------------------------------------------------

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    // The order of tests matters: the name is dereferenced only after null and integer names are
    // ruled out. Negative extra bytes are refused because CreateWindowExW converts the count to an
    // unsigned size, where -1 would be enormous.
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) ||
        !*windowClass->lpszClassName || windowClass->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    platform::WindowClassInfo info;
    info.name = windowClass->lpszClassName;
    info.style = windowClass->style;
    info.proc = windowClass->lpfnWndProc;
    info.wndExtra = windowClass->cbWndExtra;
    info.instance = windowClass->hInstance;
    info.icon = windowClass->hIcon;
    info.smallIcon = windowClass->hIconSm;
    info.cursor = windowClass->hCursor;
    info.background = windowClass->hbrBackground;
    std::lock_guard lock(Manager().Lock());
    const ATOM atom = Manager().AddClass(info);
    // AddClass signals a name that is already registered with atom 0, which is also this
    // function's failure value.
    if (!atom) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    }
    return atom;
}

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    // Null has to be caught here because the fields are read before RegisterClassExW, which does
    // the remaining validation, is called.
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW extended;
    extended.style = windowClass->style;
    extended.lpfnWndProc = windowClass->lpfnWndProc;
    extended.cbClsExtra = windowClass->cbClsExtra;
    extended.cbWndExtra = windowClass->cbWndExtra;
    extended.hInstance = windowClass->hInstance;
    extended.hIcon = windowClass->hIcon;
    extended.hCursor = windowClass->hCursor;
    extended.hbrBackground = windowClass->hbrBackground;
    extended.lpszMenuName = windowClass->lpszMenuName;
    extended.lpszClassName = windowClass->lpszClassName;
    return RegisterClassExW(&extended);
}

// The instance plays no part in the lookup: classes are found by name alone, and an atom is
// refused.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (!className || IS_INTRESOURCE(className)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(Manager().Lock());
    // Both steps run under one lock, so once the class is found, a failed removal can be reported
    // as windows still using it.
    if (!Manager().FindClass(className)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (!Manager().RemoveClass(className)) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    return TRUE;
}

// The instance is ignored, and a null output structure gives the same error as an unknown class.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* windowClass) {
    std::lock_guard lock(Manager().Lock());
    auto info = platform::ClassByNameOrAtom(className);
    if (!info || !windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    windowClass->style = info->style;
    windowClass->lpfnWndProc = info->proc;
    windowClass->cbWndExtra = info->wndExtra;
    windowClass->hInstance = info->instance;
    windowClass->hIcon = info->icon;
    windowClass->hIconSm = info->smallIcon;
    windowClass->hCursor = info->cursor;
    windowClass->hbrBackground = info->background;
    // The caller's own name or atom is handed back rather than a pointer into the class record.
    windowClass->lpszClassName = className;
    // The atom doubles as the TRUE result, as it is nonzero for a registered class.
    return info->atom;
}

int GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window || !className || maxCount <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::wstring& name = window->windowClass->name;
    // One place is kept for the terminator. With "tooltips_class32" and maxCount 8, the buffer
    // receives "tooltip" and the result is 7.
    const int count = std::min<int>(static_cast<int>(name.size()), maxCount - 1);
    std::copy_n(name.begin(), count, className);
    className[count] = L'\0';
    return count;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // These values come from the class record shared by all windows of the class. Other indexes
    // fail with ERROR_INVALID_INDEX.
    switch (index) {
        case GCLP_HCURSOR:
            return reinterpret_cast<ULONG_PTR>(window->windowClass->cursor);
        case GCLP_HBRBACKGROUND:
            return reinterpret_cast<ULONG_PTR>(window->windowClass->background);
        case GCL_STYLE:
            return window->windowClass->style;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

// ---- Creation and destruction ----------------------------------------------

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // Builds the record, registers it, then lets the window take part through messages, each sent
    // without the manager lock. Any handler may destroy the window, so its existence is checked
    // again before a handle is returned. The local shared_ptr keeps the record usable even then.
    auto& manager = Manager();
    std::shared_ptr<const platform::WindowClassInfo> windowClass;
    {
        std::lock_guard lock(manager.Lock());
        windowClass = platform::ClassByNameOrAtom(className);
    }
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    // The desktop and message-only parents count as no parent. A WS_CHILD window asked for under
    // either therefore fails below with ERROR_TLW_WITH_WSCHILD.
    if (parent == platform::kDesktop || parent == HWND_MESSAGE) {
        parent = nullptr;
    }
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (child && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    const bool overlapped = !(style & (WS_POPUP | WS_CHILD));
    // CW_USEDEFAULT in x makes y irrelevant, and likewise width decides for height. The default
    // size is 640 by 480 for overlapped windows and empty for popups and children.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = overlapped ? 640 : 0;
        height = overlapped ? 480 : 0;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto window = std::make_shared<WindowObject>();
    window->windowClass = windowClass;
    window->queue = platform::CurrentQueue();
    window->threadId = platform::CurrentThreadId();
    window->proc = windowClass->proc;
    // The show-state bits are held back so that the window counts as hidden and normal while its
    // creation handlers run. ShowWindow applies them at the end from the untouched style argument.
    window->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    window->exStyle = child ? (exStyle & ~WS_EX_TOPMOST) : exStyle;
    window->rect = RECT{x, y, x + width, y + height};
    // A provisional client area covering the whole window, replaced once WM_NCCALCSIZE has been
    // answered.
    window->client = RECT{0, 0, width, height};
    window->normalRect = window->rect;
    // The name may be an integer resource rather than a string. It is then not read as text and
    // the title starts empty.
    window->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : L"";
    window->instance = instance;
    window->extraBytes.assign(static_cast<std::size_t>(windowClass->wndExtra), 0);
    // For a child the menu argument carries the control id that GetDlgItem searches for.
    window->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    window->surface.Resize(width, height);
    HWND hwnd = nullptr;
    {
        std::lock_guard lock(manager.Lock());
        // The parent argument means the parent for a child but the owner for a top-level window,
        // and an owner is raised to its own top-level window. This is settled before
        // PlaceInZOrder, which needs to know the siblings the window joins.
        if (child) {
            window->parent = parent;
        } else if (parent) {
            window->owner = manager.TopLevelOf(parent);
        }
        hwnd = manager.Add(window);
        if (window->owner) {
            manager.NoteReferences(hwnd);
        }
        manager.PlaceInZOrder(*window, HWND_TOP);
    }

    CREATESTRUCTW create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    // Handlers see the style as the caller passed it, including bits such as WS_VISIBLE that the
    // record doesn't have yet.
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    if (platform::t_createHook) {
        platform::t_createHook(hwnd, create);
    }

    int trackedWidth = width;
    int trackedHeight = height;
    platform::ClampToTrackSize(hwnd, style, &trackedWidth, &trackedHeight);
    // A changed size must reach the rectangle, the restore rectangle and the surface together, or
    // they would disagree. With a minimum width of 120, a requested 50 becomes 120 in all three,
    // and in the CREATESTRUCT sent next.
    if (trackedWidth != width || trackedHeight != height) {
        std::lock_guard lock(manager.Lock());
        window->rect.right = window->rect.left + trackedWidth;
        window->rect.bottom = window->rect.top + trackedHeight;
        window->normalRect = window->rect;
        window->surface.Resize(trackedWidth, trackedHeight);
    }
    create.cx = trackedWidth;
    create.cy = trackedHeight;

    // A window that refuses WM_NCCREATE never got WM_CREATE, so it is taken down without
    // WM_DESTROY.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        platform::DestroyTree(hwnd, false);
        return nullptr;
    }
    RECT windowRect;
    {
        std::lock_guard lock(manager.Lock());
        // Read again because the handlers so far may have moved or resized the window.
        windowRect = window->rect;
    }
    const RECT client = platform::CalcClient(hwnd, windowRect, false, nullptr);
    {
        std::lock_guard lock(manager.Lock());
        window->client = client;
        window->life = platform::WindowLife::Alive;
    }
    // Unlike a refused WM_NCCREATE, -1 leads to the full destruction sequence with WM_DESTROY. The
    // handler may already have destroyed the window itself, hence the test.
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        if (IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        }
        return nullptr;
    }
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    POINT origin;
    {
        std::lock_guard lock(manager.Lock());
        // The client area is stored relative to the window, so its origin is the sum: window left
        // 100 plus client left 4 gives 104 in WM_MOVE.
        origin = POINT{window->rect.left + window->client.left, window->rect.top + window->client.top};
    }
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(client.right - client.left),
                            static_cast<WORD>(client.bottom - client.top)));
    // Each coordinate is cut to 16 bits. An x of -8 travels as 65528 and turns back into -8 when
    // the receiver reads the word as signed.
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    // At most one of these runs, with maximizing ahead of minimizing, and either shows the window
    // even without WS_VISIBLE.
    if (style & WS_MAXIMIZE) {
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    } else if (style & WS_MINIMIZE) {
        ShowWindow(hwnd, SW_SHOWMINIMIZED);
    } else if (style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Checks are made under the lock, which is released before DestroyTree because that sends
// messages. An unknown handle or another thread's window fails with an error and stays untouched.
BOOL DestroyWindow(HWND hwnd) {
    auto& manager = Manager();
    {
        std::lock_guard lock(manager.Lock());
        WindowObject* window = manager.Get(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!platform::IsOwnThread(*window)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (window->life == platform::WindowLife::Destroying) {
            return TRUE;  // already on its way out (a handler destroying itself again)
        }
    }
    platform::DestroyTree(hwnd, true);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return hwnd && Manager().IsWindowAlive(hwnd);
}

// ---- Window data -----------------------------------------------------------

LONG GetWindowLongW(HWND hwnd, int index) {
    // The 32-bit form reads 4 bytes of extra data and cuts named values to 32 bits. A 64-bit
    // procedure or user-data pointer needs the Ptr variant to survive intact.
    return static_cast<LONG>(platform::GetLong(hwnd, index, sizeof(LONG)));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(platform::SetLong(hwnd, index, value, sizeof(LONG)));
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    return platform::GetLong(hwnd, index, sizeof(LONG_PTR));
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    return platform::SetLong(hwnd, index, value, sizeof(LONG_PTR));
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
    if (!text || maxCount <= 0) {
        return 0;
    }
    // Emptied first so that the caller has a terminated string even if the window never answers
    // WM_GETTEXT.
    text[0] = L'\0';
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hwnd) {
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    // Tested up front to give a missing window a proper error code, which a zero message result
    // alone would not carry.
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetDlgCtrlID(HWND hwnd) {
    return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID));
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(dialog);
    if (!window) {
        return nullptr;
    }
    // Searches direct children, not deeper descendants, and the first match wins when ids repeat.
    // It relies on the children list holding only handles that still have a record.
    for (HWND child : window->children) {
        if (Manager().Get(child)->id == id) {
            return child;
        }
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    const DWORD thread = Manager().WindowThread(hwnd);
    // The process id is written only for an existing window; otherwise the caller's variable keeps
    // its value and the result is 0.
    if (processId && thread) {
        *processId = static_cast<DWORD>(::getpid());
    }
    return thread;
}

// ---- Relations -------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (window->IsChild()) {
        return window->parent;
    }
    // An owned window without WS_POPUP reports null here, although GetWindow with GW_OWNER still
    // returns its owner.
    return (window->style & WS_POPUP) ? window->owner : nullptr;
}

// Moves a window under a new parent, or makes it top-level when given null or the desktop. Moving
// it below itself or one of its descendants is refused, as that would close the tree into a loop.
HWND SetParent(HWND child, HWND newParent) {
    auto& manager = Manager();
    if (newParent == platform::kDesktop) {
        newParent = nullptr;
    }
    std::lock_guard lock(manager.Lock());
    WindowObject* window = manager.Get(child);
    if (!window || (newParent && !manager.Get(newParent)) ||
        (newParent && manager.IsAncestorOrSelf(child, newParent))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A top-level window reports the desktop as its old parent, which keeps null free to mean
    // failure.
    const HWND old = window->IsChild() ? window->parent : platform::kDesktop;
    // The window leaves its sibling list while its style and parent still describe the old place.
    // Changing those first would look for it in the wrong list and leave a stale entry behind.
    auto& siblings = manager.SiblingsOf(*window);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    if (newParent) {
        // The style must change along with the parent, because IsChild decides elsewhere whether
        // parent or owner counts. A child also has no owner and can't be topmost.
        window->style = (window->style | WS_CHILD) & ~WS_POPUP;
        window->exStyle &= ~WS_EX_TOPMOST;
        window->parent = newParent;
        window->owner = nullptr;
    } else {
        window->style &= ~WS_CHILD;
        window->parent = nullptr;
    }
    manager.PlaceInZOrder(*window, HWND_TOP);
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    auto& manager = Manager();
    std::lock_guard lock(manager.Lock());
    WindowObject* window = manager.Get(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto& siblings = manager.SiblingsOf(*window);
    // If the handle isn't in the list this is the end position, which the next and previous cases
    // turn into null. For siblings A, B, C, the one after B is C and the one after C is null.
    const auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings.empty() ? nullptr : siblings.front();
        case GW_HWNDLAST:
            return siblings.empty() ? nullptr : siblings.back();
        case GW_HWNDNEXT:
            return (at == siblings.end() || at + 1 == siblings.end()) ? nullptr : *(at + 1);
        case GW_HWNDPREV:
            return (at == siblings.begin() || at == siblings.end()) ? nullptr : *(at - 1);
        case GW_OWNER:
            return window->IsChild() ? nullptr : window->owner;
        case GW_CHILD:
            return window->children.empty() ? nullptr : window->children.front();
        case GW_ENABLEDPOPUP:
            // Picks the first owned window that is both visible and enabled, and null if there is
            // none.
            for (HWND owned : manager.OwnedWindows(hwnd)) {
                WindowObject* popup = manager.Get(owned);
                if (popup->IsVisibleFlag() && !(popup->style & WS_DISABLED)) {
                    return owned;
                }
            }
            return nullptr;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    auto& manager = Manager();
    std::lock_guard lock(manager.Lock());
    WindowObject* window = manager.Get(hwnd);
    if (!window) {
        return nullptr;
    }
    switch (flags) {
        case GA_PARENT:
            return window->IsChild() ? window->parent : platform::kDesktop;
        case GA_ROOT:
            return manager.TopLevelOf(hwnd);
        case GA_ROOTOWNER: {
            // Climbs to the top-level window, then from owner to owner. For a button in a dialog
            // owned by a main window, the root is the dialog and the result is the main window.
            HWND root = manager.TopLevelOf(hwnd);
            while (WindowObject* top = manager.Get(root)) {
                if (!top->owner) {
                    break;
                }
                root = top->owner;
            }
            return root;
        }
        default:
            return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    // The desktop handle has no record of its own, so its children are taken from the top-level
    // list.
    if (!hwnd || hwnd == platform::kDesktop) {
        std::lock_guard lock(Manager().Lock());
        return Manager().TopLevels().empty() ? nullptr : Manager().TopLevels().front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow() {
    return platform::kDesktop;
}

HWND GetLastActivePopup(HWND hwnd) {
    auto& manager = Manager();
    std::lock_guard lock(manager.Lock());
    WindowObject* window = manager.Get(hwnd);
    if (!window) {
        return nullptr;
    }
    WindowObject* popup = manager.Get(window->lastActivePopup);
    // The remembered popup counts only while it exists, is visible and is enabled. Otherwise the
    // window itself is returned.
    if (popup && popup->IsVisibleFlag() && !(popup->style & WS_DISABLED)) {
        return popup->handle;
    }
    return hwnd;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    // The inequality test is needed because IsAncestorOrSelf also accepts the window itself, which
    // is not its own child.
    return parent != hwnd && Manager().Get(parent) && Manager().IsAncestorOrSelf(parent, hwnd);
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) {
    // Works on a copy, so callbacks run without the lock and may create or destroy windows. New
    // ones are not visited, destroyed ones are skipped, and a callback returning FALSE stops the
    // walk.
    std::vector<HWND> windows;
    {
        std::lock_guard lock(Manager().Lock());
        windows = Manager().TopLevels();
    }
    for (HWND hwnd : windows) {
        if (IsWindow(hwnd) && !callback(hwnd, param)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
    std::vector<HWND> windows = Manager().WindowAndDescendants(parent);
    // Entry 0 is the parent itself, so the walk starts at 1 and covers descendants at every depth.
    for (std::size_t i = 1; i < windows.size(); ++i) {
        if (IsWindow(windows[i]) && !callback(windows[i], param)) {
            return FALSE;
        }
    }
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    auto& manager = Manager();
    std::lock_guard lock(manager.Lock());
    for (HWND hwnd : manager.TopLevels()) {
        WindowObject* window = manager.Get(hwnd);
        // A null class name or title matches anything. Class names are compared without regard to
        // case, titles exactly, and the first match in the top-level list is returned.
        if (className && !IS_INTRESOURCE(className) &&
            platform::FoldCase(window->windowClass->name) != platform::FoldCase(className)) {
            continue;
        }
        if (windowName && window->text != windowName) {
            continue;
        }
        return hwnd;
    }
    return nullptr;
}

// ---- State -----------------------------------------------------------------

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    return window && Manager().IsShown(*window);
}

BOOL IsWindowEnabled(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    // Looks at the window's own bit; a disabled parent is not taken into account.
    return window && !(window->style & WS_DISABLED);
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto& manager = Manager();
    bool wasDisabled = false;
    bool losesFocus = false;
    bool losesCapture = false;
    {
        std::lock_guard lock(manager.Lock());
        WindowObject* window = manager.Get(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (window->style & WS_DISABLED) != 0;
        // True when nothing would change. Enabling an enabled window compares false with false and
        // returns early, so no WM_ENABLE is sent.
        if (wasDisabled == !enable) {
            return wasDisabled;
        }
        if (enable) {
            window->style &= ~WS_DISABLED;
        } else {
            window->style |= WS_DISABLED;
            // The state of the window's own thread is examined. Focus or capture held by a
            // descendant counts too, since disabling a window also cuts off what is inside it.
            platform::ThreadUiState& ui = manager.Ui(window->threadId);
            losesFocus = ui.focus && manager.IsAncestorOrSelf(hwnd, ui.focus);
            losesCapture = ui.capture && manager.IsAncestorOrSelf(hwnd, ui.capture);
        }
    }
    // Capture and focus are given up after the lock is released and before WM_ENABLE, so the
    // handler already sees the new state.
    if (losesCapture) {
        platform::ReleaseCaptureInternal();
    }
    if (losesFocus) {
        platform::SetFocusInternal(nullptr);
    }
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsIconic(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    return window && (window->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    std::lock_guard lock(Manager().Lock());
    WindowObject* window = Manager().Get(hwnd);
    return window && (window->style & WS_MAXIMIZE);
}
