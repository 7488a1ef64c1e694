#pragma once
// PixelMemory: the bytes of one picture (a bitmap, a window's surface, rows
// drawn apart). A picture the size of a window is megabytes that its first
// draw touches page by page, and on a virtual machine each first touch of a
// small page costs more than the drawing of it: a first show of a
// full-screen window spent most of its time there. So a picture of 2 MB or
// more is a large block (LargeBlock.h), on large pages where the system
// gives them. Not cleared: the owner writes what it needs. Any thread.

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

private:
    struct Free {
        void operator()(std::uint8_t* block) const;
    };
    std::unique_ptr<std::uint8_t, Free> m_block;
};

}  // namespace platform
