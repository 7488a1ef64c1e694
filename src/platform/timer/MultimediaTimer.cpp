/*
 * Maps multimedia timer ids to TimerService timers. timeSetEvent starts a timer and records it
 * under a new id; timeKillEvent, or the firing of a one-shot, takes the id out again. The table's
 * lock is not held while a callback runs, so callbacks may set and kill timers.
 */
#include "platform/timer/MultimediaTimer.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/timer/TimerService.h"

namespace {

constexpr UINT kMaxDelay = 1000000;

// The live timers by id.
struct TimerIds {
    std::mutex lock;
    UINT lastId = 0;
    std::map<UINT, std::shared_ptr<platform::TimerService::Timer>> timers;
};

TimerIds& Ids() {
    // Left allocated on purpose, since a firing thread may still use the table while the process
    // exits.
    static TimerIds* const ids = new TimerIds;
    return *ids;
}

// A one-shot timer's id ends with its firing.
void ForgetId(UINT id) {
    TimerIds& ids = Ids();
    std::lock_guard lock(ids.lock);
    ids.timers.erase(id);
}

}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    const UINT form = flags & (TIME_CALLBACK_EVENT_SET | TIME_CALLBACK_EVENT_PULSE);
    if (delay == 0 || delay > kMaxDelay || !callback || form != TIME_CALLBACK_FUNCTION) {
        return 0;
    }
    const bool periodic = (flags & TIME_PERIODIC) != 0;
    TimerIds& ids = Ids();
    std::lock_guard lock(ids.lock);
    UINT id = ids.lastId;
    do {
        // Skips 0, which reports failure: after 0xFFFFFFFF comes 1. Ids still in the table are
        // passed over.
        id = id == 0xFFFFFFFFu ? 1 : id + 1;
    } while (ids.timers.count(id));
    // The lock is held from here to the emplace, so a one-shot that fires at once waits in
    // ForgetId until its id is there to erase.
    auto timer = platform::TimerService::Instance().Start(
        [id, callback, user, periodic] {
            if (!periodic) {
                ForgetId(id);
            }
            callback(id, 0, user, 0, 0);
        },
        delay, periodic ? delay : 0);
    if (!timer) {
        return 0;
    }
    ids.lastId = id;
    ids.timers.emplace(id, std::move(timer));
    return id;
}

MMRESULT timeKillEvent(UINT timerId) {
    std::shared_ptr<platform::TimerService::Timer> timer;
    {
        TimerIds& ids = Ids();
        std::lock_guard lock(ids.lock);
        const auto it = ids.timers.find(timerId);
        if (it == ids.timers.end()) {
            return MMSYSERR_INVALPARAM;
        }
        timer = std::move(it->second);
        ids.timers.erase(it);
    }
    platform::TimerService::Instance().Cancel(timer);
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT) {
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT) {
    return TIMERR_NOERROR;
}
