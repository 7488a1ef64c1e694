#pragma once
// Reading a whole file that outside text names (a layout, a reply, a
// settings file): only a regular file is read, and only up to a bound, so a
// device, a FIFO, a folder or a huge file can neither block nor exhaust the
// program. The open does not wait for a FIFO's writer; the type and size are
// taken from the opened descriptor, so a file swapped after a check is
// still the one judged.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/LargeBlock.h"
#include "platform/string/String.h"

namespace platform {

// The bound of files read whole: images, layouts, rich-edit and animation
// files, JSON state, cached replies, ini files.
inline constexpr std::size_t kMaxReadFileBytes = std::size_t{64} << 20;

enum class FileReadResult {
    Read,        // the bytes were read
    Missing,     // no such file
    NotRegular,  // a folder, a device, a FIFO or a socket
    TooLarge,    // larger than the bound
    Failed,      // opening or reading failed otherwise (errno tells)
};

// What tells one version of a file from another without reading it: the
// file (device and inode), its size and its last change.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    mode_t mode = 0;  // type and permissions
    bool operator==(const FileIdentity&) const = default;
};

// The time by the clock that stamps files, in nanoseconds.
std::int64_t FileStampClockNs();
// Whether a version read at `readAt` (FileStampClockNs) is known by its
// identity alone, that is whether any later change must stamp it
// otherwise. A file changed twice within one tick of the stamping clock,
// or within one step of its file system's stamps (1 ns on most, 100 ns,
// 1 us, 10 ms on exFAT, whole seconds, two seconds on FAT), keeps its times
// and may keep its size. The step is read off each stamp: the largest power
// of ten of nanoseconds, up to a second, that divides it. A version is
// settled when both its stamps lie more than twice their step before the
// read began, which holds for steps of a power of ten or twice one. A stamp
// that is by chance a multiple of a larger power of ten only makes the
// version wait longer before it is kept (it is read again meanwhile).
// Stamps are trusted as far as they come from this machine's clock: a file
// server whose clock runs behind ours may stamp a later change with the
// same times.
bool IsSettledVersion(const FileIdentity& identity, std::int64_t readAt);

// The whole file at the (already resolved) POSIX path when it is a regular
// file of at most maxBytes; bytes is empty on anything but Read. identity,
// when given, receives the opened file's identity.
FileReadResult ReadBoundedFile(const std::string& path, std::size_t maxBytes,
                               std::vector<std::uint8_t>& bytes, FileIdentity* identity = nullptr);
FileReadResult ReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               FileIdentity* identity = nullptr);
FileReadResult ReadBoundedFile(const std::string& path, std::size_t maxBytes, LargeByteString& bytes,
                               FileIdentity* identity = nullptr);
// The same for a Windows path (resolved as every file call does).
FileReadResult ReadBoundedFile(const CString& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                               FileIdentity* identity = nullptr);

// The identity of the file at the path without opening it: Read when it is
// a regular file within the bound, else why not.
FileReadResult StatBoundedFile(const std::string& path, std::size_t maxBytes, FileIdentity& identity);
// StatBoundedFile's answer from a stat of the path just made.
FileReadResult JudgeStattedFile(const struct stat& info, std::size_t maxBytes, FileIdentity& identity);
// What one look at a Windows path told, handed to its reader so that the
// path is neither resolved nor judged by name again: the resolved path and
// StatBoundedFile's answer for it. known is false when the look told
// nothing the reader could take.
struct JudgedPath {
    bool known = false;
    std::string resolved;
    FileReadResult judged = FileReadResult::Missing;
    FileIdentity identity;
};
// ReadBoundedFile of a resolved path StatBoundedFile has just judged: the
// name is not judged again before it is opened (the opened file is).
FileReadResult ReadJudgedFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                              FileIdentity* identity = nullptr);

// How many bytes ReadBoundedFile has read since the program started.
std::uint64_t BoundedFileBytesRead();

// Why a read failed, as a log line's reason ("not a regular file", ...).
const wchar_t* FileReadFailureText(FileReadResult result);

}  // namespace platform
