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

// A frame's pixels in memory from malloc: a still picture's are the
// decoder's own buffer converted in place, handed on without a copy or a
// cleared buffer.
class FramePixels {
public:
    FramePixels() = default;
    // count words, not cleared; empty when there is no memory for them.
    explicit FramePixels(std::size_t count);
    // Takes the memory (from malloc) of count words.
    FramePixels(std::uint32_t* adopted, std::size_t count) : m_data(adopted), m_size(adopted ? count : 0) {}
    FramePixels(FramePixels&& other) noexcept;
    FramePixels& operator=(FramePixels&& other) noexcept;
    FramePixels(const FramePixels&) = delete;
    FramePixels& operator=(const FramePixels&) = delete;
    ~FramePixels();

    std::uint32_t* data() { return m_data; }
    const std::uint32_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::uint32_t& operator[](std::size_t i) { return m_data[i]; }
    std::uint32_t operator[](std::size_t i) const { return m_data[i]; }
    // The memory, now the caller's (free it with std::free).
    std::uint32_t* release();

private:
    std::uint32_t* m_data = nullptr;
    std::size_t m_size = 0;
};

struct PictureFrame {
    int width = 0;
    int height = 0;
    FramePixels pixels;  // premultiplied BGRA, top row first
    int delay = 0;       // hundredths of a second (GIF)
    bool opaque = false;  // every pixel's alpha is 255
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

// What the headers of a still picture (PNG, JPEG, BMP, an icon) tell before
// its pixels are decoded: its format and size, which its decoding gives too
// (for an icon, the size of the entry its decoding tries first). Nothing
// for other data (a GIF) and for headers DecodePicture refuses before
// decoding.
struct StillOutline {
    PictureFormat format = PictureFormat::Png;
    int width = 0;
    int height = 0;
    // Every pixel decodes fully opaque, as the headers tell: a JPEG, a PNG
    // of grey, colour or a palette without transparency.
    bool opaque = false;
};
std::optional<StillOutline> ReadStillOutline(const std::uint8_t* data, std::size_t size);

}  // namespace platform::gdiplus
