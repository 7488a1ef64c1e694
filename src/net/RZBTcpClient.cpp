#include "net/RZBTcpClient.h"

#include <cstdio>
#include <vector>

#include "app/CryptoHelper.h"
#include "net/BaseSocket.h"
#include "net/NetBuffer.h"
#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"

namespace {

// What the first failed read of a reply writes to standard output.
void ReportReceiveFailure() {
    const std::string text = platform::ToCodePage(L"接受數據失敗：", 950);
    std::fprintf(stdout, "%s%lu\n", text.c_str(), static_cast<unsigned long>(GetLastError()));
    std::fflush(stdout);
}

void TrimWhiteSpace(std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    const std::size_t last = text.find_last_not_of(blanks);
    text = text.substr(first, last - first + 1);
}

}  // namespace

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
    const int headerResult = ReadExactly(header.bytes, SRZBTCPReplyHeader::kSize, true);
    if (headerResult != RZBTCP_ErrorCode_Success)
        return headerResult;
    if (!header.HasMagic(m_magic))
        return RZBTCP_ErrorCode_Magic;
    return ReceiveReplyBody(text, header);
}

int CRZBTcpClient::ReceiveReplyBody(std::string& text, const SRZBTCPReplyHeader& header) {
    if (!m_socket)
        return RZBTCP_ErrorCode_NoSocket;
    const std::size_t length = header.Length();
    if (length > m_maxReplyLength)
        return RZBTCP_ErrorCode_Receive;
    std::string body(length, '\0');
    if (length > 0) {
        const int result = ReadExactly(reinterpret_cast<std::uint8_t*>(body.data()), length, false);
        if (result != RZBTCP_ErrorCode_Success)
            return result;
    }
    text.clear();
    if (header.Flag() == kRZBTCPFlagPlain) {
        text = std::move(body);
    } else if (header.Flag() == kRZBTCPFlagAesEcb) {
        if (CCryptoHelper::Instance().AesEcbDecrypt(text, m_sessionKey.data(), m_sessionKey.size(), body.data(),
                                                    body.size()) != AesEcb_Success)
            return RZBTCP_ErrorCode_Decrypt;
    }
    TrimWhiteSpace(text);
    return RZBTCP_ErrorCode_Success;
}

int CRZBTcpClient::ReadExactly(std::uint8_t* out, std::size_t count, bool firstOfReply) {
    const DWORD ioTimeout = m_socket->GetReceiveTimeout();
    std::size_t have = 0;
    while (have < count) {
        // The server may think for a while before it answers; once the reply
        // has started, every gap is bounded by the socket's receive time-out.
        const bool waitForReply = firstOfReply && have == 0;
        if (waitForReply)
            m_socket->SetReceiveTimeout(m_replyTimeout);
        const int n = m_socket->Receive(out + have, static_cast<int>(count - have), 0);
        if (waitForReply)
            m_socket->SetReceiveTimeout(ioTimeout);
        if (n <= 0) {
            if (n < 0 && waitForReply)
                ReportReceiveFailure();
            return RZBTCP_ErrorCode_Receive;
        }
        have += static_cast<std::size_t>(n);
    }
    return RZBTCP_ErrorCode_Success;
}
