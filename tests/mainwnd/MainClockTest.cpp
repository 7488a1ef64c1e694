// The shell clock: the daily clearing times, the synchronisation text, the
// one-second step and the server's time of day in its zone.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "mainwnd/MainClock.h"
#include "platform/timer/TimerQueue.h"

namespace {

struct DailyCase {
    int clearTime;
    int flashTime;
    int offset;
    ClockTime reload;
    ClockTime flash;
};

TEST(MainClockTest, DailyTimesFallBackAndCarryTheRandomOffset) {
    const DailyCase cases[] = {
        {820, 1, 0, {8, 20, 0}, {0, 1, 0}},
        // Hour 25 and minute 75 are both out of range: 08:20; the flash time
        // 25:75 falls back to 00:01.
        {2575, 2575, 0, {8, 20, 0}, {0, 1, 0}},
        {2310, 1, 0, {23, 10, 0}, {0, 1, 0}},
        {899, 160, 0, {8, 20, 0}, {1, 1, 0}},
        // The offset's minutes carry into the hour, so that the clock shows
        // the time it stands for.
        {859, 1, 125, {9, 1, 5}, {0, 3, 5}},
        // and the hour wraps at midnight.
        {2359, 2359, 179, {0, 1, 59}, {0, 1, 59}},
    };
    for (const DailyCase& c : cases) {
        SCOPED_TRACE(c.clearTime * 1000 + c.offset);
        const DailyTimes times = mainclock::ComputeDailyTimes(c.clearTime, c.flashTime, c.offset);
        EXPECT_EQ(times.productReload, c.reload);
        EXPECT_EQ(times.flashClear, c.flash);
    }
}

TEST(MainClockTest, RandomRangeOfFiveOrLessBecomesTheDefault) {
    EXPECT_EQ(mainclock::NormaliseRandomRange(5), 180);
    EXPECT_EQ(mainclock::NormaliseRandomRange(0), 180);
    EXPECT_EQ(mainclock::NormaliseRandomRange(-40), 180);
    EXPECT_EQ(mainclock::NormaliseRandomRange(6), 6);
    EXPECT_EQ(mainclock::NormaliseRandomRange(600), 600);
}

TEST(MainClockTest, SyncTextMustBeSeventeenDigits) {
    SyncText parsed;
    ASSERT_TRUE(mainclock::ParseSyncText(L"20261214093005250", parsed));
    EXPECT_EQ(parsed.year, 2026);
    EXPECT_EQ(parsed.month, 12);
    EXPECT_EQ(parsed.day, 14);
    EXPECT_EQ(parsed.hour, 9);
    EXPECT_EQ(parsed.minute, 30);
    EXPECT_EQ(parsed.second, 5);
    EXPECT_EQ(parsed.millisecond, 250);
    for (const wchar_t* bad : {L"2026121409300525", L"202612140930052500", L"2026121409300525x",
                               L"+0261214093005250", L"2026-12-14 093005", L"", L"20261214 93005250"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(mainclock::ParseSyncText(bad, parsed));
    }
}

TEST(MainClockTest, OneSecondCarriesThroughMinuteHourAndMidnight) {
    struct Case {
        ClockTime from;
        ClockTime to;
    };
    const Case cases[] = {{{9, 30, 5}, {9, 30, 6}},
                          {{9, 30, 59}, {9, 31, 0}},
                          {{9, 59, 59}, {10, 0, 0}},
                          {{23, 59, 59}, {0, 0, 0}}};
    for (const Case& c : cases) {
        ClockTime time = c.from;
        mainclock::AdvanceOneSecond(time);
        EXPECT_EQ(time, c.to);
    }
}

TEST(MainClockTest, ServerTimeIsReadInTheServersZone) {
    const SyncText morning = {2026, 12, 14, 9, 30, 0, 0};
    std::tm utc{};
    utc.tm_year = 126;
    utc.tm_mon = 11;
    utc.tm_mday = 14;
    utc.tm_hour = 1;
    utc.tm_min = 30;
    const std::int64_t expected = timegm(&utc);
    EXPECT_EQ(mainclock::ZoneTimeToSeconds(morning, "Asia/Taipei"), expected);
    EXPECT_EQ(mainclock::ZoneTimeToSeconds(morning, "UTC"), expected + 8 * 3600);
    // A name that is not a plain zone name never opens a file: the servers'
    // zone stands in.
    for (const char* zone :
         {"../../etc/passwd", "/etc/localtime", "Asia/../../etc/passwd", "No/Such_Zone", ""}) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(mainclock::ZoneTimeToSeconds(morning, zone), expected);
    }
}

// Deletes the clock's timer (waiting for a running tick): the tests tick by hand.
void StopTicking(HANDLE queue, HANDLE& timer) {
    if (timer != nullptr) {
        DeleteTimerQueueTimer(queue, timer, INVALID_HANDLE_VALUE);
        timer = nullptr;
    }
}

TEST(MainClockTest, ARefusedSyncChangesNothingAndAGoodOneRestartsTheClock) {
    CMainClock& clock = CMainClock::Instance();
    clock.SetTimeZone("Asia/Taipei");
    const HANDLE queue = CreateTimerQueue();
    ASSERT_NE(queue, nullptr);
    HANDLE timer = nullptr;

    ASSERT_TRUE(clock.Synchronise(L"20261214093005000", queue, timer));
    ASSERT_NE(timer, nullptr);
    StopTicking(queue, timer);
    const ClockTime synced = clock.GetTime();
    const std::int64_t server = clock.QueryServerTime();
    EXPECT_EQ(synced, (ClockTime{9, 30, 5}));

    EXPECT_FALSE(clock.Synchronise(L"2026121410000000", queue, timer));
    EXPECT_FALSE(clock.Synchronise(L"202612141000000000", queue, timer));
    EXPECT_FALSE(clock.Synchronise(L"20261214100000000", nullptr, timer));
    EXPECT_EQ(timer, nullptr);  // a refused text starts no timer
    EXPECT_EQ(clock.GetTime(), synced);
    EXPECT_EQ(clock.QueryServerTime(), server);

    // Each tick moves the clock and the server time on by one second.
    clock.Tick();
    clock.Tick();
    EXPECT_EQ(clock.GetTime(), (ClockTime{9, 30, 7}));
    EXPECT_EQ(clock.QueryServerTime(), server + 2);
    DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
}

std::vector<std::wstring>* g_lines = nullptr;
int g_reloads = 0;

TEST(MainClockTest, DailyActionsRunWhenTheClockShowsTheirTime) {
    CMainClock& clock = CMainClock::Instance();
    std::vector<std::wstring> lines;
    g_lines = &lines;
    g_reloads = 0;
    CMainClock::Hooks hooks;
    hooks.reloadProducts = [] { ++g_reloads; };
    hooks.writeLog = [](const CString& text) { g_lines->push_back(text.GetString()); };
    clock.SetHooks(hooks);
    clock.SetDailyTimes(mainclock::ComputeDailyTimes(859, 1, 61));  // 09:00:01 and 00:02:01
    const HANDLE queue = CreateTimerQueue();
    HANDLE timer = nullptr;
    ASSERT_TRUE(clock.Synchronise(L"20261214085959000", queue, timer));
    StopTicking(queue, timer);

    clock.Tick();  // 09:00:00
    EXPECT_EQ(g_reloads, 0);
    clock.Tick();  // 09:00:01
    clock.Tick();
    EXPECT_EQ(g_reloads, 1);
    ASSERT_TRUE(clock.Synchronise(L"20261215000200000", queue, timer));
    StopTicking(queue, timer);
    clock.Tick();  // 00:02:01
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"AP自發清盤", L"清除閃電下單證券主回歷程"}));

    clock.SetHooks({});
    g_lines = nullptr;
    DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
}

