#pragma once
// Shared helpers of the headless window tests: a fixture with a manual clock
// and a clean display, a recording window class, message names for readable
// sequences, and a comparison of rectangles.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/window/Message.h"
#include "platform/window/WinUser.h"

namespace testsupport {

// The name of a window message ("WM_CREATE"), or its number in hex.
std::string MessageName(UINT message);

// Whether two rectangles have the same edges.
inline bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Messages recorded by TestWindow instances, in the order they arrived.
struct MessageRecord {
    std::string window;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class MessageLog {
public:
    void Add(const std::string& window, UINT message, WPARAM wParam, LPARAM lParam);
    void Clear() { m_records.clear(); }
    const std::vector<MessageRecord>& Records() const { return m_records; }
    // "window:WM_NAME" for every record whose message is in `only` (all when empty).
    std::vector<std::string> Sequence(const std::set<UINT>& only = {}) const;
    int Count(const std::string& window, UINT message) const;
    std::optional<MessageRecord> Last(const std::string& window, UINT message) const;

private:
    std::vector<MessageRecord> m_records;
};

// A window of the class "LumoraTestWindow" (CS_DBLCLKS) that records every
// message it gets into a log and can answer messages through a handler; the
// rest goes to DefWindowProc.
class TestWindow {
public:
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    TestWindow(std::string name, MessageLog* log) : m_name(std::move(name)), m_log(log) {}
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Create(DWORD style, DWORD exStyle, RECT rect, HWND parent = nullptr, UINT_PTR id = 0);
    HWND Handle() const { return m_hwnd; }
    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    const std::string& Name() const { return m_name; }

    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static const wchar_t* ClassName();

private:
    std::string m_name;
    MessageLog* m_log;
    Handler m_handler;
    HWND m_hwnd = nullptr;
};

// A test with the headless display, a manual clock installed (no auto
// advance unless a test asks), the default screen, and every window of the
// test thread destroyed and every message dropped at the end.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::HeadlessDisplay& Display() { return *m_display; }
    platform::ManualClock& Clock() { return m_clock; }
    // The pointer away from every window, no key or button held, no
    // capture, no message waiting: what a window a test opens next starts
    // from, whatever the windows before it left behind.
    void ResetInput();

    platform::ManualClock m_clock;
    platform::HeadlessDisplay* m_display = nullptr;
    platform::MessageFilterFunction m_savedFilter = nullptr;
};

}  // namespace testsupport
