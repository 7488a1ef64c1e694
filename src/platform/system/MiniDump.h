#pragma once
// Crash dumps in the standard minidump format, written by a helper process
// from a crashed (stopped) process: system information, every thread with its
// registers and stack memory, the loaded modules with their build ids, the
// exception (signal, code and address) and the Linux maps, status, command
// line and auxiliary vector. This is the stand-in for MiniDumpWriteDump.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform {

// What the crashed thread reports about itself: the signal and the register
// set the kernel saved when the signal arrived (the thread's own registers are
// those of its handler by the time the helper reads them).
struct CrashRequest {
    uint32_t magic = 0;
    int32_t pid = 0;
    int32_t tid = 0;
    int32_t signo = 0;
    int32_t code = 0;
    uint64_t faultAddress = 0;
    // General registers in the kernel's signal-frame order (REG_R8 ... REG_CR2).
    int64_t gregs[23] = {};
    bool haveContext = false;
    // The application's note for its report (see SetCrashNote), zero-terminated.
    char note[4096] = {};
};

inline constexpr uint32_t kCrashRequestMagic = 0x4c4d4352;  // "RCML"

// Writes the dump of the process to `path` (created with mode 0600). The
// threads are stopped with ptrace while they are read and let go afterwards.
// False (with the reason in `error`) when the process cannot be read or the
// file cannot be written.
bool WriteMinidump(pid_t pid, const CrashRequest& request, const std::string& path, std::string& error);

// The exception stream of a dump: the signal number (the "exception code")
// and the fault address. False when the file is no minidump or has no
// exception stream.
bool ReadMinidumpException(const std::string& path, uint32_t& code, uint64_t& address);

}  // namespace platform
