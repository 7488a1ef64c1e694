/*
 * Converts text between wide strings, UTF-8, UTF-16 and code pages known to iconv by name. UTF-8
 * and UTF-16 are coded by hand and put U+FFFD in place of bad input; conversions by code page name
 * go through iconv and put '?' there. The ANSI conversions take the process-wide code page name
 * under a lock at each call, and every thread keeps its own iconv descriptors, one for each
 * direction, reopened when the name differs from the last one used. The two Windows calls at the
 * end convert the whole text first, then report its size or copy it out.
 */
#include "platform/string/Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/base/LastError.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Appends one code point in one to four bytes. Surrogates and values above 10FFFF have no UTF-8
// form, so they are written as U+FFFD. U+4E2D takes the three-byte branch: E0 | 4, 80 | 38 and 80
// | 2D give E4 B8 AD.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Checks nothing: the caller must have had a true answer from IsPlainThreeByteSequence for the
// same position. E4 B8 AD gives 4000 + E00 + 2D = 4E2D.
char32_t ThreeByteCodePoint(std::string_view bytes, std::size_t i) {
    return (static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) & 0x0F) << 12) |
           (static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 1]) & 0x3F) << 6) |
           static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 2]) & 0x3F);
}

// Decodes one UTF-8 sequence at bytes[i]; returns the code point and advances
// i, or returns U+FFFD and advances past the longest invalid prefix (at least
// one byte), so decoding always makes progress.
char32_t DecodeUtf8(std::string_view bytes, std::size_t& i, bool& valid) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    valid = true;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this many bytes; anything below it was written in too
    // long a form and is refused after the loop.
    char32_t min = 0;
    // C0 and C1 could only start an overlong form of an ASCII character, so they fall to the last
    // branch with the stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        valid = false;
        return kReplacement;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= bytes.size() || (static_cast<unsigned char>(bytes[j]) & 0xC0) != 0x80) {
            // The byte that broke the sequence is not consumed, as it may start a character
            // itself: E4 41 gives U+FFFD and then 'A'.
            i = j;
            valid = false;
            return kReplacement;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[j]) & 0x3F);
    }
    i = j;
    // These can only be known from the whole value: E0 80 80 decodes to 0, below 800, and ED A0 80
    // to the surrogate D800. All the bytes of the sequence are consumed for one U+FFFD.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        valid = false;
        return kReplacement;
    }
    return cp;
}

// Guards g_ansiName, which any thread may read or replace.
std::mutex g_codePageLock;
std::string g_ansiName = "CP950";

// An iconv descriptor cached per thread and reopened when the code page setting changes.
class Converter {
public:
    Converter(bool toWide) : m_toWide(toWide) {}
    ~Converter() { Close(); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Gives a descriptor for the name, or -1 when iconv does not know it. A reused one is first
    // put back into its initial state, so nothing left by the previous text affects this one.
    // After a failed open the next call tries again, since only an open descriptor counts as
    // cached.
    iconv_t Get(const std::string& name) {
        if (m_cd != reinterpret_cast<iconv_t>(-1) && name == m_name) {
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            return m_cd;
        }
        Close();
        m_name = name;
        m_cd = m_toWide ? iconv_open("WCHAR_T", name.c_str()) : iconv_open(name.c_str(), "WCHAR_T");
        return m_cd;
    }

private:
    void Close() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(m_cd);
            m_cd = reinterpret_cast<iconv_t>(-1);
        }
    }
    bool m_toWide;
    std::string m_name;
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
};

// Numbers without a case of their own become "CP" and the number, so 936 gives "CP936"; whether
// iconv knows that name shows only when the descriptor is opened.
std::string CodePageName(UINT codePage) {
    switch (codePage) {
        case CP_ACP: return GetAnsiCodePage();
        case CP_UTF8: return "UTF-8";
        case 1200: return "UTF-16LE";
        case 1252: return "CP1252";
        case 20127: return "ASCII";
        case 28591: return "ISO-8859-1";
        default: return "CP" + std::to_string(codePage);
    }
}

std::string IconvToBytes(std::wstring_view text, const std::string& name) {
    // One per thread, because an iconv descriptor carries conversion state and must not be used by
    // two threads at once.
    thread_local Converter converter(false);
    iconv_t cd = converter.Get(name);
    std::string out;
    // With no converter the result still has one '?' for each character, ASCII included.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.assign(text.size(), '?');
        return out;
    }
    out.reserve(text.size() * 2);
    char buffer[256];
    std::size_t pos = 0;
    while (pos < text.size()) {
        char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data() + pos));
        std::size_t inLeft = (text.size() - pos) * sizeof(wchar_t);
        char* outPtr = buffer;
        std::size_t outLeft = sizeof(buffer);
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // iconv leaves inLeft at the first character it did not take, counted in bytes. With 10
        // characters of 4 bytes and the one at index 3 unmappable, inLeft is 28 and pos becomes 10
        // - 7 = 3.
        pos = text.size() - inLeft / sizeof(wchar_t);
        if (result == static_cast<std::size_t>(-1)) {
            // A full buffer is no error: its bytes are already appended, and the loop goes on from
            // pos with the descriptor's state kept.
            if (errno == E2BIG) {
                continue;
            }
            // Unmappable or invalid character: one '?' in its place.
            out.push_back('?');
            ++pos;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Flush any shift state.
    char* outPtr = buffer;
    std::size_t outLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return out;
}

