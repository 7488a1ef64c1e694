/*
 * Puts a process-wide root in front of absolute paths and reads the files found there whole. A
 * mutex guards the root only while a path is built, so a later change of root does not affect a
 * read already under way.
 */
#include "platform/system/SystemRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

std::mutex g_rootLock;
std::string g_root;  // empty: the real root

}  // namespace

std::string SystemFilePath(std::string_view absolutePath) {
    std::lock_guard lock(g_rootLock);
    return g_root + std::string(absolutePath);
}

std::optional<std::string> ReadSystemFile(std::string_view absolutePath, std::size_t maxBytes) {
    const std::string path = SystemFilePath(absolutePath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[8192];
    bool ok = true;
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        // A signal can interrupt the read before any data arrives; that is no failure, so it is
        // tried again.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            ok = false;
            break;
        }
        if (count == 0) {
            break;
        }
        // Tested before appending: exactly maxBytes passes, one byte more gives nothing instead of
        // a cut text.
        if (bytes.size() + static_cast<std::size_t>(count) > maxBytes) {
            ok = false;
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return bytes;
}

bool SystemPathExists(std::string_view absolutePath) {
    struct stat st;
    return ::lstat(SystemFilePath(absolutePath).c_str(), &st) == 0;
}

void SetSystemRootForTesting(const std::string& root) {
    std::lock_guard lock(g_rootLock);
    g_root = root;
    // The paths added later begin with their own slash. A root of "/" becomes empty, which is the
    // real root.
    while (!g_root.empty() && g_root.back() == '/') {
        g_root.pop_back();
    }
}

}  // namespace platform
