/*
 * Gives window tests a fixed starting state and a window that records what reaches it.
 * TestWindow::Create makes the window, and the static Procedure then finds the object by its
 * handle in a shared map, logs the message, offers it to the test's handler and falls back to
 * DefWindowProcW. The fixture sets screen, clock, clipboard and input before a test; afterwards it
 * destroys the thread's remaining windows and puts the message filter back. The map has no lock,
 * so these windows must stay on one thread.
 */
#include "support/HeadlessTest.h"

#include <cstdio>

#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/Window.h"

namespace testsupport {
namespace {

// Set only while Create is inside CreateWindowExW. The first messages arrive before that call
// returns a handle, and Procedure needs this pointer to tell which object they belong to.
thread_local TestWindow* t_creating = nullptr;
std::map<HWND, TestWindow*> g_windows;  // test thread only

}  // namespace

std::string MessageName(UINT message) {
    static const std::map<UINT, const char*> names = {
        {WM_NULL, "WM_NULL"},
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_STYLECHANGING, "WM_STYLECHANGING"},
        {WM_STYLECHANGED, "WM_STYLECHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCPAINT, "WM_NCPAINT"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"},
        {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"},
        {WM_DROPFILES, "WM_DROPFILES"},
        {WM_MOUSEHOVER, "WM_MOUSEHOVER"},
        {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
        {WM_NCMOUSELEAVE, "WM_NCMOUSELEAVE"},
        {WM_SETICON, "WM_SETICON"},
    };
    const auto found = names.find(message);
    if (found != names.end()) {
        return found->second;
    }
    // WM_APP + 77, which has no entry above, becomes "0x804D". The buffer also holds the longest
    // case, eight hex digits.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", message);
    return text;
}

void MessageLog::Add(const std::string& window, UINT message, WPARAM wParam, LPARAM lParam) {
    m_records.push_back(MessageRecord{window, message, wParam, lParam});
}

std::vector<std::string> MessageLog::Sequence(const std::set<UINT>& only) const {
    std::vector<std::string> sequence;
    for (const auto& record : m_records) {
        if (only.empty() || only.count(record.message)) {
            sequence.push_back(record.window + ":" + MessageName(record.message));
        }
    }
    return sequence;
}

int MessageLog::Count(const std::string& window, UINT message) const {
    int count = 0;
    for (const auto& record : m_records) {
        if (record.window == window && record.message == message) {
            ++count;
        }
    }
    return count;
}

std::optional<MessageRecord> MessageLog::Last(const std::string& window, UINT message) const {
    // Walks from the back so that the newest match is found first. The result is a copy and
    // outlives a later Clear().
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if (it->window == window && it->message == message) {
            return *it;
        }
    }
    return std::nullopt;
}

TestWindow::~TestWindow() {
    // Destroying the window still runs Procedure, so the log must outlive this object.
    // WM_NCDESTROY takes the handle out of the map and clears m_hwnd, after which the erase below
    // finds nothing.
    if (m_hwnd && IsWindow(m_hwnd)) {
        DestroyWindow(m_hwnd);
    }
    g_windows.erase(m_hwnd);
}

const wchar_t* TestWindow::ClassName() {
    // A static initialiser runs once per process, so the class is registered once, and before the
    // first CreateWindowExW because Create gets the class name from here.
    static const bool registered = [] {
        WNDCLASSEXW windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &TestWindow::Procedure;
        windowClass.lpszClassName = L"LumoraTestWindow";
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
    return L"LumoraTestWindow";
}

// The rectangle holds edges while CreateWindowExW wants a size: left 10 and right 110 give a width
// of 100. The id travels in the menu parameter, which is the control id for a child window.
HWND TestWindow::Create(DWORD style, DWORD exStyle, RECT rect, HWND parent, UINT_PTR id) {
    t_creating = this;
    const HWND hwnd =
        CreateWindowExW(exStyle, ClassName(), L"", style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(id), nullptr, nullptr);
    // Cleared after a failed creation too, or the next unknown handle would be bound to this
    // object.
    t_creating = nullptr;
    return hwnd;
}

LRESULT TestWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = g_windows.find(hwnd);
    TestWindow* window = found == g_windows.end() ? nullptr : found->second;
    // The first message of a new window binds handle and object. A handler may create another
    // TestWindow while its own window is still being created, because its window is in the map by
    // then.
    if (!window && t_creating) {
        window = t_creating;
        window->m_hwnd = hwnd;
        g_windows[hwnd] = window;
    }
    if (!window) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    window->m_log->Add(window->m_name, message, wParam, lParam);
    // This is the last message a window gets. The binding goes before the handler runs, so
    // Handle() is already null there and the handler has to use the handle it is passed.
    if (message == WM_NCDESTROY) {
        g_windows.erase(hwnd);
        window->m_hwnd = nullptr;
    }
    if (window->m_handler) {
        // Copy: the handler may replace itself or destroy the window.
        Handler handler = window->m_handler;
        // An empty optional means "not handled"; an answer of 0 still counts as one. Nothing after
        // this call touches the TestWindow.
        if (const auto answer = handler(hwnd, message, wParam, lParam)) {
            return *answer;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void HeadlessTest::SetUp() {
    m_display = platform::HeadlessDisplay::Current();
    // A fatal assertion leaves SetUp here, but gtest still runs TearDown, which therefore checks
    // m_display.
    ASSERT_NE(m_display, nullptr) << "the tests run with LUMORA_DISPLAY=headless";
    m_display->SetScreen(1920, 1080, 96);
    m_display->SetMonitors({});
    m_display->ClearMessageBoxes();
    m_display->SetOpenFileAnswer(std::nullopt);
    m_display->ClearOpenFileRequests();
    m_display->SetClipboardText(std::nullopt);
    m_display->UseClock(&m_clock, false);
    m_savedFilter = platform::GetMessageFilter();
    SetDoubleClickTime(500);
    ResetInput();
}

// The order matters: capture goes first, or the capturing window would receive the pointer move,
// and the queue is emptied last because the routed input may itself post messages.
void HeadlessTest::ResetInput() {
    ReleaseCapture();
    // The pointer starts away from every window.
    platform::RouteMouseMove(POINT{1900, 1060});
    for (int key = 0; key < 256; ++key) {
        // The high bit of the key state means "held down"; only such keys get a release.
        if (GetKeyState(key) & 0x8000) {
            platform::RouteKey(static_cast<UINT>(key), false);
        }
    }
    // The low bit is the toggle state, which a release leaves alone. A full press and release
    // switches Caps Lock off again.
    if (GetKeyState(VK_CAPITAL) & 1) {
        platform::RouteKey(VK_CAPITAL, true);
        platform::RouteKey(VK_CAPITAL, false);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void HeadlessTest::TearDown() {
    std::vector<HWND> windows;
    // Handles are collected first and destroyed afterwards, so the window list does not change
    // during its enumeration. Windows of other threads are left out, as DestroyWindow works only
    // for the thread that owns the window.
    EnumWindows(
        [](HWND hwnd, LPARAM param) {
            if (GetWindowThreadProcessId(hwnd, nullptr) == platform::CurrentThreadId()) {
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows) {
        // Destroying one window also destroys those it owns, so a later handle in the list may be
        // gone already.
        if (IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        }
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    platform::SetMessageFilter(m_savedFilter);
    if (m_display) {
        m_display->SetMessageBoxHandler(nullptr);
        // The clock is a member of the fixture, so the display must let go of it before the
        // fixture is deleted.
        m_display->UseClock(nullptr, false);
    }
}

}  // namespace testsupport
