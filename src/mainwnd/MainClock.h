#pragma once
// The shell clock and the server time: a process-wide clock that the server
// sets (message 1293) and a timer-queue timer advances once a second, the
// server's time in seconds, and the two daily times at which the product
// tree is reloaded and the lightning-order history is cleared. The clock
// outlives main windows: it reaches the current one only through the handle
// published here, by posting. Its timer belongs to the application, which
// deletes it when the program closes; the clock only replaces it.

#include <mutex>
#include <string>

#include <cstdint>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

// A time of day.
struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const ClockTime&) const = default;
};

// The two daily times the clock acts on.
struct DailyTimes {
    ClockTime productReload;
    ClockTime flashClear;
};

// The fields of a synchronisation text "yyyymmddhhmmssmmm".
struct SyncText {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The message the clock posts to the main window every second: wParam a heap
// CString* "hh:mm:ss", lParam a heap tm* with second, minute and hour set;
// both belong to the window once the post succeeded.
constexpr UINT WM_SHELL_CLOCK_TICK = 1294;
// Posted to the main window at the daily clearing time: the window empties
// the active-report centre on its own thread (the trade plug-in fills it
// there, without a lock) and asks the trade side to query it again.
constexpr UINT WM_FLASH_ORDER_CLEARED = 1388;

namespace mainclock {

// The servers' zone offset east of UTC, used when the zone setting names no
// zone this system knows.
constexpr long kServersZoneOffset = 8 * 3600;

// The daily times from the settings' raw values and the random offset r
// (0 <= r < the random range): a clear time hhmm out of range falls back to
// 08:20, the flash time to 00:01; the offset's minutes carry into the hour
// and the hour wraps at midnight.
DailyTimes ComputeDailyTimes(int clearTime, int flashClearTime, int randomOffset);
// A random range of 5 or less becomes 180.
int NormaliseRandomRange(int randomRange);
// Exactly 17 digits; anything else is refused.
bool ParseSyncText(const CString& text, SyncText& out);
// One second on: 60 seconds carry into the minute, 60 minutes into the
// hour, hour 24 is 0.
void AdvanceOneSecond(ClockTime& time);
// Seconds since the epoch of a local time in the named zone ("Asia/Taipei";
// the zone's rule is read from the system's zone files). A zone name that is
// not a plain relative name, or is unknown, counts as UTC+8. -1 for a date
// that is not valid.
std::int64_t ZoneTimeToSeconds(const SyncText& time, const std::string& zone);

}  // namespace mainclock

class CMainClock {
public:
    // Where the clock's actions go; set once by the application.
    struct Hooks {
        // The product-tree reload at the daily reload time (timer thread).
        void (*reloadProducts)() = nullptr;
        // Writes a log line with level letter 'M' (any thread).
        void (*writeLog)(const CString& text) = nullptr;
        // After every synchronisation that set the clock, with its text (the
        // thread of message 1293, the UI thread).
        void (*serverTimeSynchronised)(const CString& text) = nullptr;
    };

    static CMainClock& Instance();

    void SetHooks(const Hooks& hooks);
    void SetTimeZone(const std::string& zone);
    void SetDailyTimes(const DailyTimes& times);
    DailyTimes GetDailyTimes() const;

    // Message 1293: false (and nothing changes) for a text that is not 17
    // digits or without a timer queue; otherwise sets the clock and the
    // server time and restarts the 1-second timer on `queue`: the timer in
    // `timer` is deleted without waiting for a running tick and the new one
    // is stored there (null when it could not be made). UI thread.
    bool Synchronise(const CString& text, HANDLE queue, HANDLE& timer);
    // Message 1326: the server time, or before any synchronisation the
    // current time as seconds of the server's zone read as UTC+8.
    std::int64_t QueryServerTime() const;
    ClockTime GetTime() const;

    // One tick of the clock; the timer's callback, public for tests.
    void Tick();

private:
    CMainClock() = default;
    static void CALLBACK TimerCallback(PVOID parameter, BOOLEAN fired);

    mutable std::mutex m_fieldsMutex;      // the clock fields; taken first
    mutable std::mutex m_serverTimeMutex;  // the server time; taken second
    ClockTime m_time;
    std::int64_t m_serverTime = 0;
    DailyTimes m_daily;
    std::string m_zone = "Asia/Taipei";
    Hooks m_hooks;

};
