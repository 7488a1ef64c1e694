#pragma once
// Time sources of the platform layer. Every tick count, local time and timer
// deadline reads the installed clock, so tests can substitute a manual one.

#include <cstdint>
#include <mutex>

#include "platform/base/WinDef.h"

namespace platform {

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Milliseconds of a monotonic clock (arbitrary origin).
    virtual std::uint64_t TickMilliseconds() const = 0;
    // Wall-clock time, in the local time zone and in UTC.
    virtual SYSTEMTIME LocalTime() const = 0;
    virtual SYSTEMTIME UtcTime() const = 0;
};

// Installs a clock for the whole process; nullptr restores the system clock.
// The caller keeps the object alive while it is installed.
void InstallClock(const ClockSource* source);
const ClockSource& CurrentClock();

// Told whenever the tick count may have jumped: a manual clock moved or another
// clock was installed. The timer service listens here, so that timers due on a
// manual clock fire as soon as a test advances it. One listener per process;
// it runs on the thread that moved the clock.
using ClockChangeListener = void (*)();
void SetClockChangeListener(ClockChangeListener listener);

// A clock that only moves when told to; wall time advances with the ticks.
class ManualClock : public ClockSource {
public:
    ManualClock();
    std::uint64_t TickMilliseconds() const override;
    SYSTEMTIME LocalTime() const override;
    SYSTEMTIME UtcTime() const override;

    void SetLocalTime(const SYSTEMTIME& local);
    // Moves ticks and wall time forward, then tells the clock-change listener;
    // when it returns, every timer due by the new tick has been handed to the
    // thread that runs its callback.
    void Advance(std::uint64_t milliseconds);

private:
    mutable std::mutex m_lock;
    std::uint64_t m_tick = 1000;
    std::int64_t m_localEpochMs = 0;  // local wall time as milliseconds since 1970 (naive)
};

// Conversions between SYSTEMTIME and milliseconds since 1970 (no time zone).
std::int64_t SystemTimeToEpochMs(const SYSTEMTIME& st);
SYSTEMTIME EpochMsToSystemTime(std::int64_t ms);

}  // namespace platform

DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);
void Sleep(DWORD milliseconds);
