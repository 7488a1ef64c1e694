#pragma once
// Colour probes of the painted-control tests: whether a captured pixel
// (0xAARRGGBB) is clearly of one primary colour, whatever the blending and
// anti-aliasing did to it.

#include <cstdint>

namespace testsupport {

inline bool Reddish(std::uint32_t p) {
    return ((p >> 16) & 0xFF) > 0xB0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
}
inline bool Greenish(std::uint32_t p) {
    return ((p >> 8) & 0xFF) > 0xB0 && ((p >> 16) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
}
inline bool Bluish(std::uint32_t p) {
    return (p & 0xFF) > 0xB0 && ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60;
}
inline bool Yellowish(std::uint32_t p) {
    return ((p >> 16) & 0xFF) > 0xB0 && ((p >> 8) & 0xFF) > 0xB0 && (p & 0xFF) < 0x60;
}

}  // namespace testsupport
