#include "platform/base/LargeBlock.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

namespace platform {
namespace {

std::atomic<std::size_t> g_mappedBytes{0};

std::size_t MappedBytes(std::size_t bytes) {
    return (bytes + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes;
}

}  // namespace

void* MapLargeBlock(std::size_t bytes) {
    const std::size_t size = MappedBytes(bytes);
    // One boundary's worth more, so that a boundary lies within it; what
    // lies before and after the aligned block is given back at once.
    const std::size_t reach = size + kLargeBlockBytes;
    void* mapped = ::mmap(nullptr, reach, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~std::uintptr_t{kLargeBlockBytes - 1};
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + reach;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* block = reinterpret_cast<void*>(aligned);
    // Advice only: without huge pages the block is ordinary memory.
    ::madvise(block, size, MADV_HUGEPAGE);
    g_mappedBytes.fetch_add(size, std::memory_order_relaxed);
    return block;
}

void UnmapLargeBlock(void* block, std::size_t bytes) noexcept {
    ::munmap(block, MappedBytes(bytes));
    g_mappedBytes.fetch_sub(MappedBytes(bytes), std::memory_order_relaxed);
}

std::size_t LargeBlockBytes() {
    return g_mappedBytes.load(std::memory_order_relaxed);
}

}  // namespace platform
