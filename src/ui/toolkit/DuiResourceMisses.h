#pragma once
// The record of resource names the toolkit was asked for and did not hold:
// a skin or image file, a string (or a "[NAME]" reference in a text) and a
// font. The lookups still answer as before (empty text, false); the record
// only says what was missing, so a look at the shipped layouts can count
// what they ask for in vain. Any thread may record; the record keeps the
// first entries up to a bound and counts the rest.

#include <cstddef>
#include <vector>

#include "platform/string/String.h"

namespace duimisses {

enum class Kind { Image, String, Font };

struct Miss {
    Kind kind;
    CString name;
};

// Most entries kept; later misses are only counted.
inline constexpr std::size_t kMaxKept = 512;

void Record(Kind kind, const CString& name);
// The entries kept since the last Take, in the order they were recorded, and
// empties the record.
std::vector<Miss> Take();
// Every miss since the last Take, the ones beyond the bound included.
std::size_t Count();

}  // namespace duimisses
