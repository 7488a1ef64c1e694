/*
 * Checks calendar conversion and the replaceable clock behind the Windows time calls. Dates go to
 * epoch milliseconds and back, which must also yield the weekday. A manual clock is then set,
 * installed and advanced, and GetTickCount and GetLocalTime must follow it until it is
 * uninstalled.
 */
#include <gtest/gtest.h>

#include "platform/base/Clock.h"

namespace {

// Leaves wDayOfWeek unset, so expected weekdays are kept apart from the time.
SYSTEMTIME MakeTime(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
    SYSTEMTIME st;
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

TEST(Clock, CivilDatesRoundTripWithWeekday) {
    struct Case {
        SYSTEMTIME time;
        WORD weekday;
    };
    // Weekdays count from Sunday as 0, so 1970-01-01, a Thursday, is 4. 2000 has a 29 February,
    // while 2100 has none.
    const Case cases[] = {
        {MakeTime(1970, 1, 1), 4},
        {MakeTime(2000, 2, 29, 23, 59, 59, 999), 2},
        {MakeTime(2026, 12, 14, 5, 1, 44, 7), 1},
        {MakeTime(2100, 3, 1), 1},
    };
    for (const auto& c : cases) {
        const SYSTEMTIME back = platform::EpochMsToSystemTime(platform::SystemTimeToEpochMs(c.time));
        EXPECT_EQ(back.wYear, c.time.wYear);
        EXPECT_EQ(back.wMonth, c.time.wMonth);
        EXPECT_EQ(back.wDay, c.time.wDay);
        EXPECT_EQ(back.wHour, c.time.wHour);
        EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, c.weekday) << c.time.wYear;
    }
}

TEST(Clock, ManualClockDrivesTicksAndLocalTimeAcrossMidnight) {
    platform::ManualClock clock;
    clock.SetLocalTime(MakeTime(2026, 12, 31, 23, 59, 59, 998));
    platform::InstallClock(&clock);
    const DWORD before = GetTickCount();
    // From 23:59:59.998, 5 ms lead to 00:00:00.003 on 1 January 2027.
    clock.Advance(5);
    EXPECT_EQ(GetTickCount() - before, 5u);
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2027);
    EXPECT_EQ(now.wMonth, 1);
    EXPECT_EQ(now.wDay, 1);
    EXPECT_EQ(now.wMilliseconds, 3);
    // The installed clock is a local of this test, so it must be uninstalled before it goes out of
    // scope.
    platform::InstallClock(nullptr);
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
}

}  // namespace
