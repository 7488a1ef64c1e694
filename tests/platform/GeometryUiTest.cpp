// Geometry and show state: SetWindowPos and its messages, show modes,
// minimise and maximise, z-order with topmost and owned windows, client
// coordinates, centring, and the headless screen's metrics.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/mfc/Wnd.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/gdi/Rect.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"

using testsupport::HeadlessTest;
using testsupport::MessageLog;
using testsupport::Same;
using testsupport::TestWindow;

namespace {

// Adds nothing to HeadlessTest but a name to group by. The tests here count on its screen being
// 1920 by 1080 with a work area that ends at 1040, and several expected rectangles are worked out
// from those numbers.
class GeometryUiTest : public HeadlessTest {};

// In screen coordinates for child windows too, so a child's rectangle includes the origin of its
// parent's client area.
RECT WindowRect(HWND hwnd) {
    RECT rect;
    GetWindowRect(hwnd, &rect);
    return rect;
}

// Walks from the top of the z-order down, so front() is the uppermost window and back() the
// lowest. Visibility isn't looked at. Tests that compare the whole list rely on no other top-level
// window being alive.
std::vector<HWND> TopLevelOrder() {
    std::vector<HWND> order;
    for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        order.push_back(hwnd);
    }
    return order;
}

TEST_F(GeometryUiTest, SetWindowPosSendsChangingThenChangedWithMoveAndSizeOnlyWhenChanged) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{10, 10, 110, 60});
    // Limits the log to these messages, so activation or painting traffic can't upset the
    // comparison. The expected lists are in order of arrival, not in the order of this set.
    const std::set<UINT> geometry = {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE,
                                     WM_SIZE};
    // Creating the window sends geometry messages of its own; they have to go before the first
    // move is judged.
    log.Clear();

    // The zero width and height are ignored because of SWP_NOSIZE. With the size unchanged there
    // is no frame to work out again, so neither WM_NCCALCSIZE nor WM_SIZE is expected.
    SetWindowPos(hwnd, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(log.Sequence(geometry),
              (std::vector<std::string>{"w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED", "w:WM_MOVE"}));
    // WM_MOVE carries the client area's corner. A plain popup has no frame, so that is the
    // window's own left edge, 20.
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(log.Last("w", WM_MOVE)->lParam)), 20);

    log.Clear();
    // The position repeats the current 20, 30 and the size goes from 100 by 50 to 200 by 80, which
    // is why WM_SIZE is expected without WM_MOVE.
    MoveWindow(hwnd, 20, 30, 200, 80, TRUE);
    EXPECT_EQ(log.Sequence(geometry), (std::vector<std::string>{"w:WM_WINDOWPOSCHANGING", "w:WM_NCCALCSIZE",
                                                                "w:WM_WINDOWPOSCHANGED", "w:WM_SIZE"}));
    EXPECT_EQ(log.Last("w", WM_SIZE)->wParam, SIZE_RESTORED);
    EXPECT_EQ(log.Last("w", WM_SIZE)->lParam, MAKELPARAM(200, 80));

    log.Clear();
    // Nothing changes here and SWP_NOSENDCHANGING drops the first message, yet the closing
    // WM_WINDOWPOSCHANGED must still arrive.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    EXPECT_EQ(log.Sequence(geometry), (std::vector<std::string>{"w:WM_WINDOWPOSCHANGED"}));
}

TEST_F(GeometryUiTest, PositionChangingHandlerHasTheLastWord) {
    MessageLog log;
    TestWindow window("w", &log);
    window.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_WINDOWPOSCHANGING) {
            // lParam points at the caller's own structure, so what is written here is what gets
            // applied. Returning nullopt afterwards leaves the message to its normal handling.
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            pos->x = std::max(pos->x, 0);  // never off the left edge
            pos->cx = std::max(pos->cx, 50);
        }
        return std::nullopt;
    });
    // The handler is already in place during creation, but a left edge of 10 and a width of 100
    // are within both limits and pass unchanged.
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{10, 10, 110, 60});
    // x goes from -40 to 0 and cx from 20 to 50, while y and cy stay as asked: left 0, top 5,
    // right 0 + 50, bottom 5 + 20.
    SetWindowPos(hwnd, nullptr, -40, 5, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(Same(WindowRect(hwnd), RECT{0, 5, 50, 25}));
}

