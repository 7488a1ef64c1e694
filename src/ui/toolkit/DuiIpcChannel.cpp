/*
 * Each Send opens its own connection to the path SocketPath computes, sends the block as a single
 * packet and closes the descriptor whatever the outcome. The receiving end binds to the same
 * SocketPath and judges its peers with IsSameUserPeer, so a change to either function changes both
 * ends.
 */
#include "ui/toolkit/DuiIpcChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/sync/RuntimeFolder.h"
#include "ui/toolkit/DuiIpcMessage.h"

std::string DuiIpcChannel::SocketPath() {
    const std::string folder = platform::RuntimeFolder();
    if (folder.empty()) {
        return std::string();
    }
    const std::string path = folder + "/" + kBlockName + ".sock";
    // The strict comparison leaves room for the terminator, which Send copies along with the path.
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

bool DuiIpcChannel::IsSameUserPeer(const ucred& peer, uid_t ownUid) {
    return peer.pid > 0 && peer.uid == ownUid;
}

bool DuiIpcChannel::Send(const DuiIpcMessage& block, DWORD timeoutMs) {
    const std::string path = SocketPath();
    if (path.empty()) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    timeval timeout{};
    timeout.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    // 1500 ms becomes 1 s and 500000 us. The option is set before connect, which on a Unix socket
    // also waits under the send timeout while the listener's backlog is full.
    timeout.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (sent) {
        ssize_t written = -1;
        do {
            // Without MSG_NOSIGNAL a receiver that has already closed would raise SIGPIPE and end
            // this process; with it, send just fails.
            written = send(fd, &block, sizeof(block), MSG_NOSIGNAL);
        } while (written < 0 && errno == EINTR);
        sent = written == static_cast<ssize_t>(sizeof(block));
    }
    close(fd);
    return sent;
}
