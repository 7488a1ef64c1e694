/*
 * Supplies the program's tick count and wall time through one replaceable source and implements
 * the Windows time calls on top of it. GetTickCount, GetLocalTime and the other reading calls ask
 * CurrentClock, which returns the installed source or else the system clock. ManualClock holds a
 * tick and a local time in milliseconds and converts the latter to calendar fields on request.
 * InstallClock and ManualClock::Advance notify the change listener once the new time is in place.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class SystemClock final : public ClockSource {
public:
    std::uint64_t TickMilliseconds() const override {
        using namespace std::chrono;
        // Steady time does not jump when the wall clock is set; only differences between two
        // readings mean anything.
        return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    SYSTEMTIME LocalTime() const override { return Wall(true); }
    SYSTEMTIME UtcTime() const override { return Wall(false); }

private:
    static SYSTEMTIME Wall(bool local) {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        std::tm tm{};
        if (local) {
            localtime_r(&ts.tv_sec, &tm);
        } else {
            gmtime_r(&ts.tv_sec, &tm);
        }
        SYSTEMTIME st;
        st.wYear = static_cast<WORD>(tm.tm_year + 1900);
        st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
        st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
        st.wDay = static_cast<WORD>(tm.tm_mday);
        st.wHour = static_cast<WORD>(tm.tm_hour);
        st.wMinute = static_cast<WORD>(tm.tm_min);
        st.wSecond = static_cast<WORD>(tm.tm_sec);
        // Comes from the same reading as the seconds, so the fraction belongs to that second.
        st.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
        return st;
    }
};

// Never destroyed: timer and worker threads may still read the clock while the
// process exits.
const ClockSource& SystemClockInstance() {
    static const SystemClock* const clock = new SystemClock;
    return *clock;
}

std::atomic<const ClockSource*> g_clock{nullptr};  // null: the system clock
std::atomic<ClockChangeListener> g_clockChangeListener{nullptr};

void NotifyClockChanged() {
    if (const ClockChangeListener listener = g_clockChangeListener.load()) {
        listener();
    }
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at their end. 1970-01-01 becomes year
    // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

void InstallClock(const ClockSource* source) {
    // Only the pointer is kept, so the source must outlive its use; null brings the system clock
    // back. It is stored first so that the listener already reads the new source.
    g_clock.store(source);
    NotifyClockChanged();
}

void SetClockChangeListener(ClockChangeListener listener) { g_clockChangeListener.store(listener); }

const ClockSource& CurrentClock() {
    // Loaded once, so that the pointer tested is also the one used.
    const ClockSource* installed = g_clock.load();
    return installed ? *installed : SystemClockInstance();
}

std::int64_t SystemTimeToEpochMs(const SYSTEMTIME& st) {
    // The day of the week is ignored and no time zone is applied: 1970-01-02 00:00:01.500 gives
    // 86401500.
    const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    return ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 + st.wSecond * 1000 + st.wMilliseconds;
}

SYSTEMTIME EpochMsToSystemTime(std::int64_t ms) {
    std::int64_t days = ms / 86400000;
    std::int64_t rest = ms % 86400000;
    // Division truncates toward zero, so times before 1970 are moved to the day below: -1 ms
    // becomes day -1 with rest 86399999, which is 1969-12-31 23:59:59.999.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    // Civil date from day count.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The last term matters on the final day of an era: doe 146096 gives (146096 - 100 + 4 - 1) /
    // 365 = 399, and without it the result would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // Adding 11 keeps the sum positive for negative days: day 0 gives 4, Thursday, and day -1
    // gives 3, Wednesday.
    st.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    st.wHour = static_cast<WORD>(rest / 3600000);
    st.wMinute = static_cast<WORD>(rest / 60000 % 60);
    st.wSecond = static_cast<WORD>(rest / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(rest % 1000);
    return st;
}

ManualClock::ManualClock() {
    SYSTEMTIME st;
    st.wYear = 2026;
    st.wMonth = 1;
    st.wDay = 1;
    m_localEpochMs = SystemTimeToEpochMs(st);
}

std::uint64_t ManualClock::TickMilliseconds() const {
    std::lock_guard lock(m_lock);
    return m_tick;
}

SYSTEMTIME ManualClock::LocalTime() const {
    std::lock_guard lock(m_lock);
    return EpochMsToSystemTime(m_localEpochMs);
}

SYSTEMTIME ManualClock::UtcTime() const {
    // The manual clock's zone is UTC+8, the zone of the operator's market.
    std::lock_guard lock(m_lock);
    // Local midnight on 2026-01-01 gives 16:00 on 2025-12-31.
    return EpochMsToSystemTime(m_localEpochMs - 8 * 3600000);
}

void ManualClock::SetLocalTime(const SYSTEMTIME& local) {
    std::lock_guard lock(m_lock);
    // Moves the wall time only; the tick keeps its value.
    m_localEpochMs = SystemTimeToEpochMs(local);
}

void ManualClock::Advance(std::uint64_t milliseconds) {
    {
        // Released before the listener runs, so that the listener can read this clock.
        std::lock_guard lock(m_lock);
        m_tick += milliseconds;
        m_localEpochMs += static_cast<std::int64_t>(milliseconds);
    }
    NotifyClockChanged();
}

}  // namespace platform

// Wraps to 0 after 2^32 ms, about 49.7 days; the unsigned difference of two readings stays right
// across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(platform::CurrentClock().TickMilliseconds()); }

ULONGLONG GetTickCount64() { return platform::CurrentClock().TickMilliseconds(); }

DWORD timeGetTime() { return GetTickCount(); }

void GetLocalTime(SYSTEMTIME* st) {
    if (st) {
        *st = platform::CurrentClock().LocalTime();
    }
}

void GetSystemTime(SYSTEMTIME* st) {
    if (st) {
        *st = platform::CurrentClock().UtcTime();
    }
}

// Waits in real time whichever clock is installed; advancing a ManualClock does not shorten it.
void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