TEST_F(GeometryUiTest, ShowModesSetVisibilityActivationAndState) {
    // The state expected of the window after the command; active means that this very window is
    // the active one.
    struct Case {
        int command;
        bool visible;
        bool active;
        bool iconic;
        bool zoomed;
    };
    // A minimised window still counts as visible. SW_MINIMIZE and SW_SHOWMINIMIZED differ in
    // activation: the first gives it up, the second takes it.
    const Case cases[] = {
        {SW_SHOW, true, true, false, false},
        {SW_SHOWNA, true, false, false, false},
        {SW_SHOWNOACTIVATE, true, false, false, false},
        {SW_SHOWNORMAL, true, true, false, false},
        {SW_SHOWMAXIMIZED, true, true, false, true},
        {SW_MINIMIZE, true, false, true, false},
        {SW_SHOWMINIMIZED, true, true, true, false},
        {SW_HIDE, false, false, false, false},
    };
    for (const Case& c : cases) {
        MessageLog log;
        TestWindow other("other", &log);
        TestWindow window("w", &log);
        const HWND otherHwnd = other.Create(WS_POPUP | WS_VISIBLE, 0, RECT{500, 500, 600, 600});
        const HWND hwnd = window.Create(WS_POPUP, 0, RECT{10, 10, 110, 60});
        // Gives the commands that don't activate another window to leave active. Without it, a
        // false in the active column would prove little.
        SetActiveWindow(otherHwnd);
        // These two are about giving activation up. Started from a hidden, inactive window, the
        // check that the other one is active again would pass without anything having been handed
        // back.
        if (c.command == SW_HIDE || c.command == SW_MINIMIZE) {
            ShowWindow(hwnd, SW_SHOW);  // visible and active first
        }
        ShowWindow(hwnd, c.command);
        EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, c.visible) << c.command;
        EXPECT_EQ(GetActiveWindow() == hwnd, c.active) << c.command;
        EXPECT_EQ(IsIconic(hwnd) != FALSE, c.iconic) << c.command;
        EXPECT_EQ(IsZoomed(hwnd) != FALSE, c.zoomed) << c.command;
        if (c.command == SW_MINIMIZE || c.command == SW_HIDE) {
            EXPECT_EQ(GetActiveWindow(), otherHwnd) << c.command;  // handed back
        }
        // Both windows go before the next case, so its activation and z-order start afresh.
        DestroyWindow(hwnd);
        DestroyWindow(otherHwnd);
    }
}

TEST_F(GeometryUiTest, MaximiseFillsTheWorkAreaAndRestoreReturns) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 0, RECT{10, 20, 210, 120});
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    // The bottom is 1040, not 1080: the work area counts, not the screen. The rectangle matches it
    // exactly, with no overhang for the thick frame.
    EXPECT_TRUE(Same(WindowRect(hwnd), RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(log.Last("w", WM_SIZE)->wParam, SIZE_MAXIMIZED);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZE);

    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_EQ(log.Last("w", WM_SIZE)->wParam, SIZE_MINIMIZED);
    // A window minimised from maximised comes back maximised, then restored.
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(hwnd));
    ShowWindow(hwnd, SW_RESTORE);
    // The normal rectangle has to survive both the maximising and the minimising for this to hold.
    EXPECT_TRUE(Same(WindowRect(hwnd), RECT{10, 20, 210, 120}));
    EXPECT_EQ(log.Last("w", WM_SIZE)->wParam, SIZE_RESTORED);

    // The window's own limits decide the maximised size.
    window.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        // Position and size are separate here, so the right edge comes to 100 + 400 = 500.
        // Returning 0 marks the message as handled and keeps the default limits from being used.
        if (message == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMaxPosition = POINT{100, 0};
            info->ptMaxSize = POINT{400, 1040};
            return 0;
        }
        return std::nullopt;
    });
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(Same(WindowRect(hwnd), RECT{100, 0, 500, 1040}));
}

TEST_F(GeometryUiTest, MinimisingHidesOwnedPopupsUntilRestored) {
    MessageLog log;
    TestWindow owner("owner", &log);
    TestWindow popup("popup", &log);
    const HWND ownerHwnd = owner.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 100, 100});
    const HWND popupHwnd = popup.Create(WS_POPUP | WS_VISIBLE, 0, RECT{10, 10, 50, 50}, ownerHwnd);
    ShowWindow(ownerHwnd, SW_MINIMIZE);
    // The popup was given no command itself; its visibility follows the owner's state, both here
    // and on the way back.
    EXPECT_FALSE(IsWindowVisible(popupHwnd));
    ShowWindow(ownerHwnd, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(popupHwnd));
}

