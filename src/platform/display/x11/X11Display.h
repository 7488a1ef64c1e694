#pragma once
// The X11 display: every visible top-level window is an undecorated X window
// at the window's own screen rectangle (the window layer draws frames
// itself), painted by pushing the composed window picture with XPutImage.
// Pointer and keyboard events of those X windows are fed to the input router
// by PollEvents on the thread that retrieves messages; a watcher thread
// wakes the message queues of the window threads when the X connection has
// something to read.
//
// What it does not do yet is listed in README.md next to this file.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/display/Display.h"

// Xlib's types, declared here so its macros stay out of this header.
struct _XDisplay;
union _XEvent;

namespace platform {

class X11Clipboard;
class X11FileDrops;
class X11Monitors;
class X11TrayIcons;
class X11WindowManager;

namespace gdi {
class GdiIcon;
}

class X11Display final : public IDisplay {
public:
    // Connects to `displayName` (null: DISPLAY); null when the server cannot
    // be reached.
    static std::unique_ptr<X11Display> Open(const char* displayName = nullptr);
    ~X11Display() override;

    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // ---- IDisplay ------------------------------------------------------------
    const char* Name() const override { return "x11"; }
    ScreenInfo Screen() const override;
    std::vector<DisplayMonitor> Monitors() const override;
    void TopLevelChanged(HWND hwnd) override;
    void TopLevelPainted(HWND hwnd) override;
    void TopLevelDestroyed(HWND hwnd) override;

    // The pre-edit an input method shows in one window.
    struct PreeditState;
    void CursorChanged(HCURSOR cursor) override;
    void CaretMoved(HWND hwnd, const RECT& caret) override;
    // From the server's keyboard description (XKB): the key's symbol in the
    // group it was pressed in, for the modifiers of the key state.
    std::optional<std::wstring> KeyText(UINT virtualKey, UINT scanCode, const BYTE* keyState) override;
    void PollEvents() override;
    bool TrayIconAdded(const TrayIcon& icon) override;
    void TrayIconChanged(const TrayIcon& icon) override;
    void TrayIconRemoved(HWND window, UINT id) override;
    std::optional<std::wstring> ClipboardText() const override;
    void SetClipboardText(std::optional<std::wstring> text) override;
    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override;
    std::optional<std::wstring> ChooseOpenFile(const OpenFileRequest& request) override;

    // ---- For tests and diagnostics ---------------------------------------------
    _XDisplay* Connection() const { return m_display; }
    // The X window showing a top-level window; 0 when it has none.
    unsigned long NativeWindow(HWND hwnd) const;
    // True once the window is mapped on the screen and its picture was pushed
    // after mapping (and the server has processed it), while it is to be shown.
    bool IsShownOnScreen(HWND hwnd) const;
    // The window manager's side of our windows (titles, states, stacking).
    const X11WindowManager& WindowManagerConventions() const { return *m_manager; }
    // Where the input method was last told to show its candidates for a
    // top-level window (XNSpotLocation, in the X window's coordinates).
    std::optional<POINT> SpotLocation(HWND hwnd) const;
    // The X window showing a notification-area icon; 0 when it has none.
    unsigned long NativeTrayIcon(HWND window, UINT id) const;
    // The session-bus name of a notification-area icon published as a
    // status item; empty when it is not one.
    std::string TrayStatusItemService(HWND window, UINT id) const;

private:
    // An X cursor of the picture and hot spot of one of the program's own
    // cursors; 0 when it cannot be made. Called under m_lock.
    unsigned long MakePictureCursor(const gdi::GdiIcon& picture);

    struct TopLevel {
        unsigned long xid = 0;
        DWORD thread = 0;
        RECT rect{};
        bool mapped = false;    // we asked for it to be mapped (and have not withdrawn it)
        bool mapDue = false;    // shown by the window layer: mapped at its thread's next turn
        bool viewable = false;  // as the server last told (MapNotify, UnmapNotify)
        bool reparented = false;  // a window manager framed it
        bool dirty = true;      // the picture needs pushing
        bool pushedSinceMap = false;
        bool argb = false;
        bool overrideRedirect = false;
        bool shaped = false;
        bool inputShaped = false;
        bool topmost = false;
        bool maximised = false;  // as _NET_WM_STATE says it, or will once mapped
        BYTE opacity = 255;
        bool iconified = false;
        std::wstring title;      // as the window manager was told
        // Geometries asked of the server (or the window manager) whose
        // ConfigureNotify has not come yet, with the tick they were asked at.
        std::vector<std::pair<RECT, std::uint64_t>> configures;
    };

