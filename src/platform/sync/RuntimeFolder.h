#pragma once
// This user's private folder for named objects and sockets:
// $XDG_RUNTIME_DIR/lumora, else /tmp/lumora-<uid>; created 0700 on first use.

#include <string>

namespace platform {

// The folder, or empty when there is none that only this user can reach
// (wrong owner or mode, or it cannot be created).
std::string RuntimeFolder();

}  // namespace platform
