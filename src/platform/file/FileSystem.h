#pragma once
// The Windows file-system calls of the shell: attributes and existence,
// folders, delete, move, copy, the temporary folder and file times. Paths go
// through ResolvePath; failures set the Windows last error.

#include <string>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x01;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x02;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x04;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x08;

// Files report FILE_ATTRIBUTE_ARCHIVE, folders FILE_ATTRIBUTE_DIRECTORY, both
// with FILE_ATTRIBUTE_READONLY when the owner may not write them.
DWORD GetFileAttributesW(LPCWSTR path);
BOOL PathFileExistsW(LPCWSTR path);
// FILE_ATTRIBUTE_DIRECTORY (not TRUE) for a folder, else FALSE.
BOOL PathIsDirectoryW(LPCWSTR path);

// The security argument is accepted and ignored (callers pass NULL); new
// folders get the process umask.
BOOL CreateDirectoryW(LPCWSTR path, void* securityAttributes);
BOOL RemoveDirectoryW(LPCWSTR path);
// Creates the folder with every missing parent; the path must be absolute.
// ERROR_SUCCESS, ERROR_ALREADY_EXISTS (folder there), ERROR_FILE_EXISTS (a
// file of that name), ERROR_BAD_PATHNAME (relative path) or another error.
int SHCreateDirectoryExW(void* window, LPCWSTR path, const void* securityAttributes);

BOOL DeleteFileW(LPCWSTR path);
// Fails with ERROR_ALREADY_EXISTS when the new name exists; moves across file
// systems by copy and delete. A change of letter case only is a rename.
BOOL MoveFileW(LPCWSTR existingPath, LPCWSTR newPath);
// MOVEFILE_REPLACE_EXISTING and MOVEFILE_COPY_ALLOWED as on Windows;
// MOVEFILE_WRITE_THROUGH syncs the result; MOVEFILE_DELAY_UNTIL_REBOOT is
// refused (ERROR_INVALID_PARAMETER).
BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags);
// Copies contents, permission bits and the last-write time. With failIfExists
// an existing target gives ERROR_FILE_EXISTS and is left alone.
BOOL CopyFileW(LPCWSTR existingPath, LPCWSTR newPath, BOOL failIfExists);

// The temporary folder ($TMPDIR or /tmp) with a final "/". Returns its length
// without the terminator, or the size needed (with it) when the buffer is too
// small.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

// FILETIME is in 100-ns units since 1601-01-01 UTC.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

namespace platform {

// GetFileAttributesW of a path already resolved (ResolvePath).
DWORD ResolvedFileAttributes(const std::string& resolved);

// Sets the last-write time of an existing file or folder, as opening it with
// write-attribute access and SetFileTime does on Windows.
BOOL SetLastWriteTime(const CString& path, const FILETIME& lastWrite);

// Conversions between FILETIME and the OS time of a file.
FILETIME UnixTimeToFileTime(std::int64_t seconds, long nanoseconds);
std::int64_t FileTimeToUnixNanoseconds(const FILETIME& fileTime);

}  // namespace platform

inline DWORD GetFileAttributes(LPCWSTR path) {
    return GetFileAttributesW(path);
}
inline BOOL PathFileExists(LPCWSTR path) {
    return PathFileExistsW(path);
}
inline BOOL PathIsDirectory(LPCWSTR path) {
    return PathIsDirectoryW(path);
}
inline BOOL CreateDirectory(LPCWSTR path, void* securityAttributes) {
    return CreateDirectoryW(path, securityAttributes);
}
inline BOOL RemoveDirectory(LPCWSTR path) {
    return RemoveDirectoryW(path);
}
inline int SHCreateDirectoryEx(void* window, LPCWSTR path, const void* securityAttributes) {
    return SHCreateDirectoryExW(window, path, securityAttributes);
}
inline BOOL DeleteFile(LPCWSTR path) {
    return DeleteFileW(path);
}
inline BOOL MoveFile(LPCWSTR existingPath, LPCWSTR newPath) {
    return MoveFileW(existingPath, newPath);
}
inline BOOL MoveFileEx(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags) {
    return MoveFileExW(existingPath, newPath, flags);
}
inline BOOL CopyFile(LPCWSTR existingPath, LPCWSTR newPath, BOOL failIfExists) {
    return CopyFileW(existingPath, newPath, failIfExists);
}
inline DWORD GetTempPath(DWORD bufferLength, LPWSTR buffer) {
    return GetTempPathW(bufferLength, buffer);
}
