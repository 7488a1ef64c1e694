// Monitors on an X desktop: a private Xvfb with a wide screen split into
// two XRandR monitors (as `xrandr --setmonitor` does) and a desktop work
// area. The window layer's monitor functions, the centring of a dialog over
// its owner, maximising and a monitor added or removed while the program
// runs all follow that layout.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/mfc/Wnd.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/Window.h"
#include "support/XvfbServer.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

using testsupport::PumpUntil;

constexpr int kScreenWidth = 2000;
constexpr int kScreenHeight = 800;
// Right and bottom edges are exclusive: the two halves meet at x 1000, and that column belongs to
// the right one.
constexpr RECT kLeft{0, 0, 1000, 800};
constexpr RECT kRight{1000, 0, 2000, 800};

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The rectangle checks compare with == inside EXPECT_TRUE, which by itself would print only
// "false"; this text adds the coordinates to the failure.
std::string Describe(const RECT& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}

// Goes up once for each test window that gets the message, so the tests ask for more than 0 and
// not for an exact number. It must be set to 0 before the change that is waited for.
int g_displayChanges = 0;

LRESULT CALLBACK MonitorTestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DISPLAYCHANGE) {
        ++g_displayChanges;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Takes edges and passes on width and height. For a popup the owner argument makes an owned window
// and not a child, so its coordinates stay screen coordinates.
HWND MakeWindow(const RECT& rect, DWORD style, HWND owner = nullptr) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = MonitorTestProc;
        type.lpszClassName = L"X11MonitorTest";
        RegisterClassExW(&type);
    }
    return CreateWindowExW(0, L"X11MonitorTest", L"monitor test", style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, nullptr, nullptr);
}

std::vector<RECT> EnumeratedMonitors() {
    std::vector<RECT> found;
    // The callback is a plain function pointer, so the lambda may capture nothing and the vector
    // travels through the LPARAM. The enumeration ends before the call returns, so the local is
    // still alive; returning TRUE asks for the next monitor.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT rect, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(data)->push_back(*rect);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A point on no monitor gives the nearest one, so this cannot tell that a monitor is gone. For
// that, ask MonitorFromPoint with MONITOR_DEFAULTTONULL.
MONITORINFO InfoAt(POINT point) {
    MONITORINFO info{};
    GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info);
    return info;
}

