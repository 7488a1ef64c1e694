#pragma once
// Decoding of image files into premultiplied BGRA frames: PNG, JPEG, BMP
// and GIF through stb_image, ICO (PNG or 32/24-bit bitmap entries) by its
// own reader. Sizes read from the data are bounded before anything is
// allocated for them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::gdiplus {

enum class PictureFormat { Png, Jpeg, Bmp, Gif, Icon };

struct PictureFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied BGRA, top row first
    int delay = 0;                      // hundredths of a second (GIF)
};

struct Picture {
    PictureFormat format = PictureFormat::Png;
    std::vector<PictureFrame> frames;
};

// Largest picture accepted: side and total pixels over all frames (a 4096
// square; 64 MB decoded). Checked against what the file's headers announce,
// before anything is decoded.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;

// Nothing when the data is not an image of a known format or is damaged.
std::optional<Picture> DecodePicture(const std::uint8_t* data, std::size_t size);

}  // namespace platform::gdiplus
