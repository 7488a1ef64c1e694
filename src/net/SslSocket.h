#pragma once
// The TLS client socket of the framed-TCP connections, on OpenSSL. TLS 1.2 or
// later; the server's chain is verified against the system's trusted store
// plus the CA file of the settings ([NET] CA_FILE), and its certificate must
// name the host that was connected to. No client certificate is ever
// presented: a server that asks for one is refused. Revocation is checked
// against the CRL file of the settings ([NET] CRL_FILE) when one is set (see
// ApplyRevocationChecks), and a stapled OCSP response when the server sends
// one; a revoked certificate fails with CRYPT_E_REVOKED.
//
// Failures keep these codes as the socket's last error, next to the socket
// errors of CBaseSocket:

#include <cstdint>
#include <string>

#include "net/BaseSocket.h"
#include "platform/string/String.h"

constexpr int SEC_E_INTERNAL_ERROR = static_cast<int>(0x80090304u);   // any other TLS failure
constexpr int SEC_E_WRONG_PRINCIPAL = static_cast<int>(0x80090322u);  // no server certificate
constexpr int SEC_I_INCOMPLETE_CREDENTIALS = 0x00090320;  // the server asked for a client certificate
constexpr int CERT_E_EXPIRED = static_cast<int>(0x800B0101u);
constexpr int CERT_E_UNTRUSTEDROOT = static_cast<int>(0x800B0109u);
constexpr int CERT_E_CN_NO_MATCH = static_cast<int>(0x800B010Fu);
constexpr int TRUST_E_FAIL = static_cast<int>(0x800B010Bu);  // any other chain failure
constexpr int CRYPT_E_REVOKED = static_cast<int>(0x80092010u);
constexpr int CRYPT_E_NO_REVOCATION_CHECK = static_cast<int>(0x80092012u);  // no list covers a certificate

struct ssl_ctx_st;
struct ssl_st;

// Revocation checks of the program's TLS clients (this socket and the HTTP
// session). With a CRL file in the settings ([NET] CRL_FILE) its lists join
// the context's store and every certificate of the server's chain is checked
// against them: a revoked certificate, or one that no list covers, fails the
// handshake. Without the setting nothing is checked: no revocation source is
// reachable from every network the program runs in.
// A status the server staples (OCSP) is checked whenever it sends one: a
// revoked certificate, or a stapled response that does not verify against
// the trusted store, fails the handshake; no staple, or one that says
// nothing about the certificate, changes nothing.
// Asks for the stapled status, and loads the CRL file named by the setting
// (empty: none) and turns the chain-wide check on. False, with a
// description, when the file cannot be read or holds no list.
bool ApplyRevocationChecks(ssl_ctx_st* context, const CString& crlFileSetting, std::string& error);

class CSslSocket : public CBaseSocket {
public:
    CSslSocket();
    ~CSslSocket() override;

    // Sends the close notification when secure, then closes the socket.
    void Close() override;
    // Plaintext out of the TLS records; bytes of a record beyond the buffer
    // are kept for the next call. 0 when the peer closed, -1 on an error.
    int Receive(void* buffer, int length, int flags = 0) override;
    // Decrypted bytes not yet handed out count as input.
    BOOL WaitForInput() override;
    // Encrypts and sends the whole buffer; 0 before the handshake succeeded.
    int Send(const void* data, int length, int flags = 0) override;
    // The stream socket and the TLS settings (trusted store, CA file).
    BOOL Create(UINT localPort = 0, int socketType = SOCK_STREAM, LPCTSTR localAddress = nullptr) override;
    // Connects, then runs the handshake and the certificate checks for host.
    BOOL Connect(LPCTSTR host, int port) override;

    bool IsSecure() const { return m_secure; }
    // OpenSSL's description of the last TLS or certificate failure.
    const std::string& GetTlsErrorText() const { return m_tlsErrorText; }

private:
    bool ClientHandshake(const std::string& host);
    bool VerifyServerCertificate();
    // After a TLS call that did not complete: waits for the socket as the
    // call asks, until the deadline. True when the call should be repeated.
    bool WaitForTls(int callResult, std::int64_t deadlineMs);
    // Keeps the code and OpenSSL's description of the failure.
    void SetTlsFailure(int code);

    ssl_ctx_st* m_context = nullptr;
    ssl_st* m_ssl = nullptr;
    bool m_secure = false;
    int m_stapleVerdict = 0;  // set by the stapled-status check when it refuses
    std::string m_tlsErrorText;
};
