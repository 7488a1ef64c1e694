#pragma once
// Helpers shared by DuiSystem's source files; not for other modules.

#include "platform/file/FileSystem.h"
#include "platform/string/String.h"

// Whether the path names an existing file (not a folder).
inline bool IsFile(const CString& path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A path that names its file without the current folder.
inline bool IsAbsolute(const CString& path) {
    return !path.IsEmpty() && (path[0] == L'/' || path[0] == L'\\');
}
