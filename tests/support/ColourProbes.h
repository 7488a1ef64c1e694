#pragma once
// Colours of the pixel tests, as captured pixels are (0xAARRGGBB): the plain
// opaque colours that layouts and made-up images paint, a pixel's channels,
// and probes of whether a captured pixel is clearly of one primary colour,
// whatever the blending and anti-aliasing did to it.

#include <gtest/gtest.h>

#include <cstdint>

namespace testsupport {

inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr std::uint32_t kRed = 0xFFFF0000u;
inline constexpr std::uint32_t kGreen = 0xFF00FF00u;
inline constexpr std::uint32_t kBlue = 0xFF0000FFu;
inline constexpr std::uint32_t kYellow = 0xFFFFFF00u;

// The pixel with its alpha set: surfaces that paint without alpha leave it clear.
inline std::uint32_t Opaque(std::uint32_t pixel) {
    return pixel | 0xFF000000u;
}

// The pixel without its alpha.
inline std::uint32_t Rgb(std::uint32_t pixel) {
    return pixel & 0xFFFFFFu;
}

// The channel of a pixel that starts at bit `shift` (0 blue, 8 green, 16 red, 24 alpha).
inline int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}
inline int Red(std::uint32_t pixel) {
    return Channel(pixel, 16);
}
inline int Green(std::uint32_t pixel) {
    return Channel(pixel, 8);
}
inline int Blue(std::uint32_t pixel) {
    return Channel(pixel, 0);
}

// Expects every channel, alpha included, within `tolerance` of the expected one.
inline void ExpectNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 1) {
    for (int shift : {0, 8, 16, 24}) {
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
            << std::hex << "actual " << actual << " expected " << expected << " channel shift " << std::dec
            << shift;
    }
}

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