TEST_F(GeometryUiTest, ZOrderKeepsTopmostFirstAndOwnedWindowsAboveOwners) {
    MessageLog log;
    TestWindow a("a", &log);
    TestWindow b("b", &log);
    TestWindow top("top", &log);
    TestWindow owned("owned", &log);
    const HWND aHwnd = a.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 10, 10});
    const HWND ownedHwnd = owned.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 10, 10}, aHwnd);
    const HWND bHwnd = b.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 10, 10});
    const HWND topHwnd = top.Create(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, RECT{0, 0, 10, 10});
    // A new window goes to the top of its own group. That puts b above the earlier pair, and the
    // topmost window ahead of all the normal ones.
    EXPECT_EQ(TopLevelOrder(), (std::vector<HWND>{topHwnd, bHwnd, ownedHwnd, aHwnd}));

    // Raising the owner raises its owned window with it, still above it.
    SetWindowPos(aHwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // HWND_TOP means the top of the normal windows for a window that isn't topmost, so the pair
    // passes b but stays below top.
    EXPECT_EQ(TopLevelOrder(), (std::vector<HWND>{topHwnd, ownedHwnd, aHwnd, bHwnd}));
    // A normal window cannot go above a topmost one...
    BringWindowToTop(bHwnd);
    EXPECT_EQ(TopLevelOrder().front(), topHwnd);
    // ...until it is topmost itself; and a topmost one can step down.
    SetWindowPos(bHwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevelOrder().front(), bHwnd);
    SetWindowPos(topHwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Stepping down puts top at the head of the normal windows, right behind b, which is now the
    // one topmost window.
    EXPECT_EQ(TopLevelOrder(), (std::vector<HWND>{bHwnd, topHwnd, ownedHwnd, aHwnd}));
    EXPECT_FALSE(GetWindowLongW(topHwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // b is still topmost at this point, and HWND_BOTTOM must take it past the normal windows all
    // the same.
    SetWindowPos(bHwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevelOrder().back(), bHwnd);
}

TEST_F(GeometryUiTest, ClientCoordinatesFollowTheFrameAWindowGivesItself) {
    MessageLog log;
    TestWindow parent("parent", &log);
    TestWindow child("child", &log);
    // A one-pixel frame, as a resizable toolkit dialog makes.
    parent.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NCCALCSIZE) {
            // The first rectangle comes in as the window's and goes out as the client area. The
            // handler is set before Create so that the frame is there from the start.
            auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            InflateRect(&params->rgrc[0], -1, -1);
            return 0;
        }
        return std::nullopt;
    });
    const HWND parentHwnd = parent.Create(WS_POPUP | WS_VISIBLE, 0, RECT{100, 200, 300, 400});
    const HWND childHwnd = child.Create(WS_CHILD | WS_VISIBLE, 0, RECT{10, 20, 60, 70}, parentHwnd);
    RECT client;
    GetClientRect(parentHwnd, &client);
    // 200 less one pixel on either side gives 198, and a client rectangle starts at 0, 0.
    EXPECT_TRUE(Same(client, RECT{0, 0, 198, 198}));
    // The parent's client area starts at 101, 201 because of its frame. Adding the child's 10, 20
    // gives 111, 221, and its 50 by 50 size gives the far corner.
    EXPECT_TRUE(Same(WindowRect(childHwnd), RECT{111, 221, 161, 271}));
    POINT point{5, 5};
    ClientToScreen(childHwnd, &point);
    EXPECT_EQ(point.x, 116);
    EXPECT_EQ(point.y, 226);
    // The point is now 116, 226 on the screen; less the parent's client origin of 101, 201 it
    // becomes 15, 25.
    ScreenToClient(parentHwnd, &point);
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 25);
}

