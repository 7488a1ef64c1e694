#pragma once
// The program's file log. A caller formats its line on its own thread and only
// appends it to a queue; one writer thread, LOG_Q_threadProc, moves the queued
// lines into two daily files in the Log folder under the program folder: the
// message file receives every line, the error file the error and warning lines
// as well. Both are UTF-16LE text beginning with a byte-order mark.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

// The level argument of WriteLog and the mark letter each level becomes.
enum LogLevel : WORD {
    LogFatal = 0,    // 'F'
    LogError = 1,    // 'E'
    LogWarning = 2,  // 'W'
    LogInfo = 3,     // 'I'
    LogDebug = 4,    // 'D'
    LogTrace = 5,    // 'T'
};

// The exit code of the process when the log cannot work. Only its low eight
// bits (131) reach a parent process on this system.
constexpr int kLogFailureExitCode = 899;

// One queued line: its mark letter and the length in bytes of its complete
// formatted text (ending in a carriage return and line feed), which is kept
// already encoded as UTF-16LE. The texts of the queued lines follow one
// another in blocks that are reused, so queueing a line allocates nothing once
// the log has seen its usual backlog.
struct STRUCT_LOG_Q {
    WCHAR mark = 0;
    std::size_t bytes = 0;
};

class CLog_File {
public:
    // The queue holds at most this many lines and this many bytes of text
    // (8M UTF-16 code units); a line that does not fit is dropped and counted,
    // and the writer notes the count in the log once it has room again. This
    // bounds memory when the writer is slow or could not be started.
    static constexpr std::size_t kMaxQueuedLines = 100000;
    static constexpr std::size_t kMaxQueuedBytes = 16 * 1024 * 1024;
    // How long a stop waits for the writer to put the queued tail on disk.
    static constexpr DWORD kStopWaitMilliseconds = 5000;

    CLog_File();
    explicit CLog_File(std::size_t maxQueuedLines);
    virtual ~CLog_File();
    CLog_File(const CLog_File&) = delete;
    CLog_File& operator=(const CLog_File&) = delete;

    // The steps of Log_init for this log: keeps the folders, creates the log
    // folder and base\Log, starts the writer and turns the log on. Returns 1;
    // ends the process with exit code 899 when a folder is missing and cannot
    // be created.
    int Init(LPCTSTR base, LPCTSTR logFolder);

    // Formats one line with the local time and queues it. Does not test the
    // on flag (direct callers test IsOn first); drops the line once stopped.
    void Write(LPCTSTR text, WCHAR mark);

    // Stops the log: lines written from now on are dropped; the writer puts
    // every line queued before the stop into the files, closes them and ends.
    // Waits at most kStopWaitMilliseconds for it. Safe to call more than once.
    void Stop();

    // Nonzero once the log has been started by Log_init.
    BOOL IsOn() const { return m_bOn.load(std::memory_order_acquire); }
    WORD GetMaxLevel() const { return m_maxLevel.load(std::memory_order_relaxed); }
    // The highest LogLevel that WriteLog passes (the debug switch "log_level").
    void SetMaxLevel(WORD level) { m_maxLevel.store(level, std::memory_order_relaxed); }

private:
    friend UINT LOG_Q_threadProc(LPVOID param);
    struct Shared;

    UINT RunWriter();
    void StartWriter();

    std::atomic<BOOL> m_bOn{FALSE};
    std::atomic<WORD> m_maxLevel{LogInfo};
    // The queue and the files, shared with the writer thread so that a writer
    // that misses the stop deadline never touches a freed log object.
    std::shared_ptr<Shared> m_shared;
    std::mutex m_stopLock;  // one stopper at a time (exit hook and destructor)
    std::thread m_writer;
};

// Process-wide values of the log start-up: the log folder and the base folder
// given to Log_init, and the message file's name prefix ("msg").
extern CString g_strLogFolder;
extern CString g_strLogBaseFolder;
extern CString g_strLogPrefix;

// Starts the registry's log once, at start-up: base is the program folder,
// logFolder its subfolder Log. Returns 1; on failure shows "Log_init Err" and
// ends the process with exit code 899. The log's queued tail is written out
// when the process exits normally.
int Log_init(LPCTSTR base, LPCTSTR logFolder);

// The common log call: writes nothing unless the log is on and level is not
// above its maximum level; the level becomes the line's mark letter.
void WriteLog(LPCTSTR text, WORD level);

// Writes a line with an explicit mark letter and no level filter, when the
// log is on.
void WriteLogTag(LPCTSTR text, WCHAR mark);

// The writer thread's procedure; param is the CLog_File it serves. Returns 1
// when it ends after a stop, 0 when param is null.
UINT LOG_Q_threadProc(LPVOID param);

// Text bound for a log line, made safe to write as one line: every control
// character (C0, DEL, C1, and the Unicode line and paragraph separators)
// becomes a visible escape, so that no text from outside (a server reply, a
// file name, a file) can end a line or forge the lines after it. A
// backslash stays as it is; paths read better so.
//
// Whether the text holds a character EscapeLogText would change.
bool NeedsLogEscape(std::wstring_view text);
// "\r", "\n", "\t", "\0", "\xHH" or "\uHHHH" in place of each control character.
std::wstring EscapeLogText(std::wstring_view text);
