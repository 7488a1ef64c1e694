/*
 * Keeps a running time of day and a matching UTC second count, both set from a server's time text
 * and advanced by a one-second queue timer. Synchronise checks the text, sets both values and
 * restarts the timer; from then on Tick moves them, posts the time to the main dialog and starts
 * the two daily actions when their second comes. One mutex guards the time of day, settings and
 * hooks, another the second count; where both are held, the fields mutex is taken first. Hooks are
 * copied under the lock and called after it is released.
 */
#include "mainwnd/MainClock.h"

#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/system/MainDialogWindow.h"
#include "platform/timer/TimerQueue.h"
#include "platform/window/Message.h"

namespace mainclock {

namespace {

constexpr int kSecondsPerDay = 24 * 3600;
// Used whenever the zone name is refused or its file yields no offset.
constexpr long kDefaultZoneOffset = kServersZoneOffset;
constexpr std::size_t kZoneNameLimit = 64;
constexpr std::size_t kZoneFileLimit = 1 << 20;

// Reads a decimal hhmm number: 820 is 08:20. Hour and minute fall back separately, so 2510 with
// the fallback 08:20 becomes 08:10.
ClockTime FromHhmm(int value, ClockTime fallback) {
    ClockTime time;
    time.hour = value / 100;
    time.minute = value % 100;
    if (time.hour < 0 || time.hour > 23) {
        time.hour = fallback.hour;
    }
    if (time.minute < 0 || time.minute > 59) {
        time.minute = fallback.minute;
    }
    return time;
}

// Wraps around midnight in both directions: 00:01:00 with -120 seconds makes -60, which becomes
// 86340, or 23:59:00. The correction is needed because "%" keeps the sign of a negative total.
ClockTime AddOffset(ClockTime time, int seconds) {
    int total = (time.hour * 3600 + time.minute * 60 + seconds) % kSecondsPerDay;
    if (total < 0) {
        total += kSecondsPerDay;
    }
    return {total / 3600, total / 60 % 60, total % 60};
}

// The name is appended to a directory path in ZoneOffset, so it must be relative and made of
// letters, digits and "/_-+" only, as in "Asia/Taipei".
bool IsPlainZoneName(const std::string& zone) {
    if (zone.empty() || zone.size() > kZoneNameLimit || zone.front() == '/') {
        return false;
    }
    for (char c : zone) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '_' && c != '-' && c != '+') {
            return false;
        }
    }
    return zone.find("..") == std::string::npos;
}

// The standard offset east of UTC in the POSIX rule that ends a zone file
// ("CST-8" is UTC+8); summer time, which the servers' zone does not keep,
// is not applied.
bool StandardOffsetOfRule(const std::string& rule, long& offset) {
    // Skips the zone's name, which is either a run of letters or a quoted form such as "<+08>"
    // that may itself hold digits and signs.
    std::size_t at = 0;
    if (at < rule.size() && rule[at] == '<') {
        at = rule.find('>');
        if (at == std::string::npos) {
            return false;
        }
        ++at;
    } else {
        while (at < rule.size() && std::isalpha(static_cast<unsigned char>(rule[at]))) {
            ++at;
        }
    }
    int sign = 1;
    if (at < rule.size() && (rule[at] == '+' || rule[at] == '-')) {
        sign = rule[at] == '-' ? -1 : 1;
        ++at;
    }
    // Hours, minutes and seconds, divided by colons; parts not given stay zero. Reading stops at
    // the first other character, so the summer-time half of "EST5EDT" is not read.
    long parts[3] = {0, 0, 0};
    int part = 0;
    bool digits = false;
    for (; at < rule.size() && part < 3; ++at) {
        const char c = rule[at];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            parts[part] = parts[part] * 10 + (c - '0');
            digits = true;
            // Checked after each digit, which also keeps a long run of digits from overflowing.
            if (parts[part] > 167) {
                return false;
            }
        } else if (c == ':') {
            ++part;
        } else {
            break;
        }
    }
    if (!digits) {
        return false;
    }
    // POSIX counts west of UTC as positive.
    offset = -sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
    return true;
}

