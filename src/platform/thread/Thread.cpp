/*
 * Builds Windows-style threads on detached pthreads. StartThread wraps the procedure in a
 * ThreadObject that the handle and the running thread share, so either may let go first. The new
 * thread passes through ThreadMain into Run, which publishes its id, waits while suspended, calls
 * the procedure and records the exit code. The API functions find the object by its handle and
 * change state under WaitLock(), then call NotifyStateChanged where a waiter depends on the
 * change.
 */
#include "platform/thread/Thread.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

#include "platform/base/LastError.h"
#include "platform/sync/Mutex.h"
#include "platform/sync/WaitableObject.h"
#include "platform/thread/SignalStack.h"

namespace platform {
namespace {

class ThreadObject : public WaitableObject {
public:
    ThreadObject(std::function<DWORD()> entry, bool suspended)
        : m_entry(std::move(entry)), m_suspendCount(suspended ? 1 : 0) {}

    // The thread's own procedure, from its first step to its last.
    void Run();

    DWORD WaitForId();
    DWORD Resume();
    DWORD ExitCode();
    void RequestStop(DWORD exitCode);
    bool StopRequested() const { return m_stopRequested.load(); }

    int Priority() const { return m_priority.load(); }
    void SetPriority(int priority) { m_priority.store(priority); }

    // Once set, m_finished is not cleared, so an ended thread stays signalled for later waits too.
    bool IsSignaledFor(DWORD) const override { return m_finished; }
    bool Acquire(DWORD) override { return false; }

private:
    std::atomic<int> m_priority{THREAD_PRIORITY_NORMAL};
    std::function<DWORD()> m_entry;  // touched only by the thread itself
    // Atomic because StopRequested() reads it without the lock; RequestStop still sets it under
    // WaitLock(), together with m_stopCode.
    std::atomic<bool> m_stopRequested{false};
    // Guarded by WaitLock().
    unsigned m_suspendCount;
    // 0 until Run has stored the id, which is what WaitForId waits for.
    DWORD m_id = 0;
    bool m_finished = false;
    DWORD m_exitCode = STILL_ACTIVE;
    DWORD m_stopCode = 0;
};

// Set by Run while it is active and null on other threads, so it also tells whether this layer
// started the calling thread.
thread_local ThreadObject* t_currentThread = nullptr;

void ThreadObject::Run() {
    t_currentThread = this;
    {
        std::unique_lock lock(WaitLock());
        m_id = GetCurrentThreadId();
        // The id is published before the suspend wait, because StartThread blocks in WaitForId and
        // would hang on a thread created suspended.
        NotifyStateChanged();
        while (m_suspendCount > 0 && !m_stopRequested.load()) {
            WaitForStateChange(lock);
        }
    }
    // A thread asked to stop before it was resumed never runs its procedure.
    const DWORD result = m_stopRequested.load() ? 0 : m_entry();
    // Releases what the procedure captured on this thread, before a waiter can see the thread as
    // ended.
    m_entry = nullptr;
    // Comes before m_finished is set, so that whoever waits for this thread finds its mutexes
    // already dealt with.
    MutexObject::AbandonOwnedByCurrentThread();
    std::lock_guard lock(WaitLock());
    // RequestStop writes flag and code under this same lock, so the two match. A request that
    // arrives after the procedure returned but before this point still replaces its result.
    m_exitCode = m_stopRequested.load() ? m_stopCode : result;
    m_finished = true;
    NotifyStateChanged();
    t_currentThread = nullptr;
}

DWORD ThreadObject::WaitForId() {
    std::unique_lock lock(WaitLock());
    while (m_id == 0) {
        WaitForStateChange(lock);
    }
    return m_id;
}

// A thread created suspended has count 1: the first call returns 1 and wakes Run, a second returns
// 0 and changes nothing, as the count stops at zero.
DWORD ThreadObject::Resume() {
    std::lock_guard lock(WaitLock());
    const DWORD previous = m_suspendCount;
    if (m_suspendCount > 0 && --m_suspendCount == 0) {
        NotifyStateChanged();
    }
    return previous;
}

DWORD ThreadObject::ExitCode() {
    std::lock_guard lock(WaitLock());
    return m_finished ? m_exitCode : STILL_ACTIVE;
}

void ThreadObject::RequestStop(DWORD exitCode) {
    std::lock_guard lock(WaitLock());
    // The first request fixes the exit code; later ones, or one for an ended thread, change
    // nothing.
    if (m_finished || m_stopRequested.load()) {
        return;
    }
    m_stopCode = exitCode;
    m_stopRequested.store(true);
    // Wakes a thread that still waits in Run to be resumed.
    NotifyStateChanged();
}

struct StartBlock {
    std::shared_ptr<ThreadObject> thread;
};

void* ThreadMain(void* argument) {
    EnsureThreadSignalStack();
    // This reference keeps the object alive until Run returns, even if the handle is closed
    // meanwhile.
    std::shared_ptr<ThreadObject> thread = std::move(static_cast<StartBlock*>(argument)->thread);
    delete static_cast<StartBlock*>(argument);
    thread->Run();
    return nullptr;
}

// Raises the request to the pthread minimum, below which setting the size fails, then rounds up to
// whole pages. With 4096-byte pages and a smaller minimum, 20000 gives 24095 / 4096 = 5 pages, or
// 20480 bytes.
std::size_t StackSizeFor(SIZE_T requested) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
    return (size + page - 1) / page * page;
}

}  // namespace

