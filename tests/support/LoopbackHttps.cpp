/*
 * A small HTTPS server on the loopback address, run by one thread that takes connections one after
 * another. The constructor makes a certificate and starts the thread only when the steps before it
 * worked. Each connection carries one request, which is recorded and answered from a map of paths
 * under m_lock. A test can have a request held back; meanwhile the thread watches the listener for
 * a second connection. A pipe wakes the thread from poll for a release or for the end.
 */
#include "support/LoopbackHttps.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "support/WaitGuard.h"

namespace {

// A self-signed certificate for 127.0.0.1 and its key, written as PEM.
bool MakeLoopbackCertificate(const std::string& pemFile, X509*& certificate, EVP_PKEY*& key) {
    // Both objects go back to the caller, which frees them on success and on failure alike. Only
    // the certificate is written to the file; the key stays in memory.
    key = EVP_EC_gen("P-256");
    certificate = X509_new();
    if (key == nullptr || certificate == nullptr) {
        return false;
    }
    // The field counts from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is its own issuer here as well. Its public key must be set by now, because
    // the "hash" identifier below is computed from it.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
        {NID_subject_alt_name, "IP:127.0.0.1"},
        {NID_subject_key_identifier, "hash"}};
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension == nullptr) {
            return false;
        }
        X509_add_ext(certificate, extension, -1);
        // X509_add_ext stores a copy, so this one is still ours to free.
        X509_EXTENSION_free(extension);
    }
    // The signature covers the extensions, so signing comes after the last of them.
    if (X509_sign(certificate, key, EVP_sha256()) == 0) {
        return false;
    }
    BIO* file = BIO_new_file(pemFile.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = PEM_write_bio_X509(file, certificate) == 1;
    BIO_free(file);
    return written;
}

void SetSocketTimeouts(int socket) {
    timeval bound{};
    // Without these limits a client that connects and stays silent would block the only serving
    // thread. The division gives whole seconds; a guard below 1000 ms would become 0, which means
    // no limit.
    bound.tv_sec = testsupport::kGuardMs / 1000;
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof(bound));
}

// The request head and body as far as the head's Content-Length says;
// empty when the connection ended first.
std::string ReadHttpRequest(SSL* ssl) {
    std::string request;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = 0;
    for (;;) {
        if (headEnd == std::string::npos) {
            headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                // Header names may come in any case, so a lower-cased copy is searched and the
                // request keeps its own spelling. The line break in the pattern stops a match
                // inside a longer header name.
                std::string head = request.substr(0, headEnd);
                for (char& c : head) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                const std::size_t length = head.find("\r\ncontent-length:");
                // The pattern is 17 characters long, and strtoul skips the blank after it. With
                // the head ending at 100 and a length of 5, wanted is 100 + 4 + 5 = 109. Without
                // the header the body counts as empty.
                const std::size_t body =
                    length == std::string::npos ? 0 : std::strtoul(head.c_str() + length + 17, nullptr, 10);
                wanted = headEnd + 4 + body;
            }
        }
        // Checked before reading again: a client waiting for its answer sends nothing more, and
        // SSL_read would block until the timeout.
        if (headEnd != std::string::npos && request.size() >= wanted) {
            return request;
        }
        const int read = SSL_read(ssl, buffer, sizeof(buffer));
        if (read <= 0) {
            return std::string();
        }
        request.append(buffer, static_cast<std::size_t>(read));
    }
}

void WriteHttpAnswer(SSL* ssl, bool found, const std::string& body) {
    char head[256];
    std::snprintf(head, sizeof(head),
                  "HTTP/1.1 %s\r\nContent-Type: application/octet-stream\r\nContent-Length: %zu\r\n"
                  "Connection: close\r\n\r\n",
                  found ? "200 OK" : "404 Not Found", body.size());
    const std::string answer = head + body;
    SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
}

}  // namespace

int testsupport::ListenOnLoopback(int backlog, int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one, and getsockname reads it back. On failure
    // the caller's port is left unchanged.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0) {
            ::close(listener);
        }
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

LoopbackHttps::LoopbackHttps(const std::string& pemFile) {
    X509* certificate = nullptr;
    EVP_PKEY* key = nullptr;
    const bool made = MakeLoopbackCertificate(pemFile, certificate, key);
    if (made) {
        m_context = SSL_CTX_new(TLS_server_method());
    }
    const bool usable = m_context != nullptr && SSL_CTX_use_certificate(m_context, certificate) == 1 &&
                        SSL_CTX_use_PrivateKey(m_context, key) == 1;
    // The context holds its own references, so these are released whether or not it took them.
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!usable || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        return;
    }
    // Up to the backlog, the system completes connections that the thread has not accepted yet.
    // This is how Hold can notice a second one.
    m_listener = testsupport::ListenOnLoopback(8, m_port);
    if (m_listener >= 0) {
        // Started last, because Serve uses the context, the pipe and the listener.
        m_thread = std::thread([this] { Serve(); });
    }
}

