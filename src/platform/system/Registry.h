#pragma once
// The registry reads of the shell, answered without a registry. Two sources:
//
// - Values that describe this machine come from the system itself:
//   HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Cryptography" "MachineGuid"
//   (ReadMachineGuid of MachineIdentity.h) and
//   "HARDWARE\DESCRIPTION\System\CentralProcessor\0" "ProcessorNameString"
//   and "~MHz" (ReadProcessorFacts of SystemFacts.h).
// - Any other value is read from the user's store, an ini file at
//   $XDG_CONFIG_HOME/lumora/registry.ini (~/.config/lumora/registry.ini when
//   the variable is unset): one section per key, named by its full path
//   ("HKEY_CURRENT_USER\Software\..."), one entry per value; "dword:" and
//   eight hexadecimal digits make a REG_DWORD, anything else a REG_SZ.
//
// Key paths and value names compare ignoring case. Keys open for reading
// only. Sizes are in bytes of this platform's wchar_t (4 bytes), so a buffer
// of N wide characters holds the same text as on Windows.

#include <string>

#include "platform/base/WinDef.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using LPDWORD = DWORD*;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

// Opens the key below an open or predefined key. ERROR_FILE_NOT_FOUND when
// neither source has the key or a key below it; ERROR_ACCESS_DENIED for any
// right beyond reading.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// The value's type and data. With no data buffer, the size needed; with a
// buffer too small, ERROR_MORE_DATA and the size needed.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize);
LSTATUS RegCloseKey(HKEY key);

namespace platform {

// The user's store file; empty when there is no home folder to put it in.
std::string RegistryStorePath();
// Reads the store from another file; an empty path restores the default.
void SetRegistryStoreForTesting(const std::string& path);

}  // namespace platform
