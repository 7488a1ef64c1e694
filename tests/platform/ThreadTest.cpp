/*
 * Exercises thread creation, suspension, exit codes, stop requests, priorities and the lifetime of
 * CWinThread objects. Many tests park a thread inside GatedProc and steer it through a Gate: the
 * test waits for entered, checks a thread that is known to be running, sets go, then waits on the
 * thread handle before reading the final exit code. Where something must be checked or set up
 * before the procedure runs, the thread is created suspended instead. Blocking waits are bounded
 * by kGuardMs, so a hang becomes a failed expectation.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/sync/Event.h"
#include "platform/sync/KernelObject.h"
#include "platform/sync/WaitableObject.h"
#include "platform/thread/Thread.h"
#include "platform/thread/WinThread.h"
#include "support/WaitGuard.h"

namespace {

using testsupport::kGuardMs;

// Both events are manual-reset and start unsignalled, so go may be set before the thread reaches
// its wait and is not lost. A Gate lives on the test's stack, so the thread must be finished with
// it before the test returns.
struct Gate {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD threadId = 0;
    ~Gate() {
        CloseHandle(go);
        CloseHandle(entered);
    }
};

// Notes its thread id, says it entered, waits for the gate and ends with 42.
DWORD WINAPI GatedProc(LPVOID parameter) {
    auto* gate = static_cast<Gate*>(parameter);
    gate->threadId = GetCurrentThreadId();
    // Comes after the write to threadId, so a test that has waited for entered can read the id
    // without a lock.
    SetEvent(gate->entered);
    // The result is ignored: the thread also ends if the gate is never opened, for instance after
    // a failed assertion.
    WaitForSingleObject(gate->go, kGuardMs);
    return 42;
}

TEST(Thread, HandleReportsExitCodeAndStaysWaitableUntilClosed) {
    Gate gate;
    DWORD id = 0;
    const HANDLE thread = CreateThread(nullptr, 0, GatedProc, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(gate.entered, kGuardMs), WAIT_OBJECT_0);
    EXPECT_EQ(id, gate.threadId);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // The thread is still held at go here, so this check and the zero wait below do not race with
    // its end.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    SetEvent(gate.go);
    EXPECT_EQ(WaitForSingleObject(thread, kGuardMs), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

unsigned RuntimeProc(void* parameter) {
    // Reads the caller's variable when the thread runs, so that variable must outlive the thread;
    // 6 gives exit code 7.
    return *static_cast<unsigned*>(parameter) + 1;
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResume) {
    unsigned value = 6;
    unsigned id = 0;
    const auto thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 64 * 1024, RuntimeProc, &value, CREATE_SUSPENDED, &id));
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    DWORD code = 0;
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // ResumeThread returns the suspend count from before the call: 1 for the suspended thread, 0
    // once it has run, and -1 for the closed handle at the end.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, kGuardMs), WAIT_OBJECT_0);
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
    EXPECT_EQ(ResumeThread(thread), static_cast<DWORD>(-1));
}

// Polls its stop flag, as threads that may be stopped do.
DWORD WINAPI PollingProc(LPVOID parameter) {
    // The parameter is the event handle itself. Setting it first ensures that the stop request
    // reaches a thread already in its procedure.
    SetEvent(static_cast<HANDLE>(parameter));
    while (!platform::StopRequested()) {
        Sleep(1);
    }
    return 5;
}

TEST(Thread, TerminateAsksTheThreadToStopAndItEndsWithTheGivenCode) {
    EXPECT_FALSE(platform::StopRequested());
    const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, PollingProc, started, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(started, kGuardMs), WAIT_OBJECT_0);
    // The requested code must win over the 5 that PollingProc returns when it leaves its loop.
    EXPECT_TRUE(TerminateThread(thread, 0xFFFFFFFFu));
    EXPECT_EQ(WaitForSingleObject(thread, kGuardMs), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 0xFFFFFFFFu);
    // Stopping a thread that ended changes nothing.
    EXPECT_TRUE(TerminateThread(thread, 3));
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 0xFFFFFFFFu);
    CloseHandle(thread);
    CloseHandle(started);
    EXPECT_FALSE(TerminateThread(thread, 0));
}

TEST(Thread, ThreadThatIgnoresTheStopRequestKeepsRunningAfterTheBoundedWait) {
    Gate gate;
    const HANDLE thread = CreateThread(nullptr, 0, GatedProc, &gate, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(gate.entered, kGuardMs), WAIT_OBJECT_0);
    // Success here does not mean the thread has ended: it sits in its wait on go and does not poll
    // the stop flag. Once the gate opens, the procedure returns 42, yet the code reported is the
    // requested 9.
    EXPECT_TRUE(TerminateThread(thread, 9));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    SetEvent(gate.go);
    EXPECT_EQ(WaitForSingleObject(thread, kGuardMs), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 9u);
    CloseHandle(thread);
}

TEST(Thread, SuspendedThreadAskedToStopNeverRunsItsProcedure) {
    Gate gate;
    const HANDLE thread = CreateThread(nullptr, 0, GatedProc, &gate, CREATE_SUSPENDED, nullptr);
    // ResumeThread is not called, so the stop request alone must bring the suspended thread to its
    // end. GatedProc would set entered before blocking, so an unset event shows that it did not
    // run.
    EXPECT_TRUE(TerminateThread(thread, 11));
    EXPECT_EQ(WaitForSingleObject(thread, kGuardMs), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(gate.entered, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 11u);
    CloseHandle(thread);
}

UINT WorkerProc(LPVOID parameter) {
    // Drops the 42 from GatedProc, so an exit code of 17 must come from this function.
    GatedProc(parameter);
    return 17;
}

TEST(Thread, AfxWorkerKeptByItsCreatorStaysValidAfterItEnds) {
    Gate gate;
    CWinThread* thread = AfxBeginThread(WorkerProc, &gate, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // Cleared while the thread is suspended; a running thread could end and delete the object
    // before the flag changed.
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(thread->ResumeThread(), 1u);
    ASSERT_EQ(WaitForSingleObject(gate.entered, kGuardMs), WAIT_OBJECT_0);
    EXPECT_EQ(thread->m_nThreadID, gate.threadId);
    SetEvent(gate.go);
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, kGuardMs), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(*thread, &code));
    EXPECT_EQ(code, 17u);
    // Copied before the delete, because the test then checks that destroying the object closed its
    // handle.
    const HANDLE handle = thread->m_hThread;
    delete thread;
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
}

TEST(Thread, AfxWorkerDeletesItselfAndClosesItsHandleWhenItEnds) {
    Gate gate;
    CWinThread* thread = AfxBeginThread(WorkerProc, &gate, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->m_bAutoDelete);
    // Taken before resuming, since the object may delete itself at any moment after that and must
    // not be touched again.
    const HANDLE handle = thread->m_hThread;
    thread->ResumeThread();
    SetEvent(gate.go);
    // The object is gone once the handle is: poll for it, bounded.
    for (int i = 0; i < 30000 && WaitForSingleObject(handle, 0) != WAIT_FAILED; ++i) {
        Sleep(1);
    }
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
}

// A thread class without a procedure, as the application and UI threads are.
class CountingThread : public CWinThread {
public:
    explicit CountingThread(HANDLE destroyed) : m_destroyed(destroyed) {}
    // Lets the test observe the deletion without touching the object. The event is borrowed: the
    // test creates and closes it.
    ~CountingThread() override { SetEvent(m_destroyed); }
    BOOL InitInstance() override { return m_initResult; }
    int Run() override { return 7; }
    int ExitInstance() override { return 8; }

    BOOL m_initResult = TRUE;

private:
    HANDLE m_destroyed;
};

TEST(Thread, ThreadWithoutProcedureRunsItsInstanceHooks) {
    struct Case {
        BOOL initResult;
        DWORD exitCode;
    };
    // When InitInstance returns TRUE, the exit code is 7 from Run; when it returns FALSE, Run is
    // skipped and ExitInstance supplies 8.
    for (const Case& c : {Case{TRUE, 7}, Case{FALSE, 8}}) {
        const HANDLE destroyed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        auto* thread = new CountingThread(destroyed);
        thread->m_initResult = c.initResult;
        // Starting suspended keeps the object alive while m_hThread is looked up for the second
        // handle.
        ASSERT_TRUE(thread->CreateThread(CREATE_SUSPENDED));
        // A second handle of our own outlives the self-deleting object.
        const HANDLE kept = platform::InsertHandle(platform::LookupHandle(thread->m_hThread));
        thread->ResumeThread();
        EXPECT_EQ(WaitForSingleObject(kept, kGuardMs), WAIT_OBJECT_0);
        // Needed before destroyed is closed below, because the destructor still signals that
        // event.
        EXPECT_EQ(WaitForSingleObject(destroyed, kGuardMs), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(kept, &code));
        EXPECT_EQ(code, c.exitCode);
        CloseHandle(kept);
        CloseHandle(destroyed);
    }
}

TEST(Thread, PriorityIsCheckedAndKept) {
    Gate gate;
    const HANDLE thread = CreateThread(nullptr, 0, GatedProc, &gate, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    EXPECT_FALSE(SetThreadPriority(thread, 7));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Opened before the thread first runs, so GatedProc passes its wait at once.
    SetEvent(gate.go);
    ResumeThread(thread);
    EXPECT_EQ(WaitForSingleObject(thread, kGuardMs), WAIT_OBJECT_0);
    CloseHandle(thread);
}

}  // namespace
