#pragma once
// Helpers shared by DuiSystem's source files; not for other modules.

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/file/BoundedFile.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/string/String.h"

// Whether the path names an existing file (not a folder), as
// GetFileAttributesW tells. judged, when given, receives what the look told
// of the file for its reader (not known when it was no plain look).
inline bool IsFile(const CString& path, platform::JudgedPath* judged = nullptr) {
    // Up to its first zero, as the Windows call reads it.
    const std::wstring_view spelt(path.GetString());
    struct stat info {};
    bool looked = false;
    std::string resolved = platform::ResolvePath(spelt, info, looked);
    if (!looked) {
        const DWORD attributes = platform::ResolvedFileAttributes(resolved);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    if (S_ISDIR(info.st_mode)) {
        return false;
    }
    // The reader resolves the whole path: a path with a zero inside is
    // looked up again.
    if (judged != nullptr && spelt.size() == path.View().size()) {
        judged->known = true;
        judged->resolved = std::move(resolved);
        judged->judged = platform::JudgeStattedFile(info, platform::kMaxReadFileBytes, judged->identity);
    }
    return true;
}

// A path that names its file without the current folder.
inline bool IsAbsolute(const CString& path) {
    return !path.IsEmpty() && (path[0] == L'/' || path[0] == L'\\');
}
