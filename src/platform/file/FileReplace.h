#pragma once
// Writing a file back whole, as the settings, saved state and caches are:
// the new text goes to a file beside the old one and is renamed over it, so
// that a reader, here or in another process, sees the old file or the new
// one, whole, and a crash leaves one of them (the data reaches the disk
// before the rename). A text larger than what the file's reader accepts is
// not written: the file stays as it was, so nothing that could still be read
// is lost to a file that never can be.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class FileReplaceResult {
    Replaced,
    TooLarge,  // the text is larger than maxBytes: nothing written (errno EFBIG)
    Failed,    // creating, writing, syncing or renaming failed (errno tells)
};

// Writes the pieces, in order, as the new content of `path`. The new file
// gets `mode` (its permission bits) before any byte is written; without one,
// what a new file gets under the process's umask.
FileReplaceResult ReplaceFileContents(const std::string& path, const std::vector<std::string_view>& pieces,
                                      std::optional<mode_t> mode, std::size_t maxBytes);

// The size of the pieces together.
std::size_t SizeOfPieces(const std::vector<std::string_view>& pieces);

}  // namespace platform