std::wstring IconvToWide(std::string_view bytes, const std::string& name) {
    thread_local Converter converter(true);
    iconv_t cd = converter.Get(name);
    std::wstring out;
    // Without a converter the ASCII bytes still come through; each other byte becomes '?', so a
    // two-byte character gives two.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : bytes) {
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'?');
        }
        return out;
    }
    out.reserve(bytes.size());
    wchar_t buffer[128];
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char* in = const_cast<char*>(bytes.data() + pos);
        std::size_t inLeft = bytes.size() - pos;
        char* outPtr = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof(buffer);
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(reinterpret_cast<wchar_t*>(outPtr) - buffer));
        pos = bytes.size() - inLeft;
        if (result == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            out.push_back(L'?');
            // The text ends inside a character, so the '?' just added stands for all the bytes
            // left. In CP950 the bytes 41 A4 give "A?".
            if (errno == EINVAL) {
                break;  // truncated sequence at the end
            }
            // Only one byte is skipped, so the byte after a bad one is read again as a possible
            // start of a character.
            ++pos;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    // Most texts (JSON bodies, names, paths) start with, or are all, ASCII:
    // those characters are stored straight into a string of their number.
    std::string out(text.size(), '\0');
    std::size_t ascii = 0;
    // The cast to unsigned keeps a negative wchar_t from passing as ASCII.
    while (ascii < text.size() && static_cast<std::uint32_t>(text[ascii]) < 0x80) {
        out[ascii] = static_cast<char>(text[ascii]);
        ++ascii;
    }
    if (ascii == text.size()) {
        return out;
    }
    // Cuts off the zero characters that were filled in for the rest of the text, so the encoded
    // bytes follow the ASCII part directly. Three bytes a character is only a reservation; the
    // string grows if four-byte characters need more.
    out.resize(ascii);
    out.reserve(ascii + (text.size() - ascii) * 3);
    for (std::size_t i = ascii; i < text.size(); ++i) {
        AppendUtf8(out, static_cast<char32_t>(text[i]));
    }
    return out;
}

// Takes the cheapest path that fits at each position: ASCII, a plain three-byte character, then
// the checked decoder. Each step consumes at least one byte and writes one character for each
// sequence, which is why room for bytes.size() characters is enough.
std::size_t FromUtf8Into(std::string_view bytes, wchar_t* out) {
    std::size_t written = 0;
    std::size_t i = 0;
    bool valid = true;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out[written++] = static_cast<wchar_t>(b);
            ++i;
            // Runs of plain ASCII go eight bytes at a time.
            while (i + 8 <= bytes.size()) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes.data() + i, sizeof word);
                // Tests the top bit of all eight bytes at once, so the byte order of the machine
                // does not matter. One non-ASCII byte sends the whole group back to the outer
                // loop.
                if ((word & 0x8080808080808080ull) != 0) {
                    break;
                }
                for (std::size_t k = 0; k < 8; ++k) {
                    out[written + k] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i + k]));
                }
                written += 8;
                i += 8;
            }
        } else if (IsPlainThreeByteSequence(bytes, i)) {
            out[written++] = static_cast<wchar_t>(ThreeByteCodePoint(bytes, i));
            i += 3;
        } else {
            // The position goes by address only here, so that the loop
            // keeps its own in a register.
            std::size_t at = i;
            out[written++] = static_cast<wchar_t>(DecodeUtf8(bytes, at, valid));
            i = at;
        }
    }
    return written;
}

std::wstring FromUtf8(std::string_view bytes) {
    // Never more characters than bytes: decode into a buffer of that size
    // (on the stack for short texts), then copy out exactly what was made.
    wchar_t shortBuffer[256];
    // A text of 256 bytes makes at most 256 characters, so it still fits the buffer exactly.
    if (bytes.size() <= std::size(shortBuffer)) {
        return std::wstring(shortBuffer, FromUtf8Into(bytes, shortBuffer));
    }
    std::wstring text(bytes.size(), L'\0');
    text.resize(FromUtf8Into(bytes, text.data()));
    return text;
}

