/*
 * Makes threads wait for one or several objects, using a single process-wide mutex and condition
 * variable for all of them. Handles are resolved to references first, then the waiter tests its
 * condition under the lock and sleeps until a change or its deadline. Code that changes an
 * object's state must do so holding WaitLock and then call NotifyStateChanged, or a waiter may
 * sleep through the change.
 */
#include "platform/sync/WaitableObject.h"

#include <chrono>
#include <condition_variable>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/thread/Thread.h"

namespace platform {
namespace {

struct WaitState {
    std::mutex lock;
    std::condition_variable changed;
};

// Never destroyed: threads that outlive main may still signal objects.
WaitState& State() {
    static WaitState* const state = new WaitState;
    return *state;
}

using Objects = std::vector<std::shared_ptr<WaitableObject>>;

bool LookUpObjects(DWORD count, const HANDLE* handles, Objects& objects) {
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        // The references keep the objects alive through the wait even if their handles are closed
        // meanwhile.
        std::shared_ptr<WaitableObject> object = LookupHandleAs<WaitableObject>(handles[i]);
        if (!object) {
            return false;
        }
        objects.push_back(std::move(object));
    }
    return true;
}

bool HasDuplicates(const Objects& objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        for (std::size_t j = i + 1; j < objects.size(); ++j) {
            // Compares objects, not handle values, so two handles to one mutex count as
            // duplicates.
            if (objects[i] == objects[j]) {
                return true;
            }
        }
    }
    return false;
}

// One test of the wait condition; on success the objects are acquired and the
// result code is stored. Called with the wait lock held.
bool TryComplete(const Objects& objects, bool waitAll, DWORD threadId, DWORD& result) {
    if (!waitAll) {
        // The lowest signaled index wins and only that object is acquired: index 2 gives
        // WAIT_OBJECT_0 + 2.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->IsSignaledFor(threadId)) {
                const bool abandoned = objects[i]->Acquire(threadId);
                result = static_cast<DWORD>(i) + (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0);
                return true;
            }
        }
        return false;
    }
    // All are tested before any is acquired, so a failed test leaves nothing half taken.
    for (const auto& object : objects) {
        if (!object->IsSignaledFor(threadId)) {
            return false;
        }
    }
    result = WAIT_OBJECT_0;
    bool anyAbandoned = false;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Acquire stands first in the condition so that it runs for every object. If 1 and 2 were
        // abandoned, the result is WAIT_ABANDONED_0 + 1.
        if (objects[i]->Acquire(threadId) && !anyAbandoned) {
            anyAbandoned = true;
            result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        }
    }
    return true;
}

DWORD Wait(const Objects& objects, bool waitAll, DWORD milliseconds) {
    const DWORD threadId = GetCurrentThreadId();
    // A fixed deadline, so wake-ups meant for other objects do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    WaitState& state = State();
    std::unique_lock lock(state.lock);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        if (TryComplete(objects, waitAll, threadId, result)) {
            return result;
        }
        if (milliseconds == INFINITE) {
            state.changed.wait(lock);
        } else if (milliseconds == 0 || state.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            // A state change may coincide with the timeout, so the condition gets a last test.
            if (TryComplete(objects, waitAll, threadId, result)) {
                return result;
            }
            return WAIT_TIMEOUT;
        }
    }
}

}  // namespace

std::mutex& WaitableObject::WaitLock() {
    return State().lock;
}

void WaitableObject::NotifyStateChanged() {
    // Wakes all, because waiters on different objects share the condition variable and a single
    // wake-up could reach the wrong one.
    State().changed.notify_all();
}

void WaitableObject::WaitForStateChange(std::unique_lock<std::mutex>& lock) {
    State().changed.wait(lock);
}

}  // namespace platform

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    platform::Objects objects;
    if (!platform::LookUpObjects(count, handles, objects)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (waitAll && platform::HasDuplicates(objects)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return platform::Wait(objects, waitAll != FALSE, milliseconds);
}
