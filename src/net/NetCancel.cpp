#include "net/NetCancel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

CNetCancel::CNetCancel() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CNetCancel::~CNetCancel() {
    if (m_fd >= 0)
        close(m_fd);
}

void CNetCancel::Signal() {
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    // Never read back: the counter stays above zero, so the descriptor stays readable.
    [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof(one));
}

bool CNetCancel::IsSignalled() const {
    return Wait(0);
}

bool CNetCancel::Wait(DWORD milliseconds) const {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    if (m_fd < 0) {
        // No descriptor could be had: a plain bounded sleep, never a signal.
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return false;
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{m_fd, POLLIN, 0};
        const int ready = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}
