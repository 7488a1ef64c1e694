#pragma once
// Conversions between the two colour encodings the shell mixes: GDI's
// COLORREF (0x00BBGGRR) and GDI+'s ARGB (0xAARRGGBB), and the premultiplied
// BGRA pixels that 32-bit surfaces hold (as a little-endian 32-bit word:
// 0xAARRGGBB with each colour channel already multiplied by alpha / 255).

#include <cstdint>

#include "platform/base/WinDef.h"

namespace platform::gdi {

constexpr DWORD ColorRefToArgb(COLORREF color, BYTE alpha = 255) {
    return (static_cast<DWORD>(alpha) << 24) | (static_cast<DWORD>(GetRValue(color)) << 16) |
           (static_cast<DWORD>(GetGValue(color)) << 8) | GetBValue(color);
}

constexpr COLORREF ArgbToColorRef(DWORD argb) {
    return RGB(static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb));
}

// x * a / 255, rounded to nearest, exact for all 8-bit inputs.
constexpr std::uint32_t MultiplyAlpha(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

constexpr std::uint32_t PremultiplyArgb(DWORD argb) {
    std::uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    return (a << 24) | (MultiplyAlpha((argb >> 16) & 0xFF, a) << 16) |
           (MultiplyAlpha((argb >> 8) & 0xFF, a) << 8) | MultiplyAlpha(argb & 0xFF, a);
}

constexpr DWORD UnpremultiplyPixel(std::uint32_t pixel) {
    std::uint32_t a = pixel >> 24;
    if (a == 255 || a == 0)
        return a == 0 ? 0 : pixel;
    auto channel = [a](std::uint32_t c) {
        std::uint32_t v = (c * 255 + a / 2) / a;
        return v > 255 ? 255u : v;
    };
    return (a << 24) | (channel((pixel >> 16) & 0xFF) << 16) | (channel((pixel >> 8) & 0xFF) << 8) |
           channel(pixel & 0xFF);
}

}  // namespace platform::gdi
