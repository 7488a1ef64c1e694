#include "net/NetSettings.h"

#include <cwctype>

#include "app/SettingsTableKey.h"
#include "platform/profile/Profile.h"

namespace {

constexpr DWORD kValueBufferLength = 1024;

CString ReadSetting(const wchar_t* section, const wchar_t* key, const CString& path) {
    WCHAR buffer[kValueBufferLength] = {};
    GetPrivateProfileStringW(section, key, L"", buffer, kValueBufferLength, path);
    CString value(buffer);
    value.Trim();
    return value;
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// A positive decimal byte count; 0 when the text is anything else.
std::size_t ParseLength(const CString& text) {
    if (text.IsEmpty() || text.GetLength() > 12)
        return 0;
    std::size_t value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            return 0;
        value = value * 10 + static_cast<std::size_t>(c - L'0');
    }
    return value;
}

}  // namespace

bool ParseFrameMagic(const CString& text, FrameMagic& magic) {
    CString digits;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (!std::iswspace(static_cast<wint_t>(text[i])))
            digits += text[i];
    }
    if (digits.GetLength() != static_cast<int>(magic.size() * 2))
        return false;
    FrameMagic parsed{};
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const int high = HexValue(digits[static_cast<int>(2 * i)]);
        const int low = HexValue(digits[static_cast<int>(2 * i + 1)]);
        if (high < 0 || low < 0)
            return false;
        parsed[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    magic = parsed;
    return true;
}

SNetSettings ReadNetSettings() {
    SNetSettings settings;
    const CString path = GetSystemSettingPath();
    ParseFrameMagic(ReadSetting(kRZBTcpSettingSection, kFrameMagicSetting, path), settings.frameMagic);
    ParseFrameMagic(ReadSetting(kBATcpSettingSection, kFrameMagicSetting, path), settings.baFrameMagic);
    const std::size_t maxReply =
        ParseLength(ReadSetting(kRZBTcpSettingSection, kMaxReplyLengthSetting, path));
    if (maxReply > 0)
        settings.maxReplyLength = maxReply;
    settings.caFile = ReadSetting(kNetSettingSection, kCaFileSetting, path);
    return settings;
}
