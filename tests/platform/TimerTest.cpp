/*
 * Checks multimedia timers and timer queues on a clock that the tests move by hand, with a closing
 * test on the real clock. A test arms a timer with a pointer to a Probe, advances the clock to the
 * due time and waits for the callback, which runs on another thread and reports through the
 * Probe's events and atomics. Resetting the release event holds a callback inside its call, which
 * is how killing and deleting during a running callback are tried. Callbacks must be done with a
 * Probe before it is destroyed, since they reach it through a raw pointer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/sync/Event.h"
#include "platform/sync/KernelObject.h"
#include "platform/sync/WaitableObject.h"
#include "platform/thread/Thread.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/timer/TimerQueue.h"
#include "support/WaitGuard.h"

namespace {

using testsupport::kGuardMs;

// What a callback saw; fired is an auto-reset event set after each call.
struct Probe {
    HANDLE fired = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Manual-reset, so it stays set once a callback has begun.
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // reset it to hold callbacks
    std::atomic<int> calls{0};
    std::atomic<UINT> timerId{0};
    std::atomic<DWORD> threadId{0};
    // Starts at a value other than TIMERR_NOERROR, so a kill that was never tried cannot pass for
    // a success.
    std::atomic<MMRESULT> killResult{0xFFFF};
    std::atomic<BOOL> deleteResult{-1};
    // Filled in by the test for SelfDeletingCallback, which needs both handles to delete its
    // timer.
    HANDLE queue = nullptr;
    HANDLE timer = nullptr;

    ~Probe() {
        CloseHandle(fired);
        CloseHandle(entered);
        CloseHandle(release);
    }
    bool WaitFired() { return WaitForSingleObject(fired, kGuardMs) == WAIT_OBJECT_0; }
};

// Signals entered, waits for release, then counts and signals fired. Counting before fired lets a
// test that has waited read a settled count, and signalling fired is the last use of the Probe.
void CALLBACK CountingCallback(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* probe = reinterpret_cast<Probe*>(user);
    probe->timerId = timerId;
    probe->threadId = GetCurrentThreadId();
    SetEvent(probe->entered);
    // The time limit lets a held callback end even when a test stops before setting release.
    WaitForSingleObject(probe->release, kGuardMs);
    ++probe->calls;
    SetEvent(probe->fired);
}

void CALLBACK KillingCallback(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* probe = reinterpret_cast<Probe*>(user);
    probe->killResult = timeKillEvent(timerId);
    ++probe->calls;
    SetEvent(probe->fired);
}

// Takes the same steps in the same order as CountingCallback. A timer queue passes TRUE as the
// second argument because the call comes from an expired timer.
void CALLBACK QueueCallback(PVOID parameter, BOOLEAN timerOrWaitFired) {
    auto* probe = static_cast<Probe*>(parameter);
    EXPECT_EQ(timerOrWaitFired, TRUE);
    SetEvent(probe->entered);
    WaitForSingleObject(probe->release, kGuardMs);
    ++probe->calls;
    SetEvent(probe->fired);
}

// Asks, from inside the callback, for a deletion that waits for running callbacks. The handles
// must be in the Probe before the timer fires; the manual clock ensures this, as the test advances
// it only after the creation has returned.
void CALLBACK SelfDeletingCallback(PVOID parameter, BOOLEAN) {
    auto* probe = static_cast<Probe*>(parameter);
    probe->deleteResult = DeleteTimerQueueTimer(probe->queue, probe->timer, INVALID_HANDLE_VALUE);
    ++probe->calls;
    SetEvent(probe->fired);
}

// Runs `body` on a thread and tells whether it returned within the guard.
template <typename Body>
bool ReturnsOnAnotherThread(Body body, DWORD bound = kGuardMs) {
    // The thread holds a copy of the body, but what the body captured by reference still belongs
    // to the caller. After a false result the thread may go on running, so those objects must
    // outlive it.
    const HANDLE thread = platform::StartThread(
        [body] {
            body();
            return DWORD{0};
        },
        0, false, nullptr);
    const bool returned = WaitForSingleObject(thread, bound) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return returned;
}

// Every test runs on a manual clock: a timer fires when the test advances it.
class Timer : public ::testing::Test {
protected:
    void SetUp() override { platform::InstallClock(&m_clock); }
    // Takes the clock out before the fixture, and m_clock with it, is destroyed.
    void TearDown() override { platform::InstallClock(nullptr); }

    platform::ManualClock m_clock;
};

TEST_F(Timer, OneShotFiresOnceWhenDueOnItsOwnThread) {
    Probe probe;
    const UINT id = timeSetEvent(100, 1, CountingCallback, reinterpret_cast<DWORD_PTR>(&probe), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    m_clock.Advance(99);
    EXPECT_EQ(probe.calls, 0);
    m_clock.Advance(1);
    ASSERT_TRUE(probe.WaitFired());
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.timerId, id);
    EXPECT_NE(probe.threadId, GetCurrentThreadId());
    // A one-shot timer is gone once it fired.
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST_F(Timer, PeriodicFiresEveryPeriodKeepingItsPhaseUntilKilled) {
    Probe probe;
    const UINT id =
        timeSetEvent(100, 1, CountingCallback, reinterpret_cast<DWORD_PTR>(&probe), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    for (int i = 1; i <= 3; ++i) {
        m_clock.Advance(100);
        ASSERT_TRUE(probe.WaitFired());
        EXPECT_EQ(probe.calls, i);
    }
    // Behind by several periods: one firing, and the next stays on the grid (at 700).
    m_clock.Advance(350);
    // The clock went from 300 to 650, past the due times 400, 500 and 600, yet a single call is
    // made for them.
    ASSERT_TRUE(probe.WaitFired());
    EXPECT_EQ(probe.calls, 4);
    // Reaches 699, one millisecond short of the next due time.
    m_clock.Advance(49);
    EXPECT_EQ(probe.calls, 4);
    m_clock.Advance(1);
    ASSERT_TRUE(probe.WaitFired());
    EXPECT_EQ(probe.calls, 5);

    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    m_clock.Advance(1000);
    EXPECT_EQ(probe.calls, 5);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST_F(Timer, CallbackMayKillItsOwnTimer) {
    Probe probe;
    const UINT id = timeSetEvent(10, 1, KillingCallback, reinterpret_cast<DWORD_PTR>(&probe), TIME_PERIODIC);
    m_clock.Advance(10);
    ASSERT_TRUE(probe.WaitFired());
    EXPECT_EQ(probe.killResult, TIMERR_NOERROR);
    m_clock.Advance(100);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST_F(Timer, KillDoesNotWaitForARunningCallbackAndStopsLaterFirings) {
    Probe probe;
    // Must come before the timer is set, so that the first callback is caught inside its call.
    ResetEvent(probe.release);
    const UINT id = timeSetEvent(10, 1, CountingCallback, reinterpret_cast<DWORD_PTR>(&probe), TIME_PERIODIC);
    m_clock.Advance(10);
    ASSERT_EQ(WaitForSingleObject(probe.entered, kGuardMs), WAIT_OBJECT_0);
    MMRESULT result = 0xFFFF;
    // Killing on another thread turns a kill that blocks into a failed check instead of a hung
    // test.
    EXPECT_TRUE(ReturnsOnAnotherThread([&] { result = timeKillEvent(id); }));
    EXPECT_EQ(result, TIMERR_NOERROR);
    // The second period ends while the first callback is still held. The timer is already killed,
    // so this adds no call.
    m_clock.Advance(10);
    SetEvent(probe.release);
    ASSERT_TRUE(probe.WaitFired());
    m_clock.Advance(100);
    EXPECT_EQ(probe.calls, 1);
}

TEST_F(Timer, LongCallbackDoesNotDelayOtherTimers) {
    Probe slow;
    Probe quick;
    ResetEvent(slow.release);
    const UINT slowId =
        timeSetEvent(10, 1, CountingCallback, reinterpret_cast<DWORD_PTR>(&slow), TIME_ONESHOT);
    const UINT quickId =
        timeSetEvent(20, 1, CountingCallback, reinterpret_cast<DWORD_PTR>(&quick), TIME_ONESHOT);
    ASSERT_NE(slowId, quickId);
    m_clock.Advance(20);
    ASSERT_EQ(WaitForSingleObject(slow.entered, kGuardMs), WAIT_OBJECT_0);
    EXPECT_TRUE(quick.WaitFired());
    // Still zero, as the slow callback stands at its release wait while the quick one has
    // finished.
    EXPECT_EQ(slow.calls, 0);
    SetEvent(slow.release);
    EXPECT_TRUE(slow.WaitFired());
}

TEST_F(Timer, BadArgumentsAndUnknownIdsAreRefused) {
    Probe probe;
    const auto user = reinterpret_cast<DWORD_PTR>(&probe);
    // Zero is the failure result of timeSetEvent. The delays 0 and 1000001, a null callback and
    // the flag that asks for an event in place of a callback each lead to it.
    EXPECT_EQ(timeSetEvent(0, 1, CountingCallback, user, TIME_ONESHOT), 0u);
    EXPECT_EQ(timeSetEvent(1000001, 1, CountingCallback, user, TIME_ONESHOT), 0u);
    EXPECT_EQ(timeSetEvent(10, 1, nullptr, user, TIME_ONESHOT), 0u);
    EXPECT_EQ(timeSetEvent(10, 1, CountingCallback, user, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET), 0u);
    EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(timeKillEvent(0xFFFFFFF0u), MMSYSERR_INVALPARAM);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
}

TEST_F(Timer, QueueTimerFiresWithItsParameterAndCanBeArmedAgain) {
    Probe probe;
    const HANDLE queue = CreateTimerQueue();
    ASSERT_NE(queue, nullptr);
    HANDLE timer = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&timer, queue, QueueCallback, &probe, 100, 0, WT_EXECUTEDEFAULT));
    m_clock.Advance(100);
    ASSERT_TRUE(probe.WaitFired());
    m_clock.Advance(1000);
    EXPECT_EQ(probe.calls, 1);
    // Unlike a one-shot multimedia timer, a queue timer that has fired exists until it is deleted,
    // so it can be armed again. The clock stands at 1100, which makes it due at 1150.
    EXPECT_TRUE(ChangeTimerQueueTimer(queue, timer, 50, 0));
    m_clock.Advance(50);
    ASSERT_TRUE(probe.WaitFired());
    EXPECT_EQ(probe.calls, 2);
    EXPECT_FALSE(CloseHandle(timer));
    EXPECT_FALSE(DeleteTimerQueueTimer(nullptr, timer, nullptr));  // not the default queue's
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(DeleteTimerQueueTimer(queue, timer, INVALID_HANDLE_VALUE));
    EXPECT_FALSE(ChangeTimerQueueTimer(queue, timer, 10, 0));
    EXPECT_FALSE(CloseHandle(queue));
    EXPECT_TRUE(DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE));
}

TEST_F(Timer, PeriodicTimerOnTheDefaultQueue) {
    Probe probe;
    HANDLE timer = nullptr;
    // A null queue means the default queue, which is why the deletion below passes null as well.
    ASSERT_TRUE(CreateTimerQueueTimer(&timer, nullptr, QueueCallback, &probe, 1000, 1000, 0));
    for (int i = 1; i <= 2; ++i) {
        m_clock.Advance(1000);
        ASSERT_TRUE(probe.WaitFired());
        EXPECT_EQ(probe.calls, i);
    }
    EXPECT_TRUE(DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE));
    m_clock.Advance(5000);
    EXPECT_EQ(probe.calls, 2);
}

// A periodic timer whose callback is held inside its first call.
struct HeldTimer {
    Probe probe;
    HANDLE queue = CreateTimerQueue();
    HANDLE timer = nullptr;

    explicit HeldTimer(platform::ManualClock& clock) {
        ResetEvent(probe.release);
        EXPECT_TRUE(CreateTimerQueueTimer(&timer, queue, QueueCallback, &probe, 10, 10, 0));
        clock.Advance(10);
        EXPECT_EQ(WaitForSingleObject(probe.entered, kGuardMs), WAIT_OBJECT_0);
    }
    // Waits for the running callback before the members are destroyed, because the callback still
    // uses the Probe. If a test never set release, the callback ends after its own time limit.
    ~HeldTimer() { DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE); }
};

TEST_F(Timer, DeleteWithInvalidHandleValueWaitsForTheRunningCallback) {
    HeldTimer held(m_clock);
    // Written by the deleting thread, which outlives the call that starts it, so the test must not
    // return before the loop below has seen the result.
    std::atomic<BOOL> result{FALSE};
    // Held in its callback, the timer cannot be deleted with waiting.
    EXPECT_FALSE(ReturnsOnAnotherThread(
        [&] { result = DeleteTimerQueueTimer(held.queue, held.timer, INVALID_HANDLE_VALUE); }, 200));
    SetEvent(held.probe.release);
    ASSERT_TRUE(held.probe.WaitFired());
    // The deleting thread returns once the callback has.
    for (int i = 0; i < 30000 && !result; ++i) {
        Sleep(1);
    }
    EXPECT_TRUE(result);
    m_clock.Advance(100);
    EXPECT_EQ(held.probe.calls, 1);
}

TEST_F(Timer, DeleteWithoutWaitingReportsTheRunningCallback) {
    HeldTimer held(m_clock);
    // FALSE with ERROR_IO_PENDING means that the timer is deleted while a callback still runs. The
    // ten periods that follow add no call.
    EXPECT_FALSE(DeleteTimerQueueTimer(held.queue, held.timer, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    m_clock.Advance(100);
    SetEvent(held.probe.release);
    ASSERT_TRUE(held.probe.WaitFired());
    EXPECT_EQ(held.probe.calls, 1);
}

TEST_F(Timer, DeleteWithAnEventSetsItWhenTheCallbackReturns) {
    HeldTimer held(m_clock);
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(DeleteTimerQueueTimer(held.queue, held.timer, done));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    // A zero timeout only looks at the event, which must not be set while the callback is held.
    EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_TIMEOUT);
    SetEvent(held.probe.release);
    EXPECT_EQ(WaitForSingleObject(done, kGuardMs), WAIT_OBJECT_0);
    EXPECT_EQ(held.probe.calls, 1);
    CloseHandle(done);
}

TEST_F(Timer, CallbackMayDeleteItsOwnQueueTimerWithWaiting) {
    Probe probe;
    probe.queue = CreateTimerQueue();
    ASSERT_TRUE(CreateTimerQueueTimer(&probe.timer, probe.queue, SelfDeletingCallback, &probe, 10, 10, 0));
    m_clock.Advance(10);
    ASSERT_TRUE(probe.WaitFired());
    // A callback that waited for its own end would never return, so the deletion has to succeed
    // without that wait.
    EXPECT_EQ(probe.deleteResult, TRUE);
    m_clock.Advance(100);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(DeleteTimerQueue(probe.queue));
}

TEST_F(Timer, DeletedQueueStopsItsTimersAndTakesNoMore) {
    Probe probe;
    const HANDLE queue = CreateTimerQueue();
    HANDLE first = nullptr;
    HANDLE second = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&first, queue, QueueCallback, &probe, 10, 0, 0));
    ASSERT_TRUE(CreateTimerQueueTimer(&second, queue, QueueCallback, &probe, 20, 20, 0));
    EXPECT_TRUE(DeleteTimerQueue(queue));
    m_clock.Advance(100);
    EXPECT_EQ(probe.calls, 0);
    HANDLE late = nullptr;
    EXPECT_FALSE(CreateTimerQueueTimer(&late, queue, QueueCallback, &probe, 10, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(DeleteTimerQueueTimer(queue, first, nullptr));
}

TEST_F(Timer, TimersKeepTheirRemainingTimeWhenTheClockIsSwitched) {
    Probe probe;
    const UINT id = timeSetEvent(100, 1, CountingCallback, reinterpret_cast<DWORD_PTR>(&probe), TIME_ONESHOT);
    // 60 of the 100 ms are used up, so 40 remain to run on the other clock.
    m_clock.Advance(60);
    platform::ManualClock other;
    // Moved before it is installed, so the jump is a different starting point and not elapsed
    // time.
    other.Advance(5000000);
    platform::InstallClock(&other);
    other.Advance(39);
    EXPECT_EQ(probe.calls, 0);
    other.Advance(1);
    EXPECT_TRUE(probe.WaitFired());
    // The local clock is destroyed when the test body ends, before TearDown runs, so it must be
    // replaced here.
    platform::InstallClock(&m_clock);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

// The real clock, with bounds far beyond what the timers need.
TEST(TimerRealClock, OneShotAndQueueTimersFire) {
    Probe oneShot;
    ASSERT_NE(timeSetEvent(1, 1, CountingCallback, reinterpret_cast<DWORD_PTR>(&oneShot), TIME_ONESHOT), 0u);
    EXPECT_TRUE(oneShot.WaitFired());

    Probe periodic;
    HANDLE timer = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&timer, nullptr, QueueCallback, &periodic, 0, 5, 0));
    for (int i = 0; i < 3; ++i) {
        // The event resets itself when a wait succeeds, so three successful waits need at least
        // three calls.
        EXPECT_TRUE(periodic.WaitFired());
    }
    // Waiting here keeps a late callback from using the Probe after it is destroyed.
    EXPECT_TRUE(DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE));
}

}  // namespace
