/*
 * A single logger, made on first use, appends each message to a file that is opened and closed
 * again for that message. Log filters and formats, then Write checks the size, rotates the file to
 * a time-stamped backup when it is over the limit, prunes old backups and adds the line. Log,
 * Configure and Destroy take g_loggerLock and the other methods rely on it being held. The mutex
 * is not recursive, so nothing that runs under it may call these three.
 */
#include "ui/toolkit/DuiLogger.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "core/log/Log_File.h"
#include "platform/base/Clock.h"
#include "platform/file/CrtFile.h"
#include "platform/file/FileSystem.h"
#include "platform/file/FindFile.h"
#include "platform/string/Encoding.h"
#include "platform/thread/Thread.h"

namespace {

// Most backups the pruning keeps track of; older ones beyond it are deleted
// while the folder is listed.
constexpr std::size_t kMaxBackups = 1024;
// Longest backup path recorded.
constexpr int kMaxBackupPath = 1023;

// Guards the logger's fields as well as the pointer, and keeps lines and rotations of different
// threads from mixing.
std::mutex g_loggerLock;
std::unique_ptr<DuiLogger> g_logger;  // guarded by g_loggerLock

const wchar_t* LevelName(int level) {
    switch (level) {
        case DuiLogger::LevelInfo:
            return L"INFO";
        case DuiLogger::LevelError:
            return L"ERROR";
        case DuiLogger::LevelCritical:
            return L"CRITICAL";
        default:
            return L"DEBUG";
    }
}

// ReverseFind gives -1 for a missing separator, so the maximum is the last one of either kind, and
// -1 only when the path has neither.
int LastSeparator(const CString& path) {
    return std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
}

bool FileSize(FILE* file, long& size) {
    // The seek is needed because the position of a file just opened for appending need not be its
    // end before the first write.
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return false;
    }
    size = std::ftell(file);
    return size >= 0;
}

CString TimeStamp(const SYSTEMTIME& now) {
    CString stamp;
    // Fields padded with zeros make the stamps sort by name in order of time. The stamp is only as
    // fine as a second.
    stamp.Format(L"%02d-%02d-%02d-%02d-%02d-%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
    return stamp;
}

}  // namespace

// The caller must hold g_loggerLock. After Destroy the next call makes a fresh logger without the
// earlier configuration.
DuiLogger& DuiLogger::InstanceLocked() {
    if (!g_logger) {
        g_logger.reset(new DuiLogger());
    }
    return *g_logger;
}

void DuiLogger::Log(int level, const wchar_t* format, const platform::FormatArg* args, std::size_t count) {
    std::lock_guard lock(g_loggerLock);
    DuiLogger& logger = InstanceLocked();
    if (!logger.m_bEnabled || level < logger.m_nLevel) {
        return;
    }
    CString message(platform::FormatWide(format ? format : L"", args, count).c_str());
    // The cut comes before Write escapes control characters, so the line in the file can still be
    // longer than kMaxMessage.
    if (message.GetLength() > kMaxMessage) {
        message = message.Left(kMaxMessage);
    }
    logger.Write(level, format, message);
}

void DuiLogger::Configure(const CString& path, int level, long long sizeLimit, int backupCount) {
    std::lock_guard lock(g_loggerLock);
    DuiLogger& logger = InstanceLocked();
    logger.SetFile(path);
    logger.m_nLevel = level;
    logger.m_nMaxSize = sizeLimit;
    logger.m_nBackupCount = backupCount;
}

void DuiLogger::Destroy() {
    std::lock_guard lock(g_loggerLock);
    g_logger.reset();
}

void DuiLogger::SetFile(const CString& path) {
    m_strPath = path;
    const int separator = LastSeparator(path);
    // The first path with a separator sets both names: "logs\app.log" gives the folder "logs\" and
    // the base name "app". A path without a separator leaves an empty folder empty, which turns
    // logging off below.
    if (m_strFolder.IsEmpty() && separator >= 0) {
        m_strFolder = path.Left(separator + 1);
        const CString name = path.Mid(separator + 1);
        const int dot = name.ReverseFind(L'.');
        // A dot at position 0 does not start an extension, so ".log" is kept whole rather than
        // giving an empty base name.
        m_strBaseName = dot > 0 ? name.Left(dot) : name;
    }
    m_bEnabled = !m_strPath.IsEmpty() && !m_strFolder.IsEmpty();
}

