#pragma once
// Small image files made up in memory for drawing and loading tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

// A PNG of the size whose pixel (x, y) is the straight ARGB value given.
Bytes MakePng(int width, int height, const std::function<std::uint32_t(int, int)>& argb);
// A PNG of one colour.
Bytes MakeSolidPng(int width, int height, std::uint32_t argb);

// One frame of a made-up GIF: a rectangle of the logical screen filled with
// one index of the 4-colour global table, shown for delay hundredths of a
// second.
struct GifFrame {
    int colorIndex = 0;
    int delay = 0;
    int left = 0;
    int top = 0;
    int width = 0;   // 0: the screen width
    int height = 0;  // 0: the screen height
};

// The 4-colour table of MakeGif: red, green, blue, white.
inline constexpr std::uint32_t kGifColors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

// A GIF89a with a graphic control extension before every frame.
Bytes MakeGif(int width, int height, const std::vector<GifFrame>& frames);

// An icon file whose entries are PNG pictures.
Bytes MakeIco(const std::vector<std::pair<int, Bytes>>& sizedPngs);

std::string AsString(const Bytes& bytes);

}  // namespace test
