/*
 * Picks the per-user folder, creates it if needed and returns it only if it passes the ownership
 * and mode test; there is no fallback to /tmp once XDG_RUNTIME_DIR was accepted.
 */
#include "platform/sync/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    // lstat makes a symbolic link fail the directory test. Mode 0750 fails too, as 0750 & 077 is
    // 050.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string EnsurePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return IsPrivateFolder(path) ? path : std::string();
}

}  // namespace

std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat st {};
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
            return EnsurePrivateFolder(std::string(runtime) + "/lumora");
        }
    }
    return EnsurePrivateFolder("/tmp/lumora-" + std::to_string(geteuid()));
}

}  // namespace platform
