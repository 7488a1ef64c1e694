/*
 * Turns an object name into a file and uses locks on its first byte to tell whether the object
 * exists. Opening first tries the exclusive lock: getting it means nobody else has the object
 * open, otherwise the opener waits for a shared lock, which a creator grants by calling Share. The
 * destructor tries the exclusive lock again and unlinks the file if it gets it. Since that can
 * happen between another opener's open and lock, Open checks the path afterwards and retries.
 */
#include "platform/sync/NamedObjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"
#include "platform/sync/RuntimeFolder.h"

namespace platform {
namespace {

// Longest encoded name; keeps every path below the file-name limit.
constexpr std::size_t kMaxEncodedName = 200;
// An opener whose file was removed under it by the last closer tries again.
constexpr int kOpenAttempts = 16;

// Object names are case-sensitive and may hold any character, "\" included
// ("Global\ZEP"): bytes outside a safe set become %XX of their UTF-8 form.
std::string EncodeName(const std::wstring& name) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = ToUtf8(name);
    std::string encoded;
    for (const unsigned char c : utf8) {
        // '%' is escaped as well, so an escape cannot be confused with literal text. A leading dot
        // becomes %2E, which rules out "." and ".."; "Global\ZEP" becomes Global%5CZEP.
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || (c == '.' && !encoded.empty());
        if (safe) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// A lock may lie past the end of a file, so the first byte works for an empty one too. An
// interrupting signal restarts the call; other errors return false, including a conflicting lock
// when `wait` is false.
bool SetLock(int fd, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// The path still names the file we opened (no last closer removed it).
bool StillLinked(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    // Device and inode together identify a file; the open descriptor keeps the old inode from
    // being reused by a new file at this path.
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

std::string NamedObjectFile::PathFor(const std::wstring& name, const char* kind) {
    const std::string encoded = EncodeName(name);
    if (encoded.empty() || encoded.size() > kMaxEncodedName) {
        return {};
    }
    const std::string folder = RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + encoded + "." + kind;
}

std::unique_ptr<NamedObjectFile> NamedObjectFile::Open(const std::wstring& name, const char* kind,
                                                       Disposition disposition, bool& created, DWORD& error) {
    created = false;
    const std::string encoded = EncodeName(name);
    if (encoded.empty() || encoded.size() > kMaxEncodedName) {
        error = encoded.empty() ? ERROR_INVALID_NAME : ERROR_FILENAME_EXCED_RANGE;
        return nullptr;
    }
    const std::string folder = RuntimeFolder();
    if (folder.empty()) {
        error = ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    const std::string path = folder + "/" + encoded + "." + kind;
    const int flags =
        O_RDWR | O_CLOEXEC | O_NOFOLLOW | (disposition == Disposition::CreateOrOpen ? O_CREAT : 0);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const int fd = open(path.c_str(), flags, 0600);
        if (fd < 0) {
            error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToWinError(errno);
            return nullptr;
        }
        struct stat st {};
        // Checked on the descriptor, so the answer holds for the very file that gets locked.
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            close(fd);
            error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        const bool alone = SetLock(fd, F_WRLCK, false);
        if (!alone && !SetLock(fd, F_RDLCK, true)) {
            error = ErrnoToWinError(errno);
            close(fd);
            return nullptr;
        }
        // The file was unlinked between open and lock: later openers would not meet this lock, so
        // start over.
        if (!StillLinked(fd, path)) {
            close(fd);
            continue;
        }
        if (alone && disposition == Disposition::OpenExisting) {
            // A file left by a process that ended: the object is gone.
            unlink(path.c_str());
            close(fd);
            error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        created = alone;
        return std::unique_ptr<NamedObjectFile>(new NamedObjectFile(fd, path));
    }
    error = ERROR_SHARING_VIOLATION;
    return nullptr;
}

void NamedObjectFile::Share() {
    SetLock(m_fd, F_RDLCK, false);
}

NamedObjectFile::~NamedObjectFile() {
    // Unlinking while the lock is held lets a waiting opener notice it in StillLinked; after
    // close, a new opener could pass that check and then lose the file.
    if (SetLock(m_fd, F_WRLCK, false)) {
        unlink(m_path.c_str());
    }
    close(m_fd);
}

}  // namespace platform
