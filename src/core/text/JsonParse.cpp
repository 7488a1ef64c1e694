/*
 * Parses JSON text into a RapidJSON document while limiting how deeply it may nest. The reader
 * sends its events to a handler that counts the open arrays and objects and passes accepted events
 * to the document, which builds the value from them. Both overloads take this one path.
 */
#include "core/text/JsonParse.h"

#include <cstdint>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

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
    // The reader sets copy when it does not parse in situ, as here, so the document holds its own
    // strings and does not point into the caller's text.
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.Key(text, length, copy);
    }
    bool StartObject() { return Enter() && m_document.StartObject(); }
    bool EndObject(rapidjson::SizeType count) {
        --m_depth;
        return m_document.EndObject(count);
    }
    bool StartArray() { return Enter() && m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) {
        --m_depth;
        return m_document.EndArray(count);
    }

private:
    // Counts first and compares after, so level 256 opens and level 257 returns false, which makes
    // the reader stop with an error.
    bool Enter() { return ++m_depth <= kMostJsonDepth; }

    rapidjson::Document& m_document;
    int m_depth = 0;
};

}  // namespace

bool ParseJsonText(rapidjson::Document& document, const char* text, std::size_t length) {
    document.SetNull();
    if (text == nullptr) {
        return false;
    }
    bool parsed = false;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream bytes(text, length);
        // This stream skips a UTF-8 byte order mark at the start, which the reader itself would
        // take for an invalid value.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        DepthBoundHandler handler(target);
        rapidjson::Reader reader;
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler).IsError();
        return parsed;
    };
    // Populate takes over the finished root only if the generator returns true, so the events have
    // to be sent from inside it.
    document.Populate(generate);
    if (!parsed) {
        document.SetNull();
    }
    return parsed;
}

bool ParseJsonText(rapidjson::Document& document, const std::string& text) {
    return ParseJsonText(document, text.data(), text.size());
}
