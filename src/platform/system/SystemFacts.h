#pragma once
// What the running system says about itself: the OS release, the kernel
// version, the processor and the memory, read from /etc, /proc and uname
// (under the root of SystemRoot.h), and the Windows queries the shell makes
// for them (GetVersionExW, GetSystemInfo, GlobalMemoryStatusEx) answered
// from those facts.

#include <optional>
#include <string>

#include "platform/base/WinDef.h"

namespace platform {

// Fields of the os-release file (/etc/os-release, else /usr/lib/os-release);
// a field the file does not set is empty.
struct OsRelease {
    std::wstring prettyName;  // PRETTY_NAME
    std::wstring name;        // NAME
    std::wstring versionId;   // VERSION_ID
};
OsRelease ReadOsRelease();

// The processor as /proc/cpuinfo describes its first entry.
struct ProcessorFacts {
    std::optional<std::wstring> modelName;  // "model name"; absent on some architectures
    std::optional<DWORD> megahertz;         // "cpu MHz", rounded
    DWORD logicalCount = 0;                 // "processor" entries, else the online count
};
ProcessorFacts ReadProcessorFacts();

// MemTotal of /proc/meminfo in bytes; nothing when the line is missing or
// malformed.
std::optional<ULONGLONG> ReadMemTotalBytes();

// The kernel release (/proc/sys/kernel/osrelease, else uname) as three
// numbers: "6.1.0-18-amd64" gives 6, 1, 0.
struct KernelVersion {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD patch = 0;
};
KernelVersion ReadKernelVersion();

}  // namespace platform

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_SERVER = 3;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    WCHAR szCSDVersion[128] = {};
};

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    WCHAR szCSDVersion[128] = {};
    WORD wServicePackMajor = 0;
    WORD wServicePackMinor = 0;
    WORD wSuiteMask = 0;
    BYTE wProductType = 0;
    BYTE wReserved = 0;
};

// The running system's version record: the kernel release as major, minor
// and build numbers, the NT platform id (the modern family), no service
// pack, a workstation. The size field must be set to the record's size;
// otherwise FALSE with ERROR_INVALID_PARAMETER.
BOOL GetVersionExW(OSVERSIONINFOW* info);
BOOL GetVersionExW(OSVERSIONINFOEXW* info);

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_IA64 = 6;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;
constexpr DWORD PROCESSOR_INTEL_386 = 386;
constexpr DWORD PROCESSOR_INTEL_486 = 486;
constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;
constexpr DWORD PROCESSOR_INTEL_IA64 = 2200;
constexpr DWORD PROCESSOR_AMD_X8664 = 8664;

// Filled: architecture, page size and allocation granularity, the logical
// processor count and the processor type (0 for a machine Windows has no
// type number for). The other fields are zero.
struct SYSTEM_INFO {
    WORD wProcessorArchitecture = 0;
    WORD wReserved = 0;
    DWORD dwPageSize = 0;
    LPVOID lpMinimumApplicationAddress = nullptr;
    LPVOID lpMaximumApplicationAddress = nullptr;
    DWORD_PTR dwActiveProcessorMask = 0;
    DWORD dwNumberOfProcessors = 0;
    DWORD dwProcessorType = 0;
    DWORD dwAllocationGranularity = 0;
    WORD wProcessorLevel = 0;
    WORD wProcessorRevision = 0;
};
void GetSystemInfo(SYSTEM_INFO* info);

// Filled: the total physical memory (MemTotal, else the page count times the
// page size). The other fields are zero. dwLength must be set to the record's
// size; otherwise FALSE with ERROR_INVALID_PARAMETER.
struct MEMORYSTATUSEX {
    DWORD dwLength = 0;
    DWORD dwMemoryLoad = 0;
    ULONGLONG ullTotalPhys = 0;
    ULONGLONG ullAvailPhys = 0;
    ULONGLONG ullTotalPageFile = 0;
    ULONGLONG ullAvailPageFile = 0;
    ULONGLONG ullTotalVirtual = 0;
    ULONGLONG ullAvailVirtual = 0;
    ULONGLONG ullAvailExtendedVirtual = 0;
};
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

// The computer's name: the host name (/proc/sys/kernel/hostname under the
// system root, else gethostname) up to its first ".". size holds the buffer's
// length in characters; on success it receives the name's length without the
// terminator. A buffer too small gives FALSE with ERROR_BUFFER_OVERFLOW and
// the length needed (with the terminator) in *size.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
