#pragma once
// Settings of the server connections in SYS\SET\SystemSetting.ini. Every value
// has the built-in default and is read afresh for each new connection, so a
// changed file takes effect on the next connection attempt.
//
//   [RZBTCP] MAGIC             first 4 bytes of every framed-TCP header, as
//                              8 hexadecimal digits (default 88025252)
//   [RZBTCP] MAX_REPLY_LENGTH  largest reply payload in bytes that a
//                              connection accepts (default 16 MiB)
//   [BATCP]  MAGIC             first 4 bytes of every behaviour-analysis
//                              header (default 1024331A)
//   [BATCP]  PLAIN             1: the behaviour-analysis channel without TLS,
//                              for development servers only (default 0)
//   [NET]    CA_FILE           PEM file of further trusted certificate
//                              authorities, besides the system's store
//                              (default: none)
//   [NET]    CRL_FILE          PEM (or DER) file of certificate revocation
//                              lists; when set, every certificate of a
//                              server's chain must be covered by one of
//                              them and must not be revoked (default: none,
//                              no revocation check)

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/string/String.h"

using FrameMagic = std::array<std::uint8_t, 4>;

inline constexpr const wchar_t* kRZBTcpSettingSection = L"RZBTCP";
inline constexpr const wchar_t* kFrameMagicSetting = L"MAGIC";
inline constexpr const wchar_t* kMaxReplyLengthSetting = L"MAX_REPLY_LENGTH";
inline constexpr const wchar_t* kBATcpSettingSection = L"BATCP";
inline constexpr const wchar_t* kBAPlainSetting = L"PLAIN";
inline constexpr const wchar_t* kNetSettingSection = L"NET";
inline constexpr const wchar_t* kCaFileSetting = L"CA_FILE";
inline constexpr const wchar_t* kCrlFileSetting = L"CRL_FILE";

inline constexpr FrameMagic kDefaultFrameMagic = {0x88, 0x02, 0x52, 0x52};
inline constexpr FrameMagic kDefaultBAFrameMagic = {0x10, 0x24, 0x33, 0x1A};
inline constexpr std::size_t kDefaultMaxReplyLength = 16 * 1024 * 1024;

struct SNetSettings {
    FrameMagic frameMagic = kDefaultFrameMagic;
    FrameMagic baFrameMagic = kDefaultBAFrameMagic;
    std::size_t maxReplyLength = kDefaultMaxReplyLength;
    bool baPlain = false;  // behaviour-analysis channel without TLS (development only)
    CString caFile;        // empty: the system's store only
    CString crlFile;       // empty: no revocation lists
};

// The settings in force; a missing or malformed value gives its default.
SNetSettings ReadNetSettings();

// The CA or CRL file setting as a file-system path: an absolute path as it
// stands, a relative one under the program folder.
std::string CaFilePath(const CString& setting);

// 8 hexadecimal digits (blanks ignored) as a frame magic; false otherwise.
bool ParseFrameMagic(const CString& text, FrameMagic& magic);
