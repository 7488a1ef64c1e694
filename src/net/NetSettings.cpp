/*
 * Reads the connection settings one by one from the system setting file into a structure that
 * already holds the defaults. Frame magics and the reply limit are parsed strictly, and the limit
 * replaces its default only when the parsed number is above zero. CaFilePath later turns a
 * certificate file setting into a path.
 */
#include "net/NetSettings.h"

#include <cwctype>

#include "core/system/AppFolder.h"
#include "core/system/SystemSetting.h"
#include "platform/file/Path.h"

namespace {

// A positive decimal byte count; 0 when the text is anything else.
std::size_t ParseLength(const CString& text) {
    // Twelve digits at most keep the value below 10^12, so the multiplication in the loop cannot
    // overflow a 64-bit size_t.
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
    return ParseHexBytes(digits, magic.data(), magic.size());
}

SNetSettings ReadNetSettings() {
    SNetSettings settings;
    const CString path = GetSystemSettingPath();
    ParseFrameMagic(ReadSystemSetting(path, kRZBTcpSettingSection, kFrameMagicSetting), settings.frameMagic);
    ParseFrameMagic(ReadSystemSetting(path, kBATcpSettingSection, kFrameMagicSetting), settings.baFrameMagic);
    const std::size_t maxReply =
        ParseLength(ReadSystemSetting(path, kRZBTcpSettingSection, kMaxReplyLengthSetting));
    if (maxReply > 0)
        settings.maxReplyLength = maxReply;
    settings.baPlain = ReadSystemSetting(path, kBATcpSettingSection, kBAPlainSetting) == L"1";
    settings.caFile = ReadSystemSetting(path, kNetSettingSection, kCaFileSetting);
    settings.crlFile = ReadSystemSetting(path, kNetSettingSection, kCrlFileSetting);
    return settings;
}

std::string CaFilePath(const CString& setting) {
    // The first character alone decides: /etc/ca.pem is resolved as it stands, while SYS\ca.pem
    // gets the program folder in front.
    if (setting[0] == L'/' || setting[0] == L'\\')
        return platform::ResolvePath(setting);
    return platform::ResolvePath(GetAppFolder() + L"\\" + setting);
}