std::vector<std::wstring>* g_syncTexts = nullptr;

// The behaviour-analysis client starts from this hook: it hears of every
// synchronisation that set the clock, with its text, and of no other.
TEST(MainClockTest, EverySynchronisationThatSetTheClockIsReportedWithItsText) {
    CMainClock& clock = CMainClock::Instance();
    clock.SetTimeZone("Asia/Taipei");
    std::vector<std::wstring> texts;
    g_syncTexts = &texts;
    CMainClock::Hooks hooks;
    hooks.serverTimeSynchronised = [](const CString& text) { g_syncTexts->push_back(text.GetString()); };
    clock.SetHooks(hooks);
    const HANDLE queue = CreateTimerQueue();
    ASSERT_NE(queue, nullptr);
    HANDLE timer = nullptr;

    EXPECT_FALSE(clock.Synchronise(L"2026121410000000", queue, timer));
    EXPECT_FALSE(clock.Synchronise(L"20261214100000000", nullptr, timer));
    ASSERT_TRUE(clock.Synchronise(L"20261214093005000", queue, timer));
    ASSERT_TRUE(clock.Synchronise(L"20261215000000000", queue, timer));
    // Each synchronisation leaves its timer in the caller's place.
    EXPECT_NE(timer, nullptr);
    StopTicking(queue, timer);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"20261214093005000", L"20261215000000000"}));

    clock.SetHooks({});
    g_syncTexts = nullptr;
    DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
}

}  // namespace
