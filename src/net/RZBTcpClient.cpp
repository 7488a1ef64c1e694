#include "net/RZBTcpClient.h"

#include "core/crypto/CryptoHelper.h"
#include "net/BaseSocket.h"
#include "net/FrameReader.h"
#include "net/NetBuffer.h"

CRZBTcpClient::CRZBTcpClient(std::unique_ptr<CBaseSocket> socket, const FrameMagic& magic,
                             std::size_t maxReplyLength)
    : m_socket(std::move(socket)), m_magic(magic), m_maxReplyLength(maxReplyLength) {}

CRZBTcpClient::~CRZBTcpClient() = default;

int CRZBTcpClient::SendFrame(const SRZBTCPRequestHeader& header, const std::string& payload) {
    if (!m_socket)
        return RZBTCP_ErrorCode_NoSocket;
    std::uint8_t packed[SRZBTCPRequestHeader::kSize];
    header.Pack(packed);
    CNetBuffer buffer;
    buffer.Append(packed, sizeof(packed));
    buffer.Append(payload.data(), payload.size());
    const int sent = m_socket->Send(buffer.Peek(), static_cast<int>(buffer.ReadableBytes()), 0);
    if (sent < 0 || static_cast<std::size_t>(sent) != buffer.ReadableBytes())
        return RZBTCP_ErrorCode_Send;
    return RZBTCP_ErrorCode_Success;
}

int CRZBTcpClient::ReceiveReply(std::string& text) {
    if (!m_socket)
        return RZBTCP_ErrorCode_NoSocket;
    SRZBTCPReplyHeader header;
    const int headerResult =
        ReadFrameBytes(*m_socket, header.bytes, SRZBTCPReplyHeader::kSize, true, m_replyTimeout);
    if (headerResult != RZBTCP_ErrorCode_Success)
        return headerResult;
    if (!header.HasMagic(m_magic))
        return RZBTCP_ErrorCode_Magic;
    return ReceiveReplyBody(text, header);
}

int CRZBTcpClient::ReceiveReplyBody(std::string& text, const SRZBTCPReplyHeader& header) {
    if (!m_socket)
        return RZBTCP_ErrorCode_NoSocket;
    std::string body;
    const int result = ReadFrameBody(*m_socket, header.Length(), m_maxReplyLength, body);
    if (result != RZBTCP_ErrorCode_Success)
        return result;
    text.clear();
    if (header.Flag() == kRZBTCPFlagPlain) {
        text = std::move(body);
    } else if (header.Flag() == kRZBTCPFlagAesEcb) {
        if (CCryptoHelper::Instance().AesEcbDecrypt(text, m_sessionKey.data(), m_sessionKey.size(),
                                                    body.data(), body.size()) != AesEcb_Success)
            return RZBTCP_ErrorCode_Decrypt;
    }
    TrimFrameText(text);
    return RZBTCP_ErrorCode_Success;
}
