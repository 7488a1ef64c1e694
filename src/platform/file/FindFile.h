#pragma once
// Folder searches: FindFirstFileW / FindNextFileW / FindClose.
//
// The last component of the pattern may hold "*" (any run of characters)
// and "?" (one character, or none at a "." or the end of the name), matched
// ignoring case; "*.*" matches every name and a final ".*" also matches a
// name without that extension, as on Windows. A pattern without wildcards finds the entry itself (with its
// name as stored). Entries come in the order Windows' own file system gives them:
// "." and ".." first (when the pattern matches them), then by name ignoring
// case. The folder is read once, when the search starts.

#include "platform/base/WinDef.h"

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    WCHAR cFileName[MAX_PATH] = {};
    WCHAR cAlternateFileName[14] = {};
};
using WIN32_FIND_DATA = WIN32_FIND_DATAW;
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using LPWIN32_FIND_DATA = WIN32_FIND_DATAW*;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches,
// ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE search);

inline HANDLE FindFirstFile(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    return FindFirstFileW(pattern, data);
}
inline BOOL FindNextFile(HANDLE search, LPWIN32_FIND_DATAW data) {
    return FindNextFileW(search, data);
}
