#pragma once
// Threads with Windows handles: waitable until they end, with exit codes, and
// with their handle valid after they ended until it is closed.
//
// No thread is ever killed from outside. TerminateThread asks the thread to
// stop: it sets the thread's stop flag, which the thread polls with
// platform::StopRequested() at points where it can end cleanly, and waits a
// bounded time (platform::kStopWaitMilliseconds) for it to end. A thread that
// ends after a stop request reports the exit code given to TerminateThread.
// A thread that ignores the request goes on running; its handle is signalled
// only when it really ends, so nobody frees what it still uses.

#include <cstdint>
#include <functional>

#include "platform/base/WinDef.h"

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID parameter);

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

namespace platform {

// How long TerminateThread waits for a thread to honour its stop request.
constexpr DWORD kStopWaitMilliseconds = 1000;

// True once TerminateThread asked the calling thread to stop; false on threads
// the platform layer did not start.
bool StopRequested();

// Starts a thread that runs `entry` and ends with its result as exit code.
// `stackSize` 0 takes the default. With `suspended` the thread waits for
// ResumeThread before it runs `entry`. Null on failure, with the last error.
HANDLE StartThread(std::function<DWORD()> entry, SIZE_T stackSize, bool suspended, DWORD* threadId);

}  // namespace platform

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE startAddress,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// The C runtime's form: the handle as an integer, 0 on failure.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*startAddress)(void*),
                              void* argument, unsigned initFlag, unsigned* threadId);

// Returns the previous suspend count, or (DWORD)-1 for a bad handle.
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// A stop request and a bounded wait, as described above; always TRUE for a
// valid handle.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// The priority is kept and reported back; it does not change scheduling.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// The kernel's thread id.
DWORD GetCurrentThreadId();