    explicit X11Display(_XDisplay* display);
    void Watch();
    void CreateNativeWindow(HWND hwnd, TopLevel& top, DWORD style, DWORD exStyle, HWND owner,
                            const std::wstring& title);
    void ApplyState(HWND hwnd, TopLevel& top, DWORD exStyle, bool topmost);
    // Re-makes the X window with the ARGB visual once the window turned layered.
    void RemakeWithArgbVisual(HWND hwnd, TopLevel& top, DWORD style, DWORD exStyle, HWND owner);
    void ForgetNativeWindow(unsigned long xid);
    // On the polling thread, for its own windows: titles, pending maps and
    // the stacking the window layer asked for.
    void SyncOwnWindows();
    void SyncTitle(HWND hwnd, TopLevel& top);
    void SyncStacking(DWORD thread);
    void MoveResize(TopLevel& top, const RECT& rect);
    // Whether a ConfigureNotify only answers geometries we asked for.
    bool IsAnswerToOwnConfigure(TopLevel& top, const RECT& now);
    void HandleStateChange(HWND hwnd, unsigned long atom);
    // The X focus may have gone to another program: the window layer's
    // active window is deactivated, as the application is.
    void CheckFocusLeft();
    void SendActivateApp(DWORD thread, bool active);
    // A click on our window: activation asked of the window manager.
    void ActivateByClick(HWND hwnd, unsigned long time);
    // A press on our tray icon or a status-item request: the program may
    // take the keyboard again (time 0: the request carries none).
    void TakeTrayAction(unsigned long time);
    void Push(HWND hwnd);
    void HandleEvent(_XEvent& event);
    void HandleKey(_XEvent& event, HWND hwnd);
    // The virtual key of an X key code pressed in the keyboard group of
    // `state`; 0 for keys without one.
    UINT VirtualKeyOf(unsigned keycode, unsigned state);
    // The virtual key a US keyboard has at the place of an X key code.
    UINT UsVirtualKeyAt(unsigned keycode);
    // The symbol of a key's first level in a group (an unsigned long KeySym).
    unsigned long FirstSymbolOf(unsigned keycode, int group) const;
    // Whether the key is the layout's third-level shift (AltGr).
    bool IsThirdLevelKey(unsigned keycode, unsigned state) const;
    // An input context for a top-level X window (an XIC).
    void* CreateInputContext(unsigned long xid);
    HWND FindWindow(unsigned long xid) const;
    void SyncCapture();
    void SyncFocus();
    void WakeWindowThreads();
    unsigned long Intern(const char* name) const;

    _XDisplay* m_display = nullptr;
    int m_screenNumber = 0;
    unsigned long m_root = 0;
    void* m_visual = nullptr;    // Visual*
    int m_depth = 0;
    void* m_argbVisual = nullptr;  // Visual* of depth 32, with a compositor
    unsigned long m_argbColormap = 0;
    bool m_compositing = false;
    void* m_inputMethod = nullptr;  // XIM
    std::unique_ptr<X11TrayIcons> m_trayIcons;
    std::unique_ptr<X11FileDrops> m_fileDrops;
    std::unique_ptr<X11Clipboard> m_clipboard;
    std::unique_ptr<X11Monitors> m_monitors;
    std::unique_ptr<X11WindowManager> m_manager;

    mutable std::recursive_mutex m_lock;
    std::map<HWND, TopLevel> m_windows;      // guarded by m_lock
    std::map<unsigned long, HWND> m_byNative;     // guarded by m_lock
    std::map<unsigned long, void*> m_inputContexts;  // XIC by X window; guarded by m_lock
    std::map<unsigned long, POINT> m_spots;          // the input method's spot by X window; guarded by m_lock
    // What the input method composes for each X window (on-the-spot input
    // contexts only); touched by the thread that polls the window's events.
    std::map<unsigned long, std::unique_ptr<PreeditState>> m_preedits;  // guarded by m_lock
    std::map<std::uintptr_t, unsigned long> m_cursors;  // guarded by m_lock
    unsigned long m_currentCursor = 0;             // guarded by m_lock
    // The X cursor made from the picture of the cursor in force, when it is
    // one of the program's own (made anew each time: handles are reused).
    unsigned long m_pictureCursor = 0;          // guarded by m_lock
    unsigned long m_grabbed = 0;                // guarded by m_lock
    HWND m_foreground = nullptr;             // guarded by m_lock
    bool m_appActive = true;                 // guarded by m_lock; WM_ACTIVATEAPP last sent
    unsigned long m_userTime = 0;            // guarded by m_lock; the server time of the last input
    std::atomic<bool> m_focusCheckDue{false};
    // Our managed windows bottom to top, as last asked of the server.
    std::vector<HWND> m_stacking;            // guarded by m_lock
    // The key that last gave each virtual key, and the keyboard group it
    // was pressed in; the key state of ToUnicode names no key.
    struct PressedKey {
        unsigned char keycode = 0;
        unsigned char group = 0;
    };
    std::array<PressedKey, 256> m_lastKeyOf{};  // guarded by m_lock
    // The US virtual key at each key code, read from the key names once per
    // keyboard mapping.
    std::array<unsigned char, 256> m_usKeyAt{};  // guarded by m_lock
    bool m_usKeysRead = false;                   // guarded by m_lock

    // The watcher thread.
    std::thread m_watcher;
    int m_stopPipe[2] = {-1, -1};
    std::mutex m_watchLock;
    std::condition_variable m_drainedSignal;
    bool m_drained = true;  // guarded by m_watchLock
};

}  // namespace platform
