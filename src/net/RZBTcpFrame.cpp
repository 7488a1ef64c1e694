/*
 * Writes request headers as their 20 wire bytes and checks the magic and length of reply headers,
 * shifting byte by byte so that the host's byte order does not matter.
 */
#include "net/RZBTcpFrame.h"

namespace {

// Fills from the last byte back: 0x0102 in 2 bytes becomes 01 02. Bits beyond the given width are
// dropped.
void PutBigEndian(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(value & 0xff);
        value >>= 8;
    }
}

}  // namespace

void SRZBTCPRequestHeader::Pack(std::uint8_t (&out)[kSize]) const {
    for (std::size_t i = 0; i < magic.size(); ++i)
        out[i] = magic[i];
    PutBigEndian(out + 4, id, 4);
    out[8] = reserved;
    out[9] = flag;
    PutBigEndian(out + 10, api, 4);
    PutBigEndian(out + 14, ver, 2);
    PutBigEndian(out + 16, length, 4);
}

bool SRZBTCPReplyHeader::HasMagic(const FrameMagic& magic) const {
    for (std::size_t i = 0; i < magic.size(); ++i) {
        if (bytes[i] != magic[i])
            return false;
    }
    return true;
}

std::uint32_t SRZBTCPReplyHeader::Length() const {
    return (static_cast<std::uint32_t>(bytes[10]) << 24) | (static_cast<std::uint32_t>(bytes[11]) << 16) |
           (static_cast<std::uint32_t>(bytes[12]) << 8) | static_cast<std::uint32_t>(bytes[13]);
}
