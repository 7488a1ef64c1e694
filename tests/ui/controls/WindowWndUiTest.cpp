// The plain window wrapper: its own class registered once and reused, a
// superclass of an existing class, the routing of messages to the object
// and its hooks, and the end of the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "support/HeadlessTest.h"
#include "ui/controls/WindowWnd.h"

namespace {

// Holds the messages that reached BaseClassProc, in order. A window procedure is a plain function
// with no object to write to, so the log is global; SetUp clears it to keep one test's messages
// out of the next.
std::vector<UINT> g_baseClassMessages;

// Plays the part of an existing class that others build on. It answers with 7, which differs from
// the 3 of the paint hook and the 0 of DefWindowProcW, so the result of a send tells who answered.
LRESULT BaseClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1 || message == WM_PAINT) {
        g_baseClassMessages.push_back(message);
        return 7;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Logs what the wrapper routes to its object. With a null superclass the window gets a class of
// its own; with a name it is built on that class.
class RecordingWnd : public CWindowWnd {
public:
    RecordingWnd(const wchar_t* className, const wchar_t* superclass)
        : m_class(className), m_super(superclass) {}

    std::vector<UINT> seen;
    std::vector<HWND> destroyed;
    bool passPaintOn = false;

protected:
    LPCWSTR GetWindowClass() const override { return m_class; }
    LPCWSTR GetSuperclass() const override { return m_super; }
    LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Logged before the base call, so messages that a hook then takes are in the list too.
        seen.push_back(message);
        return CWindowWnd::HandleWindowMessage(message, wParam, lParam);
    }
    void OnWindowDestroyed(HWND hwnd) override { destroyed.push_back(hwnd); }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, bool& handled) override {
        // With handled left false the 3 below is dropped and the message goes on to the underlying
        // procedure.
        handled = !passPaintOn;
        return 3;
    }

private:
    const wchar_t* m_class;
    const wchar_t* m_super;
};

class WindowWndUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_baseClassMessages.clear();
        WNDCLASSW base;
        base.lpfnWndProc = BaseClassProc;
        base.lpszClassName = L"LumoraWindowWndBase";
        RegisterClassW(&base);
    }
};

TEST_F(WindowWndUiTest, AnOwnClassIsRegisteredOnceAndRoutesMessagesToTheObject) {
    RecordingWnd first(L"LumoraWindowWndOwn", nullptr);
    RecordingWnd second(L"LumoraWindowWndOwn", nullptr);
    const HWND one = first.Create(nullptr, L"one", WS_POPUP, 0, 0, 0, 50, 50);
    const HWND two = second.Create(nullptr, L"two", WS_POPUP, 0, 60, 0, 50, 50);  // the class is reused
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(first.GetHWND(), one);

    EXPECT_EQ(SendMessageW(one, WM_PAINT, 0, 0), 3);  // the hook answers
    first.passPaintOn = true;
    SendMessageW(one, WM_PAINT, 0, 0);  // on to DefWindowProcW
    // Without a superclass an unclaimed message ends in DefWindowProcW, which returns 0.
    EXPECT_EQ(SendMessageW(one, WM_USER + 1, 0, 0), 0);
    // Both paints count: the one the hook took and the one passed on.
    EXPECT_EQ(std::count(first.seen.begin(), first.seen.end(), static_cast<UINT>(WM_PAINT)), 2);
    // Two windows share the class, yet a message for the first must not turn up at the second
    // object.
    EXPECT_TRUE(second.seen.end() == std::find(second.seen.begin(), second.seen.end(), WM_USER + 1));

    DestroyWindow(one);
    EXPECT_EQ(first.GetHWND(), nullptr);
    EXPECT_EQ(first.destroyed, (std::vector<HWND>{one}));
    DestroyWindow(two);
}

TEST_F(WindowWndUiTest, ASuperclassKeepsTheBaseProcedureForWhatTheObjectDoesNotTake) {
    RecordingWnd window(L"LumoraWindowWndSuper", L"LumoraWindowWndBase");
    const HWND hwnd = window.Create(nullptr, L"super", WS_POPUP, 0, 0, 0, 40, 40);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 0, 0), 7);  // through the object to the base class
    EXPECT_EQ(SendMessageW(hwnd, WM_PAINT, 0, 0), 3);     // the hook
    window.passPaintOn = true;
    EXPECT_EQ(SendMessageW(hwnd, WM_PAINT, 0, 0), 7);
    // Two paints were sent, but only the second is here, because the hook kept the first from the
    // base class.
    EXPECT_EQ(g_baseClassMessages, (std::vector<UINT>{WM_USER + 1, WM_PAINT}));
    EXPECT_NE(std::find(window.seen.begin(), window.seen.end(), WM_USER + 1), window.seen.end());
    DestroyWindow(hwnd);
    EXPECT_EQ(window.GetHWND(), nullptr);
    EXPECT_EQ(window.destroyed, (std::vector<HWND>{hwnd}));
}

TEST_F(WindowWndUiTest, AnUnknownSuperclassCreatesNothing) {
    // The class name itself is usable; creation fails because there is no superclass to build on,
    // and the object must be left without a handle.
    RecordingWnd window(L"LumoraWindowWndOrphan", L"NoSuchClass");
    EXPECT_EQ(window.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(window.GetHWND(), nullptr);
}

}  // namespace
