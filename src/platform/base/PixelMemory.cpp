/*
 * Picks the allocator by size, malloc below kLargeBlockBytes and an aligned large block from there
 * on, with one deleter for both.
 */
#include "platform/base/PixelMemory.h"

#include <cstdlib>

#include "platform/base/LargeBlock.h"

namespace platform {

PixelMemory::PixelMemory(std::size_t bytes) {
    // malloc(0) may return a non-null pointer; stopping here keeps an empty picture null.
    if (bytes == 0) {
        return;
    }
    m_block.reset(static_cast<std::uint8_t*>(bytes < kLargeBlockBytes ? std::malloc(bytes)
                                                                      : AllocateLargeBlock(bytes)));
}

void PixelMemory::Free::operator()(std::uint8_t* block) const {
    // Large blocks come from the heap too.
    std::free(block);
}

}  // namespace platform
