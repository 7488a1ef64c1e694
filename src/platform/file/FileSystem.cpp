/*
 * Carries out the Windows file calls for attributes, folders, moving, copying, deleting and file
 * times on POSIX. The path calls follow one course: resolve the Windows path, make the system
 * call, and on failure turn errno into a Windows error, which depends on the resolved path where a
 * missing folder must be told from a missing file. Moving falls back on the same copy routine as
 * CopyFileW when source and target lie on different file systems. The time functions convert
 * between Unix time and 100-ns units counted from 1601.
 */
#include "platform/file/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/file/FileDescriptor.h"
#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/file/FileError.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000LL;
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000LL;

using platform::FileDescriptor;

// Describes what a link points to, or the link itself when its target cannot be reached. When both
// lookups fail, errno is that of the first.
bool StatPath(const std::string& path, struct stat& st) {
    if (::stat(path.c_str(), &st) == 0)
        return true;
    const int err = errno;
    // A dangling link is still an entry of its folder.
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    errno = err;
    return false;
}

// An inode number is unique only within its device, so both must match. Two hard links to one file
// count as the same file.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The last name of a Windows path as the caller spelt it, in UTF-8. Trailing separators are
// dropped first, so "dir\Name\" gives "Name"; a path of separators alone gives an empty name.
std::string BaseName(std::wstring_view path) {
    while (!path.empty() && (path.back() == L'/' || path.back() == L'\\'))
        path.remove_suffix(1);
    const std::size_t slash = path.find_last_of(L"/\\");
    return platform::ToUtf8(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies a regular file's bytes, permission bits and last-write time. On
// failure a target this call created or truncated is removed, as Windows
// leaves no half copy. Returns a Windows error code.
DWORD CopyRegularFile(const std::string& source, const std::string& target, bool failIfExists) {
    // The source is opened first and judged by its descriptor, so a missing or unreadable source
    // leaves the target untouched.
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.IsOpen())
        return platform::PathErrnoToWinError(errno, source);
    struct stat sourceStat;
    if (::fstat(in.Get(), &sourceStat) != 0)
        return ErrnoToWinError(errno);
    if (S_ISDIR(sourceStat.st_mode))
        return ERROR_ACCESS_DENIED;

    struct stat targetStat;
    // This must come before the target is opened: with O_TRUNC, copying a file onto itself, by
    // another spelling or a link, would empty it before a byte was read.
    if (::stat(target.c_str(), &targetStat) == 0) {
        if (SameFile(sourceStat, targetStat))
            return ERROR_SHARING_VIOLATION;
        if (failIfExists)
            return ERROR_FILE_EXISTS;
        if (S_ISDIR(targetStat.st_mode))
            return ERROR_ACCESS_DENIED;
    }
    // O_EXCL makes the open fail if the target has appeared since the check above; that EEXIST
    // gets the same error code as the check gives.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    FileDescriptor out(::open(target.c_str(), flags, 0666));
    if (!out.IsOpen()) {
        if (errno == EEXIST)
            return ERROR_FILE_EXISTS;
        return platform::PathErrnoToWinError(errno, target);
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        // A failed read is caught before the cast, so a negative count never becomes a huge size.
        // At the end of the file got is 0, WriteAll has nothing to do, and the loop ends below.
        if (got < 0 || !WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(got))) {
            // Taken before closing and unlinking, either of which may overwrite errno.
            const DWORD error = ErrnoToWinError(errno);
            out.Close();
            ::unlink(target.c_str());
            return error;
        }
        if (got == 0)
            break;
    }
    ::fchmod(out.Get(), sourceStat.st_mode & 07777);
    // Set after the last write, since writing would stamp the file with the current time. The
    // access time is left alone.
    const struct timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
    ::futimens(out.Get(), times);
    // A delayed write error may show only at the close, so the copy counts as done only after it
    // succeeds.
    if (out.Close() != 0) {
        const DWORD error = ErrnoToWinError(errno);
        ::unlink(target.c_str());
        return error;
    }
    return ERROR_SUCCESS;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, as it indexes the table; SystemTimeToFileTime checks it first.
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Syncing a folder puts a rename within it on disk. It is done as far as possible: the caller gets
// no result.
void SyncFolder(const std::string& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        ::fsync(dir.Get());
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    return platform::ResolvedFileAttributes(platform::ResolvePath(path));
}

// Takes a path that is already resolved, so a caller holding one need not resolve it twice. A
// folder gets the directory attribute alone. For anything else, read-only means that the owner's
// write bit is clear, whoever is asking: mode 0444 gives archive and read-only, 0644 archive
// alone.
DWORD platform::ResolvedFileAttributes(const std::string& resolved) {
    struct stat st;
    if (!StatPath(resolved, st)) {
        platform::SetLastErrorForPath(errno, resolved);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

BOOL PathFileExistsW(LPCWSTR path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // The result is the attribute bit itself, not 1, so callers should test for nonzero instead of
    // comparing with TRUE.
    return static_cast<BOOL>(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CreateDirectoryW(LPCWSTR path, void* /*securityAttributes*/) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string resolved = platform::ResolvePath(path);
    // Makes one level only: a missing parent fails here, while SHCreateDirectoryExW makes the
    // whole chain. The umask narrows the 0777.
    if (::mkdir(resolved.c_str(), 0777) != 0) {
        platform::SetLastErrorForPath(errno, resolved);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string resolved = platform::ResolvePath(path);
    struct stat st;
    // lstat does not follow links, so a link to a folder is refused as not being a folder. A
    // missing entry passes on to rmdir, which supplies the error.
    if (::lstat(resolved.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (::rmdir(resolved.c_str()) != 0) {
        // POSIX lets rmdir report a folder that is not empty by either code; both are brought to
        // one before translation.
        const int err = errno == EEXIST ? ENOTEMPTY : errno;
        platform::SetLastErrorForPath(err, resolved);
        return FALSE;
    }
    return TRUE;
}

// Returns the error code itself, 0 for success, and also sets it as the last error on failure. The
// path must begin with a separator, and an existing folder is reported as ERROR_ALREADY_EXISTS,
// not as success.
int SHCreateDirectoryExW(void* /*window*/, LPCWSTR path, const void* /*securityAttributes*/) {
    if (!path || (path[0] != L'/' && path[0] != L'\\')) {
        SetLastError(ERROR_BAD_PATHNAME);
        return static_cast<int>(ERROR_BAD_PATHNAME);
    }
    const std::string resolved = platform::ResolvePath(path);
    struct stat st;
    if (::stat(resolved.c_str(), &st) == 0) {
        const DWORD error = S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
        SetLastError(error);
        return static_cast<int>(error);
    }
    // Create each missing folder from the root down.
    std::size_t next = 1;
    // For "/a/b", next starts at 1, the slash is found at 2 and "/a" is made; then next is 3, no
    // slash is left, and "/a/b" is made. next becomes 5, past the size of 4, and the loop ends.
    while (next <= resolved.size()) {
        std::size_t slash = resolved.find('/', next);
        if (slash == std::string::npos)
            slash = resolved.size();
        const std::string prefix = resolved.substr(0, slash);
        next = slash + 1;
        // A doubled or trailing slash yields a prefix ending in "/", whose folder an earlier round
        // has dealt with.
        if (prefix.empty() || prefix.back() == '/')
            continue;
        // EEXIST is the normal case for the upper folders, and also covers another process making
        // the same folder meanwhile.
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            const DWORD error = platform::PathErrnoToWinError(errno, prefix);
            SetLastError(error);
            return static_cast<int>(error);
        }
    }
    // EEXIST does not tell a folder from a file or a dangling link, so the end result is checked.
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return static_cast<int>(ERROR_PATH_NOT_FOUND);
    }
    return static_cast<int>(ERROR_SUCCESS);
}

BOOL DeleteFileW(LPCWSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string resolved = platform::ResolvePath(path);
    struct stat st;
    // Judged without following links: a link to a folder is removed as an entry, and what it
    // points to stays.
    if (::lstat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(resolved.c_str()) != 0) {
        platform::SetLastErrorForPath(errno, resolved);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingPath, LPCWSTR newPath) {
    return MoveFileExW(existingPath, newPath, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags) {
    if (!existingPath || !newPath || (flags & MOVEFILE_DELAY_UNTIL_REBOOT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string source = platform::ResolvePath(existingPath);
    struct stat sourceStat;
    // The entry itself is looked at, since a rename moves a link and not its target.
    if (::lstat(source.c_str(), &sourceStat) != 0) {
        platform::SetLastErrorForPath(errno, source);
        return FALSE;
    }
    std::string target = platform::ResolvePath(newPath);
    // With a trailing slash, lstat would follow a link, and the search for the last name below
    // would find an empty one. The root keeps its slash.
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;

    struct stat targetStat;
    bool targetExists = ::lstat(target.c_str(), &targetStat) == 0;
    if (targetExists && SameFile(sourceStat, targetStat)) {
        // The new name found the file itself ignoring case: a rename to the
        // new spelling (nothing to do when the spelling is the same).
        const std::size_t slash = target.rfind('/');
        const std::string respelt =
            target.substr(0, slash == std::string::npos ? 0 : slash + 1) + BaseName(newPath);
        if (respelt == source)
            return TRUE;
        target = respelt;
        // Cleared so that the rename below refuses to overwrite: should another file already bear
        // the new spelling, it is kept and the move fails.
        targetExists = false;
    }
    if (targetExists) {
        if (!replace) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // Even with the replace flag, a folder neither replaces an existing entry nor is replaced
        // by one.
        if (S_ISDIR(targetStat.st_mode) || S_ISDIR(sourceStat.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // A plain rename replaces the target in one step. When none was seen, RENAME_NOREPLACE guards
    // a file created since the check.
    int result = targetExists
                     ? ::rename(source.c_str(), target.c_str())
                     : ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    // EINVAL also means moving a folder into itself; the plain rename then fails with it again, so
    // nothing is hidden.
    if (result != 0 && !targetExists && errno == EINVAL) {
        // File systems without RENAME_NOREPLACE: the check above stands in.
        result = ::rename(source.c_str(), target.c_str());
    }
    if (result == 0) {
        if (flags & MOVEFILE_WRITE_THROUGH)
            SyncFolder(platform::ParentFolder(target));
        return TRUE;
    }
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // rename cannot cross file systems. Only a regular file is copied instead; a folder or a link
    // fails with the rename's error.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(sourceStat.st_mode)) {
        const DWORD error = CopyRegularFile(source, target, !replace);
        if (error != ERROR_SUCCESS) {
            // The copy's code for an existing target is changed to the one this function gives
            // elsewhere for the same case.
            SetLastError(error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error);
            return FALSE;
        }
        // As on Windows, a source that cannot be deleted stays and the move
        // still succeeds.
        ::unlink(source.c_str());
        return TRUE;
    }
    platform::SetLastErrorForPath(errno, target);
    return FALSE;
}

// An existing target is truncated and rewritten in place, so its other hard links see the new
// content too.
BOOL CopyFileW(LPCWSTR existingPath, LPCWSTR newPath, BOOL failIfExists) {
    if (!existingPath || !newPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD error = CopyRegularFile(platform::ResolvePath(existingPath), platform::ResolvePath(newPath),
                                        failIfExists != FALSE);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
    const char* folder = std::getenv("TMPDIR");
    std::wstring path = platform::FromUtf8(folder && *folder ? folder : "/tmp");
    if (path.back() != L'/')
        path.push_back(L'/');
    const DWORD length = static_cast<DWORD>(path.size());
    // Too small a buffer is left untouched and the size needed, terminator included, is returned.
    // For "/tmp/", a buffer of 5 gives 6, and one of 6 is filled and gives 5, the length without
    // the terminator.
    if (!buffer || bufferLength <= length)
        return length + 1;
    std::wmemcpy(buffer, path.c_str(), path.size() + 1);
    return length;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    // With the top bit set the value would turn negative in the signed arithmetic below, so it is
    // refused.
    if (!fileTime || !systemTime || (fileTime->dwHighDateTime & 0x80000000u)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // One millisecond is 10000 units; anything finer is dropped. Times before 1970 give a negative
    // count of milliseconds.
    const std::int64_t units = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime);
    *systemTime = platform::EpochMsToSystemTime((units - kUnixEpochInFileTime) / 10000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
    if (!systemTime || !fileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SYSTEMTIME& st = *systemTime;
    // The month is tested before the day because DaysInMonth indexes by it. The years start where
    // file time does and end with the last whole one that fits in 63 bits. The day of the week is
    // not looked at.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::uint64_t units =
        static_cast<std::uint64_t>(platform::SystemTimeToEpochMs(st) * 10000 + kUnixEpochInFileTime);
    fileTime->dwLowDateTime = static_cast<DWORD>(units & 0xFFFFFFFFu);
    fileTime->dwHighDateTime = static_cast<DWORD>(units >> 32);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    // The halves are joined first, as the low one matters only when the high ones are equal. Both
    // pointers must be valid.
    const std::uint64_t x = (static_cast<std::uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    const std::uint64_t y = (static_cast<std::uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : (x > y ? 1 : 0);
}

namespace platform {

FILETIME UnixTimeToFileTime(std::int64_t seconds, long nanoseconds) {
    // One second and 500 nanoseconds give 10000000 + 5 units on top of the epoch offset; a
    // remainder below 100 ns is lost.
    const std::uint64_t units = static_cast<std::uint64_t>(seconds * kFileTimeUnitsPerSecond +
                                                           nanoseconds / 100 + kUnixEpochInFileTime);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(units & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(units >> 32);
    return ft;
}

std::int64_t FileTimeToUnixNanoseconds(const FILETIME& fileTime) {
    const std::int64_t units = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime);
    return (units - kUnixEpochInFileTime) * 100;
}

BOOL SetLastWriteTime(const CString& path, const FILETIME& lastWrite) {
    const std::string resolved = ResolvePath(path);
    const std::int64_t nanoseconds = FileTimeToUnixNanoseconds(lastWrite);
    std::int64_t seconds = nanoseconds / 1000000000;
    std::int64_t rest = nanoseconds % 1000000000;
    // Division rounds toward zero, but the nanoseconds of a timespec must not be negative. For 1.5
    // s before 1970, seconds is -1 and rest -500000000; the correction makes them -2 and
    // 500000000, the same instant.
    if (rest < 0) {
        rest += 1000000000;
        --seconds;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(seconds), static_cast<long>(rest)}};
    // Without a flag the call follows links, so the time is set on the file a link points to; its
    // access time is left as it was.
    if (::utimensat(AT_FDCWD, resolved.c_str(), times, 0) != 0) {
        SetLastErrorForPath(errno, resolved);
        return FALSE;
    }
    return TRUE;
}

}  // namespace platform
