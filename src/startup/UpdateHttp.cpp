#include "startup/UpdateHttp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

std::atomic<std::size_t> g_maxDownloadBytes{CUpdateHttp::kDefaultMaxDownloadBytes};

CString FromUtf8Text(const std::string& text) {
    return CString(platform::FromUtf8(text).c_str());
}

// A download is written to target + this mark + six mkstemp characters. A
// server's file name never holds "..", so no listed file can look like one.
constexpr char kUnfinishedMark[] = "..download-";
constexpr std::size_t kUnfinishedMarkLength = sizeof(kUnfinishedMark) - 1;
constexpr int kMaxCleanupDepth = 16;

bool IsHttpsAddress(const CString& address) {
    return address.GetLength() > 8 && address.Left(8).CompareNoCase(L"https://") == 0;
}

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
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    return 0644;
}

}  // namespace

bool CUpdateHttp::IsUnfinishedDownloadName(const std::string& name) {
    const std::size_t at = name.rfind(kUnfinishedMark);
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
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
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

void CUpdateHttp::SetMaxDownloadBytesForTesting(std::size_t bytes) {
    g_maxDownloadBytes = bytes == 0 ? kDefaultMaxDownloadBytes : bytes;
}

bool CUpdateHttp::DownloadFile(const CString& address, const CString& folder, const CString& name,
                               CString& error) {
    // A name that could never be written is refused before anything is fetched.
    if (!IsPlainServerFileName(name)) {
        LogRefusedServerName(name);
        error = L"CUpdateHttp::DownloadFile => 檔名不合法";
        return false;
    }
    // Program files come over TLS only, whatever the server information names.
    if (!IsHttpsAddress(address)) {
        error = L"CUpdateHttp::DownloadFile => 下載位址不是 https";
        return false;
    }
    const std::size_t cap = g_maxDownloadBytes;
    CMyCurl session;
    // The cap counts the decoded bytes, so a compressed body cannot pass it;
    // a length the server names above it ends the transfer at once.
    session.SetMaxResponseBytes(cap);
    curl_easy_setopt(session.GetHandle(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
    session.SetUrl(session.EscapeFileName(platform::ToUtf8(address.View())));
    const bool transferred = session.Get(std::string());
    const long status = session.GetHttpStatus();
    if (!transferred) {
        error.Format(L"CUpdateHttp::DownloadFile =>(result code:%d) %s",
                     static_cast<int>(session.GetLastResult()),
                     FromUtf8Text(session.GetErrorText()).GetString());
        return false;
    }
    if (status < 200 || status > 299) {
        error.Format(L"CUpdateHttp::DownloadFile => HTTP status %ld", status);
        return false;
    }
    const std::string& content = session.GetResponse();
    if (content.size() > cap) {
        error.Format(L"CUpdateHttp::DownloadFile => file larger than %zu bytes", cap);
        return false;
    }
    return Write2FILE(folder, name, content.data(), static_cast<int>(content.size()), error,
                      static_cast<int>(session.GetFileTime())) == 0;
}

int CUpdateHttp::Write2FILE(const CString& folder, const CString& name, const char* data, int length,
                            CString& error, int fileTime) {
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
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        error.Format(L"CUpdateHttp::Write2FILE => 無法開檔案(%s)", targetText.GetString());
        return kWriteFailed;
    }
    bool written = WriteAll(descriptor, data, static_cast<std::size_t>(length)) && ::fsync(descriptor) == 0;
    written = written && ::fchmod(descriptor, ModeFor(target)) == 0;
    if (written && fileTime >= 0) {
        const struct timespec times[2] = {{fileTime, 0}, {fileTime, 0}};
        written = ::futimens(descriptor, times) == 0;
    }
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