// The peer connection plays the desktop: it sets monitors and work areas and asks the server where
// windows are, while the backend under test works over its own connection.
class X11MonitorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = testsupport::FindXvfb();
        if (program.empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_TRUE(m_server.Start(program, kScreenWidth, kScreenHeight)) << "no Xvfb could be started";
        m_peer = XOpenDisplay(m_server.Name().c_str());
        ASSERT_NE(m_peer, nullptr);
        int major = 0;
        int minor = 0;
        // Monitors came with XRandR 1.5, so 1.4 is skipped while 1.5 and 1.6 go on.
        if (!XRRQueryVersion(m_peer, &major, &minor) || (major == 1 && minor < 5)) {
            GTEST_SKIP() << "the server has no XRandR 1.5 monitors";
        }
        // The left half takes the screen's one output (it replaces the
        // server's own monitor), the right half has none of its own.
        SetMonitor("LEFT", kLeft, true, true);
        SetMonitor("RIGHT", kRight, false, false);
        // Leaves a strip of 40 pixels free at the bottom, across both monitors.
        SetDesktopWorkArea(RECT{0, 0, kScreenWidth, 760});
        // The backend opens another connection, and the server keeps no order between connections.
        // Waiting here makes sure the layout stands before the backend can read it.
        XSync(m_peer, False);
        std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(m_server.Name().c_str());
        ASSERT_NE(opened, nullptr);
        platform::InstallDisplay(std::move(opened));
        g_displayChanges = 0;
    }
    // Also runs after a skipped SetUp, when there are no windows and perhaps no peer. The windows
    // go first, while the display they were made on is still installed.
    void TearDown() override {
        for (HWND hwnd : m_windows) {
            DestroyWindow(hwnd);
        }
        if (m_peer != nullptr) {
            XCloseDisplay(m_peer);
        }
        platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
    }

    void SetMonitor(const char* name, const RECT& area, bool primary, bool withOutput) {
        const ::Window root = DefaultRootWindow(m_peer);
        XRRScreenResources* resources = XRRGetScreenResources(m_peer, root);
        // A monitor may exist without any output. The right one is made that way, since the one
        // output can belong to only one of them.
        const int outputs = withOutput && resources->noutput > 0 ? 1 : 0;
        XRRMonitorInfo* monitor = XRRAllocateMonitor(m_peer, outputs);
        monitor->name = XInternAtom(m_peer, name, False);
        monitor->primary = primary ? True : False;
        monitor->x = area.left;
        monitor->y = area.top;
        monitor->width = area.right - area.left;
        monitor->height = area.bottom - area.top;
        // The physical size is in millimetres: 1000 pixels become 250 mm, about 100 DPI.
        monitor->mwidth = monitor->width / 4;
        monitor->mheight = monitor->height / 4;
        if (outputs) {
            monitor->outputs[0] = resources->outputs[0];
        }
        XRRSetMonitor(m_peer, root, monitor);
        XFree(monitor);
        XRRFreeScreenResources(resources);
    }
    void DeleteMonitor(const char* name) {
        XRRDeleteMonitor(m_peer, DefaultRootWindow(m_peer), XInternAtom(m_peer, name, False));
    }
    // Monitors set by hand raise no notice of their own: the desktop's
    // display settings then set the screen again, which tells every client.
    void AnnounceLayout() {
        static int turn = 0;
        ++turn;
        // The size in pixels stays the same, and the width in millimetres alternates between 501
        // and 500, so each request differs from the one before it.
        XRRSetScreenSize(m_peer, DefaultRootWindow(m_peer), kScreenWidth, kScreenHeight, 500 + turn % 2, 200);
        XSync(m_peer, False);
    }
    void SetDesktopWorkArea(const RECT& area) {
        // Xlib takes 32-bit property items as an array of long, even where long has 64 bits. The
        // four items are x, y, width and height, not edges, and the count passed below is in
        // items, not bytes.
        const long values[] = {area.left, area.top, area.right - area.left, area.bottom - area.top};
        XChangeProperty(m_peer, DefaultRootWindow(m_peer), XInternAtom(m_peer, "_NET_WORKAREA", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(values), 4);
    }
    HWND Track(HWND hwnd) {
        // New windows go to the front, so TearDown destroys the newest first: a dialog goes before
        // its owner, which would otherwise take the dialog with it.
        m_windows.insert(m_windows.begin(), hwnd);
        return hwnd;
    }
    // Where the X server has a top-level window.
    RECT NativeRect(HWND hwnd) {
        // With another backend installed the cast gives null. That, a window without an X window,
        // and a failed query all end in an empty RECT, which equals none of the expected places.
        auto* x11 = dynamic_cast<platform::X11Display*>(&platform::CurrentDisplay());
        const ::Window xid = x11 ? x11->NativeWindow(hwnd) : 0;
        XWindowAttributes attributes{};
        if (!xid || !XGetWindowAttributes(m_peer, xid, &attributes)) {
            return RECT{};
        }
        int x = 0;
        int y = 0;
        ::Window child = 0;
        // The attributes give a position relative to the parent window, which need not be the
        // root. Translating the window's own 0,0 to the root gives the place on the screen in
        // either case.
        XTranslateCoordinates(m_peer, xid, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
        return RECT{x, y, x + attributes.width, y + attributes.height};
    }

    // Members outlive TearDown, so the server object is still there when the peer is closed and
    // the display is replaced.
    testsupport::XvfbServer m_server;
    ::Display* m_peer = nullptr;
    std::vector<HWND> m_windows;
};

TEST_F(X11MonitorsTest, MonitorsAndTheirWorkAreasComeFromTheServer) {
    const std::vector<RECT> monitors = EnumeratedMonitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_TRUE(monitors[0] == kLeft) << Describe(monitors[0]);
    EXPECT_TRUE(monitors[1] == kRight) << Describe(monitors[1]);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // The screen metrics describe the primary monitor, 1000 wide, while the virtual screen spans
    // both.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1000);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), kScreenWidth);

    // The desktop's one work area, cut to each monitor.
    const MONITORINFO right = InfoAt(POINT{1500, 10});
    EXPECT_TRUE(right.rcMonitor == kRight) << Describe(right.rcMonitor);
    // The desktop's area {0,0,2000,760} cut to the monitor {1000,0,2000,800} leaves
    // {1000,0,2000,760}.
    EXPECT_TRUE(right.rcWork == (RECT{1000, 0, 2000, 760})) << Describe(right.rcWork);
    EXPECT_EQ(right.dwFlags, 0u);
    const MONITORINFO left = InfoAt(POINT{10, 10});
    EXPECT_TRUE(left.rcWork == (RECT{0, 0, 1000, 760})) << Describe(left.rcWork);
    EXPECT_EQ(left.dwFlags, MONITORINFOF_PRIMARY);
    RECT work{};
    // This call names no monitor and answers for the primary one, so it must agree with the left
    // monitor's work area.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_TRUE(work == left.rcWork) << Describe(work);
}

TEST_F(X11MonitorsTest, PerMonitorWorkAreasOfTheDesktopAreFollowed) {
    // A panel at the top of the right monitor only.
    const long areas[] = {0, 0, 1000, 760, 1000, 30, 1000, 770};
    // Eight items, four for each monitor. The right one's x 1000, y 30, width 1000 and height 770
    // become the edges {1000,30,2000,800}. The property is set after the backend was opened, so
    // the change has to be picked up while running.
    XChangeProperty(m_peer, DefaultRootWindow(m_peer), XInternAtom(m_peer, "_GTK_WORKAREAS_D0", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(areas), 8);
    XSync(m_peer, False);
    Track(MakeWindow(RECT{100, 100, 300, 300}, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(PumpUntil([] { return InfoAt(POINT{1500, 10}).rcWork == (RECT{1000, 30, 2000, 800}); }))
        << Describe(InfoAt(POINT{1500, 10}).rcWork);
    EXPECT_TRUE(InfoAt(POINT{10, 10}).rcWork == (RECT{0, 0, 1000, 760}));
}

TEST_F(X11MonitorsTest, ADialogCentresOnItsOwnersMonitor) {
    // The owner stands at the left edge of the right monitor: centred over
    // it the dialog would reach into the left monitor.
    const HWND owner = Track(MakeWindow(RECT{1010, 100, 1210, 300}, WS_POPUP | WS_VISIBLE));
    const HWND dialog = Track(MakeWindow(RECT{0, 0, 400, 300}, WS_POPUP | WS_CAPTION, owner));
    CWnd window;
    window.Attach(dialog);
    window.CenterWindow();
    // A CWnd that still holds a handle destroys the window in its destructor; the dialog is left
    // to TearDown.
    window.Detach();
    RECT placed{};
    GetWindowRect(dialog, &placed);
    // The owner's centre is 1110,200, so a 400 by 300 dialog would start at 910,50. The monitor
    // begins at x 1000, which moves it right to 1000; the top stays at 50.
    EXPECT_TRUE(placed == (RECT{1000, 50, 1400, 350})) << Describe(placed);
}

TEST_F(X11MonitorsTest, MaximisingFillsTheWorkAreaOfTheWindowsMonitor) {
    struct Case {
        RECT start;
        RECT maximised;
    };
    // The third window has 100 of its 400 columns on the left monitor and 300 on the right, so the
    // larger share decides and not the corner it starts from.
    const Case cases[] = {
        {RECT{1200, 100, 1600, 400}, RECT{1000, 0, 2000, 760}},
        {RECT{100, 100, 500, 400}, RECT{0, 0, 1000, 760}},
        // Mostly on the right monitor.
        {RECT{900, 100, 1300, 400}, RECT{1000, 0, 2000, 760}},
    };
    for (const Case& test : cases) {
        const HWND hwnd = Track(MakeWindow(test.start, WS_OVERLAPPEDWINDOW));
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        EXPECT_TRUE(rect == test.maximised) << Describe(test.start) << " -> " << Describe(rect);
        // The window layer knows the new rectangle at once, but the server follows in its own
        // time, so its side is polled while messages are pumped.
        EXPECT_TRUE(PumpUntil([&] { return NativeRect(hwnd) == test.maximised; }))
            << Describe(test.start) << " on the server: " << Describe(NativeRect(hwnd));
        ShowWindow(hwnd, SW_RESTORE);
        GetWindowRect(hwnd, &rect);
        EXPECT_TRUE(rect == test.start) << Describe(rect);
    }
}

TEST_F(X11MonitorsTest, MonitorsRemovedAndAddedAtRunTimeAreFollowed) {
    // Gives WM_DISPLAYCHANGE a window to arrive at; without one the counter would stay 0.
    Track(MakeWindow(RECT{100, 100, 300, 300}, WS_POPUP | WS_VISIBLE));
    DeleteMonitor("RIGHT");
    AnnounceLayout();
    // Waits for both the new count and the message, since either alone would leave the other half
    // of the change unchecked.
    ASSERT_TRUE(PumpUntil([] { return GetSystemMetrics(SM_CMONITORS) == 1 && g_displayChanges > 0; }))
        << GetSystemMetrics(SM_CMONITORS) << " monitors, " << g_displayChanges << " display changes";
    EXPECT_EQ(MonitorFromPoint(POINT{1500, 10}, MONITOR_DEFAULTTONULL), nullptr);

    // Set back before the second change, or the message from the removal would already satisfy the
    // next wait.
    g_displayChanges = 0;
    SetMonitor("RIGHT", kRight, false, false);
    AnnounceLayout();
    ASSERT_TRUE(PumpUntil([] { return GetSystemMetrics(SM_CMONITORS) == 2 && g_displayChanges > 0; }));
    EXPECT_TRUE(InfoAt(POINT{1500, 10}).rcMonitor == kRight);
    // A window maximised there now fills that monitor.
    const HWND hwnd = Track(MakeWindow(RECT{1200, 100, 1600, 400}, WS_OVERLAPPEDWINDOW));
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // The bottom is 760 and not 800: the desktop's work area was not touched by the removal and is
    // cut to the monitor that came back.
    EXPECT_TRUE(rect == (RECT{1000, 0, 2000, 760})) << Describe(rect);
}

}  // namespace
