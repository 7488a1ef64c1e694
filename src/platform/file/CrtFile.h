#pragma once
// The C runtime's wide-path file calls. Modes are those of the Windows
// runtime ("r", "w", "a", each with "+", and "b" or "t"); text mode does no
// line-end translation here, so it behaves as binary. Share modes are
// accepted and not enforced (Linux has no mandatory locks); other processes
// may read and write the file meanwhile, as with _SH_DENYNO.

#include <cstdio>

#include "platform/base/WinDef.h"

using errno_t = int;

constexpr int _SH_DENYRW = 0x10;
constexpr int _SH_DENYWR = 0x20;
constexpr int _SH_DENYRD = 0x30;
constexpr int _SH_DENYNO = 0x40;

// NULL with errno set (and the last error) on failure; an unknown mode gives EINVAL.
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int shareFlag);
errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode);

// 0 when the file or folder exists with the access asked for (0 existence,
// 2 write, 4 read, 6 both), else -1 with errno.
int _waccess(const wchar_t* path, int mode);

inline FILE* _tfopen(const wchar_t* path, const wchar_t* mode) {
    return _wfopen(path, mode);
}
inline int _taccess(const wchar_t* path, int mode) {
    return _waccess(path, mode);
}
