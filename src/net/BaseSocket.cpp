/*
 * Runs a non-blocking TCP socket behind calls that look blocking. Each operation is tried first,
 * and only when the kernel cannot finish it at once does WaitForSocket poll for readiness, after
 * which the operation is tried again or its outcome read. That one function applies the time-outs,
 * the optional absolute limit and the stop signal. Create must come before Connect, and failures
 * pass through SetSocketError, which records them in Winsock numbers.
 */
#include "net/BaseSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "net/NetCancel.h"
#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"

namespace {

// EWOULDBLOCK needs no case of its own because on Linux it equals EAGAIN. Codes not listed go
// through the general errno translation.
int SocketErrorFromErrno(int err) {
    switch (err) {
        case EINTR:
            return WSAEINTR;
        case EAGAIN:
            return WSAEWOULDBLOCK;
        case EBADF:
        case ENOTSOCK:
            return WSAENOTSOCK;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case ECONNRESET:
            return WSAECONNRESET;
        case ENOTCONN:
            return WSAENOTCONN;
        case EPIPE:
            return WSAESHUTDOWN;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        default:
            return static_cast<int>(ErrnoToWinError(err));
    }
}

}  // namespace

CBaseSocket::CBaseSocket() = default;

CBaseSocket::~CBaseSocket() {
    // Closes the descriptor directly, since a virtual Close called from a destructor would not
    // reach a derived class's override.
    if (m_socket >= 0)
        ::close(m_socket);
}

BOOL CBaseSocket::Create(UINT localPort, int socketType, LPCTSTR localAddress) {
    // An open socket is refused too: overwriting m_socket would leak its descriptor. Call Close
    // before creating again.
    if (m_socket >= 0 || localPort != 0 || socketType != SOCK_STREAM || localAddress != nullptr) {
        SetSocketError(static_cast<int>(ERROR_INVALID_PARAMETER));
        return FALSE;
    }
    // SOCK_NONBLOCK makes connect, send and recv return at once, which leaves the waiting to
    // WaitForSocket. SOCK_CLOEXEC keeps the descriptor out of programs this process executes.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        SetSocketErrorFromErrno(errno);
        return FALSE;
    }
    // Frames are written whole; small requests should not wait for more data.
    const int one = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return TRUE;
}

void CBaseSocket::SetSocketFlag(int flag) {
    m_flag = flag;
}

void CBaseSocket::SetIoTimeouts(DWORD sendMilliseconds, DWORD receiveMilliseconds) {
    m_sendTimeout = sendMilliseconds;
    m_receiveTimeout = receiveMilliseconds;
}

void CBaseSocket::Close() {
    if (m_socket >= 0) {
        ::close(m_socket);
        // With -1 stored, later calls fail with WSAENOTSOCK, and a second Close or the destructor
        // does not close a descriptor number that may since have been reused.
        m_socket = -1;
    }
}

BOOL CBaseSocket::Connect(LPCTSTR host, int port) {
    if (host == nullptr || port <= 0 || port > 65535) {
        SetSocketError(WSAHOST_NOT_FOUND);
        return FALSE;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const std::string name = platform::ToUtf8(host);
    const std::string service = std::to_string(port);
    if (name.empty() || getaddrinfo(name.c_str(), service.c_str(), &hints, &result) != 0 ||
        result == nullptr) {
        SetSocketError(WSAHOST_NOT_FOUND);
        return FALSE;
    }
    // The address points into the lookup's result list, so the list is freed only after the
    // connect has ended.
    const BOOL connected = ConnectWithTimeout(result->ai_addr, static_cast<int>(result->ai_addrlen));
    freeaddrinfo(result);
    return connected;
}

BOOL CBaseSocket::ConnectWithTimeout(const sockaddr* address, int addressLength) {
    if (m_socket < 0) {
        SetSocketError(WSAENOTSOCK);
        return FALSE;
    }
    if (::connect(m_socket, address, static_cast<socklen_t>(addressLength)) == 0)
        return TRUE;
    // EINPROGRESS is the normal answer of a non-blocking connect still under way; other errors are
    // final.
    if (errno != EINPROGRESS) {
        SetSocketErrorFromErrno(errno);
        return FALSE;
    }
    if (WaitForSocket(POLLOUT, m_connectTimeout) != WaitResult::Ready)
        return FALSE;
    // A failed connect also makes the socket writable, so readiness alone proves nothing. SO_ERROR
    // holds the real outcome: a refused connection gives ECONNREFUSED here and is kept as 10061.
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0) {
        SetSocketErrorFromErrno(error);
        return FALSE;
    }
    return TRUE;
}

int CBaseSocket::Send(const void* data, int length, int flags) {
    (void)flags;
    return SendPlain(data, length);
}