bool StopRequested() {
    return t_currentThread && t_currentThread->StopRequested();
}

HANDLE StartThread(std::function<DWORD()> entry, SIZE_T stackSize, bool suspended, DWORD* threadId) {
    auto thread = std::make_shared<ThreadObject>(std::move(entry), suspended);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize) {
        pthread_attr_setstacksize(&attributes, StackSizeFor(stackSize));
    }
    auto* block = new StartBlock{thread};
    pthread_t handle;
    const int rc = pthread_create(&handle, &attributes, ThreadMain, block);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        // No thread took the block over, so it is deleted here; after a successful start
        // ThreadMain deletes it.
        delete block;
        SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWinError(rc));
        return nullptr;
    }
    // Blocks until the new thread has reached Run, so the id is known on return even for a
    // suspended thread.
    const DWORD id = thread->WaitForId();
    if (threadId) {
        *threadId = id;
    }
    return InsertHandle(std::move(thread));
}

}  // namespace platform

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE startAddress,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
    if (!startAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return platform::StartThread([startAddress, parameter] { return startAddress(parameter); }, stackSize,
                                 (creationFlags & CREATE_SUSPENDED) != 0, threadId);
}

std::uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*startAddress)(void*), void* argument,
                              unsigned initFlag, unsigned* threadId) {
    if (!startAddress) {
        errno = EINVAL;
        return 0;
    }
    // Stays 0 when the start fails, and that 0 is then what the caller's threadId receives.
    DWORD id = 0;
    const HANDLE handle = platform::StartThread([startAddress, argument] { return startAddress(argument); },
                                                stackSize, (initFlag & CREATE_SUSPENDED) != 0, &id);
    if (threadId) {
        *threadId = id;
    }
    return reinterpret_cast<std::uintptr_t>(handle);
}

DWORD ResumeThread(HANDLE handle) {
    const auto thread = platform::LookupHandleAs<platform::ThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    return thread->Resume();
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    const auto thread = platform::LookupHandleAs<platform::ThreadObject>(handle);
    // The handle is judged first: a bad handle with a null exitCode reports ERROR_INVALID_HANDLE.
    if (!thread || !exitCode) {
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = thread->ExitCode();
    return TRUE;
}

BOOL TerminateThread(HANDLE handle, DWORD exitCode) {
    const auto thread = platform::LookupHandleAs<platform::ThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    thread->RequestStop(exitCode);
    // A thread stopping itself cannot end while it is inside this call, so waiting would only use
    // up the whole timeout.
    if (thread.get() != platform::t_currentThread) {
        WaitForSingleObject(handle, platform::kStopWaitMilliseconds);
    }
    return TRUE;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    const auto thread = platform::LookupHandleAs<platform::ThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    static constexpr int kValid[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,
                                     THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                                     THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                                     THREAD_PRIORITY_TIME_CRITICAL};
    // Only the listed values pass: 2 and 15 are accepted, 3 is refused and leaves the stored
    // priority as it was.
    if (std::find(std::begin(kValid), std::end(kValid), priority) == std::end(kValid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    thread->SetPriority(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    const auto thread = platform::LookupHandleAs<platform::ThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return thread->Priority();
}

// Asks the kernel once per thread and keeps the answer. Thread ids are positive, which lets 0 mean
// "no thread yet" in m_id.
DWORD GetCurrentThreadId() {
    thread_local const DWORD id = static_cast<DWORD>(gettid());
    return id;
}
