/*
 * Locates the settings ini under the program folder, fetches single values from it as trimmed
 * text, and turns hexadecimal text into a fixed number of bytes.
 */
#include "core/system/SystemSetting.h"

#include <vector>

#include "core/system/AppFolder.h"
#include "platform/profile/Profile.h"
#include "platform/string/HexDigit.h"

namespace {

constexpr DWORD kValueBufferLength = 1024;

}  // namespace

CString GetSystemSettingPath() {
    return GetAppFolder() + L"\\SYS\\SET\\SystemSetting.ini";
}

CString ReadSystemSetting(const CString& iniPath, const wchar_t* section, const wchar_t* key) {
    WCHAR buffer[kValueBufferLength] = {};
    // A value longer than 1023 characters is cut, since the buffer also holds the terminator.
    GetPrivateProfileStringW(section, key, L"", buffer, kValueBufferLength, iniPath);
    CString value(buffer);
    value.Trim();
    return value;
}

bool ParseHexBytes(const CString& text, BYTE* bytes, std::size_t count) {
    CString digits = text;
    digits.Trim();
    if (digits.GetLength() != static_cast<int>(count * 2)) {
        return false;
    }
    // Parsed apart, so that a bad digit late in the text cannot leave the caller's bytes half
    // written.
    std::vector<BYTE> parsed(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int high = platform::HexDigitValue(digits[static_cast<int>(2 * i)]);
        const int low = platform::HexDigitValue(digits[static_cast<int>(2 * i + 1)]);
        if (high < 0 || low < 0) {
            return false;
        }
        // "1aF0" with count 2 gives 1 * 16 + 10 = 0x1A, then 0xF0.
        parsed[i] = static_cast<BYTE>(high * 16 + low);
    }
    std::copy(parsed.begin(), parsed.end(), bytes);
    return true;
}
