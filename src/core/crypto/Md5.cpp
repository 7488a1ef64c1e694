/*
 * Wraps an OpenSSL digest context that is fed by Update, closed by Finalize and then read by
 * HexDigest. A null m_context is the failure mark: when an OpenSSL step fails the context is
 * dropped, later updates do nothing and HexDigest returns an empty string.
 */
#include "core/crypto/Md5.h"

#include <openssl/evp.h>

void Md5Context::FreeContext::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Md5Context::Md5Context() : m_context(EVP_MD_CTX_new()) {
    if (m_context && EVP_DigestInit_ex(m_context.get(), EVP_md5(), nullptr) != 1) {
        m_context.reset();
    }
}

Md5Context::~Md5Context() = default;

void Md5Context::Update(const void* bytes, std::size_t count) {
    if (m_finalized || !m_context || count == 0) {
        return;
    }
    if (EVP_DigestUpdate(m_context.get(), bytes, count) != 1) {
        m_context.reset();  // the digest can no longer be right: Finalize gives none
    }
}

void Md5Context::Finalize() {
    if (m_finalized) {
        return;
    }
    // Set before the outcome is known, so a failed digest is not attempted again.
    m_finalized = true;
    unsigned int length = 0;
    if (!m_context || EVP_DigestFinal_ex(m_context.get(), m_digest.data(), &length) != 1 ||
        length != m_digest.size()) {
        m_context.reset();
    }
}

std::string Md5Context::HexDigest() const {
    // Finalize keeps the context after success so that this test can tell a good digest from a
    // failed one.
    if (!m_finalized || !m_context) {
        return std::string();
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(m_digest.size() * 2);
    for (BYTE b : m_digest) {
        hex += kHexDigits[b >> 4];
        hex += kHexDigits[b & 0x0F];
    }
    return hex;
}

std::string Md5Hex(const std::string& text) {
    Md5Context context;
    context.Update(text.data(), text.size());
    context.Finalize();
    return context.HexDigest();
}
