#pragma once
// Texts in the layout state document. Member names and string values are
// bytes in the ANSI code page (the process setting, CP950 by default), the
// encoding the plug-ins read and write these documents in. UI thread only.

#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "platform/string/Encoding.h"
#include "platform/string/String.h"

// The text in the ANSI code page.
inline std::string StateBytes(const CString& text) {
    return platform::ToAnsi(std::wstring_view(text.GetString()));
}

// A string value of the text in the ANSI code page, copied with the
// document's allocator.
inline rapidjson::Value StateText(const CString& text, rapidjson::Document::AllocatorType& allocator) {
    const std::string bytes = StateBytes(text);
    return rapidjson::Value(bytes.c_str(), static_cast<rapidjson::SizeType>(bytes.size()), allocator);
}

// The text of a string value read back from the ANSI code page.
inline CString StateString(const rapidjson::Value& value) {
    return CString(platform::FromAnsi(std::string_view(value.GetString(), value.GetStringLength())).c_str());
}

// The first member of the object named by the text (converted the same
// way); MemberEnd when there is none.
inline rapidjson::Value::ConstMemberIterator FindStateMember(const rapidjson::Value& object,
                                                             const CString& name) {
    const std::string key = StateBytes(name);
    return object.FindMember(
        rapidjson::Value(rapidjson::StringRef(key.c_str(), static_cast<rapidjson::SizeType>(key.size()))));
}
