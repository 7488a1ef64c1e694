#pragma once
// Cryptography of the server channels, shared by every connection:
// - the session key of the framed-TCP channel and its AES-256-ECB payloads;
// - the channel key of the behaviour-analysis channel and its AES-256-GCM
//   messages (12-byte nonce, ciphertext, 16-byte tag; no additional data).
// All routines report failure by small integer codes and never throw, log or
// show anything; the calling connection logs the code. They may be called
// from any thread at the same time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class vrxCharPool;

// Result codes of CCryptoHelper::AesEcbEncrypt and CCryptoHelper::AesEcbDecrypt.
enum AesEcbResult : int {
    AesEcb_Success = 0,
    AesEcb_NoInput = -1,       // no input or empty input
    AesEcb_BadKey = -2,        // no key or key not 32 bytes
    AesEcb_NoContext = -3,     // no cipher context
    AesEcb_NoBuffer = -4,      // input longer than an int can count, or no memory
    AesEcb_InitFailed = -5,    // cipher initialisation failed
    AesEcb_UpdateFailed = -6,  // update step failed
    AesEcb_FinalFailed = -7,   // final step failed: bad padding (wrong key), partial block
};

class CCryptoHelper {
public:
    // Length of a key of either channel, and the GCM message framing.
    static constexpr std::size_t kKeyLength = 32;
    static constexpr std::size_t kGcmNonceLength = 12;
    static constexpr std::size_t kGcmTagLength = 16;

    // The process-wide helper, created on first use (safe under concurrent first use).
    static CCryptoHelper& Instance();

    ~CCryptoHelper();
    CCryptoHelper(const CCryptoHelper&) = delete;
    CCryptoHelper& operator=(const CCryptoHelper&) = delete;

    // The framed-TCP session key: 32 lowercase hexadecimal characters, used
    // byte for byte as the AES-256 key. times is the handshake's 14-character
    // time stamp. 0, or 6 when an input is empty, times is not 14 characters
    // or does not end in a digit; the key is left as it was on failure.
    int MakeSessionKey(std::string& key, const std::string& pid, const std::string& ver,
                       const std::string& os, const std::string& times, const std::string& app) const;

    // The behaviour-analysis channel key: 32 raw bytes. 0; 2 when an input is
    // empty or times is not 14 characters; 1 when times does not end in a
    // digit. The key is left as it was on failure.
    int MakeBehaviorKey(std::vector<std::uint8_t>& key, const std::string& mem, const std::string& pid,
                        const std::string& app, const std::string& vc, const std::string& hid,
                        const std::string& times) const;

    // AES-256-ECB with PKCS#7 padding; an AesEcbResult. The output is written
    // only on success.
    int AesEcbEncrypt(std::string& out, const char* key, std::size_t keyLength, const char* input,
                      std::size_t inputLength);
    int AesEcbDecrypt(std::string& out, const char* key, std::size_t keyLength, const char* input,
                      std::size_t inputLength);

    // AES-256-GCM with a fresh random nonce; out = nonce, ciphertext, tag.
    // 0, or -1 with one line naming the failure on standard output; out is
    // written only on success.
    int AesGcmEncrypt(const std::string& plaintext, const std::vector<std::uint8_t>& key,
                      std::vector<std::uint8_t>& out) const;
    // The reverse; fails with -1 when the tag does not match the key, nonce
    // and ciphertext. out is written only on success.
    int AesGcmDecrypt(std::string& out, const std::vector<std::uint8_t>& key,
                      const std::string& message) const;

private:
    CCryptoHelper();

    int RunAesEcb(bool encrypt, std::string& out, const char* key, std::size_t keyLength, const char* input,
                  std::size_t inputLength);

    std::unique_ptr<vrxCharPool> m_pool;  // the ECB routines' scratch buffers
};
