#pragma once
// Layouts that tests hand to a dialog as its XML content instead of a file.

#include <string>

#include "platform/string/String.h"

namespace testsupport {

// The layout text behind the XML declaration, as a layout file starts.
inline CString Inline(const std::wstring& layout) {
    return CString(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>") + layout.c_str();
}

}  // namespace testsupport
