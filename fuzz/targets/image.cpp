// Image files as the toolkit loads them from the package or the disk: PNG,
// JPEG, BMP, GIF (every frame) and ICO, decoded within the pixel budget, and
// what their headers tell before they are decoded.

#include "FuzzSupport.h"
#include "platform/gdiplus/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto outline = platform::gdiplus::ReadStillOutline(data, size)) {
        if (outline->width <= 0 || outline->height <= 0 ||
            static_cast<std::int64_t>(outline->width) * outline->height >
                platform::gdiplus::kMaxPicturePixels) {
            __builtin_trap();  // a size the decoder would refuse
        }
    }
    const auto picture = platform::gdiplus::DecodePicture(data, size);
    if (picture) {
        std::int64_t pixels = 0;
        for (const auto& frame : picture->frames) {
            pixels += static_cast<std::int64_t>(frame.width) * frame.height;
            if (frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
                __builtin_trap();  // a frame whose pixels do not match its size
            }
        }
        if (pixels > platform::gdiplus::kMaxPicturePixels) {
            __builtin_trap();  // more than the budget was decoded
        }
    }
    return 0;
}
