// Large blocks hold what is written into them, lie on a 2 MB boundary and
// are counted by the heap while they live; small ones are plain heap blocks.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/LargeBlock.h"

namespace {

std::size_t HeapHolds() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Whether the heap's figures count plain blocks at all (a sanitizer's
// allocator reports none).
bool HeapReports() {
    const std::size_t before = HeapHolds();
    std::vector<std::uint8_t> probe(std::size_t{4} << 20, 1);
    return HeapHolds() >= before + probe.size();
}

TEST(LargeBlockTest, BlocksHoldTheirBytesAndTheHeapCountsThem) {
    constexpr std::size_t kMb = std::size_t{1} << 20;
    const bool counted = HeapReports();
    const std::size_t sizes[] = {1024, 2 * kMb - 1, 2 * kMb, 5 * kMb + 3, 17 * kMb};
    for (const std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        const std::size_t before = HeapHolds();
        {
            std::vector<std::uint8_t, platform::LargeBlockAllocator<std::uint8_t>> block(bytes);
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<std::uint8_t>(i * 7);
            bool same = true;
            for (std::size_t i = 0; i < block.size(); ++i)
                same = same && block[i] == static_cast<std::uint8_t>(i * 7);
            EXPECT_TRUE(same);
            if (bytes >= platform::kLargeBlockBytes) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % platform::kLargeBlockBytes, 0u);
                if (counted) {
                    EXPECT_GE(HeapHolds(), before + bytes);
                }
            }
        }
    }
    // A string of them grows as any string does.
    platform::LargeByteString text(3 * kMb, 'a');
    text += "end";
    EXPECT_EQ(text.size(), 3 * kMb + 3);
    EXPECT_EQ(std::string_view(text).substr(text.size() - 4), "aend");
}

}  // namespace
