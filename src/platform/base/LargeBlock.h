#pragma once
// Memory for the few large blocks the program fills at once and whole (a
// settings file read whole, the index of its lines, a picture the size of a
// window): a block of 2 MB or more lies on whole 2 MB pages and asks the
// system for large pages over them, so that filling it costs a fault per
// 2 MB rather than one per 4 KB page (where pages are faulted in through a
// hypervisor, that was most of what reading a large file, or a first show of
// a full-screen window, cost). The blocks come from the C heap all the same,
// so what the heap holds counts them; smaller blocks are plain heap blocks.
// Without large pages from the system the block is ordinary memory. Not
// cleared. Any thread.

#include <cstddef>
#include <memory>
#include <new>
#include <string>

namespace platform {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// A block of `bytes` (at least kLargeBlockBytes) on a 2 MB boundary, or
// null when there is no memory.
void* AllocateLargeBlock(std::size_t bytes) noexcept;
// Gives back a block AllocateLargeBlock gave.
void FreeLargeBlock(void* block) noexcept;

template <typename T>
class LargeBlockAllocator {
public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kLargeBlockBytes)
            return std::allocator<T>().allocate(count);
        void* block = AllocateLargeBlock(bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kLargeBlockBytes) {
            std::allocator<T>().deallocate(block, count);
            return;
        }
        FreeLargeBlock(block);
    }

    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

// Bytes filled whole at once: a file read whole.
using LargeByteString = std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>>;

}  // namespace platform
