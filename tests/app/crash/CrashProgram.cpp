// A program that crashes on purpose, to check the crash handling end to end:
// "null" writes through a null pointer, "abort" aborts, "throw"
// leaves an exception uncaught, "thread" crashes on a
// second thread, "both" on two threads at once, "overflow-thread" and
// "overflow-timer" run out of stack on a thread and on a timer thread of the
// platform layer, "identity" crashes after the start-up's client identity and
// pending-dump check. It runs the crash helper mode like the shell does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/CrashReport.h"
#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "platform/sync/WaitableObject.h"
#include "platform/system/CrashHandler.h"
#include "platform/thread/Thread.h"
#include "platform/timer/MultimediaTimer.h"
#include "startup/ClientIdentity.h"

extern "C" {
// Named and kept out of line so that a backtrace shows them.
__attribute__((noinline, no_sanitize("undefined", "address"))) void LumoraCrashByNullWrite(
    volatile int* target) {
    *target = 42;
}
__attribute__((noinline)) void LumoraCrashByAbort() {
    std::abort();
}
__attribute__((noinline)) void LumoraCrashByThrow() {
    throw std::runtime_error("nobody catches this");
}
__attribute__((noinline)) void LumoraCrashOnWorkerThread() {
    LumoraCrashByNullWrite(nullptr);
}
// Deep enough to run out of any thread's stack; each frame hands its own
// down, so no call can reuse the frame before it.
volatile unsigned long g_lumoraDepth = ~0ul;
__attribute__((noinline, no_sanitize("address"))) unsigned long LumoraOverflowStack(unsigned long depth,
                                                                                    volatile char* previous) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(previous != nullptr ? previous[0] + 1 : 0);
    if (depth == 0)
        return static_cast<unsigned long>(frame[0]);
    return LumoraOverflowStack(depth - 1, frame) + static_cast<unsigned long>(frame[0]);
}
}

namespace {

DWORD WINAPI OverflowOnPlatformThread(LPVOID) {
    return static_cast<DWORD>(LumoraOverflowStack(g_lumoraDepth, nullptr));
}

void CALLBACK OverflowOnTimerThread(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    LumoraOverflowStack(g_lumoraDepth, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    int helperExit = 0;
    if (crashreport::RunCrashHelperMode(argc, argv, helperExit))
        return helperExit;
    // The crash filter as the shell installs it.
    StartupSeams seams;
    FillCrashSeams(seams);
    seams.installCrashFilter();
    RefreshCrashNote();
    const std::string how = argc > 1 ? argv[1] : "null";
    if (how == "null")
        LumoraCrashByNullWrite(nullptr);
    if (how == "abort")
        LumoraCrashByAbort();
    if (how == "throw")
        LumoraCrashByThrow();
    if (how == "both") {
        std::thread first(LumoraCrashOnWorkerThread);
        std::thread second(LumoraCrashOnWorkerThread);
        first.join();
        second.join();
    }
    if (how == "overflow-thread") {
        const HANDLE thread = CreateThread(nullptr, 0, OverflowOnPlatformThread, nullptr, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
    }
    if (how == "overflow-timer") {
        timeSetEvent(1, 1, OverflowOnTimerThread, 0, TIME_ONESHOT);
        for (;;)
            pause();
    }
    if (how == "identity") {
        // What the start-up has done before a crash: the client identity is
        // recorded and the pending-dump check has refreshed the report's note.
        InitClientIdentity();
        StartupSeams seams;
        FillCrashSeams(seams);
        const CrashInfoTable table{};
        seams.checkDumpList(&table);
        LumoraCrashByNullWrite(nullptr);
    }
    if (how == "thread") {
        std::thread worker(LumoraCrashOnWorkerThread);
        worker.join();
    }
    return 3;  // not a way to crash
}
