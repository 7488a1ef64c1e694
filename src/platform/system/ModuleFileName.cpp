/*
 * Maps an address to the full path of the module that holds it and hands that path out through a
 * Windows-style buffer call. dladdr supplies the module's base and name; a null address, the
 * executable's own base or a missing name leads to /proc/self/exe instead. Failure travels up as
 * an empty string, which GetModuleFileNameW turns into a result of 0 and a last-error code.
 */
#include "platform/system/ModuleFileName.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"

namespace platform {
namespace {

std::string ExecutablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::string();
        }
        // readlink cuts a long path without an error, so a result that fills the buffer may be
        // incomplete. A path of 256 bytes is therefore read again with 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The loader names the executable by argv[0], which may be relative to a
// folder the process has since left; the executable is found by its base
// address instead.
const void* ExecutableBase() {
    const auto headers = reinterpret_cast<const void*>(getauxval(AT_PHDR));
    Dl_info info{};
    if (!headers || dladdr(headers, &info) == 0) {
        return nullptr;
    }
    return info.dli_fbase;
}

std::string SharedObjectPath(const char* loadedName) {
    std::filesystem::path path(loadedName);
    // absolute() puts the current folder in front and resolves no symbolic links; if it fails, the
    // loader's relative name is kept.
    if (path.is_relative()) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (!error) {
            path = absolute;
        }
    }
    return path.string();
}

}  // namespace

std::wstring ModuleFileName(const void* addressInModule) {
    if (!addressInModule) {
        return FromUtf8(ExecutablePath());
    }
    Dl_info info{};
    if (dladdr(addressInModule, &info) == 0 || !info.dli_fbase) {
        return std::wstring();
    }
    if (info.dli_fbase == ExecutableBase() || !info.dli_fname || info.dli_fname[0] == '\0') {
        return FromUtf8(ExecutablePath());
    }
    return FromUtf8(SharedObjectPath(info.dli_fname));
}

}  // namespace platform

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::wstring path = platform::ModuleFileName(module);
    if (path.empty()) {
        fileName[0] = L'\0';
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The size includes the terminator: a path of 10 characters needs 11. With size 10, 9
    // characters are copied and 10 is returned.
    if (path.size() >= size) {
        std::wmemcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::wmemcpy(fileName, path.data(), path.size());
    fileName[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
}
