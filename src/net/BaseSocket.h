#pragma once
// A blocking IPv4 stream socket for the framed-TCP and behaviour-analysis
// connections: resolves a host name, connects within a time limit, sends
// whole buffers and receives what has arrived. Underneath the socket is
// non-blocking and every wait is a poll() bounded by the socket's time-outs
// and cut short by the owner's stop signal, so no call blocks for longer than
// its limit and a stopping manager never waits on the network.
//
// Results as the callers expect them: Send returns the bytes sent or -1,
// Receive the bytes read, 0 when the peer closed, or -1; Create, Connect and
// ConnectWithTimeout TRUE or FALSE. Every failure keeps its error code (the
// Winsock numbers: 10060 time-out, 10061 refused, 11001 host not found, ...)
// in the socket and in the thread's last error.
//
// One thread uses a socket at a time; the stop signal may come from any thread.

#include <sys/socket.h>

#include <chrono>
#include <optional>

#include "platform/base/WinDef.h"

class CNetCancel;

// Socket error codes, as Winsock numbers them.
constexpr int WSAEINTR = 10004;  // here: the owner's stop signal ended the call
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;

class CBaseSocket {
public:
    static constexpr DWORD kDefaultConnectTimeout = 3000;
    static constexpr DWORD kDefaultIoTimeout = 10000;

    CBaseSocket();
    virtual ~CBaseSocket();
    CBaseSocket(const CBaseSocket&) = delete;
    CBaseSocket& operator=(const CBaseSocket&) = delete;

    virtual void Close();
    virtual int Receive(void* buffer, int length, int flags = 0);
    virtual int Send(const void* data, int length, int flags = 0);

    // A new stream socket; the local port and address are not used by any
    // caller and must be 0 and null.
    virtual BOOL Create(UINT localPort = 0, int socketType = SOCK_STREAM, LPCTSTR localAddress = nullptr);
    virtual void SetSocketFlag(int flag);
    virtual BOOL ConnectWithTimeout(const sockaddr* address, int addressLength);
    virtual BOOL Connect(LPCTSTR host, int port);
    // Waits, up to the receive time-out, until a Receive would find
    // something (data, the peer's close or an error). FALSE when the time
    // passed or the stop signal came; the socket's error says which. For a
    // read that most likely finds nothing yet, such as a reply's first.
    virtual BOOL WaitForInput();

    // The bounds of a single wait while sending and receiving (the socket's
    // send and receive time-outs), and of a connect.
    void SetIoTimeouts(DWORD sendMilliseconds, DWORD receiveMilliseconds);
    void SetReceiveTimeout(DWORD milliseconds) { m_receiveTimeout = milliseconds; }
    DWORD GetReceiveTimeout() const { return m_receiveTimeout; }
    void SetConnectTimeout(DWORD milliseconds) { m_connectTimeout = milliseconds; }
    // The owner's stop signal (not owned; must outlive the socket's calls).
    void SetCancel(const CNetCancel* cancel) { m_cancel = cancel; }

    // An absolute limit on every wait of the calls that follow, on top of
    // their own time-outs, for a caller that must be back by a deadline of
    // its own. WaitLimitReached tells whether a wait ended on it.
    void SetWaitLimit(std::chrono::steady_clock::time_point limit);
    void ClearWaitLimit();
    bool WaitLimitReached() const { return m_bWaitLimitReached; }

    int GetSocketHandle() const { return m_socket; }
    int GetSocketLastError() const { return m_lastError; }

protected:
    enum class WaitResult { Ready, TimedOut, Cancelled, Failed };

    // Waits until the socket is ready for the events (POLLIN, POLLOUT) or the
    // limit passes or the stop signal comes. Sets the error on any outcome but Ready.
    WaitResult WaitForSocket(short events, DWORD milliseconds);
    // Keeps the error in the socket and the thread.
    void SetSocketError(int error);
    // Keeps the socket error that errno names.
    void SetSocketErrorFromErrno(int err);

    // The plain send loop and a single plain read, shared with the TLS socket
    // while it exchanges handshake tokens. Same results as Send and Receive.
    int SendPlain(const void* data, int length);
    int ReceivePlain(void* buffer, int length);

    DWORD m_sendTimeout = kDefaultIoTimeout;
    DWORD m_receiveTimeout = kDefaultIoTimeout;

private:
    int m_socket = -1;
    int m_flag = 0;
    int m_lastError = 0;
    DWORD m_connectTimeout = kDefaultConnectTimeout;
    const CNetCancel* m_cancel = nullptr;
    std::optional<std::chrono::steady_clock::time_point> m_waitLimit;
    bool m_bWaitLimitReached = false;
};