TEST_F(GeometryUiTest, CenterWindowOverTheOwnerOrTheWorkAreaAndInsideIt) {
    CWnd owner;
    // CreateEx takes a width and a height, not a far corner, so the owner covers 100, 100 to 500,
    // 400.
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 200, 100, owner.m_hWnd, nullptr));
    dialog.CenterWindow();
    // The owner's centre is 300, 250; half of the 200 by 100 dialog to either side gives these
    // edges.
    EXPECT_TRUE(Same(WindowRect(dialog.m_hWnd), RECT{200, 200, 400, 300}));

    // Owner off to the left: kept inside the work area.
    owner.MoveWindow(-300, 100, 400, 300);
    dialog.CenterWindow();
    // The owner now spans -300 to 100 with its centre at -100, which would put the dialog's left
    // edge at -200.
    EXPECT_EQ(WindowRect(dialog.m_hWnd).left, 0);

    // Hidden owner: the work area's centre.
    owner.ShowWindow(SW_HIDE);
    dialog.CenterWindow();
    // The work area's centre is 960, 520. Centring on the full 1080 screen would give a top of 490
    // instead of 470.
    EXPECT_TRUE(Same(WindowRect(dialog.m_hWnd), RECT{860, 470, 1060, 570}));
    // Destroying an owner takes its owned windows with it, so the dialog goes first, while its
    // handle is still good.
    dialog.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(GeometryUiTest, ScreenMetricsAndWorkAreaFollowTheHeadlessScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(Same(work, RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(GetDpiForWindow(nullptr), 96u);

    Display().SetScreen(2560, 1440, 144);
    // The bar is at the top this time, so a work area wrongly assumed to start at 0 would show up
    // below.
    Display().SetWorkArea(RECT{0, 40, 2560, 1440});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2560);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 25);  // scaled with the DPI
    MONITORINFO monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{5, 5}, MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_TRUE(Same(monitor.rcWork, RECT{0, 40, 2560, 1440}));
    EXPECT_TRUE(Same(monitor.rcMonitor, RECT{0, 0, 2560, 1440}));
    // 5000 is beyond the 2560 wide screen, and this flag asks for no substitute.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5}, MONITOR_DEFAULTTONULL), nullptr);
}

// Two monitors side by side, the primary one given second: a wide one with
// a task bar, and a smaller one to its right without.
class TwoMonitorsUiTest : public HeadlessTest {
protected:
    // The base class goes first, so that the two monitors replace the screen it provides.
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(3200, 1080, 96);
        // The right monitor has no bar, so its area serves as its work area too.
        Display().SetMonitors({platform::DisplayMonitor{kRight, kRight, false},
                               platform::DisplayMonitor{kLeft, kLeftWork, true}});
    }
    static constexpr RECT kLeft{0, 0, 1920, 1080};
    static constexpr RECT kLeftWork{0, 0, 1920, 1040};
    // 1280 by 1024, so it is 56 pixels shorter than the left one. The strip below it, from y 1024
    // to 1080, belongs to no monitor, and the lookup cases make use of that.
    static constexpr RECT kRight{1920, 0, 3200, 1024};
};

// A failed lookup gives a rectangle that matches neither monitor, so it shows up as a failed
// comparison in the calling test.
RECT MonitorArea(HMONITOR monitor) {
    MONITORINFO info{};
    if (!GetMonitorInfoW(monitor, &info)) {
        return RECT{-1, -1, -1, -1};
    }
    return info.rcMonitor;
}

