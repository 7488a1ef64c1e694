/*
 * Writes maps of loosely typed values as JSON objects, and parses JSON text into RapidJSON
 * documents under a depth limit. For writing, a map's members are sorted, filtered by type and
 * written one by one, with nested maps going through the same steps into the same UTF-8 buffer,
 * which is converted to a CString at the end. For parsing, the reader's events pass through a
 * depth-counting handler into the document. The two halves share no state.
 */
#include "core/text/JsonText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/string/Encoding.h"

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Has to accept only types that WriteValue has a branch for: WriteObject writes the key before the
// value, so a type let through here and not handled there would leave a key without a value. The
// match is on the exact type, so a bool or an unsigned int is turned down.
bool IsWritable(const boost::any& value) {
    if (value.empty()) {
        return false;
    }
    const std::type_info& type = value.type();
    return type == typeid(CString) || type == typeid(const wchar_t*) || type == typeid(int) ||
           type == typeid(long) || type == typeid(std::vector<CString>) ||
           type == typeid(std::vector<unsigned char>) || type == typeid(JsonValueMap);
}

// A null pointer is written as an empty string, not as JSON null.
void WriteString(JsonWriter& writer, const wchar_t* text) {
    const std::string utf8 = platform::ToUtf8(text ? std::wstring_view(text) : std::wstring_view());
    writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

// Keys in ascending order of their UTF-16 code units, the order the stored
// and sent texts have always had (it differs from code-point order only for
// characters beyond the basic plane).
std::vector<JsonValueMap::const_iterator> MembersInKeyOrder(const JsonValueMap& values) {
    // Sorting iterators avoids copying the values; they stay valid as long as the map is not
    // changed.
    std::vector<JsonValueMap::const_iterator> members;
    members.reserve(values.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        members.push_back(it);
    }
    // For example, U+1F600 begins with the unit D83D in UTF-16 and so comes before U+FF01,
    // although its code point is higher.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return platform::ToUtf16(a->first.View()) < platform::ToUtf16(b->first.View());
    });
    return members;
}

// Declared ahead because WriteValue and WriteObject call each other for nested maps.
void WriteObject(JsonWriter& writer, const JsonValueMap& values);

void WriteValue(JsonWriter& writer, const boost::any& value) {
    const std::type_info& type = value.type();
    if (type == typeid(CString)) {
        WriteString(writer, boost::any_cast<const CString&>(value).GetString());
    } else if (type == typeid(const wchar_t*)) {
        WriteString(writer, boost::any_cast<const wchar_t*>(value));
    } else if (type == typeid(int)) {
        writer.Int(boost::any_cast<int>(value));
    } else if (type == typeid(long)) {
        // long has 32 or 64 bits depending on the platform, and Int64 takes both.
        writer.Int64(boost::any_cast<long>(value));
    } else if (type == typeid(std::vector<CString>)) {
        writer.StartArray();
        for (const CString& item : boost::any_cast<const std::vector<CString>&>(value)) {
            WriteString(writer, item.GetString());
        }
        writer.EndArray();
    } else if (type == typeid(std::vector<unsigned char>)) {
        writer.StartArray();
        for (unsigned char item : boost::any_cast<const std::vector<unsigned char>&>(value)) {
            // Bytes go out as numbers, so the bytes 1 and 255 give [1,255].
            writer.Uint(item);
        }
        writer.EndArray();
    } else if (type == typeid(JsonValueMap)) {
        WriteObject(writer, boost::any_cast<const JsonValueMap&>(value));
    }
}

void WriteObject(JsonWriter& writer, const JsonValueMap& values) {
    writer.StartObject();
    for (const auto& member : MembersInKeyOrder(values)) {
        // The check comes before the key is written, so a skipped member leaves no trace. A map
        // whose members are all skipped still gives {}.
        if (!IsWritable(member->second)) {
            continue;
        }
        const std::string key = platform::ToUtf8(member->first.View());
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        WriteValue(writer, member->second);
    }
    writer.EndObject();
}

std::string ObjectText(const JsonValueMap& values) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    WriteObject(writer, values);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

CString MakeJsonText(const JsonValueMap& values) {
    return CString(platform::FromUtf8(ObjectText(values)));
}

// A map holding a = 1 has the text {"a":1} and adds "a":1, while an empty map has {} and adds
// nothing. No comma is put in front, so a caller that appends after earlier members supplies it.
void AppendJsonMembers(const JsonValueMap& values, CString& out) {
    const std::string text = ObjectText(values);
    // The object text always starts with "{" and ends with "}".
    out += CString(platform::FromUtf8(std::string_view(text).substr(1, text.size() - 2)));
}

namespace {

// Hands every event on to the document, refusing to open a level below the
// bound.
class DepthBoundHandler {
public:
    explicit DepthBoundHandler(rapidjson::Document& document) : m_document(document) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool value) { return m_document.Bool(value); }
    bool Int(int value) { return m_document.Int(value); }
    bool Uint(unsigned value) { return m_document.Uint(value); }
    bool Int64(std::int64_t value) { return m_document.Int64(value); }
    bool Uint64(std::uint64_t value) { return m_document.Uint64(value); }
    bool Double(double value) { return m_document.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.Key(text, length, copy);
    }
    // When Enter refuses, the document never sees the event, and the false result ends the parse.
    bool StartObject() { return Enter() && m_document.StartObject(); }
    bool EndObject(rapidjson::SizeType count) {
        --m_depth;
        return m_document.EndObject(count);
    }
    bool StartArray() { return Enter() && m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) {
        // Undoes the count made at the start event, so siblings do not add up: [[],[]] reaches
        // depth 2, not 3.
        --m_depth;
        return m_document.EndArray(count);
    }

private:
    bool Enter() { return ++m_depth <= kMostJsonDepth; }

    rapidjson::Document& m_document;
    int m_depth = 0;
};

}  // namespace

bool ParseJsonText(rapidjson::Document& document, const char* text, std::size_t length) {
    // Cleared before the null check, so that a null text also leaves no earlier content behind.
    document.SetNull();
    if (text == nullptr) {
        return false;
    }
    // Kept outside the lambda because Populate returns the document and not whether the generator
    // succeeded.
    bool parsed = false;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream bytes(text, length);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        DepthBoundHandler handler(target);
        rapidjson::Reader reader;
        // With these flags the reader recurses for nested values, and the handler's refusal is
        // what bounds that recursion. Anything but white space after the first value is an error
        // too, so {} x fails.
        parsed = !reader.Parse<rapidjson::kParseNoFlags>(stream, handler).IsError();
        return parsed;
    };
    document.Populate(generate);
    // Populate does not assign the root after a failure, so the null state is set here explicitly.
    if (!parsed) {
        document.SetNull();
    }
    return parsed;
}

bool ParseJsonText(rapidjson::Document& document, const std::string& text) {
    return ParseJsonText(document, text.data(), text.size());
}
