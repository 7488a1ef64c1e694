#pragma once
// Reading the program's SYS\SET\SystemSetting.ini, where the keys, magics and
// addresses the program carries are settings with compiled-in defaults.

#include <cstddef>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

// SYS\SET\SystemSetting.ini under the program folder.
CString GetSystemSettingPath();

// One value of the ini file, surrounding blanks trimmed; empty when absent.
CString ReadSystemSetting(const CString& iniPath, const wchar_t* section, const wchar_t* key);

// Exactly count bytes written as 2 x count hexadecimal digits (either case,
// surrounding blanks ignored). On failure the output is left unchanged.
bool ParseHexBytes(const CString& text, BYTE* bytes, std::size_t count);
