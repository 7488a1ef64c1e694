/*
 * Turns text files under /etc and /proc into typed facts and fills the Windows records from them.
 * A reader fetches a whole file through ReadSystemFile, cuts it into lines and fields that are
 * views into that text, and converts the ones it keeps, so the text must stay alive while it is
 * parsed. Where a file gives nothing usable, the fallbacks are uname, sysconf and gethostname,
 * which describe the running machine whatever system root is set. Nothing is cached: a new call
 * reads the files again.
 */
#include "platform/system/SystemFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"
#include "platform/system/SystemRoot.h"

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

// Returns a view into the caller's text, not a copy. Text that is empty or all blanks gives an
// empty view.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Views into the text, without their newlines. A final newline adds no empty line: "a\nb\n" gives
// "a" and "b", while "a\n\nb" keeps the empty line in the middle.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// One "key <sep> value" line, both sides trimmed; false without a separator.
bool SplitField(std::string_view line, char separator, std::string_view& key, std::string_view& value) {
    // Only the first separator splits, so later ones stay in the value: "A=b=c" gives "A" and
    // "b=c".
    const std::size_t at = line.find(separator);
    if (at == std::string_view::npos) {
        return false;
    }
    key = Trim(line.substr(0, at));
    value = Trim(line.substr(at + 1));
    return true;
}

// An os-release value as the shell would read it: double quotes allow the
// escapes \" \\ \$ \`, single quotes take everything literally, a bare value
// is taken as it stands.
std::string UnquoteShellValue(std::string_view value) {
    if (value.size() >= 1 && value.front() == '\'') {
        // The text starts at index 1, hence the count of end - 1: in 'ab' the closing quote is at
        // 3, which leaves 2 characters. Without a closing quote the rest of the value is taken.
        const std::size_t end = value.find('\'', 1);
        return std::string(value.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    }
    if (value.empty() || value.front() != '"') {
        return std::string(value);
    }
    std::string text;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            break;
        }
        // Before any other character the backslash is ordinary text and is kept, as is one at the
        // very end of the value.
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == '"' || next == '\\' || next == '$' || next == '`') {
                text += next;
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

// The leading decimal number of the text, or nothing.
std::optional<unsigned long> LeadingNumber(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
        // Where unsigned long has 64 bits, 4294967295 passes and 4294967296 gives nothing, so the
        // caller's cast to DWORD loses no digits.
        if (value > 0xFFFFFFFFul) {
            return std::nullopt;
        }
    }
    return value;
}

// sysconf reports failure as -1; the fallback of 1 keeps that from becoming a huge count in the
// cast.
DWORD OnlineProcessorCount() {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<DWORD>(count) : 1;
}

ULONGLONG PageSize() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<ULONGLONG>(size) : 4096;
}

// The field name must match exactly, case included. The first line that matches decides: if its
// value is malformed the result is nothing, and later lines are not tried.
std::optional<ULONGLONG> MeminfoBytes(std::string_view field) {
    const auto text = ReadSystemFile("/proc/meminfo", 1 << 20);
    if (!text) {
        return std::nullopt;
    }
    for (const std::string_view line : Lines(*text)) {
        std::string_view key;
        std::string_view value;
        if (!SplitField(line, ':', key, value) || key != field) {
            continue;
        }
        // "16318480 kB"; the kernel always counts in kB.
        const std::size_t digits = value.find_first_not_of("0123456789");
        // For "16318480 kB" digits is 8, the number is "16318480" and the unit "kB". A value of
        // digits alone has an empty unit and is refused below.
        const std::string_view number = value.substr(0, digits);
        const std::string_view unit =
            digits == std::string_view::npos ? std::string_view() : Trim(value.substr(digits));
        // Fifteen digits keep the number below 10^15, so the product with 1024 stays near 10^18 at
        // most and fits 64 bits.
        if (number.empty() || number.size() > 15 || !(unit == "kB" || unit == "KB" || unit == "kb")) {
            return std::nullopt;
        }
        // The view is copied into a string because strtoull needs a terminator. 16318480 kB
        // becomes 16710123520 bytes.
        return std::strtoull(std::string(number).c_str(), nullptr, 10) * 1024ull;
    }
    return std::nullopt;
}

