// A program that crashes on purpose, to check the crash handling end to end:
// "null" writes through a null pointer, "abort" aborts, "throw"
// leaves an exception uncaught, "thread" crashes on a
// second thread, "both" on two threads at once, "identity" after the start-up's
// client identity and pending-dump check. It runs the crash helper mode like the shell does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/CrashReport.h"
#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "platform/system/CrashHandler.h"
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
}

int main(int argc, char** argv) {
    int helperExit = 0;
    if (crashreport::RunCrashHelperMode(argc, argv, helperExit))
        return helperExit;
    std::string error;
    if (!platform::InstallCrashHandler(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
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
