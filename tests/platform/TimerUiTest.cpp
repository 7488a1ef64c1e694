// Window and thread timers on the manual clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"

using testsupport::HeadlessTest;
using testsupport::MessageLog;
using testsupport::TestWindow;

namespace {

// Display().AdvanceTime both moves the clock and delivers the messages that fall due, so the tests
// can check counts right after it.
class TimerUiTest : public HeadlessTest {};

// Timer ids in the order in which RecordTimer received them. It is global because a timer callback
// has no user parameter, so a test clears it before it starts recording.
std::vector<UINT_PTR> g_fired;

void RecordTimer(HWND, UINT message, UINT_PTR id, DWORD) {
    if (message == WM_TIMER) {
        g_fired.push_back(id);
    }
}

TEST_F(TimerUiTest, WindowTimerTicksWithTheClockUntilKilled) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    EXPECT_EQ(SetTimer(hwnd, 5, 30, nullptr), 5u);
    Display().AdvanceTime(29);
    EXPECT_EQ(log.Count("w", WM_TIMER), 0);
    Display().AdvanceTime(1);
    EXPECT_EQ(log.Count("w", WM_TIMER), 1);
    EXPECT_EQ(log.Last("w", WM_TIMER)->wParam, 5u);
    // Another 300 ms add ten ticks of 30 ms to the first one, which makes 11.
    Display().AdvanceTime(300);
    EXPECT_EQ(log.Count("w", WM_TIMER), 11);
    EXPECT_TRUE(KillTimer(hwnd, 5));
    Display().AdvanceTime(300);
    EXPECT_EQ(log.Count("w", WM_TIMER), 11);
    EXPECT_FALSE(KillTimer(hwnd, 5));
}

TEST_F(TimerUiTest, SettingAnExistingTimerAgainRestartsItWithTheNewInterval) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    SetTimer(hwnd, 1, 100, nullptr);
    Display().AdvanceTime(90);
    // Set again at 90, the timer falls due at 140 instead of 100, so nothing has come by 130.
    SetTimer(hwnd, 1, 50, nullptr);
    Display().AdvanceTime(40);
    EXPECT_EQ(log.Count("w", WM_TIMER), 0);
    Display().AdvanceTime(10);
    EXPECT_EQ(log.Count("w", WM_TIMER), 1);
}

TEST_F(TimerUiTest, ThreadTimerIdsAreUniqueAndFreeAgainAfterKilling) {
    g_fired.clear();
    // Without a window the call chooses the id itself and returns it; that value is needed to kill
    // the timer later.
    const UINT_PTR first = SetTimer(nullptr, 0, 100, &RecordTimer);
    const UINT_PTR second = SetTimer(nullptr, 0, 100, &RecordTimer);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    Display().AdvanceTime(100);
    EXPECT_EQ(g_fired.size(), 2u);

    EXPECT_TRUE(KillTimer(nullptr, first));
    const UINT_PTR again = SetTimer(nullptr, 0, 100, &RecordTimer);
    // The killed id is the smallest one free, so it is handed out again.
    EXPECT_EQ(again, first);
    KillTimer(nullptr, again);
    KillTimer(nullptr, second);
    g_fired.clear();
    Display().AdvanceTime(500);
    EXPECT_TRUE(g_fired.empty());
}

TEST_F(TimerUiTest, ThreadTimersTakeTheSmallestIdNotInUseAndFireInTheOrderTheyWereMade) {
    g_fired.clear();
    std::vector<UINT_PTR> ids;
    for (int i = 0; i < 6; ++i) {
        ids.push_back(SetTimer(nullptr, 0, 100, &RecordTimer));
    }
    EXPECT_EQ(ids, (std::vector<UINT_PTR>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(KillTimer(nullptr, 5));
    EXPECT_TRUE(KillTimer(nullptr, 2));
    EXPECT_TRUE(KillTimer(nullptr, 6));
    EXPECT_FALSE(KillTimer(nullptr, 6));
    // With 1, 3 and 4 still in use, the free ids are given out as 2, 5 and 6.
    EXPECT_EQ(SetTimer(nullptr, 0, 100, &RecordTimer), 2u);
    EXPECT_EQ(SetTimer(nullptr, 0, 100, &RecordTimer), 5u);
    EXPECT_EQ(SetTimer(nullptr, 0, 100, &RecordTimer), 6u);
    // Setting a thread timer of an id again restarts it in its place.
    EXPECT_EQ(SetTimer(nullptr, 3, 100, &RecordTimer), 3u);
    Display().AdvanceTime(100);
    // Timers that lived on keep their places and new ones line up behind them, so 2 fires after 4.
    // Timer 3 was set again but not moved.
    EXPECT_EQ(g_fired, (std::vector<UINT_PTR>{1, 3, 4, 2, 5, 6}));
    for (UINT_PTR id = 1; id <= 6; ++id) {
        EXPECT_TRUE(KillTimer(nullptr, id)) << id;
    }
    g_fired.clear();
    Display().AdvanceTime(500);
    EXPECT_TRUE(g_fired.empty());
}

TEST_F(TimerUiTest, TimerCallbackOfAWindowTimerReplacesTheWindowProcedure) {
    g_fired.clear();
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    SetTimer(hwnd, 9, 10, &RecordTimer);
    Display().AdvanceTime(10);
    EXPECT_EQ(g_fired, (std::vector<UINT_PTR>{9}));
    // Dispatching WM_TIMER calls the callback given to SetTimer, so the window's log stays empty.
    EXPECT_EQ(log.Count("w", WM_TIMER), 0);
}

TEST_F(TimerUiTest, KilledTimerIsNotDispatchedFromAMessageAlreadyTaken) {
    g_fired.clear();
    const UINT_PTR id = SetTimer(nullptr, 0, 10, &RecordTimer);
    // Moves the clock alone, so that the test takes the message itself and can kill the timer
    // between PeekMessageW and DispatchMessageW.
    Clock().Advance(10);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(nullptr, id);
    DispatchMessageW(&msg);
    EXPECT_TRUE(g_fired.empty());
}

TEST_F(TimerUiTest, DestroyingAWindowKillsItsTimers) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    SetTimer(hwnd, 1, 10, nullptr);
    DestroyWindow(hwnd);
    std::uint64_t due = 0;
    // A false result means that no timer is pending, so the window's timer went with it and no
    // KillTimer was needed.
    EXPECT_FALSE(platform::NextTimerDue(&due));
}

TEST_F(TimerUiTest, IntervalsBelowTheMinimumAreRaised) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    SetTimer(hwnd, 1, 1, nullptr);
    // The interval of 1 is raised to 10, so 100 ms give 10 ticks and not 100.
    Display().AdvanceTime(100);
    EXPECT_EQ(log.Count("w", WM_TIMER), 10);
    KillTimer(hwnd, 1);
}

}  // namespace
