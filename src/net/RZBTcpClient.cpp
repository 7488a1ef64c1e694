/*
 * Carries framed requests and replies over one socket. SendFrame joins header and payload in
 * m_sendBuffer and sends them together. ReceiveReply takes a 14-byte header and then the announced
 * payload from m_inbound, where m_inboundBegin and m_inboundEnd mark the bytes read from the
 * socket but not yet used. ReceiveAtLeast fills that window and Consume empties it, so bytes of a
 * following reply survive between calls. The session key must be set before a reply with the AES
 * flag arrives.
 */
#include "net/RZBTcpClient.h"

#include <algorithm>
#include <cstring>

#include "core/crypto/CryptoHelper.h"
#include "net/BaseSocket.h"
#include "net/FrameReader.h"

namespace {

// Room for a typical reply, so that one read usually takes all of it; a
// buffer grown for a large reply goes back to this once it is empty.
constexpr std::size_t kInboundSize = 16384;

}  // namespace

CRZBTcpClient::CRZBTcpClient(std::unique_ptr<CBaseSocket> socket, const FrameMagic& magic,
                             std::size_t maxReplyLength)
    : m_socket(std::move(socket)), m_magic(magic), m_maxReplyLength(maxReplyLength) {}

// Defined here because the header only forward-declares CBaseSocket, and deleting it through the
// unique_ptr needs the complete type.
CRZBTcpClient::~CRZBTcpClient() = default;

// The length field goes out as the caller set it; it is not derived from the payload here.
int CRZBTcpClient::SendFrame(const SRZBTCPRequestHeader& header, const std::string& payload) {
    if (!m_socket)
        return RZBTCP_ErrorCode_NoSocket;
    std::uint8_t packed[SRZBTCPRequestHeader::kSize];
    header.Pack(packed);
    m_sendBuffer.RetrieveAll();
    m_sendBuffer.Append(packed, sizeof(packed));
    m_sendBuffer.Append(payload.data(), payload.size());
    const int sent = m_socket->Send(m_sendBuffer.Peek(), static_cast<int>(m_sendBuffer.ReadableBytes()), 0);
    // The sign is tested before the cast, since -1 would turn into a huge unsigned count. A partly
    // sent frame counts as a failure.
    const bool whole = sent >= 0 && static_cast<std::size_t>(sent) == m_sendBuffer.ReadableBytes();
    m_sendBuffer.RetrieveAll();
    return whole ? RZBTCP_ErrorCode_Success : RZBTCP_ErrorCode_Send;
}

int CRZBTcpClient::ReceiveReply(std::string& text) {
    // Bytes left over from the previous read already belong to this reply, so it then counts as
    // started and gets no first-byte wait.
    m_bReplyStarted = Buffered() > 0;
    if (!m_socket)
        return RZBTCP_ErrorCode_NoSocket;
    const int headerResult = ReceiveAtLeast(SRZBTCPReplyHeader::kSize);
    if (headerResult != RZBTCP_ErrorCode_Success)
        return headerResult;
    SRZBTCPReplyHeader header;
    std::memcpy(header.bytes, m_inbound.data() + m_inboundBegin, SRZBTCPReplyHeader::kSize);
    Consume(SRZBTCPReplyHeader::kSize);
    if (!header.HasMagic(m_magic))
        return RZBTCP_ErrorCode_Magic;
    return ReceiveReplyBody(text, header);
}

