#pragma once
// JSON text nested far deeper than any reply or saved file: what a hostile
// server or a damaged file may hold.

#include <cstddef>
#include <string>

namespace testsupport {

// The depth of the hostile texts: about 300 KB, enough to exhaust the stack
// of a recursive parser.
inline constexpr std::size_t kHostileJsonDepth = 150000;

// `depth` arrays, one inside the other.
inline std::string NestedArrays(std::size_t depth = kHostileJsonDepth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

}  // namespace testsupport
