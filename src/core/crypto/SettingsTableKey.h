#pragma once
// The key and vector of the settings tables (AES-128-CBC). They are settings,
// SYS\SET\SystemSetting.ini [DBQUERY] "KEY" and "IV", each 32 hexadecimal
// digits; the shipped values (two texts of 16 ASCII characters, whose
// character codes are the bytes) are compiled in as the defaults. The tool
// that encrypts the tables at build time reads the same settings, so the two
// always agree.

#include <array>

#include "core/system/SystemSetting.h"
#include "platform/base/WinDef.h"
#include "platform/string/String.h"

using SettingsTableKeyBytes = std::array<BYTE, 16>;

struct SettingsTableKey {
    SettingsTableKeyBytes key{};
    SettingsTableKeyBytes iv{};
};

inline constexpr const wchar_t* kSettingsTableSection = L"DBQUERY";
inline constexpr const wchar_t* kSettingsTableKeySetting = L"KEY";
inline constexpr const wchar_t* kSettingsTableIvSetting = L"IV";

// The shipped key and vector.
SettingsTableKey DefaultSettingsTableKey();

// Reads the key and vector from the given ini file. A missing value keeps
// the shipped one; a value that is not 32 hexadecimal digits is logged and
// the shipped one is kept.
SettingsTableKey ReadSettingsTableKey(const CString& iniPath);

// The text of one of the two settings ("KEY" or "IV"); empty when absent.
CString ReadSettingsTableKeySetting(const CString& iniPath, const wchar_t* setting);

// Parses 32 hexadecimal digits (either case, surrounding blanks ignored).
bool ParseSettingsTableKeyHex(const CString& hex, SettingsTableKeyBytes& bytes);
