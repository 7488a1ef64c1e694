#pragma once
// The headless display: windows live only in memory, nothing is shown, time
// can be simulated, and tests drive everything through the functions below.
// Deterministic: input is routed synchronously on the calling thread and, with
// a manual clock, timers fire only when time is advanced.
//
// Input, loop and capture functions are for the thread that owns the windows.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/display/Display.h"
#include "platform/display/Surface.h"
#include "platform/window/InputRouter.h"

namespace platform {

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};

class HeadlessDisplay final : public IDisplay {
public:
    HeadlessDisplay();

    // The current display when it is the headless one; null otherwise.
    static HeadlessDisplay* Current();

    // ---- IDisplay ------------------------------------------------------------
    const char* Name() const override { return "headless"; }
    ScreenInfo Screen() const override;
    std::vector<DisplayMonitor> Monitors() const override;
    bool SkipIdleTimeTo(std::uint64_t tick) override;
    std::optional<std::wstring> ClipboardText() const override;
    void SetClipboardText(std::optional<std::wstring> text) override;
    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override;
    std::optional<std::wstring> ChooseOpenFile(const OpenFileRequest& request) override;
    void CaretMoved(HWND hwnd, const RECT& caret) override;

    // ---- Screen ----------------------------------------------------------------
    // Size and DPI; the work area becomes the screen less a 40-pixel bottom bar.
    void SetScreen(int width, int height, int dpi = 96);
    void SetWorkArea(const RECT& workArea);
    // Monitors of their own (the primary one first); none: the screen alone.
    void SetMonitors(std::vector<DisplayMonitor> monitors);

    // ---- Time ----------------------------------------------------------------
    // Installs a manual clock for the process (null restores the system
    // clock). With `autoAdvance`, a message loop of the calling thread that
    // has nothing to do jumps the clock to its next timer, so modal loops run
    // their timers without a test advancing time by hand.
    void UseClock(ManualClock* clock, bool autoAdvance = false);
    // Moves the manual clock forward step by step to each timer due on the
    // way, handling messages at every step, so a 30 ms timer fires 10 times
    // in 300 ms. Needs UseClock.
    void AdvanceTime(std::uint64_t milliseconds);
    // Handles every message that is ready on this thread (through the
    // application's message filter, then translate and dispatch); returns how
    // many. A WM_QUIT is put back and stops it. A loop that still finds
    // work after the runaway limit (a WM_PAINT handler that never validates,
    // a message posting itself forever) gives up and counts a runaway.
    int RunUntilIdle();
    // Returns the limit it replaces.
    int SetRunawayLimit(int messages) { return std::exchange(m_runawayLimit, messages); }
    int Runaways() const { return m_runaways; }

    // ---- Input (screen coordinates), each followed by RunUntilIdle -----------
    void MoveMouse(POINT screen);
    void PressButton(POINT screen, MouseButton button = MouseButton::Left);
    void ReleaseButton(POINT screen, MouseButton button = MouseButton::Left);
    void Click(POINT screen, MouseButton button = MouseButton::Left);
    void DoubleClick(POINT screen, MouseButton button = MouseButton::Left);
    void Wheel(POINT screen, int delta);
    void KeyDown(UINT virtualKey);
    void KeyUp(UINT virtualKey);
    void PressKey(UINT virtualKey);
    void TypeText(const std::wstring& text);
    // The input method composing text for the focus window (shown inline,
    // not yet typed), then committing a result.
    void Compose(const std::wstring& composition);
    void CommitComposition(const std::wstring& result);
    // Where the input method was last told the text goes (screen
    // coordinates): the caret of a window, or the area its candidate window
    // must leave free; nullopt before any window said.
    std::optional<RECT> InputMethodCaret() const;

    // ---- Shell -----------------------------------------------------------------
    // A click (or double click) on a tray icon: the callback message with the
    // mouse messages the shell sends for it.
    bool ClickTrayIcon(HWND window, UINT id, MouseButton button = MouseButton::Left,
                       bool doubleClick = false);
    bool DropFiles(POINT screen, const std::vector<std::wstring>& paths);

    // Message boxes: the next answers (first in, first out), then the handler,
    // then the first button of the box. Every box is recorded.
    void QueueMessageBoxReply(int reply);
    void SetMessageBoxHandler(std::function<int(const MessageBoxRecord&)> handler);
    std::vector<MessageBoxRecord> MessageBoxes() const;
    void ClearMessageBoxes();

    // The file-open dialog answers with this path; nullopt cancels.
    void SetOpenFileAnswer(std::optional<std::wstring> path);
    std::vector<OpenFileRequest> OpenFileRequests() const;
    void ClearOpenFileRequests();

    // ---- Capture ---------------------------------------------------------------
    // What the window shows, its children composed in (see platform::CaptureWindow).
    Surface Capture(HWND hwnd);
    bool CaptureToPng(HWND hwnd, const std::string& path);

private:
    mutable std::mutex m_lock;
    ScreenInfo m_screen;                                              // guarded by m_lock
    std::vector<DisplayMonitor> m_monitors;                           // guarded by m_lock
    ManualClock* m_clock = nullptr;                                   // guarded by m_lock
    bool m_autoAdvance = false;                                       // guarded by m_lock
    int m_runawayLimit = 1000000;                                     // the owning thread's
    int m_runaways = 0;                                               // the owning thread's
    DWORD m_autoAdvanceThread = 0;                                    // guarded by m_lock
    std::optional<std::wstring> m_clipboard;                          // guarded by m_lock
    std::optional<RECT> m_inputMethodCaret;                           // guarded by m_lock
    std::vector<int> m_replies;                                       // guarded by m_lock
    std::function<int(const MessageBoxRecord&)> m_messageBoxHandler;  // guarded by m_lock
    std::vector<MessageBoxRecord> m_messageBoxes;                     // guarded by m_lock
    std::optional<std::wstring> m_openFileAnswer;                     // guarded by m_lock
    std::vector<OpenFileRequest> m_openFileRequests;                  // guarded by m_lock
};

}  // namespace platform
