#pragma once
// Counts of drawing calls, per thread: drawing code shows with them that its
// cost follows what is visible rather than what it was asked to cover.

#include <cstdint>

namespace platform::gdi {

// How many times this thread has called AlphaBlend.
std::uint64_t AlphaBlendCallCount();

}  // namespace platform::gdi

namespace platform::gdiplus {

// How many pictures this thread has drawn through Graphics::DrawImage (any
// of its forms) and Graphics::DrawImagePart.
std::uint64_t DrawImageCallCount();

// How many pixels this thread has rasterised apart from the target for
// anti-aliased shapes the target holds only part of (the rows drawn as the
// whole picture draws them, then laid back under the clip).
std::uint64_t CutShapeRowPixelCount();

}  // namespace platform::gdiplus