TEST_F(TwoMonitorsUiTest, MonitorsAreFoundByPlaceOverlapAndNearness) {
    // An empty monitor means that a null handle is expected.
    struct Case {
        RECT rect;
        DWORD flags;
        std::optional<RECT> monitor;
    };
    // One-pixel rectangles stand for points. The wide one has 120 columns on the left and 180 on
    // the right. The point at 2000, 1050 is in the strip under the right monitor: about 26 pixels
    // below it, but 80 to the right of the left one, so the right is nearer. For 5000 the primary
    // flag picks the left although the right is nearer.
    const Case cases[] = {
        {RECT{100, 100, 101, 101}, MONITOR_DEFAULTTONULL, kLeft},
        {RECT{2000, 10, 2001, 11}, MONITOR_DEFAULTTONULL, kRight},
        {RECT{1800, 0, 2100, 100}, MONITOR_DEFAULTTONULL, kRight},  // more of it on the right
        {RECT{2000, 1050, 2001, 1051}, MONITOR_DEFAULTTONULL, std::nullopt},
        {RECT{2000, 1050, 2001, 1051}, MONITOR_DEFAULTTONEAREST, kRight},
        {RECT{5000, 10, 5001, 11}, MONITOR_DEFAULTTONEAREST, kRight},
        {RECT{-50, 10, -49, 11}, MONITOR_DEFAULTTONEAREST, kLeft},
        {RECT{5000, 10, 5001, 11}, MONITOR_DEFAULTTOPRIMARY, kLeft},
    };
    for (const Case& test : cases) {
        const HMONITOR found = MonitorFromRect(&test.rect, test.flags);
        if (!test.monitor) {
            EXPECT_EQ(found, nullptr) << test.rect.left << "," << test.rect.top;
        } else {
            // Handles say nothing about which monitor they stand for, so the area behind the
            // handle is compared.
            EXPECT_TRUE(Same(MonitorArea(found), *test.monitor)) << test.rect.left << "," << test.rect.top;
        }
    }
    MONITORINFO primary{};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL), &primary));
    EXPECT_EQ(primary.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_TRUE(Same(primary.rcWork, kLeftWork));
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // With several monitors, the system-wide work area is that of the primary one.
    EXPECT_TRUE(Same(work, kLeftWork));
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // The plain screen width covers the primary monitor, while the virtual screen spans both: 1920
    // + 1280 wide and as high as the taller one.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);

    // Enumerated inside a clip rectangle: each monitor's part of it.
    std::vector<RECT> parts;
    // Straddles the border at 1920, so that both monitors have a part in it.
    const RECT clip{1900, 0, 2000, 10};
    EXPECT_TRUE(EnumDisplayMonitors(
        nullptr, &clip,
        [](HMONITOR, HDC, LPRECT part, LPARAM data) -> BOOL {
            // A lambda has to be without captures to serve as the callback, so the vector travels
            // through the data parameter. Returning TRUE keeps the enumeration going.
            reinterpret_cast<std::vector<RECT>*>(data)->push_back(*part);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&parts)));
    ASSERT_EQ(parts.size(), 2u);
    // The left part is expected first, although SetUp hands over the right monitor first.
    EXPECT_TRUE(Same(parts[0], RECT{1900, 0, 1920, 10}));
    EXPECT_TRUE(Same(parts[1], RECT{1920, 0, 2000, 10}));
}

TEST_F(TwoMonitorsUiTest, MaximiseFillsTheWorkAreaOfTheWindowsOwnMonitor) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 0, RECT{2000, 100, 2400, 400});
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(Same(WindowRect(hwnd), kRight));
    // Minimised and back: maximised on the same monitor.
    ShowWindow(hwnd, SW_MINIMIZE);
    // The 0 is MONITOR_DEFAULTTONULL, so neither lookup can fall back on a nearby monitor. The
    // minimised window must still be found on the right one.
    EXPECT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL), MonitorFromPoint(POINT{2000, 10}, 0));
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_TRUE(Same(WindowRect(hwnd), kRight));
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_TRUE(Same(WindowRect(hwnd), RECT{2000, 100, 2400, 400}));

    // A window that gives its own monitor's work area, from that monitor's
    // corner, as the toolkit's dialogs do.
    window.SetHandler([](HWND self, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_GETMINMAXINFO) {
            MONITORINFO own{};
            GetMonitorInfoW(MonitorFromWindow(self, MONITOR_DEFAULTTONEAREST), &own);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // The position counts from the monitor's own corner, so it is 0, 0 on the right
            // monitor. Giving 1920 here would add the monitor's offset a second time.
            info->ptMaxPosition = POINT{own.rcWork.left - own.rcMonitor.left, own.rcWork.top - own.rcMonitor.top};
            info->ptMaxSize = POINT{own.rcWork.right - own.rcWork.left, own.rcWork.bottom - own.rcWork.top};
            return 0;
        }
        return std::nullopt;
    });
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(Same(WindowRect(hwnd), kRight));
    ShowWindow(hwnd, SW_RESTORE);
    // The window is restored first, so this moves its normal rectangle. At 100 to 500 it lies on
    // the left monitor, and the next maximise must ask about that one and leave out its task bar.
    SetWindowPos(hwnd, nullptr, 100, 100, 400, 300, SWP_NOZORDER);
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(Same(WindowRect(hwnd), kLeftWork));
}

TEST_F(TwoMonitorsUiTest, CenterWindowKeepsTheDialogOnItsOwnersMonitor) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 1930, 100, 200, 200, nullptr, nullptr));
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 400, 300, owner.m_hWnd, nullptr));
    dialog.CenterWindow();
    // The owner's centre is 2030, 200, which would put the dialog at 1830 to 2230, across the
    // border. It is pushed right to 1920 with its width kept, and the vertical place, 50 to 350,
    // needs no change.
    EXPECT_TRUE(Same(WindowRect(dialog.m_hWnd), RECT{1920, 50, 2320, 350}));
    dialog.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace
