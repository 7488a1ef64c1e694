/*
 * Keeps a simulated desktop in plain members and turns scripted input into messages that are
 * handled before the call returns. The input functions hand an event to a Route function and then
 * call RunUntilIdle, which pumps the calling thread's queue. AdvanceTime uses the same pump
 * between clock steps, once UseClock has supplied a clock. One mutex guards the screen, clock,
 * clipboard and dialog state; it is released before messages are pumped or the message box handler
 * runs, since both may call back into this object.
 */
#include "platform/display/headless/HeadlessDisplay.h"

#include <cstdio>

#include "platform/gdi/DeviceContext.h"
#include "platform/string/Encoding.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Imm.h"
#include "platform/window/Message.h"
#include "platform/window/NotifyIcon.h"
#include "platform/window/Paint.h"

namespace platform {
namespace {

// The mask strips icon and default-button flags, so MB_YESNO | MB_ICONQUESTION gives IDYES and
// MB_DEFBUTTON2 changes nothing. MB_OK and unknown types take the default.
int FirstButton(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return IDOK;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        case MB_CANCELTRYCONTINUE:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

}  // namespace

HeadlessDisplay::HeadlessDisplay() {
    // Gives the drawing layer the default screen, so both agree even if SetScreen is never called.
    gdi::SetScreenMetrics(m_screen.width, m_screen.height, m_screen.dpi, m_screen.dpi);
}

HeadlessDisplay* HeadlessDisplay::Current() {
    return dynamic_cast<HeadlessDisplay*>(&CurrentDisplay());
}

ScreenInfo HeadlessDisplay::Screen() const {
    std::lock_guard lock(m_lock);
    return m_screen;
}

void HeadlessDisplay::SetScreen(int width, int height, int dpi) {
    std::lock_guard lock(m_lock);
    m_screen.width = width;
    m_screen.height = height;
    m_screen.dpi = dpi;
    // The bar scales with DPI: a height of 1080 leaves 1040 at 96 DPI, and at 144 DPI the bar is
    // 60, leaving 1020. This replaces an earlier SetWorkArea, so call that one afterwards.
    m_screen.workArea = RECT{0, 0, width, height - 40 * dpi / 96};
    // What GetDeviceCaps of the drawing layer reports.
    gdi::SetScreenMetrics(width, height, dpi, dpi);
}

void HeadlessDisplay::SetWorkArea(const RECT& workArea) {
    std::lock_guard lock(m_lock);
    m_screen.workArea = workArea;
}

std::vector<DisplayMonitor> HeadlessDisplay::Monitors() const {
    {
        // The inner scope drops the lock before the base version runs: m_lock is not recursive, so
        // a call from there to Screen() would lock it twice.
        std::lock_guard lock(m_lock);
        if (!m_monitors.empty()) {
            return m_monitors;
        }
    }
    return IDisplay::Monitors();
}

void HeadlessDisplay::SetMonitors(std::vector<DisplayMonitor> monitors) {
    std::lock_guard lock(m_lock);
    m_monitors = std::move(monitors);
}

void HeadlessDisplay::UseClock(ManualClock* clock, bool autoAdvance) {
    {
        std::lock_guard lock(m_lock);
        m_clock = clock;
        // A null clock switches auto-advance off whatever the caller asked for. The calling thread
        // is remembered because only its loop may move the clock.
        m_autoAdvance = autoAdvance && clock;
        m_autoAdvanceThread = CurrentThreadId();
    }
    InstallClock(clock);
}

// False means nothing was touched: no auto-advance, or another thread is asking. True means the
// clock now stands at or past the tick. From 100, a tick of 130 advances by 30, while a tick of 90
// changes nothing; the comparison also keeps the unsigned subtraction from wrapping.
bool HeadlessDisplay::SkipIdleTimeTo(std::uint64_t tick) {
    std::lock_guard lock(m_lock);
    if (!m_autoAdvance || !m_clock || m_autoAdvanceThread != CurrentThreadId()) {
        return false;
    }
    const std::uint64_t now = m_clock->TickMilliseconds();
    if (tick > now) {
        m_clock->Advance(tick - now);
    }
    return true;
}

int HeadlessDisplay::RunUntilIdle() {
    int handled = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The loop must end here, as the next peek would find the same quit again. The exit
            // code is kept and the quit is not counted as handled.
            PostQuitMessage(static_cast<int>(msg.wParam));  // left for the application's loop
            break;
        }
        ProcessMessage(&msg);
        // Counted per call and after handling: with a limit of 5, the fifth message is still
        // processed and 5 is returned.
        if (++handled >= m_runawayLimit) {
            ++m_runaways;
            std::fprintf(stderr, "headless display: message loop still busy after %d messages\n", handled);
            break;
        }
    }
    return handled;
}

void HeadlessDisplay::AdvanceTime(std::uint64_t milliseconds) {
    ManualClock* clock = nullptr;
    {
        // Only the pointer is copied under the lock, since the handlers pumped below may call
        // functions that take it.
        std::lock_guard lock(m_lock);
        clock = m_clock;
    }
    if (!clock) {
        std::fprintf(stderr, "headless display: AdvanceTime needs UseClock\n");
        return;
    }
    const std::uint64_t target = clock->TickMilliseconds() + milliseconds;
    // Messages already waiting are handled at the starting time, so timers they set count from
    // there and can still fire within this span.
    RunUntilIdle();
    for (;;) {
        const std::uint64_t now = clock->TickMilliseconds();
        std::uint64_t due = 0;
        // With a 30 ms timer and 100 ms to go from 0, the clock stops at 30, 60 and 90, then the
        // last step goes to 100. A timer already overdue is pumped without moving the clock.
        if (NextTimerDue(&due) && due <= target) {
            if (due > now) {
                clock->Advance(due - now);
            }
            RunUntilIdle();
            continue;
        }
        // False when the time was used up exactly, or when a handler moved the clock past the
        // target itself.
        if (target > now) {
            clock->Advance(target - now);
        }
        RunUntilIdle();
        return;
    }
}

void HeadlessDisplay::MoveMouse(POINT screen) {
    RouteMouseMove(screen);
    RunUntilIdle();
}

void HeadlessDisplay::PressButton(POINT screen, MouseButton button) {
    RouteMouseButton(button, true, screen);
    RunUntilIdle();
}

void HeadlessDisplay::ReleaseButton(POINT screen, MouseButton button) {
    RouteMouseButton(button, false, screen);
    RunUntilIdle();
}

void HeadlessDisplay::Click(POINT screen, MouseButton button) {
    MoveMouse(screen);
    PressButton(screen, button);
    ReleaseButton(screen, button);
}

// Sends only plain presses and releases; the second pair follows at the same point with no move
// between.
void HeadlessDisplay::DoubleClick(POINT screen, MouseButton button) {
    Click(screen, button);
    PressButton(screen, button);
    ReleaseButton(screen, button);
}

void HeadlessDisplay::Wheel(POINT screen, int delta) {
    RouteMouseWheel(delta, screen);
    RunUntilIdle();
}

void HeadlessDisplay::KeyDown(UINT virtualKey) {
    RouteKey(virtualKey, true);
    RunUntilIdle();
}

void HeadlessDisplay::KeyUp(UINT virtualKey) {
    RouteKey(virtualKey, false);
    RunUntilIdle();
}

void HeadlessDisplay::PressKey(UINT virtualKey) {
    KeyDown(virtualKey);
    KeyUp(virtualKey);
}

// Characters are all routed before the single pump, so the first handler runs with the rest of the
// text already routed.
void HeadlessDisplay::TypeText(const std::wstring& text) {
    for (wchar_t character : text) {
        RouteCharacter(character);
    }
    RunUntilIdle();
}

void HeadlessDisplay::Compose(const std::wstring& composition) {
    RouteComposition(composition);
    RunUntilIdle();
}

void HeadlessDisplay::CommitComposition(const std::wstring& result) {
    RouteCompositionResult(result);
    RunUntilIdle();
}

