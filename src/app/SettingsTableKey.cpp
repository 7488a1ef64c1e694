/*
 * Supplies the key and IV of the settings table: built-in defaults, each of which an ini file may
 * replace with a value in hex digits. ReadSettingsTableKey starts from the defaults and lets
 * ReadOneSetting overwrite one part at a time, reading the text and parsing it. A missing or
 * malformed value leaves the default in place, so a caller always gets a complete pair.
 */
#include "app/SettingsTableKey.h"

#include "app/AppFolder.h"
#include "app/Log_File.h"
#include "app/StringUtil.h"
#include "platform/profile/Profile.h"

namespace {

// The character codes of "q7Vt2#Lm9xRp4sKe" and "H3wZ8!nB5cYd1gTf".
constexpr SettingsTableKeyBytes kShippedKey = {'q', '7', 'V', 't', '2', '#', 'L', 'm',
                                               '9', 'x', 'R', 'p', '4', 's', 'K', 'e'};
// Belongs with kShippedKey, yet the ini file can replace either one without the other.
constexpr SettingsTableKeyBytes kShippedIv = {'H', '3', 'w', 'Z', '8', '!', 'n', 'B',
                                              '5', 'c', 'Y', 'd', '1', 'g', 'T', 'f'};

int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    // No digit has a negative value, so -1 marks any other character.
    return -1;
}

// An empty value keeps the default silently; a malformed one keeps it with a warning that names
// the setting but not its content.
void ReadOneSetting(const CString& iniPath, const wchar_t* name, SettingsTableKeyBytes& bytes) {
    const CString value = ReadSettingsTableKeySetting(iniPath, name);
    if (value.IsEmpty()) {
        return;
    }
    if (!ParseSettingsTableKeyHex(value, bytes)) {
        WriteLog(FormatCString(L"Settings table %s in [%s] of %s is not 32 hex digits, the default is used",
                               name, kSettingsTableSection, iniPath.GetString()),
                 LogWarning);
    }
}

}  // namespace

SettingsTableKey DefaultSettingsTableKey() {
    return SettingsTableKey{kShippedKey, kShippedIv};
}

bool ParseSettingsTableKeyHex(const CString& hex, SettingsTableKeyBytes& bytes) {
    CString digits = hex;
    digits.Trim();
    // Parsed into a local copy so that a bad digit halfway leaves the caller's bytes untouched.
    SettingsTableKeyBytes parsed{};
    // Two digits per byte, counted after trimming; a space or separator between digits makes the
    // text fail.
    if (digits.GetLength() != static_cast<int>(parsed.size() * 2)) {
        return false;
    }
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const int high = HexDigitValue(digits[static_cast<int>(2 * i)]);
        const int low = HexDigitValue(digits[static_cast<int>(2 * i + 1)]);
        if (high < 0 || low < 0) {
            return false;
        }
        // The first digit is the high half: "3F" gives 3 * 16 + 15 = 63.
        parsed[i] = static_cast<BYTE>(high * 16 + low);
    }
    bytes = parsed;
    return true;
}

CString ReadSettingsTableKeySetting(const CString& iniPath, const wchar_t* setting) {
    // A value is cut at 127 characters, well above the 32 digits a valid one has.
    wchar_t value[128] = {};
    GetPrivateProfileStringW(kSettingsTableSection, setting, L"", value, static_cast<DWORD>(std::size(value)),
                             iniPath.GetString());
    return CString(value);
}

SettingsTableKey ReadSettingsTableKey(const CString& iniPath) {
    SettingsTableKey key = DefaultSettingsTableKey();
    ReadOneSetting(iniPath, kSettingsTableKeySetting, key.key);
    ReadOneSetting(iniPath, kSettingsTableIvSetting, key.iv);
    return key;
}

CString GetSystemSettingPath() {
    return GetAppFolder() + L"\\SYS\\SET\\SystemSetting.ini";
}
