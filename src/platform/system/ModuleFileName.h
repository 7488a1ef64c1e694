#pragma once
// The file name of a loaded module: the running executable, or the shared
// library (or executable) that holds a given address.

#include <string>

#include "platform/base/WinDef.h"

// As on Windows, a module handle is an address inside the module (its base
// address when it comes from the loader); a null handle names the executable.
using HMODULE = HANDLE;

namespace platform {

// Full path of the module that contains the address (the executable for a
// null address); empty when no loaded module contains it.
std::wstring ModuleFileName(const void* addressInModule);

}  // namespace platform

// Copies the module's full path into the buffer and returns its length without
// the terminator. A path that does not fit is cut to size - 1 characters and
// terminated; the result is then the size, with ERROR_INSUFFICIENT_BUFFER.
// Returns 0 with ERROR_INVALID_HANDLE when no module holds the address.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