int DuiLogger::Write(int level, const wchar_t* format, const CString& message) {
    FILE* file = _wfopen(m_strPath, L"a");
    if (!file) {
        return 0;
    }
    long size = 0;
    if (!FileSize(file, size)) {
        std::fclose(file);
        return -1;
    }
    // The size is tested before the line is added, so a file may pass the limit by one line and is
    // rotated at the next message. With a limit of 1000, a file of 1000 bytes is still appended to
    // and one of 1001 is rotated.
    if (size > m_nMaxSize) {
        // Closed before the rename, because an open handle would stay with the renamed file.
        std::fclose(file);
        // A file that could not be renamed is kept and appended to: emptying
        // it would lose every line since the last rotation.
        const CString stem = m_strBaseName + L".logbak";
        const bool renamed = RenameToBackup(m_strPath, stem);
        if (renamed) {
            // The pattern "app.logbak.*" matches the names RenameToBackup builds. The backup just
            // made is in place by now and counts towards m_nBackupCount.
            PruneBackups(m_strFolder, stem + L".*", m_nBackupCount);
        }
        file = _wfopen(m_strPath, renamed ? L"w+" : L"a");
        if (!file) {
            return -2;
        }
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // One line per message: the format's own closing line break is dropped and
    // every other control character (from a layout, a server text) escaped.
    (void)format;
    std::wstring_view text = message.View();
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) {
        text.remove_suffix(1);
    }
    const std::wstring shown = EscapeLogText(text);
    CString line;
    line.Format(L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s", LevelName(level), now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, static_cast<unsigned>(GetCurrentThreadId()),
                shown.c_str());
    line += L"\n";
    const std::string bytes = platform::ToUtf8(line.View());
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return 0;
}

bool DuiLogger::RenameToBackup(const CString& path, const CString& stem) {
    const CString folder = path.Left(LastSeparator(path) + 1);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString backup;
    backup.Format(L"%s%s.%s.log", folder.GetString(), stem.GetString(), TimeStamp(now).GetString());
    // MoveFileW does not replace an existing file, so a second rotation within the same second
    // fails here and Write goes on appending to the current file.
    return MoveFileW(path, backup) != FALSE;
}

BOOL DuiLogger::PruneBackups(const CString& folder, const CString& pattern, int keep) {
    // A missing folder is the only case that answers FALSE; a folder without matching files gives
    // TRUE.
    if (!PathIsDirectoryW(folder)) {
        return FALSE;
    }
    CString base = folder;
    if (base.Right(1) != L"\\" && base.Right(1) != L"/") {
        base += L"\\";
    }
    const auto olderFirst = [](const Backup& a, const Backup& b) {
        const LONG order = CompareFileTime(&a.lastWrite, &b.lastWrite);
        // The path breaks ties between equal write times, so which of them goes first does not
        // depend on the listing order.
        return order != 0 ? order < 0 : a.path < b.path;
    };
    std::vector<Backup> backups;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(base + pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const CString name = found.cFileName;
            if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                continue;
            }
            Backup backup{(base + name).Left(kMaxBackupPath), found.ftLastWriteTime};
            if (backups.size() < kMaxBackups) {
                backups.push_back(backup);
            } else {
                // With the list full, the oldest entry is deleted from disk and its slot taken by
                // the file just found. The list is sorted anew for each further file, because the
                // replacement can land out of order.
                std::sort(backups.begin(), backups.end(), olderFirst);
                DeleteFileW(backups.front().path);
                backups.front() = backup;
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Returning here also keeps the unsigned subtraction below from wrapping when fewer backups
    // exist than are to be kept.
    if (keep >= static_cast<int>(backups.size())) {
        return TRUE;
    }
    std::sort(backups.begin(), backups.end(), olderFirst);
    // Five backups with keep at 3 give a surplus of 2, so the two oldest, at the front, are
    // deleted. A negative keep counts as 0 and deletes them all.
    const std::size_t surplus = backups.size() - static_cast<std::size_t>(std::max(keep, 0));
    for (std::size_t i = 0; i < surplus; ++i) {
        DeleteFileW(backups[i].path);
    }
    return TRUE;
}
