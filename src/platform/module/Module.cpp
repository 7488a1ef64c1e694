/*
 * Keeps one process-wide table from a library's base address to its loader handle and load count,
 * guarded by a mutex. Loading turns the Windows name into a Linux path, checks that a regular file
 * is there, opens it and enters it in the table. Symbol lookup and freeing accept only addresses
 * found in that table, and the last free removes the entry and closes the handle.
 */
#include "platform/module/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

#include "platform/base/LastError.h"
#include "platform/file/Path.h"

namespace {

struct LoadedLibrary {
    void* handle = nullptr;
    int count = 0;
};

std::mutex g_libraryLock;
// Base address -> loader handle and the loads not yet freed.
std::map<HMODULE, LoadedLibrary>& Libraries() {
    // Built on first use, so a library loaded while other static objects are still being
    // constructed finds the table ready.
    static std::map<HMODULE, LoadedLibrary> libraries;
    return libraries;
}

thread_local std::string t_lastLoaderError;

bool EndsWithDll(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    const std::string tail = path.substr(path.size() - 4);
    // Setting bit 0x20 lowers an ASCII letter: 'D' (0x44) becomes 'd' (0x64).
    return tail[0] == '.' && (tail[1] | 0x20) == 'd' && (tail[2] | 0x20) == 'l' && (tail[3] | 0x20) == 'l';
}

HMODULE BaseAddressOf(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        return nullptr;
    }
    // For a library linked at address zero, the usual case, the load offset in l_addr is its base
    // address.
    return reinterpret_cast<HMODULE>(map->l_addr);
}

}  // namespace

namespace platform {

std::string LinuxLibraryFile(const std::string& resolvedPath) {
    if (!EndsWithDll(resolvedPath)) {
        return resolvedPath;
    }
    const std::size_t slash = resolvedPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : resolvedPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? resolvedPath : resolvedPath.substr(slash + 1);
    return folder + "lib" + name.substr(0, name.size() - 4) + ".so";
}

std::string PlainExportName(const char* procName) {
    const std::string name = procName != nullptr ? procName : "";
    if (name.empty() || name[0] != '?') {
        return name;
    }
    // For "?Open@@YAXXZ" the first '@' is at 5, so four characters from 1 on give "Open".
    const std::size_t at = name.find('@');
    return name.substr(1, at == std::string::npos ? std::string::npos : at - 1);
}

std::string LastLoaderError() {
    return t_lastLoaderError;
}

}  // namespace platform

HMODULE LoadLibraryW(LPCWSTR fileName) {
    // Cleared first, so text found after a failure belongs to this call; a missing file leaves it
    // empty.
    t_lastLoaderError.clear();
    if (fileName == nullptr || *fileName == L'\0') {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The Windows name is resolved first (folders and case), then mapped to
    // the Linux file beside it, whose own spelling is resolved again.
    const std::string file = platform::ResolvePath(
        platform::FromUtf8(platform::LinuxLibraryFile(platform::ResolvePath(fileName))));
    struct stat status {};
    if (file.find('/') == std::string::npos || stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        // A bare name would send dlopen searching the system's folders.
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = dlerror();
        t_lastLoaderError = text != nullptr ? text : "";
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    const HMODULE module = BaseAddressOf(handle);
    std::lock_guard lock(g_libraryLock);
    // A first load gets a fresh entry here, told by its null handle.
    LoadedLibrary& loaded = Libraries()[module];
    if (loaded.handle != nullptr) {
        dlclose(handle);  // the loader counted it too; one count per entry
    } else {
        loaded.handle = handle;
    }
    ++loaded.count;
    return module;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
    void* handle = nullptr;
    {
        std::lock_guard lock(g_libraryLock);
        const auto found = Libraries().find(module);
        if (found == Libraries().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        handle = found->second.handle;
    }
    const std::string name = platform::PlainExportName(procName);
    void* symbol = name.empty() ? nullptr : dlsym(handle, name.c_str());
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    void* handle = nullptr;
    {
        std::lock_guard lock(g_libraryLock);
        const auto found = Libraries().find(module);
        if (found == Libraries().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--found->second.count > 0) {
            return TRUE;
        }
        handle = found->second.handle;
        // The entry goes before the library does, so a new load at the same address never meets
        // the old handle. dlclose runs after the lock is released, as the library's destructors
        // may call back into these functions and the mutex is not recursive.
        Libraries().erase(found);
    }
    dlclose(handle);
    return TRUE;
}
