/*
 * Puts timer queues and their handles on top of TimerService. A queue object lists its timers'
 * handles, while each timer object holds its queue and the service timer that does the work.
 * Creating starts the service timer, inserts a handle and adds that to the queue. Deleting first
 * takes the handle out of the table, which settles who deletes when several threads try, and then
 * FinishTimers cancels the timers and handles the completion event.
 */
#include "platform/timer/TimerQueue.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/sync/Event.h"
#include "platform/sync/KernelObject.h"
#include "platform/timer/TimerService.h"

namespace platform {
namespace {

class TimerQueueObject : public KernelObject {
public:
    bool ClosableByCloseHandle() const override { return false; }

    // False once the queue is being deleted.
    bool Add(HANDLE timer) {
        std::lock_guard lock(m_lock);
        if (m_deleted) {
            return false;
        }
        m_timers.push_back(timer);
        return true;
    }
    // Finds nothing when TakeAll has already emptied the list, which is harmless.
    void Remove(HANDLE timer) {
        std::lock_guard lock(m_lock);
        std::erase(m_timers, timer);
    }
    // Closes the queue and empties it under one lock, so a timer being created at that moment is
    // either in the returned list or refused by Add.
    std::vector<HANDLE> TakeAll() {
        std::lock_guard lock(m_lock);
        m_deleted = true;
        return std::exchange(m_timers, {});
    }

private:
    std::mutex m_lock;
    std::vector<HANDLE> m_timers;  // the handles of the queue's timers
    bool m_deleted = false;
};

// Ties a timer's handle to its service timer. It shares ownership of the queue, so m_queue can be
// used even after the queue's handle is gone.
class QueueTimerObject : public KernelObject {
public:
    QueueTimerObject(std::shared_ptr<TimerQueueObject> queue, std::shared_ptr<TimerService::Timer> timer)
        : m_queue(std::move(queue)), m_timer(std::move(timer)) {}

    bool ClosableByCloseHandle() const override { return false; }