// A double click is sent as move, down, up, double-click, up: the second down is replaced. The
// first failed post ends the sequence, but what was posted before it is still pumped. Buttons
// other than Right count as left.
bool HeadlessDisplay::ClickTrayIcon(HWND window, UINT id, MouseButton button, bool doubleClick) {
    const UINT down = button == MouseButton::Right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    const UINT up = button == MouseButton::Right ? WM_RBUTTONUP : WM_LBUTTONUP;
    const UINT dblclk = button == MouseButton::Right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    bool delivered = PostTrayMouseMessage(window, id, WM_MOUSEMOVE) &&
                     PostTrayMouseMessage(window, id, down) && PostTrayMouseMessage(window, id, up);
    if (delivered && doubleClick) {
        delivered = PostTrayMouseMessage(window, id, dblclk) && PostTrayMouseMessage(window, id, up);
    }
    RunUntilIdle();
    return delivered;
}

bool HeadlessDisplay::DropFiles(POINT screen, const std::vector<std::wstring>& paths) {
    const bool dropped = DropFilesAt(screen, paths);
    RunUntilIdle();
    return dropped;
}

// One rectangle serves all windows, so the latest report wins.
void HeadlessDisplay::CaretMoved(HWND, const RECT& caret) {
    std::lock_guard lock(m_lock);
    m_inputMethodCaret = caret;
}

std::optional<RECT> HeadlessDisplay::InputMethodCaret() const {
    std::lock_guard lock(m_lock);
    return m_inputMethodCaret;
}

std::optional<std::wstring> HeadlessDisplay::ClipboardText() const {
    std::lock_guard lock(m_lock);
    return m_clipboard;
}

void HeadlessDisplay::SetClipboardText(std::optional<std::wstring> text) {
    std::lock_guard lock(m_lock);
    m_clipboard = std::move(text);
}

int HeadlessDisplay::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                                    UINT type) {
    std::fprintf(stderr, "MessageBox [%s] %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    MessageBoxRecord record{owner, text, caption, type};
    std::function<int(const MessageBoxRecord&)> handler;
    {
        std::lock_guard lock(m_lock);
        // Recorded before an answer is chosen, so the handler already finds this box in
        // MessageBoxes().
        m_messageBoxes.push_back(record);
        if (!m_replies.empty()) {
            // A queued reply bypasses the handler and is returned as is, without checking that the
            // box has such a button.
            const int reply = m_replies.front();
            m_replies.erase(m_replies.begin());
            return reply;
        }
        handler = m_messageBoxHandler;
    }
    // The handler runs without the lock: it may pump messages, as the
    // message box's own loop would.
    return handler ? handler(record) : FirstButton(type);
}

void HeadlessDisplay::QueueMessageBoxReply(int reply) {
    std::lock_guard lock(m_lock);
    m_replies.push_back(reply);
}

void HeadlessDisplay::SetMessageBoxHandler(std::function<int(const MessageBoxRecord&)> handler) {
    std::lock_guard lock(m_lock);
    m_messageBoxHandler = std::move(handler);
}

std::vector<MessageBoxRecord> HeadlessDisplay::MessageBoxes() const {
    std::lock_guard lock(m_lock);
    return m_messageBoxes;
}

// Also drops unused replies and the handler, so later boxes get their first button again.
void HeadlessDisplay::ClearMessageBoxes() {
    std::lock_guard lock(m_lock);
    m_messageBoxes.clear();
    m_replies.clear();
    m_messageBoxHandler = nullptr;
}

std::optional<std::wstring> HeadlessDisplay::ChooseOpenFile(const OpenFileRequest& request) {
    std::lock_guard lock(m_lock);
    m_openFileRequests.push_back(request);
    // The answer is not used up: later requests get the same path until SetOpenFileAnswer changes
    // it, and ClearOpenFileRequests leaves it in place.
    return m_openFileAnswer;
}

void HeadlessDisplay::SetOpenFileAnswer(std::optional<std::wstring> path) {
    std::lock_guard lock(m_lock);
    m_openFileAnswer = std::move(path);
}

std::vector<OpenFileRequest> HeadlessDisplay::OpenFileRequests() const {
    std::lock_guard lock(m_lock);
    return m_openFileRequests;
}

void HeadlessDisplay::ClearOpenFileRequests() {
    std::lock_guard lock(m_lock);
    m_openFileRequests.clear();
}

Surface HeadlessDisplay::Capture(HWND hwnd) {
    return CaptureWindow(hwnd);
}

bool HeadlessDisplay::CaptureToPng(HWND hwnd, const std::string& path) {
    return CaptureWindowToPng(hwnd, path);
}

}  // namespace platform
