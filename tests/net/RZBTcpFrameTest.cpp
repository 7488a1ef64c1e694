// The framed-TCP headers.

#include "net/RZBTcpFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Writes two lower-case digits per byte, high half first, so 0x0f becomes 0f.
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0f];
    }
    return hex;
}

TEST(RZBTcpFrameTest, RequestHeaderIsBigEndianInFieldOrder) {
    SRZBTCPRequest request;
    // The high byte of 0x0300 is the flag and the low byte is reserved, although reserved comes
    // first on the wire.
    request.SetReservedFlag(0x0300);
    EXPECT_EQ(request.reserved, 0);
    EXPECT_EQ(request.flag, 3);

    SRZBTCPRequestHeader header;
    header.id = 7;
    header.reserved = request.reserved;
    header.flag = request.flag;
    header.api = 920;
    header.ver = 1;
    header.length = 32;
    std::uint8_t packed[SRZBTCPRequestHeader::kSize];
    header.Pack(packed);
    // Magic 88025252, id 00000007, reserved 00, flag 03, api 00000398 (920), ver 0001, length
    // 00000020 (32).
    EXPECT_EQ(Hex(packed, sizeof(packed)), "8802525200000007000300000398000100000020");
}

TEST(RZBTcpFrameTest, ReplyHeaderFields) {
    SRZBTCPReplyHeader header;
    const std::uint8_t bytes[] = {0x88, 0x02, 0x52, 0x52, 0, 0, 0, 9, 0, 3, 0x01, 0x02, 0x03, 0x04};
    std::copy(std::begin(bytes), std::end(bytes), header.bytes);
    EXPECT_TRUE(header.HasMagic(kDefaultFrameMagic));
    // Differs in the last byte alone, so all four have to be compared.
    EXPECT_FALSE(header.HasMagic({0x88, 0x02, 0x52, 0x53}));
    EXPECT_EQ(header.Flag(), 3);
    // Four different bytes expose a wrong byte order.
    EXPECT_EQ(header.Length(), 0x01020304u);
}

}  // namespace