    const std::shared_ptr<TimerQueueObject> m_queue;
    const std::shared_ptr<TimerService::Timer> m_timer;
};

// The queue that NULL stands for; it lives as long as the process.
const std::shared_ptr<TimerQueueObject>& DefaultQueue() {
    static auto* const queue = new std::shared_ptr<TimerQueueObject>(std::make_shared<TimerQueueObject>());
    return *queue;
}

// Null when the handle names no timer queue; NULL itself gives the default queue.
std::shared_ptr<TimerQueueObject> QueueFor(HANDLE queue) {
    return queue ? LookupHandleAs<TimerQueueObject>(queue) : DefaultQueue();
}

// What DeleteTimerQueueTimer does once the timer is out of the handle table.
// Several timers may share one completion: the event is set after the last.
struct Completion {
    HANDLE event = nullptr;  // INVALID_HANDLE_VALUE: wait; NULL: neither wait nor signal
    std::shared_ptr<EventObject> eventObject;
};

bool ResolveCompletion(HANDLE event, Completion& completion) {
    completion.event = event;
    if (event && event != INVALID_HANDLE_VALUE) {
        completion.eventObject = LookupHandleAs<EventObject>(event);
        if (!completion.eventObject) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
    }
    return true;
}

// Stops the timers and completes as asked; TRUE unless a callback goes on
// running after the call returns.
BOOL FinishTimers(const std::vector<std::shared_ptr<TimerService::Timer>>& timers,
                  const Completion& completion) {
    TimerService& service = TimerService::Instance();
    bool running = false;
    for (const auto& timer : timers) {
        // Cancel stands first so that it runs for every timer, even once one was found running.
        running = service.Cancel(timer) || running;
    }
    if (completion.event == INVALID_HANDLE_VALUE) {
        // All timers are cancelled by now, so none can start a new callback while another is
        // waited for. WaitIdle returns at once for a callback that is itself making this call.
        for (const auto& timer : timers) {
            service.WaitIdle(timer);
        }
        return TRUE;
    }
    if (completion.eventObject) {
        // One count per timer and one for this function. With two timers it starts at 3, so the
        // event cannot be set before both are registered; with no timers it starts at 1 and the
        // countDown() below sets the event immediately.
        auto remaining = std::make_shared<std::atomic<std::size_t>>(timers.size() + 1);
        const auto countDown = [remaining, event = completion.eventObject] {
            if (--*remaining == 0) {
                event->Set();
            }
        };
        for (const auto& timer : timers) {
            // Runs countDown right here for an idle timer, otherwise on the firing thread after
            // its callback has returned.
            service.WhenIdle(timer, countDown);
        }
        countDown();
    }
    // Reflects the moment of cancelling: the callback may have ended since. A callback that
    // deletes its own timer does not count as running.
    if (running) {
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    return TRUE;
}

}  // namespace
}  // namespace platform

HANDLE CreateTimerQueue() {
    return platform::InsertHandle(std::make_shared<platform::TimerQueueObject>());
}

BOOL CreateTimerQueueTimer(PHANDLE newTimer, HANDLE queue, WAITORTIMERCALLBACK callback, PVOID parameter,
                           DWORD dueTime, DWORD period, ULONG flags) {
    if (!newTimer || !callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::shared_ptr<platform::TimerQueueObject> owner = platform::QueueFor(queue);
    if (!owner) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto timer =
        platform::TimerService::Instance().Start([callback, parameter] { callback(parameter, TRUE); },
                                                 dueTime, (flags & WT_EXECUTEONLYONCE) ? 0 : period);
    // Start gives null when the service has no scheduler thread and cannot create one.
    if (!timer) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const HANDLE handle = platform::InsertHandle(std::make_shared<platform::QueueTimerObject>(owner, timer));
    // The queue was deleted after QueueFor found it. TakeAll did not see this timer, so it is
    // undone here: the handle goes and the service timer is cancelled.
    if (!owner->Add(handle)) {
        platform::RemoveHandle(handle);
        platform::TimerService::Instance().Cancel(timer);
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *newTimer = handle;
    return TRUE;
}

namespace {

std::shared_ptr<platform::QueueTimerObject> TimerOf(HANDLE queue, HANDLE timer) {
    auto object = platform::LookupHandleAs<platform::QueueTimerObject>(timer);
    // A timer is accepted only together with its own queue, compared by object; NULL matches
    // timers of the default queue.
    if (!object || object->m_queue != platform::QueueFor(queue)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

}  // namespace

BOOL ChangeTimerQueueTimer(HANDLE queue, HANDLE timer, ULONG dueTime, ULONG period) {
    const auto object = TimerOf(queue, timer);
    if (!object) {
        return FALSE;
    }
    // Fails when another thread cancelled the timer after TimerOf had found it.
    if (!platform::TimerService::Instance().Change(object->m_timer, dueTime, period)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteTimerQueueTimer(HANDLE queue, HANDLE timer, HANDLE completionEvent) {
    platform::Completion completion;
    const auto object = TimerOf(queue, timer);
    // The event is resolved before anything is removed, so a bad event handle leaves the timer
    // running.
    if (!object || !platform::ResolveCompletion(completionEvent, completion)) {
        return FALSE;
    }
    if (!platform::RemoveHandle(timer)) {
        // Another thread deleted it first.
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->m_queue->Remove(timer);
    return platform::FinishTimers({object->m_timer}, completion);
}

BOOL DeleteTimerQueueEx(HANDLE queue, HANDLE completionEvent) {
    platform::Completion completion;
    // NULL is refused here, so the default queue cannot be deleted.
    const auto object = queue ? platform::LookupHandleAs<platform::TimerQueueObject>(queue) : nullptr;
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!platform::ResolveCompletion(completionEvent, completion)) {
        return FALSE;
    }
    if (!platform::RemoveHandle(queue)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::vector<std::shared_ptr<platform::TimerService::Timer>> timers;
    for (const HANDLE handle : object->TakeAll()) {
        // Null when DeleteTimerQueueTimer removed this handle first; that call then finishes the
        // timer itself. The cast below holds because only QueueTimerObject handles are passed to
        // Add.
        if (const auto timer = platform::RemoveHandle(handle)) {
            timers.push_back(std::static_pointer_cast<platform::QueueTimerObject>(timer)->m_timer);
        }
    }
    return platform::FinishTimers(timers, completion);
}

BOOL DeleteTimerQueue(HANDLE queue) {
    // Does not wait: if a callback still runs, the result is FALSE with ERROR_IO_PENDING.
    return DeleteTimerQueueEx(queue, nullptr);
}
