// The plain socket on loopback: connecting, refusals, time-outs and the stop
// signal.

#include "net/BaseSocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "net/NetCancel.h"
#include "platform/base/LastError.h"

namespace {

using Clock = std::chrono::steady_clock;

// A loopback socket bound to a free port; listening when asked.
class CLoopbackPort {
public:
    // Binding without listening holds a port on which connections are refused, and no other
    // program can take it meanwhile. The system chooses the port, which is read back with
    // getsockname.
    CLoopbackPort(bool listening, int backlog = 16) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        if (listening)
            listen(m_fd, backlog);
        socklen_t length = sizeof(address);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~CLoopbackPort() {
        for (int fd : m_others)
            close(fd);
        close(m_fd);
    }
    int Port() const { return m_port; }
    // The descriptor stays with this object and is closed in the destructor, so callers must not
    // close it.
    int Accept() {
        const int fd = accept(m_fd, nullptr, nullptr);
        m_others.push_back(fd);
        return fd;
    }
    // Fills the accept queue so that further connection attempts hang.
    void FillBacklog() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        // Four attempts are more than a backlog of 0 can hold. The sockets are non-blocking, so
        // connect returns at once and its result does not matter here. They are kept open in
        // m_others, because closing them could let a later connection through.
        for (int i = 0; i < 4; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            m_others.push_back(fd);
        }
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::vector<int> m_others;
};

TEST(BaseSocketNetTest, ConnectSendAndReceiveWholeBuffers) {
    CLoopbackPort server(true);
    CBaseSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(L"127.0.0.1", server.Port()));
    const int peer = server.Accept();
    ASSERT_GE(peer, 0);

    // Far more than the socket buffers hold: Send must keep going until all is written.
    const std::string data(8 * 1024 * 1024, 'q');
    // The reading has to happen on another thread. If nobody read while Send was filling the
    // buffers, Send could not finish and the test would hang. A read that ends early leaves the
    // loop, and the comparison then fails.
    auto reader = std::async(std::launch::async, [peer, &data] {
        std::string got;
        std::vector<char> chunk(65536);
        while (got.size() < data.size()) {
            const ssize_t n = read(peer, chunk.data(), chunk.size());
            if (n <= 0)
                break;
            got.append(chunk.data(), static_cast<std::size_t>(n));
        }
        return got == data;
    });
    EXPECT_EQ(socket.Send(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    EXPECT_TRUE(reader.get());

    ASSERT_EQ(write(peer, "abc", 3), 3);
    char buffer[16];
    // Receive returns the 3 bytes that are there instead of waiting until all 16 are filled.
    EXPECT_EQ(socket.Receive(buffer, sizeof(buffer)), 3);
    // Only the peer's sending side is closed, which the reader sees as an orderly end: 0, not the
    // -1 of a failure.
    shutdown(peer, SHUT_WR);
    EXPECT_EQ(socket.Receive(buffer, sizeof(buffer)), 0) << "peer closed";
}

// Connect failures are told apart by code: a name that does not resolve, a port that refuses, and
// a server whose queue is full. The last part checks that a read time-out uses the same code as a
// connect time-out.
TEST(BaseSocketNetTest, FailuresCarryTheirErrorCodes) {
    CLoopbackPort refusing(false);
    CLoopbackPort full(true, 0);
    full.FillBacklog();
    CLoopbackPort silent(true);

    struct SCase {
        const char* name;
        const wchar_t* host;
        int port;
        int error;
    };
    const SCase cases[] = {
        {"unresolvable", L"no such host", 443, WSAHOST_NOT_FOUND},
        {"refused", L"127.0.0.1", refusing.Port(), WSAECONNREFUSED},
        {"no accept in time", L"127.0.0.1", full.Port(), WSAETIMEDOUT},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseSocket socket;
        ASSERT_TRUE(socket.Create());
        // The short limit matters for the full server, which neither accepts nor refuses, so only
        // the time-out can end that attempt.
        socket.SetConnectTimeout(200);
        EXPECT_FALSE(socket.Connect(c.host, c.port));
        EXPECT_EQ(socket.GetSocketLastError(), c.error);
        // The code is kept in the socket and also set as the thread's last error. Both are read
        // right after Connect, before another call can change the latter.
        EXPECT_EQ(static_cast<int>(GetLastError()), c.error);
    }

    // A server that says nothing: the read ends at the receive time-out.
    CBaseSocket socket;
    ASSERT_TRUE(socket.Create());
    // This succeeds although the test never accepts: the system completes the connection in the
    // listener's queue, and no data ever follows.
    ASSERT_TRUE(socket.Connect(L"127.0.0.1", silent.Port()));
    socket.SetIoTimeouts(1000, 100);
    char buffer[4];
    EXPECT_EQ(socket.Receive(buffer, sizeof(buffer)), -1);
    EXPECT_EQ(socket.GetSocketLastError(), WSAETIMEDOUT);
}

TEST(BaseSocketNetTest, StopSignalEndsConnectAndReceive) {
    CLoopbackPort full(true, 0);
    full.FillBacklog();
    CLoopbackPort silent(true);
    // Declared before the sockets that hold its address, so it is destroyed after them.
    CNetCancel cancel;

    CBaseSocket connecting;
    ASSERT_TRUE(connecting.Create());
    connecting.SetCancel(&cancel);
    // The time-outs are set to a minute, far beyond the 20 seconds allowed below, so only the stop
    // signal can end the two calls in time.
    connecting.SetConnectTimeout(60000);
    CBaseSocket reading;
    ASSERT_TRUE(reading.Create());
    reading.SetCancel(&cancel);
    reading.SetIoTimeouts(60000, 60000);
    // This connection is made before the signal exists, so that the read has an open connection on
    // which to wait.
    ASSERT_TRUE(reading.Connect(L"127.0.0.1", silent.Port()));

    auto connect =
        std::async(std::launch::async, [&] { return connecting.Connect(L"127.0.0.1", full.Port()); });
    auto receive = std::async(std::launch::async, [&] {
        char buffer[4];
        return reading.Receive(buffer, sizeof(buffer));
    });
    // Lets both threads get into their blocking calls, so that the signal has to wake them instead
    // of being noticed at the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto started = Clock::now();
    // One signal must end both waits, since the two sockets share the same object.
    cancel.Signal();
    EXPECT_FALSE(connect.get());
    EXPECT_EQ(receive.get(), -1);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
    // A stop is reported as an interruption, which lets callers tell it from the WSAETIMEDOUT of a
    // slow server.
    EXPECT_EQ(connecting.GetSocketLastError(), WSAEINTR);
    EXPECT_EQ(reading.GetSocketLastError(), WSAEINTR);
}

}  // namespace
