#pragma once
// The shell's texts as the UTF-8 bytes that the connections send.

#include <string>

#include "platform/string/Encoding.h"
#include "platform/string/String.h"

inline std::string Utf8Bytes(const CString& text) {
    return platform::ToUtf8(text.View());
}
