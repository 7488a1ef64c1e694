/*
 * Fetches a program file into memory and puts it on disk by way of a temporary file beside the
 * target. DownloadFile checks the name, gets the content and its time, and hands both to
 * Write2FILE, which checks name and folder again, since it can also be called directly. Write2FILE
 * then writes, flushes, sets mode and time, closes and renames, in that order, and removes the
 * temporary file when a step after its creation fails. RemoveUnfinishedDownloads clears what a
 * killed process left behind, recognising it by the name pattern that Write2FILE produces.
 */
#include "startup/UpdateHttp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "net/MyCurl.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "startup/ServerFileName.h"
#include "startup/StageRequest.h"

namespace {

// A download is written to target + this mark + six mkstemp characters. A
// server's file name never holds "..", so no listed file can look like one.
constexpr char kUnfinishedMark[] = "..download-";
// Less one for the terminating zero that sizeof counts.
constexpr std::size_t kUnfinishedMarkLength = sizeof(kUnfinishedMark) - 1;
constexpr int kMaxCleanupDepth = 16;

// write may take fewer bytes than asked, so the loop moves on by what was taken until nothing is
// left. An interruption by a signal is tried again; other errors end it.
bool WriteAll(int descriptor, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(descriptor, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// The mode the new file gets: that of the file it replaces (an executable
// stays executable), else rw-r--r--.
mode_t ModeFor(const std::string& target) {
    struct stat info {};
    // The mask keeps the permission bits with set-id and sticky, and drops the file type.
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    return 0644;
}

}  // namespace

bool CUpdateHttp::IsUnfinishedDownloadName(const std::string& name) {
    const std::size_t at = name.rfind(kUnfinishedMark);
    // The mark must follow a non-empty name and be followed by exactly six characters:
    // "a.dll..download-Ab12Cd" has the mark at 5, and 5 + 11 + 6 is its full length of 22. This
    // decides what the cleanup deletes, so it must stay in step with the name built in Write2FILE.
    if (at == std::string::npos || at == 0 || name.size() != at + kUnfinishedMarkLength + 6)
        return false;
    for (std::size_t i = at + kUnfinishedMarkLength; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int CUpdateHttp::RemoveUnfinishedDownloads(const CString& programFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = platform::ResolvePath(programFolder);
    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error);
    int removed = 0;
    // A root that cannot be opened sets error at once and gives 0; an error during the walk ends
    // it with the count so far.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // Entries directly in the root have depth 0, so files at depth 16 are still looked at, but
        // folders there are not entered.
        if (walk.depth() >= kMaxCleanupDepth)
            walk.disable_recursion_pending();
        // Links are neither followed nor removed: only files this program made.
        std::error_code statusError;
        const fs::file_status status = walk->symlink_status(statusError);
        if (statusError || !fs::is_regular_file(status))
            continue;
        if (!IsUnfinishedDownloadName(walk->path().filename().string()))
            continue;
        std::error_code ignored;
        if (fs::remove(walk->path(), ignored))
            ++removed;
    }
    return removed;
}

bool CUpdateHttp::DownloadFile(const CString& address, const CString& folder, const CString& name,
                               CString& error) {
    // A name that could never be written is refused before anything is fetched.
    if (!IsPlainServerFileName(name)) {
        LogRefusedServerName(name);
        error = L"CUpdateHttp::DownloadFile => 檔名不合法";
        return false;
    }
    std::string content;
    // Stays -1 unless the transfer sets it; a negative time makes Write2FILE leave the
    // modification time alone.
    int fileTime = -1;
    if (CMyCurl::GetFile(address, content, error, &fileTime) != 0)
        return false;
    return Write2FILE(folder, name, content.data(), static_cast<int>(content.size()), error, fileTime) == 0;
}

int CUpdateHttp::Write2FILE(const CString& folder, const CString& name, const char* data, int length,
                            CString& error, int fileTime) {
    // An empty body counts as a failure, so a zero-length download never replaces an existing
    // file.
    if (data == nullptr || length <= 0) {
        error = L"CUpdateHttp::Write2FILE => fdat->File_Data==NULL";
        return kWriteFailed;
    }
    if (!IsPlainServerFileName(name)) {
        LogRefusedServerName(name);
        error = L"CUpdateHttp::Write2FILE => 檔名不合法";
        return kWriteFailed;
    }
    const std::string folderPath = platform::ResolvePath(folder);
    // Checked before create_directories, so a refused folder is not created on disk.
    if (!IsUnderProgramFolder(folderPath + "/" + platform::ToUtf8(name.View()))) {
        LogRefusedServerName(folder + L"\\" + name);
        error.Format(L"CUpdateHttp::Write2FILE => 目錄不在程式目錄下(%s)", folder.GetString());
        return kWriteFailed;
    }
    // The folder with every missing parent; a failure shows when the file is opened.
    std::error_code ignored;
    std::filesystem::create_directories(folderPath, ignored);

    CString targetText;
    targetText.Format(L"%s\\%s", folder.GetString(), name.GetString());
    const std::string target = platform::ResolvePath(targetText);
    std::string temporary = target + kUnfinishedMark + "XXXXXX";
    // mkstemp replaces the six X characters in place and creates the file exclusively, so
    // temporary holds the real name from here on.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        error.Format(L"CUpdateHttp::Write2FILE => 無法開檔案(%s)", targetText.GetString());
        return kWriteFailed;
    }
    // Flushed before the rename, so that the target's name does not come to point at content that
    // has not reached the disk.
    bool written = WriteAll(descriptor, data, static_cast<std::size_t>(length)) && ::fsync(descriptor) == 0;
    // mkstemp creates the file for its owner only, hence the explicit mode.
    written = written && ::fchmod(descriptor, ModeFor(target)) == 0;
    if (written && fileTime >= 0) {
        const struct timespec times[2] = {{fileTime, 0}, {fileTime, 0}};
        // Set after the last write, as writing would move the modification time again.
        written = ::futimens(descriptor, times) == 0;
    }
    // close stands on the left so that it runs even after an earlier failure; swapped, the
    // descriptor would leak. An error from close itself also counts as a failed write.
    written = ::close(descriptor) == 0 && written;
    if (!written) {
        ::unlink(temporary.c_str());
        error = L"CUpdateHttp::Write2FILE:寫入長度不符合";
        return kWriteFailed;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        error.Format(L"CUpdateHttp::Write2FILE => 無法改名(%s)", targetText.GetString());
        return kWriteFailed;
    }
    return 0;
}
