#pragma once
// The process's crash handling: fatal signals (a failed std::terminate ends
// in SIGABRT) are caught on an alternate stack by a handler that does only
// async-signal-safe work. It hands the signal and the saved registers to a
// helper process started at installation (this executable again, in helper
// mode, so nothing needs allocating at crash time), waits until the helper
// has read the process and made its report, then lets the signal end the
// process.

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/system/MiniDump.h"

namespace platform {

// The first argument that puts the executable in helper mode.
inline constexpr const char* kCrashHelperArgument = "--lumora-crash-helper";

// What the helper does with a crash of process `pid`; the crashed process
// waits until it returns.
using CrashReporter = std::function<void(pid_t pid, const CrashRequest& request)>;

// Starts the helper and installs the handlers (once per process). False with
// the reason when the helper cannot be started.
bool InstallCrashHandler(std::string& error);

// The text the handler hands to the helper with a crash (what the helper
// cannot learn from the process's files: who is signed in, where to report).
// Cut to 4095 bytes. Safe to call from any thread at any time.
void SetCrashNote(const std::string& note);

// Work that runs in this process when it crashes, on a thread of its own
// started now and waiting until then, in parallel with the helper's report
// (what only this process can do, such as closing records over its own
// connections). The crashing thread waits for it a bounded time
// (kCrashCompanionWaitMilliseconds) after the helper has answered. Set once;
// later calls are ignored. False when the thread cannot be started.
inline constexpr int kCrashCompanionWaitMilliseconds = 5000;
bool SetCrashCompanion(std::function<void()> work);

// True when the command line asks for helper mode.
bool IsCrashHelperInvocation(int argc, char** argv);

// The helper's life: waits for a crash report request of its parent (ending
// with 0 when the parent ends normally), runs the reporter and answers.
int RunCrashHelper(int argc, char** argv, const CrashReporter& reporter);

}  // namespace platform
