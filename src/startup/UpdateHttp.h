#pragma once
// Downloads of program files: one file fetched over HTTPS and written into a
// folder under the program folder. The body goes to a temporary file in the
// target's folder, is flushed and renamed over the target, so the previous
// file stays whole until the new one is complete; a failed transfer or write
// leaves it untouched. The content comes through CMyCurl::GetFile, which
// fetches https addresses only, takes only a 2xx answer and bounds the
// decoded body.
//
// A download interrupted while it was written (the process killed) leaves
// its temporary file; the next start removes such files with
// RemoveUnfinishedDownloads.
//
// Runs on the thread of its caller (the update window's tick, the tree
// reload, the exit finaliser); each download uses a session of its own.

#include <cstddef>
#include <string>

#include "platform/string/String.h"

class CUpdateHttp {
public:
    // Write2FILE's failure result.
    static constexpr int kWriteFailed = 899;

    // Fetches address and writes it as folder\name with the server's file
    // time. False with the error text when the transfer or the write failed.
    static bool DownloadFile(const CString& address, const CString& folder, const CString& name,
                             CString& error);

    // Writes the bytes as folder\name (the folder created with its parents)
    // and, when fileTime is 0 or more (seconds since 1970), sets that
    // modification time. name must be one plain file name and the folder must
    // lie under the program folder. 0 on success, kWriteFailed with the error
    // text otherwise.
    static int Write2FILE(const CString& folder, const CString& name, const char* data, int length,
                          CString& error, int fileTime);

    // Removes the temporary files of interrupted downloads anywhere under the
    // program folder (links not followed); the number removed.
    static int RemoveUnfinishedDownloads(const CString& programFolder);
    // True for the name of such a temporary file.
    static bool IsUnfinishedDownloadName(const std::string& name);
};