std::string MachineName() {
    struct utsname names;
    return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
}

struct ProcessorKind {
    WORD architecture;
    DWORD type;
};

// Matches the machine names of uname exactly. An unlisted name, or the empty one MachineName
// returns when uname fails, falls through to the unknown architecture.
ProcessorKind KindOfMachine(const std::string& machine) {
    if (machine == "x86_64") {
        return {PROCESSOR_ARCHITECTURE_AMD64, PROCESSOR_AMD_X8664};
    }
    if (machine == "i386") {
        return {PROCESSOR_ARCHITECTURE_INTEL, PROCESSOR_INTEL_386};
    }
    if (machine == "i486") {
        return {PROCESSOR_ARCHITECTURE_INTEL, PROCESSOR_INTEL_486};
    }
    if (machine == "i586" || machine == "i686") {
        return {PROCESSOR_ARCHITECTURE_INTEL, PROCESSOR_INTEL_PENTIUM};
    }
    if (machine == "ia64") {
        return {PROCESSOR_ARCHITECTURE_IA64, PROCESSOR_INTEL_IA64};
    }
    if (machine == "aarch64") {
        return {PROCESSOR_ARCHITECTURE_ARM64, 0};
    }
    return {PROCESSOR_ARCHITECTURE_UNKNOWN, 0};
}

template <typename Record>
BOOL FillVersionRecord(Record* info) {
    // Both GetVersionExW overloads come through here, and sizeof(Record) is the size of the one
    // the caller chose, so a size field set for the other record is refused. A refused record is
    // left unwritten. Fields that only the longer record has are the overload's own work.
    if (!info || info->dwOSVersionInfoSize != sizeof(Record)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const KernelVersion kernel = ReadKernelVersion();
    info->dwMajorVersion = kernel.major;
    info->dwMinorVersion = kernel.minor;
    info->dwBuildNumber = kernel.patch;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = L'\0';
    return TRUE;
}

}  // namespace

OsRelease ReadOsRelease() {
    auto text = ReadSystemFile("/etc/os-release", 1 << 16);
    // The second file is tried only when the first cannot be read, not when the first lacks a
    // field.
    if (!text) {
        text = ReadSystemFile("/usr/lib/os-release", 1 << 16);
    }
    OsRelease release;
    if (!text) {
        return release;
    }
    for (const std::string_view rawLine : Lines(*text)) {
        const std::string_view line = Trim(rawLine);
        std::string_view key;
        std::string_view value;
        if (line.empty() || line.front() == '#' || !SplitField(line, '=', key, value)) {
            continue;
        }
        // Keys match exactly and other keys are skipped. A key set twice keeps its last value, as
        // it would in a shell.
        std::wstring* field = key == "PRETTY_NAME"  ? &release.prettyName
                              : key == "NAME"       ? &release.name
                              : key == "VERSION_ID" ? &release.versionId
                                                    : nullptr;
        if (field) {
            *field = FromUtf8(UnquoteShellValue(value));
        }
    }
    return release;
}

// Counts every "processor" line but keeps the first model name and the first usable clock rate. A
// rate that does not parse leaves the field empty, so the next processor's line gets its turn.
ProcessorFacts ReadProcessorFacts() {
    ProcessorFacts facts;
    if (const auto text = ReadSystemFile("/proc/cpuinfo")) {
        for (const std::string_view line : Lines(*text)) {
            std::string_view key;
            std::string_view value;
            if (!SplitField(line, ':', key, value)) {
                continue;
            }
            if (key == "processor") {
                ++facts.logicalCount;
            } else if (key == "model name" && !facts.modelName) {
                facts.modelName = FromUtf8(value);
            } else if (key == "cpu MHz" && !facts.megahertz) {
                char* end = nullptr;
                const std::string number(value);
                // strtod sets errno on a range error but does not clear it on success, so an old
                // value must go first.
                errno = 0;
                const double mhz = std::strtod(number.c_str(), &end);
                // The end checks refuse empty text and trailing characters. The bounds refuse NaN
                // and infinity too, and keep the rounded number within a DWORD: "2394.454" gives
                // 2394.
                if (errno == 0 && end != number.c_str() && *end == '\0' && mhz >= 0 && mhz < 1e9) {
                    facts.megahertz = static_cast<DWORD>(std::lround(mhz));
                }
            }
        }
    }
    // Reached when the file cannot be read and also when it has no "processor" lines.
    if (facts.logicalCount == 0) {
        facts.logicalCount = OnlineProcessorCount();
    }
    return facts;
}

