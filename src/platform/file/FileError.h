#pragma once
// Windows error codes for failed file-system calls.

#include <string>

#include "platform/base/WinDef.h"

namespace platform {

// As ErrnoToWinError, but a missing entry whose folder is missing too is
// ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND, as Windows tells them.
DWORD PathErrnoToWinError(int err, const std::string& resolvedPath);
void SetLastErrorForPath(int err, const std::string& resolvedPath);

// The folder part of a resolved path ("." for a bare name, "/" for the root).
std::string ParentFolder(const std::string& resolvedPath);

}  // namespace platform
