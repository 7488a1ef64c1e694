#pragma once
// Objects a thread can wait for (events, mutexes, threads) and the waits.
// The states of all waitable objects are guarded by one process-wide lock;
// every change of state wakes the waiting threads, which test their own
// objects again. The process has a few dozen threads at most, so one lock
// and one condition keep the wait-all case simple and atomic.

#include <mutex>

#include "platform/base/WinDef.h"
#include "platform/sync/KernelObject.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

namespace platform {

class WaitableObject : public KernelObject {
public:
    // Both are called with WaitLock() held.
    virtual bool IsSignaledFor(DWORD threadId) const = 0;
    // Consumes the signal for a satisfied wait (an auto-reset event resets, a
    // mutex passes to the thread); true when the wait took an abandoned mutex.
    virtual bool Acquire(DWORD threadId) = 0;

    static std::mutex& WaitLock();
    // Wakes every waiting thread; the caller holds WaitLock().
    static void NotifyStateChanged();
    // Blocks until the next NotifyStateChanged (or a spurious wake-up); the
    // lock is a held WaitLock().
    static void WaitForStateChange(std::unique_lock<std::mutex>& lock);
};

}  // namespace platform

// Time-outs are real milliseconds, not the injectable clock: they bound how
// long a thread blocks.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
