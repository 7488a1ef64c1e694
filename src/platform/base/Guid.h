/*
 * Gives interface and class ids value semantics: a default GUID is all zeros, and inequality is
 * the negation of equality, so the two operators cannot disagree.
 */
#pragma once
// A COM interface or class id, compared member by member.

#include <algorithm>
#include <cstdint>

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
};
inline bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::equal(a.Data4, a.Data4 + 8, b.Data4);
}
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}
using CLSID = GUID;
using IID = GUID;
using REFIID = const IID&;