// Needs i below bytes.size(). Steps over the same sequences as FromUtf8Into, without storing the
// characters.
bool SkipUtf8Sequence(std::string_view bytes, std::size_t& i) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
        ++i;
        return true;
    }
    if (IsPlainThreeByteSequence(bytes, i)) {
        i += 3;
        return true;
    }
    bool valid = true;
    DecodeUtf8(bytes, i, valid);
    return valid;
}

// Stops at the first bad sequence; an empty text is valid.
bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (!SkipUtf8Sequence(bytes, i)) {
            return false;
        }
    }
    return true;
}

// A code point above FFFF becomes a surrogate pair, and one that is no valid character becomes
// U+FFFD. U+1F600 less 10000 is F600: its upper ten bits 3D give D83D, its lower ten bits 200 give
// DE00.
std::u16string ToUtf16(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        char32_t cp = static_cast<char32_t>(wc);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = kReplacement;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Joins surrogate pairs: D83D DE00 gives 10000 + F400 + 200 = 1F600. A surrogate without its
// partner becomes U+FFFD, and the unit after it is read on its own.
std::wstring FromUtf16(std::u16string_view units) {
    std::wstring out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            out.push_back(static_cast<wchar_t>(cp));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(kReplacement));
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

// The low byte goes first whatever the machine's own order, and no byte order mark is added.
std::string ToUtf16LeBytes(std::wstring_view text) {
    const std::u16string units = ToUtf16(text);
    std::string out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

std::wstring FromUtf16LeBytes(const void* bytes, std::size_t byteCount) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::u16string units;
    units.reserve(byteCount / 2);
    // An odd last byte is ignored. Writing the test as i + 1 < byteCount also keeps a count of 0
    // from wrapping. A leading FF FE is not removed: it comes out as the character FEFF.
    for (std::size_t i = 0; i + 1 < byteCount; i += 2) {
        units.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
    }
    return FromUtf16(units);
}

bool SetAnsiCodePage(const std::string& iconvName) {
    // The name is tried before the lock is taken; a refused name leaves the current setting as it
    // was.
    iconv_t probe = iconv_open("WCHAR_T", iconvName.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    iconv_close(probe);
    std::lock_guard lock(g_codePageLock);
    g_ansiName = iconvName;
    return true;
}

// Returns a copy made under the lock, so a conversion keeps one name to its end even if the
// setting changes meanwhile.
std::string GetAnsiCodePage() {
    std::lock_guard lock(g_codePageLock);
    return g_ansiName;
}

std::string ToAnsi(std::wstring_view text) { return IconvToBytes(text, GetAnsiCodePage()); }

std::wstring FromAnsi(std::string_view bytes) { return IconvToWide(bytes, GetAnsiCodePage()); }

std::string ToCodePage(std::wstring_view text, UINT codePage) {
    // UTF-8 goes to the hand-written encoder, so characters it cannot write become U+FFFD there
    // and not '?'.
    if (codePage == CP_UTF8) {
        return ToUtf8(text);
    }
    return IconvToBytes(text, CodePageName(codePage));
}

std::wstring FromCodePage(std::string_view bytes, UINT codePage) {
    if (codePage == CP_UTF8) {
        return FromUtf8(bytes);
    }
    return IconvToWide(bytes, CodePageName(codePage));
}

}  // namespace platform

// The flags are ignored. Zero is returned both for a failure, which sets the last error, and for
// an empty source of length 0, which does not.
int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR source, int sourceBytes, LPWSTR target, int targetChars) {
    if (!source || sourceBytes < -1 || targetChars < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is part of the text and of the count: "abc" needs 4 characters. With
    // an explicit length no terminator is added.
    const std::size_t length = sourceBytes == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceBytes);
    const std::wstring wide = platform::FromCodePage(std::string_view(source, length), codePage);
    const int needed = static_cast<int>(wide.size());
    if (targetChars == 0) {
        return needed;
    }
    // The conversion is already complete here, so a target that is too small is left untouched and
    // never holds part of the text.
    if (!target || needed > targetChars) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(target, wide.data(), wide.size() * sizeof(wchar_t));
    return needed;
}

// Works as MultiByteToWideChar does, in the other direction; the flags and the caller's default
// character are ignored.
int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceChars, LPSTR target, int targetBytes, LPCSTR,
                        BOOL* usedDefaultChar) {
    if (!source || sourceChars < -1 || targetBytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::size_t length = sourceChars == -1 ? std::wcslen(source) + 1 : static_cast<std::size_t>(sourceChars);
    const std::string bytes = platform::ToCodePage(std::wstring_view(source, length), codePage);
    if (usedDefaultChar) {
        *usedDefaultChar = FALSE;
    }
    const int needed = static_cast<int>(bytes.size());
    if (targetBytes == 0) {
        return needed;
    }
    if (!target || needed > targetBytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(target, bytes.data(), bytes.size());
    return needed;
}
