/*
 * Runs timers from one scheduler thread and gives each firing a detached thread of its own. Start
 * and Change put a timer into m_armed and wake SchedulerLoop, which takes out the due ones and
 * passes them to Fire; FiringLoop then runs the callback and reports the timer idle. One lock
 * guards the schedule and the timers' state, and it is released around callbacks and idle actions
 * so that these may call back into the service.
 */
#include "platform/timer/TimerService.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/thread/SignalStack.h"
#include "platform/thread/Thread.h"

namespace platform {

class TimerService::Timer {
public:
    explicit Timer(std::function<void()> callback) : m_callback(std::move(callback)) {}

    const std::function<void()> m_callback;
    // Guarded by the service's lock.
    std::uint64_t m_due = 0;
    // 0 for a one-shot timer.
    DWORD m_period = 0;
    // True exactly while the timer is in the service's m_armed list, which keeps Change from
    // adding it twice.
    bool m_armed = false;
    // Final: once set it is not cleared, and Change refuses the timer.
    bool m_cancelled = false;
    bool m_running = false;  // a firing thread exists
    bool m_pending = false;  // another firing came due while it ran
    // 0 while no firing thread has taken the lock yet, even if m_running is already set.
    DWORD m_runningThread = 0;
    std::vector<std::function<void()>> m_idleActions;
};

TimerService& TimerService::Instance() {
    // Never destroyed: firing threads may outlive main.
    static TimerService* const service = [] {
        auto* created = new TimerService;
        SetClockChangeListener(&TimerService::OnClockChanged);
        return created;
    }();
    return *service;
}

std::shared_ptr<TimerService::Timer> TimerService::Start(std::function<void()> callback,
                                                         DWORD dueMilliseconds, DWORD periodMilliseconds) {
    auto timer = std::make_shared<Timer>(std::move(callback));
    std::lock_guard lock(m_lock);
    EnsureSchedulerLocked();
    if (!m_schedulerRunning) {
        return nullptr;
    }
    // NowLocked may shift the due times of the armed timers, so it is called before this one joins
    // them.
    timer->m_due = NowLocked() + dueMilliseconds;
    timer->m_period = periodMilliseconds;
    timer->m_armed = true;
    m_armed.push_back(timer);
    m_wake.notify_one();
    return timer;
}

bool TimerService::Change(const std::shared_ptr<Timer>& timer, DWORD dueMilliseconds,
                          DWORD periodMilliseconds) {
    std::lock_guard lock(m_lock);
    if (timer->m_cancelled) {
        return false;
    }
    timer->m_due = NowLocked() + dueMilliseconds;
    timer->m_period = periodMilliseconds;
    if (!timer->m_armed) {
        timer->m_armed = true;
        m_armed.push_back(timer);
    }
    m_wake.notify_one();
    return true;
}

bool TimerService::Cancel(const std::shared_ptr<Timer>& timer) {
    std::lock_guard lock(m_lock);
    timer->m_cancelled = true;
    timer->m_armed = false;
    timer->m_pending = false;
    std::erase(m_armed, timer);
    // True if a callback may still be running on another thread. It is also true for a firing
    // thread that has not begun; that one will see m_cancelled and skip the callback.
    return timer->m_running && timer->m_runningThread != GetCurrentThreadId();
}

void TimerService::WaitIdle(const std::shared_ptr<Timer>& timer) {
    const DWORD self = GetCurrentThreadId();
    std::unique_lock lock(m_lock);
    // The second condition lets a callback wait on its own timer without blocking forever.
    m_idle.wait(lock, [&] { return !timer->m_running || timer->m_runningThread == self; });
}

void TimerService::WhenIdle(const std::shared_ptr<Timer>& timer, std::function<void()> action) {
    {
        std::lock_guard lock(m_lock);
        if (timer->m_running) {
            timer->m_idleActions.push_back(std::move(action));
            return;
        }
    }
    // Called without the lock, as the action may do anything, including using this service.
    action();
}

// The installed clock's tick. When another clock was installed since the last
// reading, the armed timers keep the time they had left.
std::uint64_t TimerService::NowLocked() {
    const ClockSource* source = &CurrentClock();
    const std::uint64_t now = source->TickMilliseconds();
    if (source != m_source) {
        if (m_source) {
            for (const auto& timer : m_armed) {
                // Carries over the time left: due at 500 with a last reading of 400 leaves 100, so
                // a new clock at 10 gives 110. An overdue timer becomes due now.
                timer->m_due = now + (timer->m_due > m_lastNow ? timer->m_due - m_lastNow : 0);
            }
        }
        m_source = source;
    }
    m_lastNow = now;
    return now;
}

void TimerService::EnsureSchedulerLocked() {
    if (m_schedulerRunning) {
        return;
    }
    try {
        std::thread([this] {
            EnsureThreadSignalStack();
            SchedulerLoop();
        }).detach();
        m_schedulerRunning = true;
    } catch (const std::system_error&) {
        // No thread to be had: the timer cannot be created.
    }
}

void TimerService::SchedulerLoop() {
    std::unique_lock lock(m_lock);
    for (;;) {
        // Read before the pass starts, so that a clock change during the pass is not reported as
        // processed.
        const std::uint64_t generation = m_clockGeneration;
        const std::uint64_t now = NowLocked();
        const std::vector<std::shared_ptr<Timer>> due = TakeDueLocked(now);
        if (!due.empty()) {
            // Starting threads, and the idle actions run when that fails, must happen without the
            // lock.
            lock.unlock();
            for (const auto& timer : due) {
                Fire(timer);
            }
            lock.lock();
        }
        m_processedGeneration = generation;
        m_processed.notify_all();
        // The clock changed while the lock was free, and OnClockChanged is waiting for another
        // pass, so the loop must not go to sleep.
        if (m_clockGeneration != generation) {
            continue;
        }
        // Computed after the lock was retaken and held until the wait, so timers added meanwhile
        // count and no wake-up is lost.
        std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
        for (const auto& timer : m_armed) {
            next = std::min(next, timer->m_due);
        }
        const std::uint64_t current = NowLocked();
        // With no timer armed there is no deadline, and it sleeps until notified. If the next
        // timer is already due, neither branch waits.
        if (next == std::numeric_limits<std::uint64_t>::max()) {
            m_wake.wait(lock);
        } else if (next > current) {
            m_wake.wait_for(lock, std::chrono::milliseconds(next - current));
        }
    }
}

// Takes the timers due at `now` out of the schedule, re-arms the periodic ones
// and returns those that need a firing thread.
std::vector<std::shared_ptr<TimerService::Timer>> TimerService::TakeDueLocked(std::uint64_t now) {
    std::vector<std::shared_ptr<Timer>> toStart;
    std::vector<std::shared_ptr<Timer>> stillArmed;
    for (auto& timer : m_armed) {
        if (timer->m_due > now) {
            stillArmed.push_back(std::move(timer));
            continue;
        }
        if (timer->m_running) {
            // A timer does not overlap itself: firings that come due during a callback merge into
            // one further call by FiringLoop.
            timer->m_pending = true;
        } else {
            // Set here rather than on the new thread, so that Cancel and WaitIdle already count a
            // firing that is about to start.
            timer->m_running = true;
            toStart.push_back(timer);
        }
        if (timer->m_period) {
            // Keep the timer's phase; periods missed while behind are dropped.
            const std::uint64_t behind = now - timer->m_due;
            // Due at 100 with period 30 and now 175: 75 / 30 + 1 = 3 periods, so the next firing
            // is at 190, still in step with 100, 130 and 160.
            timer->m_due += (behind / timer->m_period + 1) * timer->m_period;
            stillArmed.push_back(std::move(timer));
        } else {
            timer->m_armed = false;
        }
    }
    m_armed.swap(stillArmed);
    return toStart;
}

void TimerService::Fire(const std::shared_ptr<Timer>& timer) {
    try {
        std::thread([this, timer] {
            EnsureThreadSignalStack();
            FiringLoop(timer);
        }).detach();
    } catch (const std::system_error&) {
        // No thread for this firing: it is lost, the timer stays armed.
        std::vector<std::function<void()>> actions;
        {
            std::lock_guard lock(m_lock);
            // TakeDueLocked marked the timer as running; without this reset, WaitIdle would wait
            // for a thread that does not exist.
            timer->m_running = false;
            timer->m_pending = false;
            actions.swap(timer->m_idleActions);
            m_idle.notify_all();
        }
        for (const auto& action : actions) {
            action();
        }
    }
}

void TimerService::FiringLoop(const std::shared_ptr<Timer>& timer) {
    std::unique_lock lock(m_lock);
    timer->m_runningThread = GetCurrentThreadId();
    // Checked before the first call too, since the timer may have been cancelled while this thread
    // was starting.
    while (!timer->m_cancelled) {
        lock.unlock();
        timer->m_callback();
        lock.lock();
        // Tested under the lock that m_running is cleared under, so a firing that comes due is
        // either seen here or gets a new thread.
        if (!timer->m_pending) {
            break;
        }
        timer->m_pending = false;
    }
    timer->m_running = false;
    timer->m_pending = false;
    timer->m_runningThread = 0;
    std::vector<std::function<void()>> actions;
    // Swapped out under the lock, so each action runs once, after the timer counts as idle.
    actions.swap(timer->m_idleActions);
    m_idle.notify_all();
    lock.unlock();
    for (const auto& action : actions) {
        action();
    }
}

void TimerService::OnClockChanged() {
    TimerService& service = Instance();
    std::unique_lock lock(service.m_lock);
    service.NowLocked();
    if (!service.m_schedulerRunning) {
        return;
    }
    const std::uint64_t target = ++service.m_clockGeneration;
    service.m_wake.notify_one();
    // Returns only after a full pass that began after this change, so timers due by the new clock
    // have been handed to firing threads. A pass begun at generation 4 does not satisfy target 5;
    // the next one does.
    service.m_processed.wait(lock, [&] { return service.m_processedGeneration >= target; });
}

}  // namespace platform
