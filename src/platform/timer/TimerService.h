#pragma once
// The one scheduler behind the multimedia timers and the timer queues.
//
// Deadlines are ticks of the installed clock (platform::CurrentClock), so a
// test drives every timer with a ManualClock: when ManualClock::Advance
// returns, each timer that came due has been started.
//
// Each firing runs on a thread of its own, started for it and ended after it,
// so a callback may block for seconds (the start-up stages and telegrams do)
// without delaying any other timer. Firings of one periodic timer never
// overlap: periods that come due while the previous callback still runs are
// merged into one firing that starts as soon as it returns.
//
// Cancelling stops every future firing at once and does not wait for a
// callback that is running; WaitIdle does, except for the calling thread's
// own callback, so a callback may cancel and delete its own timer.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/WinDef.h"

namespace platform {

class ClockSource;

class TimerService {
public:
    class Timer;

    static TimerService& Instance();

    // A timer first due after `dueMilliseconds`, then every `periodMilliseconds`
    // (0: once).
    std::shared_ptr<Timer> Start(std::function<void()> callback, DWORD dueMilliseconds,
                                 DWORD periodMilliseconds);
    // Arms the timer again with a new due time and period; false once cancelled.
    bool Change(const std::shared_ptr<Timer>& timer, DWORD dueMilliseconds, DWORD periodMilliseconds);
    // Stops all future firings. True when a callback of the timer is running on
    // another thread than the caller's.
    bool Cancel(const std::shared_ptr<Timer>& timer);
    // Returns when no callback of the timer runs, the caller's own excepted.
    void WaitIdle(const std::shared_ptr<Timer>& timer);
    // Runs `action` once no callback of the timer runs: at once, or on the
    // firing thread as its callback returns.
    void WhenIdle(const std::shared_ptr<Timer>& timer, std::function<void()> action);

private:
    TimerService() = default;

    std::uint64_t NowLocked();
    void EnsureSchedulerLocked();
    void SchedulerLoop();
    std::vector<std::shared_ptr<Timer>> TakeDueLocked(std::uint64_t now);
    void Fire(const std::shared_ptr<Timer>& timer);
    void FiringLoop(const std::shared_ptr<Timer>& timer);
    static void OnClockChanged();

    std::mutex m_lock;
    std::condition_variable m_wake;       // the scheduler: a timer or the clock changed
    std::condition_variable m_processed;  // clock movers: the scheduler caught up
    std::condition_variable m_idle;       // a firing ended
    std::vector<std::shared_ptr<Timer>> m_armed;
    bool m_schedulerRunning = false;
    std::uint64_t m_clockGeneration = 0;
    std::uint64_t m_processedGeneration = 0;
    const ClockSource* m_source = nullptr;
    std::uint64_t m_lastNow = 0;
};

}  // namespace platform
