#pragma once
// Loading shared libraries the Windows way, over dlopen. A library's Windows
// file name maps to its Linux file in the same folder ("QXQuote.dll" is
// "libQXQuote.so"); a name that is already a Linux file name is used as
// given. Libraries are bound at once (RTLD_NOW), so a missing symbol fails the
// load instead of a later call. A module handle is the library's base
// address, as GetModuleFileNameW and the version functions expect it.
// Export names given decorated ("?Name@@...") are looked up by their plain
// name, which is how the shell's libraries export them.

#include <string>

#include "platform/base/WinDef.h"
#include "platform/system/ModuleFileName.h"

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;

using FARPROC = void (*)();

// The library's handle, or null with ERROR_MOD_NOT_FOUND (no such file) or
// ERROR_BAD_EXE_FORMAT (a file the loader refused; the loader's text goes to
// platform::LastLoaderError). Loading a loaded library again counts it once
// more.
HMODULE LoadLibraryW(LPCWSTR fileName);
// The export's address, or null with ERROR_PROC_NOT_FOUND (or
// ERROR_INVALID_HANDLE for a handle that no LoadLibraryW gave).
FARPROC GetProcAddress(HMODULE module, const char* procName);
// Drops one count of the library; unloads it at the last. FALSE with
// ERROR_INVALID_HANDLE for a handle that no LoadLibraryW gave.
BOOL FreeLibrary(HMODULE module);

namespace platform {

// The Linux file a Windows library name stands for: "<folder>/lib<stem>.so"
// for a name ending in ".dll" (any case), the name itself otherwise.
std::string LinuxLibraryFile(const std::string& resolvedPath);
// The plain symbol of an export name: the part between "?" and the first
// "@" of a decorated name, the name itself otherwise.
std::string PlainExportName(const char* procName);
// The loader's text of the last failed LoadLibraryW of this thread.
std::string LastLoaderError();

}  // namespace platform
