/*
 * Gathers facts about the running system and the program's modules from the platform layer's
 * Windows-style calls and the os-release data. CreateSystemInfo makes a CSystemInfo and runs its
 * Init, which goes through ReadVersionRecord; the other functions stand alone and keep no state. A
 * failed version lookup returns an empty string, whereas GetCpuInfo leaves the caller's variables
 * as they were, so callers should set those first.
 */
#include "core/system/SystemInfo.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/system/Registry.h"
#include "platform/system/VersionInfo.h"

namespace {

// Linux paths run longer than Windows ones; a cut name would find no
// version.
constexpr DWORD kModuleNameLength = 4096;

CString ProcessorTypeText(DWORD processorType) {
    switch (processorType) {
        case PROCESSOR_INTEL_386:
            return L"Intel 386 processor";
        case PROCESSOR_INTEL_486:
            return L"Intel 486 Processor";
        case PROCESSOR_INTEL_PENTIUM:
            return L"Intel Pentium Processor";
        case PROCESSOR_INTEL_IA64:
            return L"Intel IA64 Processor";
        case PROCESSOR_AMD_X8664:
            return L"AMD X8664 Processor";
        default:
            return L"未知";
    }
}

// Reads the version record, extended if possible; true when the extended
// record was read.
bool ReadVersionRecord(OSVERSIONINFOEXW& record) {
    // Clearing first matters for the fallback below, which fills only the basic fields and leaves
    // the service-pack numbers at zero.
    record = OSVERSIONINFOEXW{};
    record.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (GetVersionExW(&record)) {
        return true;
    }
    // The size member tells GetVersionExW which structure it was given, so the retry needs a real
    // basic record with its own size.
    OSVERSIONINFOW basic;
    basic.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (GetVersionExW(&basic)) {
        record.dwMajorVersion = basic.dwMajorVersion;
        record.dwMinorVersion = basic.dwMinorVersion;
        record.dwBuildNumber = basic.dwBuildNumber;
        record.dwPlatformId = basic.dwPlatformId;
        std::copy(std::begin(basic.szCSDVersion), std::end(basic.szCSDVersion),
                  std::begin(record.szCSDVersion));
    }
    return false;
}

}  // namespace

void CSystemInfo::Init() {
    // The basic record carries no service-pack number, so after the fallback the text stays empty
    // instead of reading "Service Pack 0".
    if (ReadVersionRecord(m_osvi)) {
        m_strServicePack.Format(L"Service Pack %d", static_cast<int>(m_osvi.wServicePackMajor));
    }
}

std::shared_ptr<CSystemInfo> CreateSystemInfo() {
    auto info = std::make_shared<CSystemInfo>();
    info->Init();
    return info;
}

CString GetProductVersion(HMODULE module) {
    // Zero-filled, so the name reads as an empty string if the call below writes nothing.
    std::vector<wchar_t> fileName(kModuleNameLength, L'\0');
    GetModuleFileNameW(module, fileName.data(), kModuleNameLength);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(fileName.data(), &handle);
    if (size == 0) {
        return CString();
    }
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(fileName.data(), handle, size, block.data())) {
        return CString();
    }
    LPVOID translation = nullptr;
    UINT length = 0;
    // For this query the length is in bytes; one language and code page pair takes two WORDs.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &length) ||
        length < 2 * sizeof(WORD)) {
        return CString();
    }
    // Only the first pair is used, even when the module lists several translations. Copying it out
    // avoids relying on the alignment of the block.
    WORD pair[2];
    std::memcpy(pair, translation, sizeof pair);
    CString query;
    // The pair 0x0409, 0x04B0 gives \StringFileInfo\040904b0\ProductVersion; the zero padding is
    // needed to match the table's eight-digit name.
    query.Format(L"\\StringFileInfo\\%04x%04x\\ProductVersion", pair[0], pair[1]);
    LPVOID text = nullptr;
    if (!VerQueryValueW(block.data(), query, &text, &length) || length == 0) {
        return CString();
    }
    // The text points into block, so it is copied into the result before block is freed.
    return CString(static_cast<const wchar_t*>(text));
}

void GetOsName(CString& name, CString& version) {
    const platform::OsRelease release = platform::ReadOsRelease();
    if (!release.prettyName.empty()) {
        name = release.prettyName.c_str();
    } else if (!release.name.empty()) {
        // NAME "Debian" with VERSION_ID "12" gives "Debian 12".
        name = release.name.c_str();
        if (!release.versionId.empty()) {
            name += L" ";
            name += release.versionId.c_str();
        }
    } else {
        name = L"Linux";
    }
    version = release.versionId.c_str();
}

void GetCpuInfo(CString& name, CString& type, DWORD& count, DWORD& megahertz) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ,
                      &key) != ERROR_SUCCESS) {
        return;
    }
    // Fifty characters, terminator included: a longer name is not taken.
    wchar_t text[50] = {};
    DWORD valueType = REG_NONE;
    DWORD size = sizeof text;
    if (RegQueryValueExW(key, L"ProcessorNameString", nullptr, &valueType, reinterpret_cast<LPBYTE>(text),
                         &size) == ERROR_SUCCESS &&
        valueType == REG_SZ) {
        name = text;
    }
    DWORD clock = 0;
    // The first query overwrote size with the length of the name, so it must be set again for this
    // value.
    size = sizeof clock;
    if (RegQueryValueExW(key, L"~MHz", nullptr, &valueType, reinterpret_cast<LPBYTE>(&clock), &size) ==
            ERROR_SUCCESS &&
        valueType == REG_DWORD && size == sizeof clock) {
        megahertz = clock;
    }
    RegCloseKey(key);

    // The count and type come from this call, not from the registry, yet they are set only if the
    // key above could be opened.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    count = info.dwNumberOfProcessors;
    type = ProcessorTypeText(info.dwProcessorType);
}

void GetMemorySize(CString& text) {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    // Whole megabytes of 1024 * 1024 bytes, rounded down: 8589934592 bytes gives "8192 MB".
    text.Format(L"%d MB", static_cast<int>(status.ullTotalPhys / 1048576));
}

bool IsWindows10OrLater() {
    return true;
}
