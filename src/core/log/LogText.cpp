/*
 * Replaces control characters with visible escapes, so that a text stays on one log line.
 * NeedsLogEscape and EscapeLogText share the test IsLogControl, so a caller can ask first and skip
 * building a new string when nothing would change.
 */
#include "core/log/LogText.h"

namespace {

bool IsLogControl(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Writes the highest digit first and pads with zeros: 0x1B with two digits gives "1B", 0x07 gives
// "07".
void AppendHex(std::wstring& out, unsigned value, int digits) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kDigits[(value >> shift) & 0xF];
    }
}

}  // namespace

bool NeedsLogEscape(std::wstring_view text) {
    for (const wchar_t c : text) {
        if (IsLogControl(c)) {
            return true;
        }
    }
    return false;
}

std::wstring EscapeLogText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (!IsLogControl(c)) {
            out += c;
            continue;
        }
        switch (c) {
            case L'\r':
                out += L"\\r";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\t':
                out += L"\\t";
                break;
            case L'\0':
                out += L"\\0";
                break;
            default:
                // Only U+2028 and U+2029 get here with a value above 0xFF, so four digits are
                // enough.
                if (c > 0xFF) {
                    out += L"\\u";
                    AppendHex(out, static_cast<unsigned>(c), 4);
                } else {
                    out += L"\\x";
                    AppendHex(out, static_cast<unsigned>(c), 2);
                }
        }
    }
    return out;
}
