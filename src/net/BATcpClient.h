#pragma once
// The connection object of one behaviour-analysis exchange and the 43-byte
// header of that protocol. The client that signs in and sends the events
// builds on it; the reply reading lives here, next to the framed-TCP one it
// mirrors.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/NetSettings.h"
#include "platform/string/String.h"

class CBaseSocket;

// 43 bytes in both directions, numbers big-endian: magic (0-3), kind (4-7),
// reserved (8), flag (9), api (10-13), version (14-15), identifier A
// (16-22), identifier B (23-38), body length (39-42).
struct SBAPacketHeader {
    static constexpr std::size_t kSize = 43;
    static constexpr std::size_t kIdAOffset = 16;
    static constexpr std::size_t kIdASize = 7;
    static constexpr std::size_t kIdBOffset = 23;
    static constexpr std::size_t kIdBSize = 16;
    static constexpr std::uint8_t kFlagPlain = 0;
    static constexpr std::uint8_t kFlagAesGcm = 1;

    std::uint8_t bytes[kSize] = {};

    bool HasMagic(const FrameMagic& magic) const;
    std::uint8_t Flag() const { return bytes[9]; }
    std::uint32_t Length() const;
};

class CBATcpClient {
public:
    CBATcpClient(std::unique_ptr<CBaseSocket> socket, const FrameMagic& magic, std::size_t maxReplyLength);
    ~CBATcpClient();
    CBATcpClient(const CBATcpClient&) = delete;
    CBATcpClient& operator=(const CBATcpClient&) = delete;

    // Reads one whole reply: 0 with the body text (trimmed), or -1, 3, 4, 7.
    // While idA is empty, the server's identifiers of this reply's header are
    // appended to idA (7 bytes) and idB (16 bytes).
    int ReceiveBAReply(std::string& text, std::vector<std::uint8_t>& idA, std::vector<std::uint8_t>& idB);
    // Reads and decodes the body the header announces: 0, -1, 3 or 4.
    int ReceiveBABody(std::string& text, const SBAPacketHeader& header);

    void SetKey(const std::vector<std::uint8_t>& key) { m_key = key; }
    CBaseSocket* GetSocket() const { return m_socket.get(); }
    bool IsConnected() const { return m_bConnected; }
    void SetConnected(bool connected) { m_bConnected = connected; }
    void SetAddress(const CString& host, int port) {
        m_host = host;
        m_port = port;
    }

private:
    std::unique_ptr<CBaseSocket> m_socket;
    std::vector<std::uint8_t> m_key;  // empty, or the 32-byte channel key
    bool m_bConnected = false;
    CString m_host;
    int m_port = 0;
    FrameMagic m_magic;
    std::size_t m_maxReplyLength;
};
