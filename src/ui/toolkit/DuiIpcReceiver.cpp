/*
 * Listen binds the socket file and records its path and inode; Close uses both to remove only that
 * file. Receive takes one connection per call and puts it through a fixed order of checks: the
 * peer's user, the wait for data, the packet's length, then the block's contents. Each refusal is
 * logged, and the connection is closed on every outcome while the listening socket stays open.
 * m_fd tells the state: at -1, Close and Receive do nothing.
 */
#include "ui/toolkit/DuiIpcReceiver.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ui/toolkit/DuiIpcChannel.h"
#include "ui/toolkit/DuiIpcMessage.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Connections waiting to be taken; a second instance is rarely more than one.
constexpr int kBacklog = 8;

// The path must be shorter than sun_path, because the copy is not bounded here; SocketPath returns
// an empty path otherwise, and Listen stops on that.
sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Whether an instance still listens on the socket file.
bool SomeoneListens(const sockaddr_un& address) {
    const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return true;  // cannot tell: leave the file alone
    }
    // Only ECONNREFUSED shows that nobody listens behind the file. Any other failure counts as a
    // listener, so that the file of a live instance is not removed.
    const bool listens = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
                         errno != ECONNREFUSED;
    close(probe);
    return listens;
}

// A signal restarts the wait with the full timeout. A peer that hangs up also ends it with true,
// and the read that follows then returns 0 bytes.
bool WaitReadable(int fd, DWORD timeoutMs) {
    pollfd watch{fd, POLLIN, 0};
    int ready = -1;
    do {
        ready = poll(&watch, 1, static_cast<int>(timeoutMs));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

DuiIpcReceiver::~DuiIpcReceiver() {
    Close();
}

bool DuiIpcReceiver::Listen() {
    // Calling Listen again first drops the earlier socket and its file, so the old descriptor is
    // not leaked.
    Close();
    const std::string path = DuiIpcChannel::SocketPath();
    if (path.empty()) {
        return false;
    }
    const sockaddr_un address = AddressOf(path);
    m_fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) {
        return false;
    }
    const auto bindAddress = [&] {
        return bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    };
    bool bound = bindAddress();
    // errno still belongs to the failed bind here, so it must be read before the probe, whose own
    // calls may change it. The bind is retried just once.
    if (!bound && errno == EADDRINUSE && !SomeoneListens(address)) {
        unlink(path.c_str());  // left by an instance that has ended
        bound = bindAddress();
    }
    struct stat st {};
    // The mode is narrowed and the inode read before listen, since no connection can succeed until
    // then.
    if (!bound || chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &st) != 0 ||
        listen(m_fd, kBacklog) != 0) {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    m_path = path;
    m_inode = static_cast<unsigned long>(st.st_ino);
    return true;
}

void DuiIpcReceiver::Close() {
    if (m_fd < 0) {
        return;
    }
    close(m_fd);
    m_fd = -1;
    struct stat st {};
    if (lstat(m_path.c_str(), &st) == 0 && static_cast<unsigned long>(st.st_ino) == m_inode) {
        unlink(m_path.c_str());  // only the file this object made, not a successor's
    }
    m_path.clear();
}

DuiIpcReceiver::Result DuiIpcReceiver::Receive(DuiIpcMessage& block, DWORD timeoutMs) {
    if (m_fd < 0) {
        return Result::NothingPending;
    }
    // The listener is non-blocking, so this returns at once when nothing is waiting. Further
    // connections stay queued and keep the descriptor readable for the next call.
    const int connection = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
        return Result::NothingPending;
    }
    Result result = Result::Refused;
    ucred peer{};
    socklen_t peerSize = sizeof(peer);
    // The kernel recorded these credentials when the peer connected; they are not something the
    // peer writes into the block.
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 ||
        !DuiIpcChannel::IsSameUserPeer(peer, geteuid())) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"Hand-off refused: peer of another user");
    } else if (!WaitReadable(connection, timeoutMs)) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"Hand-off refused: no block in time");
    } else {
        iovec part{&block, sizeof(block)};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        ssize_t received = -1;
        do {
            received = recvmsg(connection, &message, MSG_DONTWAIT);
        } while (received < 0 && errno == EINTR);
        // A sequenced packet keeps its bounds, so one read gets the whole block or shows that it
        // is none. A packet of 20,900 bytes would be cut to 20,884 and pass the length test; only
        // MSG_TRUNC gives it away. After a refusal the block may already hold received bytes and
        // must not be used.
        if (received != static_cast<ssize_t>(sizeof(block)) || (message.msg_flags & MSG_TRUNC) != 0) {
            DuiSystem::LogEvent(DuiLogger::LevelError, L"Hand-off refused: %d bytes is no block",
                                static_cast<int>(received));
        } else if (!block.Accept()) {
            DuiSystem::LogEvent(DuiLogger::LevelError, L"Hand-off refused: unknown block");
        } else {
            result = Result::Received;
        }
    }
    close(connection);
    return result;
}
