#include "platform/base/LargeBlock.h"

#include <sys/mman.h>

#include <cstdlib>

namespace platform {

void* AllocateLargeBlock(std::size_t bytes) noexcept {
    // Whole pages where rounding up costs at most an eighth more: the last
    // page is then a large one too. Otherwise the tail stays on small pages.
    const std::size_t rounded = (bytes + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes;
    const std::size_t size = (rounded - bytes) * 8 <= bytes ? rounded : bytes;
    void* block = nullptr;
    if (::posix_memalign(&block, kLargeBlockBytes, size) != 0)
        return nullptr;
    // Only advice: refused, the pages are small ones.
    ::madvise(block, size / kLargeBlockBytes * kLargeBlockBytes, MADV_HUGEPAGE);
    return block;
}

void FreeLargeBlock(void* block) noexcept {
    std::free(block);
}

}  // namespace platform