int CRZBTcpClient::ReceiveReplyBody(std::string& text, const SRZBTCPReplyHeader& header) {
    if (!m_socket)
        return RZBTCP_ErrorCode_NoSocket;
    const std::size_t length = header.Length();
    // Checked before ReceiveAtLeast, which would otherwise grow the buffer to whatever 32-bit
    // length the header claims.
    if (length > m_maxReplyLength)
        return RZBTCP_ErrorCode_Receive;
    const int result = ReceiveAtLeast(length);
    if (result != RZBTCP_ErrorCode_Success)
        return result;
    // Points into m_inbound, so decoding has to finish before Consume, which may reset or shrink
    // the buffer.
    const char* body = reinterpret_cast<const char*>(m_inbound.data() + m_inboundBegin);
    int code = RZBTCP_ErrorCode_Success;
    text.clear();
    if (header.Flag() == kRZBTCPFlagPlain) {
        if (length > 0)
            text.assign(body, length);
    } else if (header.Flag() == kRZBTCPFlagAesEcb) {
        if (CCryptoHelper::Instance().AesEcbDecrypt(text, m_sessionKey.data(), m_sessionKey.size(), body,
                                                    length) != AesEcb_Success)
            code = RZBTCP_ErrorCode_Decrypt;
    }
    // Done after a failed decryption too, so that the window moves past this payload.
    Consume(length);
    if (code == RZBTCP_ErrorCode_Success)
        TrimFrameText(text);
    return code;
}

// Needs a socket. If the header's read brings 60 bytes, 46 remain after the 14 are consumed; a
// 40-byte payload then needs no further read, and 6 bytes stay for the next reply.
int CRZBTcpClient::ReceiveAtLeast(std::size_t count) {
    const DWORD ioTimeout = m_socket->GetReceiveTimeout();
    while (Buffered() < count) {
        MakeRoomFor(count);
        // Every read is bounded by the socket's receive time-out; only a
        // reply owed to a caller who gave up keeps the time it had left.
        const bool firstOfReply = !m_bReplyStarted;
        const bool waitForReply = firstOfReply && m_replyTimeout > 0;
        if (waitForReply)
            m_socket->SetReceiveTimeout(m_replyTimeout);
        // The first read waits before it reads: the reply is seldom there yet.
        const int n = firstOfReply && !m_socket->WaitForInput()
                          ? -1
                          : m_socket->Receive(m_inbound.data() + m_inboundEnd,
                                              static_cast<int>(m_inbound.size() - m_inboundEnd), 0);
        // Restored before the result is looked at, so a failed read cannot leave the changed
        // time-out on the socket.
        if (waitForReply)
            m_socket->SetReceiveTimeout(ioTimeout);
        if (n <= 0) {
            // A wait cut short by the caller's own limit is no failure to report.
            if (n < 0 && firstOfReply && !m_socket->WaitLimitReached())
                ReportReceiveFailure();
            return RZBTCP_ErrorCode_Receive;
        }
        m_inboundEnd += static_cast<std::size_t>(n);
        m_bReplyStarted = true;
    }
    return RZBTCP_ErrorCode_Success;
}

// Leaves space for count bytes from m_inboundBegin and at least one free byte for the read. With
// 16384 bytes, begin 16000, end 16200 and count 500, only 384 fit, so the 200 unread bytes move to
// the front.
void CRZBTcpClient::MakeRoomFor(std::size_t count) {
    if (m_inbound.size() - m_inboundBegin >= count && m_inboundEnd < m_inbound.size())
        return;
    const std::size_t buffered = Buffered();
    if (m_inboundBegin > 0 && buffered > 0)
        std::memmove(m_inbound.data(), m_inbound.data() + m_inboundBegin, buffered);
    m_inboundBegin = 0;
    m_inboundEnd = buffered;
    const std::size_t wanted = std::max(count, kInboundSize);
    if (m_inbound.size() < wanted)
        m_inbound.resize(wanted);
}

// count must not exceed Buffered(). Once the window is empty both marks return to 0, which spares
// later reads a move.
void CRZBTcpClient::Consume(std::size_t count) {
    m_inboundBegin += count;
    if (m_inboundBegin < m_inboundEnd)
        return;
    m_inboundBegin = 0;
    m_inboundEnd = 0;
    if (m_inbound.size() > kInboundSize) {
        m_inbound.resize(kInboundSize);
        m_inbound.shrink_to_fit();
    }
}
