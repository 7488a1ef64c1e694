#include "platform/file/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/file/FileDescriptor.h"
#include "platform/file/Path.h"

namespace platform {
namespace {

FileIdentity IdentityOf(const struct stat& info) {
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedNs = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    identity.changedNs = std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
    identity.mode = info.st_mode;
    return identity;
}

FileReadResult Judge(const struct stat& info, std::size_t maxBytes) {
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return FileReadResult::NotRegular;
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        errno = EFBIG;
        return FileReadResult::TooLarge;
    }
    return FileReadResult::Read;
}

FileReadResult StatFailure() {
    return (errno == ENOENT || errno == ENOTDIR) ? FileReadResult::Missing : FileReadResult::Failed;
}

// Every byte read whole by this process, on any thread.
std::atomic<std::uint64_t>& BytesRead() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}

// Reads into any byte container of char-sized elements.
template <typename Bytes>
FileReadResult ReadInto(const std::string& path, std::size_t maxBytes, Bytes& bytes, FileIdentity* identity,
                        bool judgedByName = false) {
    bytes.clear();
    // Judged by name first (unless the caller just did), so that no device
    // is even opened (opening some has effects of its own), then again on
    // the descriptor.
    struct stat info {};
    if (!judgedByName) {
        if (::stat(path.c_str(), &info) != 0) {
            return StatFailure();
        }
        if (const FileReadResult judged = Judge(info, maxBytes); judged != FileReadResult::Read) {
            return judged;
        }
    }
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) {
        return StatFailure();
    }
    if (::fstat(file.Get(), &info) != 0) {
        return FileReadResult::Failed;
    }
    if (const FileReadResult judged = Judge(info, maxBytes); judged != FileReadResult::Read) {
        return judged;
    }
    // Regular files ignore the flag, but reads should block as usual. Of
    // the flags the file status can change, it is the only one opened with.
    ::fcntl(file.Get(), F_SETFL, 0);
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            bytes.clear();
            return FileReadResult::Failed;
        }
        if (got == 0) {
            break;  // the file shrank meanwhile: what is there is read
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    BytesRead().fetch_add(done, std::memory_order_relaxed);
    if (identity) {
        *identity = IdentityOf(info);
    }
    return FileReadResult::Read;
}

}  // namespace

std::int64_t FileStampClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

namespace {

// The step a stamp shows it was cut to: the largest power of ten of
// nanoseconds, up to a second, that divides it.
std::int64_t StampStepNs(std::int64_t stampNs) {
    std::int64_t step = 1;
    while (step < 1'000'000'000 && stampNs % (step * 10) == 0) {
        step *= 10;
    }
    return step;
}

// Whether every change from `readAt` on stamps otherwise than `stampNs`.
bool StampedBefore(std::int64_t stampNs, std::int64_t readAt) {
    const std::int64_t step = StampStepNs(stampNs);
    const std::int64_t margin = step == 1 ? 0 : 2 * step;
    return stampNs < readAt - margin;
}

}  // namespace

bool IsSettledVersion(const FileIdentity& identity, std::int64_t readAt) {
    return StampedBefore(identity.modifiedNs, readAt) && StampedBefore(identity.changedNs, readAt);
}

std::uint64_t BoundedFileBytesRead() {
    return BytesRead().load(std::memory_order_relaxed);
}

FileReadResult ReadBoundedFile(const std::string& path, std::size_t maxBytes,
                               std::vector<std::uint8_t>& bytes, FileIdentity* identity) {
    return ReadInto(path, maxBytes, bytes, identity);
}

FileReadResult ReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               FileIdentity* identity) {
    return ReadInto(path, maxBytes, bytes, identity);
}

FileReadResult ReadBoundedFile(const std::string& path, std::size_t maxBytes, LargeByteString& bytes,
                               FileIdentity* identity) {
    return ReadInto(path, maxBytes, bytes, identity);
}

FileReadResult ReadBoundedFile(const CString& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                               FileIdentity* identity) {
    return ReadInto(ResolvePath(path), maxBytes, bytes, identity);
}

FileReadResult ReadJudgedFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                              FileIdentity* identity) {
    return ReadInto(path, maxBytes, bytes, identity, true);
}

FileReadResult StatBoundedFile(const std::string& path, std::size_t maxBytes, FileIdentity& identity) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return StatFailure();
    }
    return JudgeStattedFile(info, maxBytes, identity);
}

FileReadResult JudgeStattedFile(const struct stat& info, std::size_t maxBytes, FileIdentity& identity) {
    const FileReadResult judged = Judge(info, maxBytes);
    if (judged == FileReadResult::Read) {
        identity = IdentityOf(info);
    }
    return judged;
}

const wchar_t* FileReadFailureText(FileReadResult result) {
    switch (result) {
        case FileReadResult::Read:
            return L"read";
        case FileReadResult::Missing:
            return L"not found";
        case FileReadResult::NotRegular:
            return L"not a regular file";
        case FileReadResult::TooLarge:
            return L"larger than the bound";
        case FileReadResult::Failed:
            break;
    }
    return L"could not be read";
}

}  // namespace platform
