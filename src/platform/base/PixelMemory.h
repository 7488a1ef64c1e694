#pragma once
// PixelMemory: the bytes of one large picture (a bitmap, a window's
// surface, rows drawn apart). A picture the size of a window is megabytes
// that its first draw touches page by page, and on a virtual machine each
// first touch of a small page costs more than the drawing of it: a first
// show of a full-screen window spent most of its time there. So a block of
// 2 MB or more is laid on whole 2 MB pages and asks the system for large
// pages over them (where the system gives none, it takes small ones as
// before); it comes from the C heap all the same, so what the heap holds
// still counts it. Smaller blocks are plain heap blocks. Not cleared: the
// owner writes what it needs. Any thread.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class PixelMemory {
public:
    PixelMemory() = default;
    // `bytes` bytes, or none (`Data()` null) when there is no memory.
    explicit PixelMemory(std::size_t bytes);

    std::uint8_t* Data() const { return m_block.get(); }
    explicit operator bool() const { return m_block != nullptr; }

    // The smallest block laid on large pages.
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;

private:
    struct Free {
        void operator()(std::uint8_t* block) const;
    };
    std::unique_ptr<std::uint8_t, Free> m_block;
};

}  // namespace platform
