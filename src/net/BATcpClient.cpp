/*
 * Reads and decodes one reply of the behaviour-analysis protocol from a socket the client owns.
 * ReceiveBAReply takes the fixed header first, checks its magic and lets ReceiveBABody read the
 * announced number of bytes and turn them into text. The header's flag decides whether the body is
 * used as it came or decrypted, so the key has to be set before an encrypted reply is read. Errors
 * of the frame helpers go back to the caller unchanged.
 */
#include "net/BATcpClient.h"

#include "core/crypto/CryptoHelper.h"
#include "net/BaseSocket.h"
#include "net/FrameReader.h"
#include "net/RZBTcpFrame.h"

bool SBAPacketHeader::HasMagic(const FrameMagic& magic) const {
    for (std::size_t i = 0; i < magic.size(); ++i) {
        if (bytes[i] != magic[i])
            return false;
    }
    return true;
}

// Big-endian: bytes 00 00 01 2C give 256 + 44 = 300. The casts come before the shifts because a
// plain byte would promote to signed int, where 0x80 or more shifted by 24 reaches the sign bit.
std::uint32_t SBAPacketHeader::Length() const {
    return (static_cast<std::uint32_t>(bytes[39]) << 24) | (static_cast<std::uint32_t>(bytes[40]) << 16) |
           (static_cast<std::uint32_t>(bytes[41]) << 8) | static_cast<std::uint32_t>(bytes[42]);
}

CBATcpClient::CBATcpClient(std::unique_ptr<CBaseSocket> socket, const FrameMagic& magic,
                           std::size_t maxReplyLength)
    : m_socket(std::move(socket)), m_magic(magic), m_maxReplyLength(maxReplyLength) {}

CBATcpClient::~CBATcpClient() = default;

int CBATcpClient::ReceiveBAReply(std::string& text, std::vector<std::uint8_t>& idA,
                                 std::vector<std::uint8_t>& idB) {
    if (!m_socket)
        return RZBTCP_ErrorCode_NoSocket;
    SBAPacketHeader header;
    const int headerResult = ReadFrameBytes(*m_socket, header.bytes, SBAPacketHeader::kSize, true, 0);
    if (headerResult != RZBTCP_ErrorCode_Success)
        return headerResult;
    // Checked before the identifiers are copied, so a foreign reply leaves idA and idB untouched.
    if (!header.HasMagic(m_magic))
        return RZBTCP_ErrorCode_Magic;
    // The server's identifiers are kept from the first reply on.
    if (idA.empty()) {
        const std::uint8_t* a = header.bytes + SBAPacketHeader::kIdAOffset;
        const std::uint8_t* b = header.bytes + SBAPacketHeader::kIdBOffset;
        idA.insert(idA.end(), a, a + SBAPacketHeader::kIdASize);
        idB.insert(idB.end(), b, b + SBAPacketHeader::kIdBSize);
    }
    return ReceiveBABody(text, header);
}

int CBATcpClient::ReceiveBABody(std::string& text, const SBAPacketHeader& header) {
    if (!m_socket)
        return RZBTCP_ErrorCode_NoSocket;
    std::string body;
    // The announced length is the peer's word, so this client's own maximum goes along with it.
    const int result = ReadFrameBody(*m_socket, header.Length(), m_maxReplyLength, body);
    if (result != RZBTCP_ErrorCode_Success)
        return result;
    text.clear();
    if (header.Flag() == SBAPacketHeader::kFlagPlain) {
        text = std::move(body);
    } else if (header.Flag() == SBAPacketHeader::kFlagAesGcm) {
        // GCM authenticates as it decrypts, so a wrong key or an altered body ends here as a
        // decrypt error.
        if (CCryptoHelper::Instance().AesGcmDecrypt(text, m_key, body) != 0)
            return RZBTCP_ErrorCode_Decrypt;
    }
    TrimFrameText(text);
    return RZBTCP_ErrorCode_Success;
}
