// Large blocks hold what is written into them, are counted while they live
// and given back whole; small ones come from the heap.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/LargeBlock.h"

namespace {

TEST(LargeBlockTest, BlocksHoldTheirBytesAndAreCountedWhileTheyLive) {
    constexpr std::size_t kMb = std::size_t{1} << 20;
    struct Case {
        std::size_t bytes;
        std::size_t counted;  // what LargeBlockBytes grows by while it lives
    };
    const Case cases[] = {
        {1024, 0},
        {2 * kMb - 1, 0},
        {2 * kMb, 2 * kMb},
        {5 * kMb + 3, 6 * kMb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::size_t before = platform::LargeBlockBytes();
        {
            std::vector<std::uint8_t, platform::LargeBlockAllocator<std::uint8_t>> block(c.bytes);
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<std::uint8_t>(i * 7);
            bool same = true;
            for (std::size_t i = 0; i < block.size(); ++i)
                same = same && block[i] == static_cast<std::uint8_t>(i * 7);
            EXPECT_TRUE(same);
            EXPECT_EQ(platform::LargeBlockBytes() - before, c.counted);
            if (c.counted != 0) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % platform::kLargeBlockBytes, 0u);
            }
        }
        EXPECT_EQ(platform::LargeBlockBytes(), before);
    }
    // A string of them grows as any string does.
    platform::LargeByteString text(3 * kMb, 'a');
    text += "end";
    EXPECT_EQ(text.size(), 3 * kMb + 3);
    EXPECT_EQ(std::string_view(text).substr(text.size() - 4), "aend");
}

}  // namespace