LoopbackHttps::~LoopbackHttps() {
    // The flag is set before the wake-up; otherwise the thread could drain the byte, see no stop
    // and sleep again. The join comes before the closing because the thread still uses these
    // descriptors and the context.
    m_stop = true;
    Wake();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (int socket : {m_listener, m_wake[0], m_wake[1]}) {
        if (socket >= 0) {
            ::close(socket);
        }
    }
    SSL_CTX_free(m_context);
}

CString LoopbackHttps::Base() const {
    CString base;
    base.Format(L"https://127.0.0.1:%d", m_port);
    return base;
}

void LoopbackHttps::Answer(const std::string& path, const std::string& body) {
    std::lock_guard lock(m_lock);
    m_answers[path] = body;
}

void LoopbackHttps::HoldNext(const std::string& path, std::function<void()> onHeld) {
    std::lock_guard lock(m_lock);
    // Holds one request only: ServeConnection clears the path at the first match.
    m_holdPath = path;
    m_onHeld = std::move(onHeld);
    m_heldCame = false;
    m_released = false;
}

void LoopbackHttps::Release() {
    {
        // The flag is set before the byte is written, so the woken thread finds it.
        std::lock_guard lock(m_lock);
        m_released = true;
    }
    Wake();
}

bool LoopbackHttps::WaitHeld(DWORD milliseconds) {
    std::unique_lock lock(m_lock);
    // Returns at once when the request is already held, and false when the time runs out.
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_heldCame; });
}

std::vector<std::string> LoopbackHttps::Requests() const {
    std::lock_guard lock(m_lock);
    return m_requests;
}

bool LoopbackHttps::SawTwoOpenAtOnce() const {
    std::lock_guard lock(m_lock);
    return m_overlap;
}

void LoopbackHttps::Wake() {
    if (m_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
}

void LoopbackHttps::Serve() {
    while (!m_stop) {
        pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // A timeout or an interrupted poll only leads back to the check of m_stop.
        if (::poll(waiting, 2, static_cast<int>(testsupport::kGuardMs)) <= 0) {
            continue;
        }
        // The wake-up is handled before a waiting connection so that m_stop is checked first. The
        // connection stays queued, and the next poll reports it again.
        if ((waiting[1].revents & POLLIN) != 0) {
            char drained[16];
            [[maybe_unused]] const ssize_t read = ::read(m_wake[0], drained, sizeof(drained));
            continue;
        }
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket >= 0) {
            ServeConnection(socket);
            ::close(socket);
        }
    }
}

void LoopbackHttps::ServeConnection(int socket) {
    SetSocketTimeouts(socket);
    SSL* ssl = SSL_new(m_context);
    if (ssl == nullptr) {
        return;
    }
    SSL_set_fd(ssl, socket);
    // A failed handshake or a broken request gives an empty string; both searches then yield npos,
    // and nothing is recorded or answered.
    const std::string request = SSL_accept(ssl) == 1 ? ReadHttpRequest(ssl) : std::string();
    const std::size_t method = request.find(' ');
    const std::size_t path = method == std::string::npos ? method : request.find(' ', method + 1);
    if (path != std::string::npos) {
        // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the target is "/a" and "GET /a" is
        // recorded.
        const std::string target = request.substr(method + 1, path - method - 1);
        bool hold = false;
        {
            std::lock_guard lock(m_lock);
            m_requests.push_back(request.substr(0, path));
            hold = !m_holdPath.empty() && target == m_holdPath;
            if (hold) {
                m_holdPath.clear();
            }
        }
        // Called without m_lock, which Hold takes itself.
        if (hold) {
            Hold();
        }
        std::string body;
        bool found = false;
        {
            std::lock_guard lock(m_lock);
            // Looked up after the hold, so an answer set while the request was held still counts.
            const auto answer = m_answers.find(target);
            found = answer != m_answers.end();
            if (found) {
                body = answer->second;
            }
        }
        WriteHttpAnswer(ssl, found, body);
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // OpenSSL keeps its error queue per thread, so leftovers could be taken for errors of the next
    // connection.
    ERR_clear_error();
}

void LoopbackHttps::Hold() {
    std::function<void()> onHeld;
    {
        std::lock_guard lock(m_lock);
        m_heldCame = true;
        // Moved out under the lock but called after it is released, so the callback may use
        // Release or Answer without a deadlock.
        onHeld = std::move(m_onHeld);
    }
    m_changed.notify_all();
    if (onHeld) {
        onHeld();
    }
    // A fixed deadline, so that repeated wake-ups do not lengthen the hold.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kGuardMs);
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            if (m_released || m_stop) {
                return;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(waiting, 2, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        // Another connection came while this request was unanswered, so the client had two open.
        // It is not accepted here; Serve takes it after this answer.
        if ((waiting[0].revents & POLLIN) != 0) {
            std::lock_guard lock(m_lock);
            m_overlap = true;
            return;
        }
        char drained[16];
        // The byte may be left from an earlier wake-up, so it ends nothing by itself; the flags
        // are checked again at the top.
        [[maybe_unused]] const ssize_t read = ::read(m_wake[0], drained, sizeof(drained));
    }
}
