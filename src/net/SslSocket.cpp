/*
 * Runs a TLS client connection on top of CBaseSocket. Create builds the OpenSSL context with its
 * trust and revocation settings, Connect opens the TCP connection and then runs ClientHandshake,
 * and only a verified handshake sets m_secure, which Send and Receive require. The handshake, Send
 * and Receive share one pattern: clear the error queue, call OpenSSL, and let WaitForTls wait for
 * the socket when the call could not go on. Failures pass through SetTlsFailure or the socket
 * error. The stapled-status callback reports back through m_stapleVerdict.
 */
#include "net/SslSocket.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "net/NetSettings.h"
#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"

namespace {

// Steady clock, so a change of the system time neither shortens nor stretches a deadline.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE on a
// connection the peer has reset. The signal is held back on this thread for
// the duration of the call and a SIGPIPE it caused is taken off again.
class CSigpipeGuard {
public:
    CSigpipeGuard() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        // A SIGPIPE pending before the call is not ours to remove, so the destructor leaves it
        // alone.
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~CSigpipeGuard() {
        if (!m_wasPending) {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                // A zero time-out takes the signal off without waiting. This must come before the
                // mask is restored, or the signal would be delivered at that moment.
                const timespec none{0, 0};
                sigtimedwait(&m_pipe, nullptr, &none);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    CSigpipeGuard(const CSigpipeGuard&) = delete;
    CSigpipeGuard& operator=(const CSigpipeGuard&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
};

// No client certificate is presented: suspending the handshake here makes
// it fail, instead of going on without one.
int RefuseClientCertificate(SSL*, X509**, EVP_PKEY**) {
    return -1;
}

// Translates OpenSSL's verify result into the Windows-style code stored as the socket error. The
// CRL cases mean that revocation could not be determined, which is kept apart from a certificate
// known to be revoked.
int CodeOfVerifyResult(long result) {
    switch (result) {
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return CERT_E_CN_NO_MATCH;
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return CERT_E_EXPIRED;
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_CERT_UNTRUSTED:
            return CERT_E_UNTRUSTEDROOT;
        case X509_V_ERR_CERT_REVOKED:
            return CRYPT_E_REVOKED;
        case X509_V_ERR_UNABLE_TO_GET_CRL:
        case X509_V_ERR_CRL_HAS_EXPIRED:
        case X509_V_ERR_CRL_NOT_YET_VALID:
        case X509_V_ERR_CRL_SIGNATURE_FAILURE:
        case X509_V_ERR_UNABLE_TO_DECRYPT_CRL_SIGNATURE:
        case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
            return CRYPT_E_NO_REVOCATION_CHECK;
        default:
            return TRUST_E_FAIL;
    }
}

bool IsIpAddress(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// Where the stapled-status check leaves its verdict for the socket (an int
// behind the connection's ex data; absent on the HTTP session's connections).
int StapleVerdictIndex() {
    // A static local, so the index is registered once and all connections share it.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// The status the server stapled for its certificate, when it stapled one:
// none, or one without usable information, lets the handshake go on; one
// that does not verify against the trusted store, or that says the
// certificate is revoked, ends it.
int CheckStapledStatus(SSL* ssl, void*) {
    const unsigned char* data = nullptr;
    const long length = SSL_get_tlsext_status_ocsp_resp(ssl, &data);
    if (data == nullptr || length <= 0)
        return 1;
    int verdict = 0;  // the socket's error for a refusal
    OCSP_RESPONSE* response = d2i_OCSP_RESPONSE(nullptr, &data, length);
    if (response == nullptr) {
        verdict = TRUST_E_FAIL;
    } else if (OCSP_response_status(response) == OCSP_RESPONSE_STATUS_SUCCESSFUL) {
        OCSP_BASICRESP* basic = OCSP_response_get1_basic(response);
        // Borrowed from the connection, as is the store, so neither is freed; the basic response
        // is a reference of our own and is freed below.
        STACK_OF(X509)* chain = SSL_get0_verified_chain(ssl);
        X509_STORE* store = SSL_CTX_get_cert_store(SSL_get_SSL_CTX(ssl));
        if (basic == nullptr || chain == nullptr || sk_X509_num(chain) < 1 ||
            OCSP_basic_verify(basic, chain, store, 0) <= 0) {
            verdict = TRUST_E_FAIL;
        } else {
            X509* leaf = sk_X509_value(chain, 0);
            // The verified chain starts at the server's certificate with its issuer next. A chain
            // of one has no separate issuer, so the certificate stands in for it.
            X509* issuer = sk_X509_num(chain) > 1 ? sk_X509_value(chain, 1) : leaf;
            OCSP_CERTID* id = OCSP_cert_to_id(nullptr, leaf, issuer);
            int status = V_OCSP_CERTSTATUS_UNKNOWN;
            int reason = 0;
            ASN1_GENERALIZEDTIME* revokedAt = nullptr;
            ASN1_GENERALIZEDTIME* thisUpdate = nullptr;
            ASN1_GENERALIZEDTIME* nextUpdate = nullptr;
            if (id != nullptr &&
                OCSP_resp_find_status(basic, id, &status, &reason, &revokedAt, &thisUpdate, &nextUpdate) ==
                    1 &&
                status == V_OCSP_CERTSTATUS_REVOKED)
                verdict = CRYPT_E_REVOKED;
            OCSP_CERTID_free(id);
        }
        OCSP_BASICRESP_free(basic);
    }
    OCSP_RESPONSE_free(response);
    if (verdict == 0)
        return 1;
    // Returning 0 only makes SSL_connect fail; the precise reason reaches ClientHandshake through
    // this int. Without a registered int the handshake still fails, but no reason is kept.
    if (auto* kept = static_cast<int*>(SSL_get_ex_data(ssl, StapleVerdictIndex())))
        *kept = verdict;
    return 0;
}

}  // namespace

bool ApplyRevocationChecks(SSL_CTX* context, const CString& crlFileSetting, std::string& error) {
    // A status the server staples is checked whatever the settings say.
    SSL_CTX_set_tlsext_status_type(context, TLSEXT_STATUSTYPE_ocsp);
    SSL_CTX_set_tlsext_status_cb(context, CheckStapledStatus);
    if (crlFileSetting.IsEmpty())
        return true;
    const std::string path = CaFilePath(crlFileSetting);
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    X509_LOOKUP* lookup = store != nullptr ? X509_STORE_add_lookup(store, X509_LOOKUP_file()) : nullptr;
    if (lookup == nullptr) {
        error = "no certificate store";
        return false;
    }
    // The file may be PEM or DER, so one failed attempt is normal. The mark lets the errors of
    // both attempts be dropped without touching older entries in the queue.
    ERR_set_mark();
    int loaded = X509_load_crl_file(lookup, path.c_str(), X509_FILETYPE_PEM);
    if (loaded <= 0)
        loaded = X509_load_crl_file(lookup, path.c_str(), X509_FILETYPE_ASN1);
    ERR_pop_to_mark();
    if (loaded <= 0) {
        error = "CRL file unreadable or empty: " + path;
        return false;
    }
    // CRL_CHECK alone covers only the server's certificate; with CRL_CHECK_ALL the rest of the
    // chain is checked too. A missing CRL then fails verification, which CodeOfVerifyResult
    // reports as CRYPT_E_NO_REVOCATION_CHECK.
    X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    return true;
}

CSslSocket::CSslSocket() = default;

CSslSocket::~CSslSocket() {
    if (m_ssl != nullptr)
        SSL_free(m_ssl);
    if (m_context != nullptr)
        SSL_CTX_free(m_context);
}

BOOL CSslSocket::Create(UINT localPort, int socketType, LPCTSTR localAddress) {
    if (!CBaseSocket::Create(localPort, socketType, localAddress))
        return FALSE;
    m_context = SSL_CTX_new(TLS_client_method());
    if (m_context == nullptr) {
        SetTlsFailure(SEC_E_INTERNAL_ERROR);
        return FALSE;
    }
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_client_cert_cb(m_context, RefuseClientCertificate);
    // The system's trusted certificates are the base; a configured CA file adds to them and does
    // not replace them.
    SSL_CTX_set_default_verify_paths(m_context);
    const SNetSettings settings = ReadNetSettings();
    if (!settings.caFile.IsEmpty() &&
        SSL_CTX_load_verify_locations(m_context, CaFilePath(settings.caFile).c_str(), nullptr) != 1) {
        SetTlsFailure(static_cast<int>(ERROR_FILE_NOT_FOUND));
        return FALSE;
    }
    std::string revocationError;
    if (!ApplyRevocationChecks(m_context, settings.crlFile, revocationError)) {
        SetTlsFailure(static_cast<int>(ERROR_FILE_NOT_FOUND));
        // Set after SetTlsFailure, which overwrites the text. The code is the same as for an
        // unreadable CA file, so this text tells the two apart.
        m_tlsErrorText = revocationError;
        return FALSE;
    }
    return TRUE;
}

// Create must have made the context first. When the handshake fails after the TCP connect,
// m_secure stays false, so Send and Receive refuse to work.
BOOL CSslSocket::Connect(LPCTSTR host, int port) {
    if (m_context == nullptr) {
        SetSocketError(WSAENOTSOCK);
        return FALSE;
    }
    if (!CBaseSocket::Connect(host, port))
        return FALSE;
    m_secure = ClientHandshake(platform::ToUtf8(host));
    return m_secure ? TRUE : FALSE;
}

bool CSslSocket::ClientHandshake(const std::string& host) {
    m_ssl = SSL_new(m_context);
    if (m_ssl == nullptr || SSL_set_fd(m_ssl, GetSocketHandle()) != 1) {
        SetTlsFailure(SEC_E_INTERNAL_ERROR);
        return false;
    }
    m_stapleVerdict = 0;
    // OpenSSL keeps only the address, so the member has to stay in place while the handshake runs.
    SSL_set_ex_data(m_ssl, StapleVerdictIndex(), &m_stapleVerdict);
    // Sets the identity the certificate must match. An address is compared with the certificate's
    // IP entries and sends no server name, because that TLS extension carries host names only.
    if (IsIpAddress(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), host.c_str());
    } else {
        SSL_set_tlsext_host_name(m_ssl, host.c_str());
        SSL_set1_host(m_ssl, host.c_str());
    }
    // One deadline for the whole handshake: with a receive time-out of 10000 ms, three waits share
    // those 10 seconds instead of getting 10 each.
    const std::int64_t deadline = NowMs() + m_receiveTimeout;
    CSigpipeGuard guard;
    for (;;) {
        ERR_clear_error();
        const int result = SSL_connect(m_ssl);
        if (result == 1)
            break;
        // The state left by RefuseClientCertificate returning -1: the server asked for a client
        // certificate.
        if (SSL_get_error(m_ssl, result) == SSL_ERROR_WANT_X509_LOOKUP) {
            SetTlsFailure(SEC_I_INCOMPLETE_CREDENTIALS);
            return false;
        }
        // A refused certificate and a refused staple are looked for before WaitForTls, which would
        // report both as a mere internal error.
        const long verify = SSL_get_verify_result(m_ssl);
        if (verify != X509_V_OK) {
            SetTlsFailure(CodeOfVerifyResult(verify));
            return false;
        }
        if (m_stapleVerdict != 0) {
            SetTlsFailure(m_stapleVerdict);
            m_tlsErrorText = m_stapleVerdict == CRYPT_E_REVOKED ? "stapled status: certificate revoked"
                                                                : "stapled status does not verify";
            return false;
        }
        if (!WaitForTls(result, deadline))
            return false;
    }
    return VerifyServerCertificate();
}

// Presence is tested first because the verify result is also X509_V_OK when the peer sent no
// certificate. Only presence matters, so the reference is released at once.
bool CSslSocket::VerifyServerCertificate() {
    X509* certificate = SSL_get1_peer_certificate(m_ssl);
    if (certificate == nullptr) {
        SetTlsFailure(SEC_E_WRONG_PRINCIPAL);
        return false;
    }
    X509_free(certificate);
    const long verify = SSL_get_verify_result(m_ssl);
    if (verify != X509_V_OK) {
        SetTlsFailure(CodeOfVerifyResult(verify));
        return false;
    }
    return true;
}

// callResult must come from the latest OpenSSL call on this thread, since SSL_get_error also reads
// the thread's error queue. The wanted direction need not match the call: a read may have to wait
// until the socket can be written.
bool CSslSocket::WaitForTls(int callResult, std::int64_t deadlineMs) {
    const int error = SSL_get_error(m_ssl, callResult);
    short events = 0;
    if (error == SSL_ERROR_WANT_READ) {
        events = POLLIN;
    } else if (error == SSL_ERROR_WANT_WRITE) {
        events = POLLOUT;
    } else {
        SetTlsFailure(SEC_E_INTERNAL_ERROR);
        return false;
    }
    // Clamped because a negative rest would become a huge unsigned wait: 500 ms too late would
    // turn into 4294966796 ms.
    const std::int64_t left = deadlineMs - NowMs();
    return WaitForSocket(events, left > 0 ? static_cast<DWORD>(left) : 0) == WaitResult::Ready;
}

// Returns length once everything is written, or -1 when a wait fails, even if part has gone out.
// The 0 without a secure connection also counts as a failure in CRZBTcpClient::SendFrame, whose
// frames have at least 20 bytes.
int CSslSocket::Send(const void* data, int length, int flags) {
    (void)flags;
    if (!m_secure)
        return 0;
    const char* bytes = static_cast<const char*>(data);
    int sent = 0;
    CSigpipeGuard guard;
    while (sent < length) {
        ERR_clear_error();
        std::size_t written = 0;
        const int result =
            SSL_write_ex(m_ssl, bytes + sent, static_cast<std::size_t>(length - sent), &written);
        if (result == 1) {
            sent += static_cast<int>(written);
            continue;
        }
        // Each wait gets the full send time-out. sent is unchanged here, so the next pass repeats
        // the same pointer and length, as OpenSSL requires of a retried write.
        if (!WaitForTls(result, NowMs() + m_sendTimeout))
            return -1;
    }
    return sent;
}

// Returns as soon as some bytes are decrypted, 0 when the peer has closed, and -1 on an error or
// time-out.
int CSslSocket::Receive(void* buffer, int length, int flags) {
    (void)flags;
    if (!m_secure) {
        SetSocketError(WSAENOTCONN);
        return -1;
    }
    if (length <= 0)
        return 0;
    // Fixed once, so records that carry no application data cannot keep extending the wait.
    const std::int64_t deadline = NowMs() + m_receiveTimeout;
    CSigpipeGuard guard;  // a read may have to send (key updates)
    for (;;) {
        ERR_clear_error();
        std::size_t received = 0;
        const int result = SSL_read_ex(m_ssl, buffer, static_cast<std::size_t>(length), &received);
        if (result == 1)
            return static_cast<int>(received);
        const int error = SSL_get_error(m_ssl, result);
        if (error == SSL_ERROR_ZERO_RETURN)
            return 0;  // the server's close notification
        // An empty error queue means the failure came from the system call, so errno describes it.
        if (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
            if (errno == 0 || errno == ECONNRESET || errno == EPIPE)
                return 0;  // closed without a notification
            SetSocketErrorFromErrno(errno);
            return -1;
        }
        // OpenSSL 3 reports a connection that ends without a close notification this way, so it is
        // treated like the closed cases above.
        if (error == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
            return 0;
        if (!WaitForTls(result, deadline))
            return -1;
    }
}

// Bytes OpenSSL has already decrypted no longer show up as input on the socket; waiting there
// could time out although data is at hand.
BOOL CSslSocket::WaitForInput() {
    if (m_ssl != nullptr && SSL_pending(m_ssl) > 0)
        return TRUE;
    return CBaseSocket::WaitForInput();
}

// The TLS part goes first because the close notification needs the descriptor still open. It is
// sent only after a completed handshake. Clearing m_ssl keeps the destructor and a second Close
// from freeing it again.
void CSslSocket::Close() {
    if (m_ssl != nullptr) {
        if (m_secure) {
            CSigpipeGuard guard;
            ERR_clear_error();
            SSL_shutdown(m_ssl);  // our close notification; the peer's is not awaited
        }
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    m_secure = false;
    CBaseSocket::Close();
}

// Keeps a readable reason next to the code. It takes the newest OpenSSL error, or no text if there
// is none.
void CSslSocket::SetTlsFailure(int code) {
    const unsigned long error = ERR_peek_last_error();
    if (error != 0) {
        char text[256] = {};
        ERR_error_string_n(error, text, sizeof(text));
        m_tlsErrorText = text;
    } else {
        m_tlsErrorText.clear();
    }
    // A verify failure names the certificate problem more precisely than the general handshake
    // error, so its text takes precedence.
    if (m_ssl != nullptr) {
        const long verify = SSL_get_verify_result(m_ssl);
        if (verify != X509_V_OK)
            m_tlsErrorText = X509_verify_cert_error_string(verify);
    }
    // The queue belongs to the thread, so leftovers could distort SSL_get_error for another
    // connection used on it.
    ERR_clear_error();
    SetSocketError(code);
}