// Opens and reads the zone file on each call, so callers copy the zone name and release their lock
// first.
long ZoneOffset(const std::string& zone) {
    if (!IsPlainZoneName(zone)) {
        return kDefaultZoneOffset;
    }
    std::ifstream in("/usr/share/zoneinfo/" + zone, std::ios::binary);
    if (!in) {
        return kDefaultZoneOffset;
    }
    std::string bytes;
    bytes.resize(kZoneFileLimit);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Asking for more than the file holds is normal here; gcount tells how much arrived, and the
    // buffer is cut to that.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() < 2 || bytes.back() != '\n') {
        return kDefaultZoneOffset;
    }
    // The rule stands between the last two line ends. The search starts one before the final byte
    // so as not to find the closing line end itself; the length leaves out both. A tail of
    // "\nCST-8\n" gives "CST-8".
    const std::size_t start = bytes.rfind('\n', bytes.size() - 2);
    if (start == std::string::npos) {
        return kDefaultZoneOffset;
    }
    long offset = 0;
    if (!StandardOffsetOfRule(bytes.substr(start + 1, bytes.size() - start - 2), offset)) {
        return kDefaultZoneOffset;
    }
    return offset;
}

}  // namespace

// One offset shifts both times, so their distance stays the same: with 180 seconds, 08:20 becomes
// 08:23 and 00:01 becomes 00:04. The braces hold the fallbacks for settings out of range.
DailyTimes ComputeDailyTimes(int clearTime, int flashClearTime, int randomOffset) {
    DailyTimes times;
    times.productReload = AddOffset(FromHhmm(clearTime, {8, 20, 0}), randomOffset);
    times.flashClear = AddOffset(FromHhmm(flashClearTime, {0, 1, 0}), randomOffset);
    return times;
}

// Zero, negative and small values up to 5 are replaced by 180; 6 is the smallest range kept.
int NormaliseRandomRange(int randomRange) {
    return randomRange <= 5 ? 180 : randomRange;
}

// Takes exactly 17 ASCII digits: year in four, then month, day, hour, minute and second in two
// each, and milliseconds in three. A tail of "090510250" is 09:05:10 and 250 ms. `out` is
// untouched on failure.
bool ParseSyncText(const CString& text, SyncText& out) {
    if (text.GetLength() != 17) {
        return false;
    }
    for (int i = 0; i < 17; ++i) {
        if (text[i] < L'0' || text[i] > L'9') {
            return false;
        }
    }
    auto field = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            value = value * 10 + (text[i] - L'0');
        }
        return value;
    };
    out = {field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2), field(12, 2), field(14, 3)};
    return true;
}

// Carries seconds into minutes and hours; 23:59:59 becomes 00:00:00, with no date to move on.
void AdvanceOneSecond(ClockTime& time) {
    if (++time.second >= 60) {
        time.second = 0;
        if (++time.minute >= 60) {
            time.minute = 0;
            if (++time.hour >= 24) {
                time.hour = 0;
            }
        }
    }
}

// Reads the fields as if they were UTC and then takes off the zone's offset: 08:00 in a zone at
// +28800 is 00:00 UTC. Milliseconds are ignored.
std::int64_t ZoneTimeToSeconds(const SyncText& time, const std::string& zone) {
    std::tm broken{};
    broken.tm_year = time.year - 1900;
    broken.tm_mon = time.month - 1;
    broken.tm_mday = time.day;
    broken.tm_hour = time.hour;
    broken.tm_min = time.minute;
    broken.tm_sec = time.second;
    broken.tm_isdst = 0;
    // timegm also carries fields that are out of range, such as hour 28 into the next day;
    // QueryServerTime depends on this.
    const time_t utc = timegm(&broken);
    if (utc == static_cast<time_t>(-1)) {
        return -1;
    }
    return static_cast<std::int64_t>(utc) - ZoneOffset(zone);
}

}  // namespace mainclock

CMainClock& CMainClock::Instance() {
    static CMainClock clock;
    return clock;
}

void CMainClock::SetHooks(const Hooks& hooks) {
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
    m_hooks = hooks;
}

void CMainClock::SetTimeZone(const std::string& zone) {
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
    m_zone = zone;
}

void CMainClock::SetDailyTimes(const DailyTimes& times) {
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
    m_daily = times;
}

DailyTimes CMainClock::GetDailyTimes() const {
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
    return m_daily;
}

