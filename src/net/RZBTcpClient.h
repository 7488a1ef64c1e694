#pragma once
// The connection object of a TCP manager ("tcpClient" in the logs): the
// socket of one connection attempt, the session key set by the handshake,
// and the frame send and reply reading of the framed-TCP protocol. It lives
// for one connection only and is used by one thread at a time: its manager's
// connection thread, or a caller the manager has lent the connection to.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/NetBuffer.h"
#include "net/NetSettings.h"
#include "net/RZBTcpFrame.h"
#include "platform/base/WinDef.h"
#include "platform/string/String.h"

class CBaseSocket;

class CRZBTcpClient {
public:
    // socket: the connection's socket (owned); magic: the frame magic of both
    // headers; maxReplyLength: the largest reply payload accepted.
    CRZBTcpClient(std::unique_ptr<CBaseSocket> socket, const FrameMagic& magic, std::size_t maxReplyLength);
    ~CRZBTcpClient();
    CRZBTcpClient(const CRZBTcpClient&) = delete;
    CRZBTcpClient& operator=(const CRZBTcpClient&) = delete;

    void SetSessionKey(const std::string& key) { m_sessionKey = key; }
    const std::string& GetSessionKey() const { return m_sessionKey; }

    // -1 without a socket, 2 when the socket's Send fails, else 0. The header
    // and payload go to the socket in one Send.
    int SendFrame(const SRZBTCPRequestHeader& header, const std::string& payload);

    // Reads one whole reply: 0 with the payload text (trimmed of white
    // space), or -1, 3, 4, 7. The first byte may take up to the reply
    // time-out; every later read of the frame is bounded by the socket's
    // receive time-out. Each read takes whatever has arrived, so a small
    // reply is usually read whole at once; bytes beyond the reply wait for
    // the next one.
    int ReceiveReply(std::string& text);
    // Reads and decodes the payload the header announces: 0, -1, 3 or 4. A
    // length above the connection's bound is 3 (the payload is not read).
    int ReceiveReplyBody(std::string& text, const SRZBTCPReplyHeader& header);

    // Whether the last ReceiveReply read any byte of its reply.
    bool ReplyStarted() const { return m_bReplyStarted; }

    // How long the first byte of a reply may take (0: the socket's receive
    // time-out, as every other read).
    void SetReplyTimeout(DWORD milliseconds) { m_replyTimeout = milliseconds; }

    CBaseSocket* GetSocket() const { return m_socket.get(); }
    const FrameMagic& GetMagic() const { return m_magic; }
    bool IsConnected() const { return m_bConnected; }
    void SetConnected(bool connected) { m_bConnected = connected; }
    void SetAddress(const CString& host, int port) {
        m_host = host;
        m_port = port;
    }

private:
    // Makes at least count bytes wait in the inbound buffer: 0, or 3 when a
    // read fails or finds the connection closed.
    int ReceiveAtLeast(std::size_t count);
    void MakeRoomFor(std::size_t count);
    std::size_t Buffered() const { return m_inboundEnd - m_inboundBegin; }
    void Consume(std::size_t count);

    std::unique_ptr<CBaseSocket> m_socket;
    std::string m_sessionKey;
    bool m_bConnected = false;
    CString m_host;
    int m_port = 0;
    FrameMagic m_magic;
    std::size_t m_maxReplyLength;
    DWORD m_replyTimeout = 0;
    bool m_bReplyStarted = false;
    CNetBuffer m_sendBuffer;  // reused for every frame
    std::vector<std::uint8_t> m_inbound;
    std::size_t m_inboundBegin = 0;  // the unread bytes of m_inbound
    std::size_t m_inboundEnd = 0;
};
