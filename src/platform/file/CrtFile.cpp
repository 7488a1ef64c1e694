/*
 * Opens and probes files named by wide Windows paths through stdio and access(2). The opening mode
 * is translated first, so a bad one is refused before the path is resolved or the disk touched.
 * The variants of the open call end in _wfopen, which sets errno and the last error together on
 * failure.
 */
#include "platform/file/CrtFile.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/base/LastError.h"
#include "platform/file/FileError.h"
#include "platform/file/Path.h"

namespace {

// The stdio mode for a Windows runtime mode: "r", "w" or "a", then "+" when
// asked; "b" and "t" are dropped; handles are not inherited by children.
std::optional<std::string> PosixMode(const wchar_t* mode) {
    if (!mode || (mode[0] != L'r' && mode[0] != L'w' && mode[0] != L'a'))
        return std::nullopt;
    bool update = false;
    // The letters after the first may come in any order: "rb+" and "r+b" both give "r+e".
    for (const wchar_t* c = mode + 1; *c; ++c) {
        switch (*c) {
            case L'+':
                update = true;
                break;
            case L'b':
            case L't':
            case L'N':  // not inherited: always so here
            case L'S':  // access hints
            case L'R':
                break;
            // A mode with an unlisted character, such as the comma in "r, ccs=UTF-8", is refused
            // whole instead of being opened with part of its meaning lost.
            default:
                return std::nullopt;
        }
    }
    std::string result(1, static_cast<char>(mode[0]));
    if (update)
        result.push_back('+');
    // The C library's letter for O_CLOEXEC, which sets the flag in the open itself, so no fork in
    // another thread can slip between.
    result.push_back('e');
    return result;
}

}  // namespace

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    const std::optional<std::string> posixMode = PosixMode(mode);
    if (!path || !*path || !posixMode) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string resolved = platform::ResolvePath(path);
    FILE* file = std::fopen(resolved.c_str(), posixMode->c_str());
    if (!file) {
        // Kept because the path lookup below may change errno, which _wfopen_s returns as its
        // result.
        const int err = errno;
        platform::SetLastErrorForPath(err, resolved);
        errno = err;
    }
    return file;
}

FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int /*shareFlag*/) {
    return _wfopen(path, mode);
}

errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode) {
    if (!file)
        return EINVAL;
    *file = _wfopen(path, mode);
    return *file ? 0 : errno;
}

int _waccess(const wchar_t* path, int mode) {
    if (!path || (mode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string resolved = platform::ResolvePath(path);
    // Mode 6 carries both bits and asks for W_OK and R_OK together; mode 0 tests existence alone.
    const int how = mode == 0 ? F_OK : (((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0));
    return ::access(resolved.c_str(), how) == 0 ? 0 : -1;
}
