#include "platform/base/PixelMemory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace platform {

PixelMemory::PixelMemory(std::size_t bytes) {
    if (bytes == 0) {
        return;
    }
    if (bytes < kLargePage) {
        m_block.reset(static_cast<std::uint8_t*>(std::malloc(bytes)));
        return;
    }
    // Whole pages where rounding up costs at most an eighth more: the last
    // page is then a large one too. Otherwise the tail stays on small pages.
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    const std::size_t size = (rounded - bytes) * 8 <= bytes ? rounded : bytes;
    void* block = nullptr;
    if (::posix_memalign(&block, kLargePage, size) != 0) {
        return;
    }
    // Only advice: refused, the pages are small ones.
    ::madvise(block, size / kLargePage * kLargePage, MADV_HUGEPAGE);
    m_block.reset(static_cast<std::uint8_t*>(block));
}

void PixelMemory::Free::operator()(std::uint8_t* block) const {
    std::free(block);
}

}  // namespace platform
