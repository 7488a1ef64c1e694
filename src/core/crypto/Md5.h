#pragma once
// MD5 (RFC 1321) with a hexadecimal digest, for the member sign-in and the
// crash-dump hashes. The hashing itself is OpenSSL's.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/WinDef.h"

struct evp_md_ctx_st;

class Md5Context {
public:
    Md5Context();
    ~Md5Context();
    Md5Context(const Md5Context&) = delete;
    Md5Context& operator=(const Md5Context&) = delete;

    // Hashes more bytes; ignored once finalised.
    void Update(const void* bytes, std::size_t count);
    // Completes the digest; a second call does nothing.
    void Finalize();
    // The 32 lowercase hexadecimal characters of the digest, or "" before
    // Finalize.
    std::string HexDigest() const;

private:
    struct FreeContext {
        void operator()(evp_md_ctx_st* context) const;
    };

    std::unique_ptr<evp_md_ctx_st, FreeContext> m_context;
    std::array<BYTE, 16> m_digest{};
    bool m_finalized = false;
};

// MD5 of the string's bytes as 32 lowercase hexadecimal characters.
std::string Md5Hex(const std::string& text);
