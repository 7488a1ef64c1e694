/*
 * Parses numbers from text and compares strings without regard to case. The clamping integer
 * functions share one parser and differ only in bounds and character type, while StrToIntW keeps
 * its own loop because it wraps. The comparisons share one template too, and those without a
 * length pass the largest size_t, relying on the terminator to stop.
 */
#include "platform/string/Numeric.h"

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace {

template <typename Ch>
bool IsBlank(Ch c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Parses [blanks][sign]digits with saturation at the given bounds.
template <typename Ch>
LONGLONG ParseSaturated(const Ch* text, LONGLONG min, LONGLONG max) {
    if (!text) return 0;
    while (IsBlank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    unsigned long long value = 0;
    // The limit is the largest magnitude allowed. Adding 1 before negating avoids overflow on the
    // lowest value: INT_MIN gives 2147483647 + 1 = 2147483648.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(-(min + 1)) + 1
                                              : static_cast<unsigned long long>(max);
    bool overflow = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const unsigned digit = static_cast<unsigned>(*text - '0');
        // Tests value * 10 + digit > limit without computing it. With limit 2147483647 and value
        // 214748364, digit 7 passes, but digit 8 compares against 214748363 and overflows.
        if (overflow || value > (limit - digit) / 10) {
            overflow = true;
            continue;
        }
        value = value * 10 + digit;
    }
    if (overflow) return negative ? min : max;
    // Subtracting 1 on both sides of the negation lets a magnitude of 2^63 become LLONG_MIN
    // without signed overflow; "-0" still yields 0.
    return negative ? -static_cast<LONGLONG>(value - 1) - 1 : static_cast<LONGLONG>(value);
}

template <typename Ch>
int CompareNoCase(const Ch* a, const Ch* b, std::size_t count) {
    // Null sorts before any text, and two nulls are equal.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (std::size_t i = 0; i < count; ++i) {
        const auto ca = static_cast<wint_t>(std::towlower(static_cast<wint_t>(a[i])));
        const auto cb = static_cast<wint_t>(std::towlower(static_cast<wint_t>(b[i])));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

}  // namespace

int _wtoi(const wchar_t* text) { return static_cast<int>(ParseSaturated(text, INT_MIN, INT_MAX)); }

long _wtol(const wchar_t* text) { return static_cast<long>(ParseSaturated(text, INT32_MIN, INT32_MAX)); }

LONGLONG _wtoi64(const wchar_t* text) { return ParseSaturated(text, LLONG_MIN, LLONG_MAX); }

LONGLONG _atoi64(const char* text) { return ParseSaturated(text, LLONG_MIN, LLONG_MAX); }

double _wtof(const wchar_t* text) { return text ? std::wcstod(text, nullptr) : 0.0; }

int StrToIntW(const wchar_t* text) {
    if (!text) return 0;
    while (IsBlank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Unsigned arithmetic makes the wrap well defined: "4294967297" returns 1.
    unsigned value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10u + static_cast<unsigned>(*text - '0');
    }
    return static_cast<int>(negative ? 0u - value : value);
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) { return CompareNoCase(a, b, static_cast<std::size_t>(-1)); }

int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count) { return CompareNoCase(a, b, count); }

int _stricmp(const char* a, const char* b) {
    return CompareNoCase(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b),
                         static_cast<std::size_t>(-1));
}

int _strnicmp(const char* a, const char* b, std::size_t count) {
    return CompareNoCase(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b), count);
}
