#pragma once
// Text in the byte encodings that tests compare with: UTF-8, and the
// UTF-16LE that some telegrams carry.

#include <string>

#include "platform/string/Encoding.h"
#include "platform/string/String.h"

namespace testsupport {

inline std::string Utf8(const CString& text) {
    return platform::ToUtf8(text.View());
}

// The UTF-16LE bytes of UTF-8 text.
inline std::string Utf16Le(const std::string& utf8) {
    std::string bytes;
    for (const wchar_t ch : platform::FromUtf8(utf8)) {
        bytes.push_back(static_cast<char>(ch & 0xff));
        bytes.push_back(static_cast<char>((ch >> 8) & 0xff));
    }
    return bytes;
}

}  // namespace testsupport
