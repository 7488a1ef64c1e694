/*
 * Appends three 5000-byte chunks to one buffer and checks that they read back in order and that
 * the space in front is as large as before.
 */
#include "net/NetBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NetBufferTest, KeepsAppendedBytesInOrderAcrossGrowth) {
    CNetBuffer buffer;
    EXPECT_EQ(buffer.ReadableBytes(), 0u);
    EXPECT_EQ(buffer.PrependableBytes(), CNetBuffer::kPrependSize);
    EXPECT_EQ(buffer.WritableBytes(), CNetBuffer::kInitialSize);
    std::string expected;
    for (int i = 0; i < 3; ++i) {
        // Each chunk has its own letter, so swapped or lost chunks show.
        const std::string chunk(5000, static_cast<char>('a' + i));
        buffer.Append(chunk.data(), chunk.size());
        expected += chunk;
    }
    ASSERT_EQ(buffer.ReadableBytes(), expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Peek()), buffer.ReadableBytes()), expected);
    EXPECT_EQ(buffer.PrependableBytes(), CNetBuffer::kPrependSize);
}

}  // namespace
