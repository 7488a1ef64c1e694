/*
 * Holds one error code per thread, so a failure on one thread cannot overwrite another's, and
 * translates errno values. The translation only returns a code; storing it takes a separate
 * SetLastError.
 */
#include "platform/base/LastError.h"

#include <cerrno>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code) { t_lastError = code; }

DWORD ErrnoToWinError(int err) {
    switch (err) {
        case 0: return ERROR_SUCCESS;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS: return ERROR_ACCESS_DENIED;
        case EBADF: return ERROR_INVALID_HANDLE;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ETIMEDOUT: return ERROR_TIMEOUT;
        case EBUSY:
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        case EISDIR: return ERROR_ACCESS_DENIED;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case ENOSPC: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        // Unlisted values keep the errno in the low bits with bit 29 set, which keeps them apart
        // from the codes above: errno 5 gives 0x20000005.
        default: return static_cast<DWORD>(0x20000000u | static_cast<unsigned>(err));
    }
}
