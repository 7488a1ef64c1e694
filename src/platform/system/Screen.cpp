/*
 * Holds the primary screen's size as one process-wide atomic value, which starts at a default and
 * can be read and replaced from different threads without a lock.
 */
#include "platform/system/Screen.h"

#include <atomic>
#include <cstdint>

namespace platform {
namespace {

constexpr LONG kHeadlessWidth = 1920;
constexpr LONG kHeadlessHeight = 1080;

// Width and height in one word, so a reader never sees half an update.
std::atomic<std::uint64_t> g_screenSize{(static_cast<std::uint64_t>(kHeadlessWidth) << 32) |
                                        static_cast<std::uint32_t>(kHeadlessHeight)};

}  // namespace

SIZE GetPrimaryScreenSize() {
    const std::uint64_t packed = g_screenSize.load(std::memory_order_acquire);
    SIZE size;
    // The width sits in the upper 32 bits: 1920 x 1080 is stored as 0x0000078000000438.
    size.cx = static_cast<LONG>(packed >> 32);
    size.cy = static_cast<LONG>(packed & 0xFFFFFFFFu);
    return size;
}

void SetPrimaryScreenSize(SIZE size) {
    if (size.cx < 1 || size.cy < 1) {
        return;
    }
    g_screenSize.store((static_cast<std::uint64_t>(size.cx) << 32) | static_cast<std::uint32_t>(size.cy),
                       std::memory_order_release);
}

}  // namespace platform