std::optional<ULONGLONG> ReadMemTotalBytes() {
    return MeminfoBytes("MemTotal");
}

KernelVersion ReadKernelVersion() {
    std::string release;
    if (const auto text = ReadSystemFile("/proc/sys/kernel/osrelease", 4096)) {
        release = std::string(Trim(*text));
    }
    // An empty file counts as missing here, so uname is asked in both cases.
    if (release.empty()) {
        struct utsname names;
        if (::uname(&names) == 0) {
            release = names.release;
        }
    }
    KernelVersion version;
    DWORD* parts[] = {&version.major, &version.minor, &version.patch};
    std::string_view rest = release;
    // Only a dot directly after a number leads on to the next part. "6.1.0-18-amd64" yields 6,
    // then 1 from "1.0-18-amd64", then 0 from "0-18-amd64"; "6.8-rc1" stops at the hyphen and
    // leaves patch at 0.
    for (DWORD* part : parts) {
        const auto number = LeadingNumber(rest);
        if (!number) {
            break;
        }
        *part = static_cast<DWORD>(*number);
        const std::size_t dot = rest.find_first_not_of("0123456789");
        if (dot == std::string_view::npos || rest[dot] != '.') {
            break;
        }
        rest.remove_prefix(dot + 1);
    }
    return version;
}

}  // namespace platform

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    return platform::FillVersionRecord(info);
}

BOOL GetVersionExW(OSVERSIONINFOEXW* info) {
    // This check must come first: after a failure info may be null, so the fields below cannot be
    // touched.
    if (!platform::FillVersionRecord(info)) {
        return FALSE;
    }
    info->wServicePackMajor = 0;
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0;
    info->wProductType = VER_NT_WORKSTATION;
    info->wReserved = 0;
    return TRUE;
}

void GetSystemInfo(SYSTEM_INFO* info) {
    if (!info) {
        return;
    }
    *info = SYSTEM_INFO{};
    const platform::ProcessorKind kind = platform::KindOfMachine(platform::MachineName());
    info->wProcessorArchitecture = kind.architecture;
    info->dwProcessorType = kind.type;
    info->dwPageSize = static_cast<DWORD>(platform::PageSize());
    // Linux places mappings on page boundaries, so the page size serves as the granularity as
    // well.
    info->dwAllocationGranularity = info->dwPageSize;
    info->dwNumberOfProcessors = platform::ReadProcessorFacts().logicalCount;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *status = MEMORYSTATUSEX{};
    // The reset above also cleared the size the caller had set, so it is put back.
    status->dwLength = sizeof(MEMORYSTATUSEX);
    const auto total = platform::ReadMemTotalBytes();
    if (total && *total > 0) {
        status->ullTotalPhys = *total;
    } else {
        // Second source for the total: 4194304 pages of 4096 bytes make 17179869184 bytes. If this
        // fails too, the total is 0 and the call still returns TRUE.
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        status->ullTotalPhys = pages > 0 ? static_cast<ULONGLONG>(pages) * platform::PageSize() : 0;
    }
    return TRUE;
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string host;
    if (const auto file = platform::ReadSystemFile("/proc/sys/kernel/hostname", 4096))
        host = std::string(platform::Trim(*file));
    if (host.empty()) {
        // The zeroed array is one byte longer than the length given to gethostname, so the name
        // stays terminated even when it is cut.
        char name[256] = {};
        if (::gethostname(name, sizeof(name) - 1) == 0)
            host = name;
    }
    // "desk.lan" becomes "desk". Without a dot, find returns npos and substr keeps the whole name.
    host = host.substr(0, host.find('.'));
    const std::wstring name = platform::FromUtf8(host);
    // For "desk" *size must be at least 5; it becomes 5 on failure and 4 on success. A null buffer
    // takes the failure path whatever the size, so a caller can ask for the length first.
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    name.copy(buffer, name.size());
    buffer[name.size()] = L'\0';
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}
