#pragma once
// Texts in the layout state document, which keeps every name and string as
// UTF-8. UI thread only.

#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "platform/string/Encoding.h"
#include "platform/string/String.h"

// A string value of the text in UTF-8, copied with the document's allocator.
inline rapidjson::Value Utf8Value(const CString& text, rapidjson::Document::AllocatorType& allocator) {
    const std::string bytes = platform::ToUtf8(std::wstring_view(text.GetString()));
    return rapidjson::Value(bytes.c_str(), static_cast<rapidjson::SizeType>(bytes.size()), allocator);
}
