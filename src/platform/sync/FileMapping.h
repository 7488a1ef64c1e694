#pragma once
// File mappings backed by memory ("the page file"): shared memory that the
// processes of this user reach by name, as the single-instance hand-off block
// does, or unnamed memory of one process. A named mapping lives while any
// process holds a handle or a view of it; its file (see NamedObjectFile) is
// 0600 in the user's runtime folder. Mappings of real files are not offered.

#include "platform/base/WinDef.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// `file` must be INVALID_HANDLE_VALUE. A new mapping is zero-filled; when the
// name exists the existing mapping is returned with ERROR_ALREADY_EXISTS and
// the size is ignored.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name);
inline HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name) {
    return CreateFileMappingW(file, attributes, protect, maximumSizeHigh, maximumSizeLow, name);
}
// Null with ERROR_FILE_NOT_FOUND when no process has the mapping open.
HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
inline HANDLE OpenFileMapping(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name) {
    return OpenFileMappingW(desiredAccess, inheritHandle, name);
}
// `bytes` 0 maps from the offset to the end. A view keeps its mapping alive
// after the mapping's handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID address);
