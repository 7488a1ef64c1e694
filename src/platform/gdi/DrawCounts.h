#pragma once
// Counts of drawing calls, per thread: drawing code shows with them that its
// cost follows what is visible rather than what it was asked to cover.

#include <cstdint>

namespace platform::gdi {

// How many times this thread has called AlphaBlend.
std::uint64_t AlphaBlendCallCount();

}  // namespace platform::gdi
