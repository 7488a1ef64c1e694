#pragma once
// Memory for the few large blocks the program fills at once and whole (a
// settings file read whole, the index of its lines): a block of 2 MB or
// more is mapped on its own, on a 2 MB boundary, and offered huge pages, so
// that filling it costs a fault per 2 MB rather than one per 4 KB page
// (where pages are faulted in through a hypervisor, that was most of what
// reading a large file into fresh memory cost). Smaller blocks come from the
// heap as usual. Without huge pages the block is ordinary memory.

#include <cstddef>
#include <memory>
#include <new>
#include <string>

namespace platform {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// A block of at least `bytes` (at least kLargeBlockBytes) on a 2 MB
// boundary; throws std::bad_alloc when none can be mapped.
void* MapLargeBlock(std::size_t bytes);
// Gives back a block MapLargeBlock gave for the same `bytes`.
void UnmapLargeBlock(void* block, std::size_t bytes) noexcept;
// What the blocks mapped now take, any thread's (the heap's own figures
// leave them out).
std::size_t LargeBlockBytes();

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
        return static_cast<T*>(MapLargeBlock(bytes));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kLargeBlockBytes) {
            std::allocator<T>().deallocate(block, count);
            return;
        }
        UnmapLargeBlock(block, bytes);
    }

    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

// Bytes filled whole at once: a file read whole.
using LargeByteString = std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>>;

}  // namespace platform
