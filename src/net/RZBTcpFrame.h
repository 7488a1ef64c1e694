#pragma once
// The framed-TCP protocol of the information and member-centre servers: a
// big-endian header and a UTF-8 JSON payload, plain or AES-256-ECB under the
// connection's session key. The request and reply records that callers fill,
// and the result codes.

#include <cstddef>
#include <cstdint>

#include "net/NetSettings.h"
#include "platform/string/String.h"

// The "RZBTCP error code" of the logs.
enum RZBTCPErrorCode : int {
    RZBTCP_ErrorCode_NoSocket = -1,
    RZBTCP_ErrorCode_Success = 0,
    RZBTCP_ErrorCode_Connect = 1,  // no manager, or still queued when the connection dropped
    RZBTCP_ErrorCode_Send = 2,
    RZBTCP_ErrorCode_Receive = 3,  // read failed, peer closed, or reply too long
    RZBTCP_ErrorCode_Decrypt = 4,
    RZBTCP_ErrorCode_Encrypt = 5,  // also an empty request text
    RZBTCP_ErrorCode_KeyInputs = 6,
    RZBTCP_ErrorCode_Magic = 7,
    RZBTCP_ErrorCode_Timeout = 9,            // no reply within SendAndWait's wait
    RZBTCP_ErrorCode_StopRetryConnect = 10,  // the manager is in no-retry mode
};

// Payload flags of both headers.
inline constexpr std::uint8_t kRZBTCPFlagPlain = 0;
inline constexpr std::uint8_t kRZBTCPFlagAesEcb = 3;

// What a queued request asks of the connection thread.
enum RZBTCPRequestType : int {
    RZBTCP_Request_KeepReply = 0,  // the reply is kept for the caller
    RZBTCP_Request_DropReply = 1,  // the reply is read and dropped (heartbeat)
    RZBTCP_Request_Stop = 2,       // ends the send loop or the no-retry mode; never sent
};

// 20 bytes on the wire, every field big-endian, the payload right behind it.
struct SRZBTCPRequestHeader {
    static constexpr std::size_t kSize = 20;

    FrameMagic magic = kDefaultFrameMagic;
    std::uint32_t id = 0;
    std::uint8_t reserved = 0;
    std::uint8_t flag = 0;
    std::uint32_t api = 0;
    std::uint16_t ver = 0;
    std::uint32_t length = 0;  // payload bytes after encryption

    void Pack(std::uint8_t (&out)[kSize]) const;
};

// 14 bytes: magic, five bytes the client does not read, the flag at byte 9
// and the big-endian payload length at bytes 10-13.
struct SRZBTCPReplyHeader {
    static constexpr std::size_t kSize = 14;

    std::uint8_t bytes[kSize] = {};

    bool HasMagic(const FrameMagic& magic) const;
    std::uint8_t Flag() const { return bytes[9]; }
    std::uint32_t Length() const;
};

// A request to a TCP manager.
struct SRZBTCPRequest {
    int type = RZBTCP_Request_KeepReply;
    int id = 0;  // assigned by the manager's queue
    std::uint8_t reserved = 0;
    std::uint8_t flag = kRZBTCPFlagAesEcb;
    int api = 0;
    std::int16_t ver = 0;
    CString data;  // the JSON text

    // Reserved and flag as the one 16-bit value callers use (0x0300: flag 3).
    void SetReservedFlag(std::uint16_t value) {
        reserved = static_cast<std::uint8_t>(value & 0xff);
        flag = static_cast<std::uint8_t>(value >> 8);
    }
};

// The reply that SendAndWait fills.
struct SRZBTCPReply {
    int code = RZBTCP_ErrorCode_Success;  // an RZBTCPErrorCode
    int id = 0;                           // the id of the request it answers
    CString data;                         // the reply JSON text
};
