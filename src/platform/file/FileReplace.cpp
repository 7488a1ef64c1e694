/*
 * Replaces a file's content by writing the pieces to a temporary file in the same folder, syncing
 * it and renaming it over the target. A single flag, ok, carries the first failure through the
 * steps: later ones are skipped, and one exit removes the temporary file. The target itself is
 * touched by the rename alone.
 */
#include "platform/file/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/file/FileDescriptor.h"
#include "platform/file/FileError.h"

namespace platform {
namespace {

// Shared by the threads of the process, so that two calls for the same target get different
// temporary names; the process id in the name keeps processes apart.
std::atomic<unsigned> g_tempCounter{0};

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        // A write may take fewer bytes than offered, so the next one goes on from where it
        // stopped.
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A new hidden file beside the target, made by this call alone; -1 when none
// could be made (errno tells).
int CreateTemporary(const std::string& path, std::string& temp) {
    const std::string folder = ParentFolder(path);
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder + "/." + name + "." + std::to_string(::getpid()) + "." +
               std::to_string(g_tempCounter++) + ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try, with the next counter value; other
        // errors would come back the same.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

std::size_t SizeOfPieces(const std::vector<std::string_view>& pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    return size;
}

FileReplaceResult ReplaceFileContents(const std::string& path, const std::vector<std::string_view>& pieces,
                                      std::optional<mode_t> mode, std::size_t maxBytes) {
    // Checked before the temporary file is made, so a refusal leaves nothing to clean up. Exactly
    // maxBytes still passes.
    if (SizeOfPieces(pieces) > maxBytes) {
        errno = EFBIG;
        return FileReplaceResult::TooLarge;
    }
    std::string temp;
    const int tempFd = CreateTemporary(path, temp);
    if (tempFd < 0)
        return FileReplaceResult::Failed;
    FileDescriptor fd(tempFd);
    // The permission bits first, so the copy of an owner-only file is never
    // readable by others, not even while it is written.
    bool ok = !mode || ::fchmod(fd.Get(), *mode & 07777) == 0;
    for (std::size_t i = 0; ok && i < pieces.size(); ++i)
        ok = WriteAll(fd.Get(), pieces[i]);
    if (ok)
        ok = ::fdatasync(fd.Get()) == 0;
    // Closed before the rename whatever happened earlier, since some file systems report a failed
    // write only here.
    const int closeResult = fd.Close();
    if (ok)
        ok = closeResult == 0;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        // Removing the temporary file may change errno, and the caller is to see the error of the
        // step that failed.
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        return FileReplaceResult::Failed;
    }
    return FileReplaceResult::Replaced;
}

}  // namespace platform
