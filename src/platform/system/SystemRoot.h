#pragma once
// Where the system's own description files are read from: /etc, /proc and
// /sys. Tests point the root at a folder of fixtures laid out the same way.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The path of a system file ("/etc/os-release") under the current root.
std::string SystemFilePath(std::string_view absolutePath);

// The whole file under the current root, or nothing when it cannot be read
// or is larger than the bound. Files under /proc report no size, so the
// file is read to its end.
std::optional<std::string> ReadSystemFile(std::string_view absolutePath, std::size_t maxBytes = 1 << 22);

// Whether the path exists under the current root (a link counts, even when
// it points nowhere).
bool SystemPathExists(std::string_view absolutePath);

// Reads every system file under another root folder; an empty root restores
// "/".
void SetSystemRootForTesting(const std::string& root);

}  // namespace platform
