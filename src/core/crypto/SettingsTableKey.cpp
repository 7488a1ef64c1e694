/*
 * Starts from the compiled-in key and vector and lets the ini file replace each of them
 * separately. ReadSettingsTableKey hands each field to ReadOneSetting, which fetches the text and
 * parses it over the default already there.
 */
#include "core/crypto/SettingsTableKey.h"

#include "core/log/Log_File.h"
#include "core/system/SystemSetting.h"
#include "core/text/StringUtil.h"

namespace {

// The character codes of "q7Vt2#Lm9xRp4sKe" and "H3wZ8!nB5cYd1gTf".
constexpr SettingsTableKeyBytes kShippedKey = {'q', '7', 'V', 't', '2', '#', 'L', 'm',
                                               '9', 'x', 'R', 'p', '4', 's', 'K', 'e'};
constexpr SettingsTableKeyBytes kShippedIv = {'H', '3', 'w', 'Z', '8', '!', 'n', 'B',
                                              '5', 'c', 'Y', 'd', '1', 'g', 'T', 'f'};

// On entry bytes must hold the default. Nothing here restores it after a failed parse, so
// ParseHexBytes must leave bytes alone when it rejects the text.
void ReadOneSetting(const CString& iniPath, const wchar_t* name, SettingsTableKeyBytes& bytes) {
    const CString value = ReadSettingsTableKeySetting(iniPath, name);
    if (value.IsEmpty()) {
        return;
    }
    if (!ParseSettingsTableKeyHex(value, bytes)) {
        // Names the setting and the file but leaves out the rejected text, which could be most of
        // a real key.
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
    return ParseHexBytes(hex, bytes.data(), bytes.size());
}

CString ReadSettingsTableKeySetting(const CString& iniPath, const wchar_t* setting) {
    return ReadSystemSetting(iniPath, kSettingsTableSection, setting);
}

SettingsTableKey ReadSettingsTableKey(const CString& iniPath) {
    SettingsTableKey key = DefaultSettingsTableKey();
    ReadOneSetting(iniPath, kSettingsTableKeySetting, key.key);
    ReadOneSetting(iniPath, kSettingsTableIvSetting, key.iv);
    return key;
}
