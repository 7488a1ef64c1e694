#pragma once
// The toolkit's own log: one text file named by the resource index, a level
// filter, a size limit and a fixed number of dated backups. Lines are UTF-8.
// The file is opened and closed for every line, so other processes can read
// it between lines. Every operation runs under one process-wide lock; any
// thread may log.

#include <cstddef>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/FormatArg.h"
#include "platform/string/String.h"

class DuiLogger {
public:
    // Levels the toolkit writes; any other value is written as "DEBUG".
    enum Level { LevelDebug = 1, LevelInfo = 2, LevelError = 4, LevelCritical = 8 };
    // Longest message kept in a line, in characters.
    static constexpr int kMaxMessage = 519;

    // Writes one line when the logger is enabled and the level reaches the
    // threshold; creates the (disabled) logger on first use.
    static void Log(int level, const wchar_t* format, const platform::FormatArg* args, std::size_t count);
    // Sets the file, the level threshold, the size limit in bytes and the
    // number of backups kept.
    static void Configure(const CString& path, int level, long long sizeLimit, int backupCount);
    // Forgets the logger; a later Log creates a new, disabled one.
    static void Destroy();

    // Renames the file to "<folder><stem>.<yyyy-mm-dd-hh-mm-ss>.log" in its
    // own folder; true when it was renamed.
    static bool RenameToBackup(const CString& path, const CString& stem);
    // Deletes the oldest files of the folder that match the pattern until
    // `keep` remain; false when the folder does not exist.
    static BOOL PruneBackups(const CString& folder, const CString& pattern, int keep);

private:
    struct Backup {
        CString path;
        FILETIME lastWrite{};
    };

    DuiLogger() = default;
    static DuiLogger& InstanceLocked();

    void SetFile(const CString& path);
    // 0 written (or the file did not open), -1 size not readable, -2 file
    // not reopened after rotation.
    int Write(int level, const wchar_t* format, const CString& message);

    CString m_strFolder;  // ends with a separator
    CString m_strPath;
    CString m_strBaseName;  // file name without its last extension
    int m_nLevel = 4;
    bool m_bEnabled = false;
    long long m_nMaxSize = 1048576;
    int m_nBackupCount = 5;
};
