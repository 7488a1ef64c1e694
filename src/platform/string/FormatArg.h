#pragma once
// printf-style formatting with the Windows meanings of the conversions:
// in a wide format %s and %ls take a wide string and %S and %hs a narrow one
// (in the ANSI code page); in a narrow format the roles swap. %c and %C follow
// the same rule. Arguments are collected with their types, so a mismatch
// never reads past the argument list: a missing or ill-typed argument prints
// as empty, 0 or "(null)".

#include <cstdint>
#include <string>
#include <type_traits>

namespace platform {

struct FormatArg {
    enum class Kind { Signed, Unsigned, Floating, Narrow, Wide, Pointer };
    Kind kind = Kind::Signed;
    union {
        std::int64_t i;
        std::uint64_t u;
        double d;
        const char* narrow;
        const wchar_t* wide;
        const void* pointer;
    };
    FormatArg() : i(0) {}
};

std::wstring FormatWide(const wchar_t* format, const FormatArg* args, std::size_t count);
std::string FormatNarrow(const char* format, const FormatArg* args, std::size_t count);

// Builds a FormatArg from one argument; string classes provide their own
// overload next to their definition (found by argument-dependent lookup).
template <typename T>
FormatArg MakeFormatArg(const T& value) {
    FormatArg a;
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        a.kind = FormatArg::Kind::Signed;
        a.i = value ? 1 : 0;
    } else if constexpr (std::is_enum_v<U>) {
        a.kind = FormatArg::Kind::Signed;
        a.i = static_cast<std::int64_t>(value);
    } else if constexpr (std::is_integral_v<U>) {
        if constexpr (std::is_signed_v<U>) {
            a.kind = FormatArg::Kind::Signed;
            a.i = static_cast<std::int64_t>(value);
        } else {
            a.kind = FormatArg::Kind::Unsigned;
            a.u = static_cast<std::uint64_t>(value);
        }
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = FormatArg::Kind::Floating;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        a.kind = FormatArg::Kind::Narrow;
        a.narrow = value;
    } else if constexpr (std::is_same_v<U, const wchar_t*> || std::is_same_v<U, wchar_t*>) {
        a.kind = FormatArg::Kind::Wide;
        a.wide = value;
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        a.kind = FormatArg::Kind::Pointer;
        a.pointer = nullptr;
    } else if constexpr (std::is_pointer_v<U>) {
        a.kind = FormatArg::Kind::Pointer;
        a.pointer = static_cast<const void*>(value);
    } else {
        static_assert(sizeof(U) == 0, "type cannot be passed to Format");
    }
    return a;
}

}  // namespace platform
