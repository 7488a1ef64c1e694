#include "core/tables/QueryBase.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/tables/SettingsTableReader.h"
#include "core/text/StringUtil.h"
#include "platform/string/Encoding.h"

namespace dbquery {

namespace {

// Boxes of fields already read, each still holding its std::string; bounded,
// since a line has a few dozen fields at most.
constexpr std::size_t kMaxSpareFields = 256;
using SpareFields = std::vector<boost::any>;

// Each thread's spare boxes are reached through a plain pointer, which needs
// no initialisation guard on every use (the library is linked at start,
// never opened later, so the fast thread-local model applies); the owner
// frees them when the thread ends.
[[gnu::tls_model("initial-exec")]] thread_local SpareFields* t_spareFields = nullptr;

struct SpareFieldsOwner {
    std::unique_ptr<SpareFields> fields;
    ~SpareFieldsOwner() { t_spareFields = nullptr; }
};
thread_local SpareFieldsOwner t_spareFieldsOwner;

[[gnu::noinline]] SpareFields& MakeSpares() {
    t_spareFieldsOwner.fields = std::make_unique<SpareFields>();
    t_spareFields = t_spareFieldsOwner.fields.get();
    return *t_spareFields;
}

inline SpareFields& Spares() {
    return t_spareFields ? *t_spareFields : MakeSpares();
}

// Keeps the box of a field taken off, when it holds a std::string.
inline void KeepSpare(SpareFields& spares, boost::any& box) {
    if (spares.size() < kMaxSpareFields && box.type() == typeid(std::string)) {
        spares.push_back(std::move(box));
    }
}

std::string& FrontField(FieldQueue& fields) {
    if (fields.empty()) {
        throw std::out_of_range("settings table line has too few fields");
    }
    return boost::any_cast<std::string&>(fields.front());
}

void DropFrontField(FieldQueue& fields) {
    KeepSpare(Spares(), fields.front());
    fields.pop_front();
}

// Decodes a field of a line that the line's scan found to be valid UTF-8:
// every sequence is whole and well formed, so only its lead byte is looked
// at. Writes at most text.size() characters, whatever the bytes; a sequence
// that would run past the end (unchecked text) ends the decoding.
std::size_t DecodeCheckedUtf8(std::string_view text, wchar_t* out) {
    std::size_t written = 0;
    std::size_t i = 0;
    const std::size_t size = text.size();
    const auto byte = [&](std::size_t at) { return static_cast<char32_t>(static_cast<unsigned char>(text[at])); };
    while (i < size) {
        const char32_t lead = byte(i);
        if (lead < 0x80) {
            out[written++] = static_cast<wchar_t>(lead);
            ++i;
        } else if (lead >= 0xE0 && lead < 0xF0 && i + 3 <= size) {
            out[written++] = static_cast<wchar_t>(((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F));
            i += 3;
        } else if (lead < 0xE0 && i + 2 <= size) {
            out[written++] = static_cast<wchar_t>(((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F));
            i += 2;
        } else if (lead >= 0xF0 && i + 4 <= size) {
            out[written++] = static_cast<wchar_t>(((lead & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) |
                                                  ((byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F));
            i += 4;
        } else {
            break;
        }
    }
    return written;
}

// Fields of a checked line are decoded with DecodeCheckedUtf8, those of the
// queue (of any origin) with the full converter.
using FieldDecoder = std::size_t (*)(std::string_view, wchar_t*);

// Gives use the decoded text: never more characters than bytes, so decoded
// into a buffer of that size, on the stack for short texts.
template <FieldDecoder decode, typename Use>
auto WithDecoded(std::string_view text, Use use) {
    wchar_t shortBuffer[512];
    std::wstring longBuffer;
    wchar_t* buffer = shortBuffer;
    if (text.size() > std::size(shortBuffer)) {
        longBuffer.resize(text.size());
        buffer = longBuffer.data();
    }
    return use(std::wstring_view(buffer, decode(text, buffer)));
}

CString DecodeCheckedField(std::string_view text) {
    return WithDecoded<DecodeCheckedUtf8>(text, [](std::wstring_view decoded) { return CString(decoded); });
}

// A field's text split at every delimiter, empty pieces kept. The text is
// decoded whole and then cut: the delimiter is ASCII, which no multi-byte
// sequence holds, so this is the same as converting each piece on its own.
template <FieldDecoder decode>
std::vector<CString> SplitFieldToStrings(std::string_view text, char delimiter) {
    // Counted first, so that the list is made at its size.
    std::vector<CString> pieces;
    pieces.reserve(CountTableChar(text, delimiter) + 1);
    WithDecoded<decode>(text, [&](std::wstring_view wide) {
        const auto cut = static_cast<wchar_t>(static_cast<unsigned char>(delimiter));
        std::size_t start = 0;
        for (std::size_t i = 0; i < wide.size(); ++i) {
            if (wide[i] == cut) {
                pieces.emplace_back(wide.substr(start, i - start));
                start = i + 1;
            }
        }
        pieces.emplace_back(wide.substr(start));
    });
    return pieces;
}

template <FieldDecoder decode>
void AssignFromUtf8(std::string_view bytes, CString& text) {
    wchar_t* buffer = text.GetBufferSetLength(static_cast<int>(bytes.size()));
    text.ReleaseBufferSetLength(static_cast<int>(decode(bytes, buffer)));
}

}  // namespace

std::string PopField(FieldQueue& fields) {
    std::string field = std::move(FrontField(fields));
    DropFrontField(fields);
    return field;
}

CString PopFieldString(FieldQueue& fields) {
    CString text(platform::FromUtf8(FrontField(fields)));
    DropFrontField(fields);
    return text;
}

bool PopFieldBool(FieldQueue& fields) {
    return PopFieldNumber(fields) > 0;
}

int PopFieldNumber(FieldQueue& fields) {
    const int value = TableAtoi(FrontField(fields));
    DropFrontField(fields);
    return value;
}

std::vector<CString> PopFieldList(FieldQueue& fields, char delimiter) {
    std::vector<CString> pieces = SplitFieldToStrings<platform::FromUtf8Into>(FrontField(fields), delimiter);
    DropFrontField(fields);
    return pieces;
}

void PopFieldStringInto(FieldQueue& fields, CString& text) {
    AssignFromUtf8<platform::FromUtf8Into>(FrontField(fields), text);
    DropFrontField(fields);
}

std::string_view LineFields::Next() {
    if (m_nNext >= m_pieces.size()) {
        throw std::out_of_range("settings table line has too few fields");
    }
    const std::size_t index = m_nNext++;
    const std::string_view piece = m_pieces[index];
    if ((m_nEscapedPieces & TableLineScan::PieceBit(index)) == 0) {
        return piece;
    }
    UnescapeTextInto(piece, m_strUnescaped);
    return m_strUnescaped;
}

std::string PopField(LineFields& fields) {
    return std::string(fields.Next());
}

CString PopFieldString(LineFields& fields) {
    return DecodeCheckedField(fields.Next());
}

bool PopFieldBool(LineFields& fields) {
    return PopFieldNumber(fields) > 0;
}

int PopFieldNumber(LineFields& fields) {
    return TableAtoi(fields.Next());
}

std::vector<CString> PopFieldList(LineFields& fields, char delimiter) {
    return SplitFieldToStrings<DecodeCheckedUtf8>(fields.Next(), delimiter);
}

void PopFieldStringInto(LineFields& fields, CString& text) {
    AssignFromUtf8<DecodeCheckedUtf8>(fields.Next(), text);
}

void PushField(FieldQueue& fields, std::string_view piece, bool mayHoldEscapes) {
    SpareFields& spares = Spares();
    boost::any box;
    if (!spares.empty()) {
        box = std::move(spares.back());  // holds a std::string (KeepSpare)
        spares.pop_back();
    } else {
        box = std::string();
    }
    std::string* text = boost::unsafe_any_cast<std::string>(&box);
    if (mayHoldEscapes) {
        UnescapeTextInto(piece, *text);
    } else {
        text->assign(piece);
    }
    fields.push_back(std::move(box));
}

void ClearFields(FieldQueue& fields) {
    if (fields.empty()) {
        return;
    }
    SpareFields& spares = Spares();
    while (!fields.empty()) {
        KeepSpare(spares, fields.front());
        fields.pop_front();
    }
}

}  // namespace dbquery