// The text and its time are checked before anything changes, so a false result leaves the running
// clock and its timer as they were. `timer` is both read and replaced.
bool CMainClock::Synchronise(const CString& text, HANDLE queue, HANDLE& timer) {
    SyncText sync;
    if (queue == nullptr || !mainclock::ParseSyncText(text, sync)) {
        return false;
    }
    std::string zone;
    void (*synchronised)(const CString&) = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_fieldsMutex);
        zone = m_zone;
        synchronised = m_hooks.serverTimeSynchronised;
    }
    const std::int64_t serverTime = mainclock::ZoneTimeToSeconds(sync, zone);
    if (serverTime < 0) {
        return false;
    }
    if (timer != nullptr) {
        // The old timer goes before a new one is created; two of them would advance the clock
        // twice a second.
        DeleteTimerQueueTimer(queue, timer, nullptr);
        timer = nullptr;
    }
    {
        // Both values change while both locks are held, so a tick cannot move one between the two
        // assignments. Tick takes the locks in the same order, which rules out a deadlock.
        std::lock_guard<std::mutex> fields(m_fieldsMutex);
        m_time = {sync.hour, sync.minute, sync.second};
        std::lock_guard<std::mutex> server(m_serverTimeMutex);
        m_serverTime = serverTime;
    }
    // Puts the first tick on the server's next full second: at 250 ms it is due in 750. Three
    // digits allow 0 to 999, so the delay is 1 to 1000 ms.
    const DWORD firstDue = static_cast<DWORD>(1000 - sync.millisecond);
    if (!CreateTimerQueueTimer(&timer, queue, &CMainClock::TimerCallback, this, firstDue, 1000, 0)) {
        timer = nullptr;
    }
    // Called without a lock, so the hook may use the clock's getters; the mutexes are not
    // recursive.
    if (synchronised != nullptr) {
        synchronised(text);
    }
    return true;
}

std::int64_t CMainClock::QueryServerTime() const {
    {
        std::lock_guard<std::mutex> lock(m_serverTimeMutex);
        // Zero stands for "not synchronised yet". The lock ends with this block, before the zone
        // file is read.
        if (m_serverTime != 0) {
            return m_serverTime;
        }
    }
    // Not synchronised yet: the current UTC time eight hours on, read as a
    // time of the servers' zone (so now, in that zone).
    const time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The hour may reach 31 here: 20:00 UTC is entered as 28, which becomes 04:00 of the next day
    // before the zone's offset is taken off again.
    const SyncText shifted = {
        utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour + 8, utc.tm_min, utc.tm_sec, 0};
    std::string zone;
    {
        std::lock_guard<std::mutex> lock(m_fieldsMutex);
        zone = m_zone;
    }
    return mainclock::ZoneTimeToSeconds(shifted, zone);
}

ClockTime CMainClock::GetTime() const {
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
    return m_time;
}

// Runs on a thread of the timer queue; `parameter` is the `this` that Synchronise passed.
void CALLBACK CMainClock::TimerCallback(PVOID parameter, BOOLEAN) {
    static_cast<CMainClock*>(parameter)->Tick();
}

// Moves both clocks and takes one consistent copy under the locks. Posting, logging and reloading
// work on that copy, so a slow hook does not hold up the getters.
void CMainClock::Tick() {
    ClockTime now;
    DailyTimes daily;
    Hooks hooks;
    {
        std::lock_guard<std::mutex> fields(m_fieldsMutex);
        mainclock::AdvanceOneSecond(m_time);
        now = m_time;
        daily = m_daily;
        hooks = m_hooks;
        std::lock_guard<std::mutex> server(m_serverTimeMutex);
        ++m_serverTime;
    }
    CString text;
    text.Format(L"%02d:%02d:%02d", now.hour, now.minute, now.second);
    {
        // The main dialog as its UI thread publishes it: posted only while it
        // is published, so no tick reaches a window being re-created.
        auto heapText = std::make_unique<CString>(text);
        // Value-initialised, so the date fields are zero; only the time of day is filled in.
        auto heapTime = std::make_unique<std::tm>();
        heapTime->tm_sec = now.second;
        heapTime->tm_min = now.minute;
        heapTime->tm_hour = now.hour;
        // If the post fails, both objects are still owned by their unique_ptr and are freed at the
        // end of the block.
        if (PostToMainDialogWindow(WM_SHELL_CLOCK_TICK, reinterpret_cast<WPARAM>(heapText.get()),
                                   reinterpret_cast<LPARAM>(heapTime.get()))) {
            // The window owns them now.
            heapText.release();
            heapTime.release();
        }
    }
    // Compared to the full second; as the clock moves in single seconds, passing this time matches
    // on one tick. Null hooks are skipped.
    if (now == daily.productReload) {
        if (hooks.writeLog) {
            hooks.writeLog(L"AP自發清盤");
        }
        if (hooks.reloadProducts) {
            hooks.reloadProducts();
        }
    }
    // Independent of the test above, so both actions run if their times coincide.
    if (now == daily.flashClear) {
        if (hooks.writeLog) {
            hooks.writeLog(L"清除閃電下單證券主回歷程");
        }
        PostToMainDialogWindow(WM_FLASH_ORDER_CLEARED, 0, 0);
    }
}