int CBaseSocket::Receive(void* buffer, int length, int flags) {
    (void)flags;
    return ReceivePlain(buffer, length);
}

// Takes no data off the socket, so the Receive that follows still finds all of it.
BOOL CBaseSocket::WaitForInput() {
    if (m_socket < 0) {
        SetSocketError(WSAENOTSOCK);
        return FALSE;
    }
    return WaitForSocket(POLLIN, m_receiveTimeout) == WaitResult::Ready;
}

// Loops because the kernel may take only part of the buffer: of 1000 bytes it may accept 600, and
// the next pass sends 400 from offset 600. The time-out applies to each wait, not to the whole
// send. On failure the result is -1 even if some bytes have already gone out.
int CBaseSocket::SendPlain(const void* data, int length) {
    if (m_socket < 0) {
        SetSocketError(WSAENOTSOCK);
        return -1;
    }
    const char* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < length) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t n =
            ::send(m_socket, bytes + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // WaitForSocket has already recorded the error, so it is not set again here.
            if (WaitForSocket(POLLOUT, m_sendTimeout) != WaitResult::Ready)
                return -1;
            continue;
        }
        // A result of 0 leaves errno without meaning, so EPIPE stands in for it and is kept as
        // WSAESHUTDOWN.
        SetSocketErrorFromErrno(n < 0 ? errno : EPIPE);
        return -1;
    }
    return sent;
}

// Reads once and returns what is there, possibly less than length; callers that need an exact
// count must loop. Trying recv before polling saves the wait when data has already arrived.
int CBaseSocket::ReceivePlain(void* buffer, int length) {
    if (m_socket < 0) {
        SetSocketError(WSAENOTSOCK);
        return -1;
    }
    // A negative length would become a huge size_t in the recv call.
    if (length <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::recv(m_socket, buffer, static_cast<std::size_t>(length), 0);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            SetSocketErrorFromErrno(errno);
            return -1;
        }
        if (WaitForSocket(POLLIN, m_receiveTimeout) != WaitResult::Ready)
            return -1;
    }
}

void CBaseSocket::SetWaitLimit(std::chrono::steady_clock::time_point limit) {
    m_waitLimit = limit;
    // Cleared so that WaitLimitReached speaks only of waits under the new limit.
    m_bWaitLimitReached = false;
}

void CBaseSocket::ClearWaitLimit() {
    // Leaves the reached flag alone, so a caller can drop the limit and still ask whether a wait
    // ended on it.
    m_waitLimit.reset();
}

CBaseSocket::WaitResult CBaseSocket::WaitForSocket(short events, DWORD milliseconds) {
    using Clock = std::chrono::steady_clock;
    // A fixed point on the steady clock keeps interrupted polls from stretching the wait and
    // ignores changes of the system time. With a 10000 ms time-out and a limit 4 seconds away, the
    // wait ends after 4 seconds and counts as limited.
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    bool limited = false;
    if (m_waitLimit && *m_waitLimit < deadline) {
        deadline = *m_waitLimit;
        limited = true;
    }
    // poll skips entries with a negative descriptor, so without a stop signal only the socket is
    // watched.
    pollfd entries[2] = {{m_socket, events, 0}, {m_cancel ? m_cancel->Descriptor() : -1, POLLIN, 0}};
    for (;;) {
        // Measured before the poll, so a poll that runs out its 500 ms still sees left as 500 and
        // loops; the next pass gets 0 or less, polls once without waiting and then times out. A
        // socket that is ready at the last moment therefore still counts as ready, even when the
        // deadline had passed on entry.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        entries[0].revents = 0;
        entries[1].revents = 0;
        const int ready = ::poll(entries, 2, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            SetSocketErrorFromErrno(errno);
            return WaitResult::Failed;
        }
        // Looked at before the socket, so a stop wins even when data is ready too.
        if (entries[1].revents != 0) {
            SetSocketError(WSAEINTR);
            return WaitResult::Cancelled;
        }
        // Errors and hang-ups count as ready: the next call reports them.
        if (entries[0].revents != 0)
            return WaitResult::Ready;
        if (left <= 0) {
            // Both endings report WSAETIMEDOUT; this flag alone tells the caller's absolute limit
            // from the ordinary time-out.
            if (limited)
                m_bWaitLimitReached = true;
            SetSocketError(WSAETIMEDOUT);
            return WaitResult::TimedOut;
        }
    }
}

void CBaseSocket::SetSocketError(int error) {
    m_lastError = error;
    SetLastError(static_cast<DWORD>(error));
}

void CBaseSocket::SetSocketErrorFromErrno(int err) {
    SetSocketError(SocketErrorFromErrno(err));
}
