/*
 * Formats printf-style text, narrow or wide, from an array of typed arguments instead of a C
 * argument list. FormatImpl copies plain text and, at each '%', has ParseSpec read the conversion
 * into a Spec, then takes the value from the same ArgReader, so arguments are used up strictly in
 * the order the format names them. The kind stored in an argument decides how it is read, so a
 * format that does not match its arguments gives a zero, an empty text or a converted value.
 * Numbers are handed to snprintf; strings and characters are converted to the output's type and
 * padded here.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <cwchar>

#include "platform/string/Encoding.h"
#include "platform/string/FormatArg.h"

namespace platform {
namespace {

// One parsed conversion. A width or precision of -1 means that none was given, which differs from
// 0: "%.0s" prints nothing, "%s" the whole text.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    enum class Length { None, Char, Short, Long, LongLong, Size, Wide, Narrow } length = Length::None;
    char conversion = 0;
};

class ArgReader {
public:
    ArgReader(const FormatArg* args, std::size_t count) : m_args(args), m_count(count) {}
    // Gives null once the arguments run out; the functions that read a value all accept null, so a
    // format with too many conversions prints 0 or nothing for the extra ones.
    const FormatArg* Next() { return m_index < m_count ? &m_args[m_index++] : nullptr; }

private:
    const FormatArg* m_args;
    std::size_t m_count;
    std::size_t m_index = 0;
};

// Truncated toward zero and held inside the int64 range; NaN reads as 0.
std::int64_t DoubleToSigned(double d) {
    if (std::isnan(d)) return 0;
    // The literal rounds to 2^63 as a double, the first value that no longer fits; casting it or
    // anything larger would be undefined.
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// Any argument as 64 bits: 3.9 gives 3, while a string or a missing argument gives 0. A large
// unsigned value may turn negative here, but its bits are kept and NarrowUnsigned turns them back.
std::int64_t AsSigned(const FormatArg* a) {
    if (!a) return 0;
    switch (a->kind) {
        case FormatArg::Kind::Signed: return a->i;
        case FormatArg::Kind::Unsigned: return static_cast<std::int64_t>(a->u);
        case FormatArg::Kind::Floating: return DoubleToSigned(a->d);
        case FormatArg::Kind::Pointer: return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(a->pointer));
        default: return 0;
    }
}

double AsDouble(const FormatArg* a) {
    if (!a) return 0.0;
    switch (a->kind) {
        case FormatArg::Kind::Floating: return a->d;
        case FormatArg::Kind::Signed: return static_cast<double>(a->i);
        case FormatArg::Kind::Unsigned: return static_cast<double>(a->u);
        default: return 0.0;
    }
}

// Narrows the integer to the width the length modifier names (int and long are 32-bit).
std::int64_t NarrowSigned(std::int64_t v, Spec::Length length) {
    switch (length) {
        case Spec::Length::Char: return static_cast<signed char>(v);
        case Spec::Length::Short: return static_cast<std::int16_t>(v);
        case Spec::Length::LongLong:
        case Spec::Length::Size: return v;
        default: return static_cast<std::int32_t>(v);
    }
}

// Cuts the same 64 bits to the unsigned width: -1 prints as 4294967295 with %u and as 255 with
// %hhu.
std::uint64_t NarrowUnsigned(std::int64_t v, Spec::Length length) {
    const auto u = static_cast<std::uint64_t>(v);
    switch (length) {
        case Spec::Length::Char: return static_cast<unsigned char>(u);
        case Spec::Length::Short: return static_cast<std::uint16_t>(u);
        case Spec::Length::LongLong:
        case Spec::Length::Size: return u;
        default: return static_cast<std::uint32_t>(u);
    }
}

// Widths and precisions, written as digits or taken from an argument by
// "*", are held at this size.
constexpr int kMaxFieldSize = 4096;

// A "*" argument as a width or precision, within the bound either way (a
// negative width means left alignment).
int StarArgument(const FormatArg* arg) {
    // Clamping in 64 bits comes before the cast to int, so a huge argument cannot change its sign,
    // and the caller can negate the result without overflow.
    return static_cast<int>(std::clamp<std::int64_t>(AsSigned(arg), -kMaxFieldSize, kMaxFieldSize));
}

// Parses one conversion after '%'; returns the position after it, or
// the start position when the text is no valid conversion.
template <typename Ch>
const Ch* ParseSpec(const Ch* p, Spec& conv, ArgReader& args) {
    // A leading 0 is a flag and not part of the width: "%08d" gives the flag 0 and a width of 8.
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
        conv.flags.push_back(static_cast<char>(*p++));
    }
    if (*p == '*') {
        const int w = StarArgument(args.Next());
        if (w < 0) {
            conv.flags.push_back('-');
            conv.width = -w;
        } else {
            conv.width = w;
        }
        ++p;
    } else {
        while (*p >= '0' && *p <= '9') {
            conv.width = (conv.width < 0 ? 0 : conv.width) * 10 + (*p++ - '0');
            // Clamped after every digit, so the next step reaches at most 40969 and a long run of
            // digits cannot overflow the int.
            if (conv.width > kMaxFieldSize) conv.width = kMaxFieldSize;
        }
    }
    if (*p == '.') {
        ++p;
        // A point without digits means a precision of 0.
        conv.precision = 0;
        if (*p == '*') {
            const int pr = StarArgument(args.Next());
            // A negative precision from an argument counts as none given.
            conv.precision = pr < 0 ? -1 : pr;
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') {
                conv.precision = conv.precision * 10 + (*p++ - '0');
                if (conv.precision > kMaxFieldSize) conv.precision = kMaxFieldSize;
            }
        }
    }
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        conv.length = Spec::Length::LongLong;
        p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
        conv.length = Spec::Length::Long;
        p += 3;
    } else if (p[0] == 'I') {
        conv.length = Spec::Length::Size;
        ++p;
    } else if (p[0] == 'h' && p[1] == 'h') {
        conv.length = Spec::Length::Char;
        p += 2;
    } else if (p[0] == 'l' && p[1] == 'l') {
        conv.length = Spec::Length::LongLong;
        p += 2;
    } else if (p[0] == 'h') {
        conv.length = Spec::Length::Short;
        ++p;
    } else if (p[0] == 'l' || p[0] == 'w') {
        conv.length = Spec::Length::Long;
        ++p;
    } else if (p[0] == 'L') {
        conv.length = Spec::Length::None;
        ++p;
    } else if (p[0] == 'z' || p[0] == 'j' || p[0] == 't') {
        conv.length = Spec::Length::Size;
        ++p;
    }
    // A character outside ASCII, or the end of the text, gives 0, which FormatImpl treats as no
    // conversion.
    conv.conversion = (*p > 0 && *p < 0x80) ? static_cast<char>(*p) : 0;
    // The terminator is not stepped over, so that the caller's loop finds it and ends.
    return *p ? p + 1 : p;
}

// Fills up to the width with blanks, on the right with the '-' flag and on the left without it.
// The width never cuts a longer text, and the 0 flag has no effect here.
template <typename Ch>
void Pad(std::basic_string<Ch>& out, const std::basic_string<Ch>& body, const Spec& conv) {
    const bool left = conv.flags.find('-') != std::string::npos;
    const std::size_t width = conv.width > 0 ? static_cast<std::size_t>(conv.width) : 0;
    if (body.size() >= width) {
        out += body;
    } else if (left) {
        out += body;
        out.append(width - body.size(), static_cast<Ch>(' '));
    } else {
        out.append(width - body.size(), static_cast<Ch>(' '));
        out += body;
    }
}

template <typename Ch>
void AppendAscii(std::basic_string<Ch>& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<Ch>(static_cast<unsigned char>(*text)));
}

// Numbers go through snprintf with a rebuilt narrow conv.
template <typename Ch>
void FormatNumber(std::basic_string<Ch>& out, const Spec& conv, const FormatArg* arg) {
    // Width and precision are written back as the parsed numbers, so a '*' never reaches snprintf,
    // which is given just one argument. The length is always ll for integers, because the value
    // has already been narrowed to the size the format asked for.
    std::string f = "%" + conv.flags;
    if (conv.width >= 0) f += std::to_string(conv.width);
    if (conv.precision >= 0) f += "." + std::to_string(conv.precision);
    // Holds the longest number the field bound allows: the largest double with %f has 309 digits
    // before the point, so with a sign, the point and 4096 decimals it takes 4407 characters and
    // the terminator.
    char buffer[4200 + 320];
    const char c = conv.conversion;
    if (c == 'd' || c == 'i') {
        f += "lld";
        std::snprintf(buffer, sizeof(buffer), f.c_str(),
                      static_cast<long long>(NarrowSigned(AsSigned(arg), conv.length)));
    } else if (c == 'u' || c == 'o' || c == 'x' || c == 'X') {
        f += "ll";
        f.push_back(c);
        std::snprintf(buffer, sizeof(buffer), f.c_str(),
                      static_cast<unsigned long long>(NarrowUnsigned(AsSigned(arg), conv.length)));
    } else {
        f.push_back(c);
        std::snprintf(buffer, sizeof(buffer), f.c_str(), AsDouble(arg));
    }
    AppendAscii(out, buffer);
}

// The argument's own type decides how it is read, so a wide or narrow
// string always prints as its text whichever of %s and %S names it.
template <typename Ch>
std::basic_string<Ch> StringArg(const FormatArg* arg) {
    // A missing argument prints as nothing, while a null string or null pointer prints as
    // "(null)". Other kinds, such as an integer given to %s, also print as nothing.
    if (!arg) return {};
    if (arg->kind == FormatArg::Kind::Wide || arg->kind == FormatArg::Kind::Narrow ||
        (arg->kind == FormatArg::Kind::Pointer && arg->pointer == nullptr)) {
        const bool isWide = arg->kind == FormatArg::Kind::Wide;
        if (arg->kind == FormatArg::Kind::Pointer || (isWide ? !arg->wide : !arg->narrow)) {
            std::basic_string<Ch> s;
            AppendAscii(s, "(null)");
            return s;
        }
        if constexpr (std::is_same_v<Ch, wchar_t>) {
            if (isWide) return arg->wide;
            return FromAnsi(arg->narrow);
        } else {
            if (!isWide) return arg->narrow;
            return ToAnsi(arg->wide);
        }
    }
    return {};
}

// Makes one character of the output's type from an integer argument; argIsWide tells whether the
// number is a wide character or a byte in the ANSI code page. A value of 0 still gives one
// character, a zero inside the text.
template <typename Ch>
std::basic_string<Ch> CharArg(const FormatArg* arg, bool argIsWide) {
    std::basic_string<Ch> s;
    if (!arg) return s;
    const auto code = static_cast<std::uint64_t>(AsSigned(arg));
    if constexpr (std::is_same_v<Ch, wchar_t>) {
        if (argIsWide) {
            s.push_back(static_cast<wchar_t>(code & 0xFFFFFFFF));
        } else {
            // One byte is converted by itself, so the lead byte of a two-byte character becomes
            // '?'.
            const char c = static_cast<char>(code & 0xFF);
            s = FromAnsi(std::string_view(&c, 1));
        }
    } else {
        if (argIsWide) {
            const wchar_t w = static_cast<wchar_t>(code & 0xFFFFFFFF);
            s = ToAnsi(std::wstring_view(&w, 1));
        } else {
            s.push_back(static_cast<char>(code & 0xFF));
        }
    }
    return s;
}

// Builds the output in one pass over the format. A null format gives an empty text.
template <typename Ch>
std::basic_string<Ch> FormatImpl(const Ch* format, const FormatArg* args, std::size_t count) {
    std::basic_string<Ch> out;
    if (!format) return out;
    constexpr bool kWideFormat = std::is_same_v<Ch, wchar_t>;
    ArgReader reader(args, count);
    const Ch* p = format;
    while (*p) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        if (p[1] == '%') {
            out.push_back(static_cast<Ch>('%'));
            p += 2;
            continue;
        }
        Spec conv;
        // Arguments for '*' are taken during parsing, before the value: "%*.*f" uses width,
        // precision and number in that order.
        const Ch* next = ParseSpec(p + 1, conv, reader);
        switch (conv.conversion) {
            case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
                FormatNumber(out, conv, reader.Next());
                break;
            case 's': case 'S': {
                std::basic_string<Ch> body = StringArg<Ch>(reader.Next());
                // The precision is applied after the conversion, so it counts characters of the
                // output: bytes in a narrow format, wide characters in a wide one.
                if (conv.precision >= 0 && body.size() > static_cast<std::size_t>(conv.precision)) {
                    body.resize(static_cast<std::size_t>(conv.precision));
                }
                Pad(out, body, conv);
                break;
            }
            case 'c': case 'C': {
                // %c means the format's own character type and %C the other one: in a wide format
                // %C takes a byte, in a narrow one a wide character. The modifiers h, and l or w,
                // override this either way.
                bool wide = (conv.conversion == 'c') == kWideFormat;
                if (conv.length == Spec::Length::Short) wide = false;
                if (conv.length == Spec::Length::Long) wide = true;
                Pad(out, CharArg<Ch>(reader.Next(), wide), conv);
                break;
            }
            case 'p': {
                const FormatArg* a = reader.Next();
                char buffer[32];
                // Sixteen upper-case digits with leading zeros and no 0x, so 0x1A2B prints as
                // 0000000000001A2B. A width still pads it with blanks.
                std::snprintf(buffer, sizeof(buffer), "%016llX", static_cast<unsigned long long>(AsSigned(a)));
                std::basic_string<Ch> body;
                AppendAscii(body, buffer);
                Pad(out, body, conv);
                break;
            }
            case 'n':
                reader.Next();  // never written through
                break;
            default:
                // Not a conversion: keep the text as written.
                out.append(p, next);
                break;
        }
        p = next;
    }
    return out;
}

}  // namespace

std::wstring FormatWide(const wchar_t* format, const FormatArg* args, std::size_t count) {
    return FormatImpl<wchar_t>(format, args, count);
}

std::string FormatNarrow(const char* format, const FormatArg* args, std::size_t count) {
    return FormatImpl<char>(format, args, count);
}

}  // namespace platform
