#pragma once
// The display backend behind the window layer. The window layer keeps every
// window, queue and input state itself; a backend shows top-level windows
// somewhere (nowhere for the headless one, an X server for the X11 one),
// feeds pointer and keyboard input back through platform/window/InputRouter.h,
// and answers the few things that belong to the desktop: the screen, the
// clipboard, message boxes and file choosers.
//
// The backend is chosen once, on first use, from LUMORA_DISPLAY ("headless"
// or "x11"; without it, x11 when DISPLAY is set, else headless).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/WinUser.h"

namespace platform {

struct TrayIcon;

struct ScreenInfo {
    int width = 1920;
    int height = 1080;
    RECT workArea{0, 0, 1920, 1040};  // the screen less a 40-pixel task bar at the bottom
    int dpi = 96;
};

// One monitor: its place on the screen and the part of it that windows may
// cover (less the desktop's panels and docks), in screen coordinates.
struct DisplayMonitor {
    RECT area{};
    RECT workArea{};
    bool primary = false;
};

// What a caller of the file-open dialog asked for; the answer is a path.
struct OpenFileRequest {
    HWND owner = nullptr;
    std::wstring title;
    std::wstring filter;  // pairs "description\0pattern\0" as the dialog receives them, '\0' turned into '|'
    std::wstring initialPath;
    std::wstring defaultExtension;
    DWORD flags = 0;
};

class IDisplay {
public:
    virtual ~IDisplay() = default;

    virtual const char* Name() const = 0;
    virtual ScreenInfo Screen() const = 0;
    // The monitors, the primary one first. A backend without a monitor
    // layout has one: the whole screen with its work area.
    virtual std::vector<DisplayMonitor> Monitors() const {
        const ScreenInfo screen = Screen();
        return {DisplayMonitor{RECT{0, 0, screen.width, screen.height}, screen.workArea, true}};
    }

    // Top-level windows: the window layer reports every change of geometry,
    // visibility, z-order or layering, every finished paint and the end.
    virtual void TopLevelChanged(HWND) {}
    virtual void TopLevelPainted(HWND) {}
    virtual void TopLevelDestroyed(HWND) {}
    virtual void CursorChanged(HCURSOR) {}
    // The text caret of a window moved (`caret` in screen coordinates): an
    // input method shows its candidates beside it.
    virtual void CaretMoved(HWND, const RECT& caret) { (void)caret; }

    // The characters a key gives in the desktop's active keyboard layout
    // under `keyState` (GetKeyboardState's bytes: Shift, Caps Lock, and Ctrl
    // with Alt as the third level), for ToUnicode. `scanCode` is the
    // backend's own code of the key, 0 for the key that last gave
    // `virtualKey`. Empty when the key gives none; no value when the backend
    // knows no layout for the key, and the US keyboard then answers.
    virtual std::optional<std::wstring> KeyText(UINT virtualKey, UINT scanCode, const BYTE* keyState) {
        (void)virtualKey;
        (void)scanCode;
        (void)keyState;
        return std::nullopt;
    }

    // Called by a thread that retrieves messages, before it looks at its
    // queue: a backend with a native event stream turns pending events into
    // input here. A backend that receives events on another thread wakes the
    // waiting queue with platform::WakeMessageQueue.
    virtual void PollEvents() {}

    // A thread has nothing to do until `tick` (the installed clock's time of
    // its next timer). A backend that simulates time may move the clock there
    // and return true; the thread then looks at its queue again.
    virtual bool SkipIdleTimeTo(std::uint64_t tick) {
        (void)tick;
        return false;
    }

    // Notification-area icons: the window layer keeps them and reports each
    // one added, changed or removed. A desktop without a notification area
    // refuses an icon (false), and the window layer then forgets it.
    virtual bool TrayIconAdded(const TrayIcon&) { return true; }
    virtual void TrayIconChanged(const TrayIcon&) {}
    virtual void TrayIconRemoved(HWND, UINT) {}

    virtual std::optional<std::wstring> ClipboardText() const = 0;
    virtual void SetClipboardText(std::optional<std::wstring> text) = 0;

    // The system message box and the file-open dialog; both are modal for
    // their owner. The message box answers IDOK, IDCANCEL, IDYES, ...
    virtual int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                               UINT type) = 0;
    virtual std::optional<std::wstring> ChooseOpenFile(const OpenFileRequest& request) = 0;
};

IDisplay& CurrentDisplay();

// Replaces the backend (tests of the backend choice only); the previous one
// is destroyed. Windows must not exist when this is called.
void InstallDisplay(std::unique_ptr<IDisplay> display);

// The backend that LUMORA_DISPLAY and DISPLAY select; exposed for tests.
std::unique_ptr<IDisplay> CreateDisplayFromEnvironment();

}  // namespace platform
