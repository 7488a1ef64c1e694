#include "core/log/Log_File.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/thread/SignalStack.h"
#include "platform/window/MessageBox.h"

CString g_strLogFolder;
CString g_strLogBaseFolder;
CString g_strLogPrefix;

namespace {

constexpr std::chrono::milliseconds kIdlePoll{5};
// Queued texts live in blocks of this size (a longer line gets a block of its
// own); the writer keeps up to kSpareTextBlocks emptied blocks (4 MB) for the
// callers to reuse, so a steady log allocates nothing.
constexpr std::size_t kTextBlockBytes = 128 * 1024;
constexpr std::size_t kSpareTextBlocks = 32;

// Shows a failure of the log itself in the system message box (one OK
// button), which the display backend also writes to standard error.
void ShowLogErrorBox(const CString& text) {
    MessageBoxW(nullptr, text, nullptr, MB_OK);
    std::fflush(stderr);
}

// The log cannot work: tell the user and end the process.
// Exit handlers are skipped on purpose: other threads may still be running.
[[noreturn]] void EndProcessWithLogError(const CString& text) {
    ShowLogErrorBox(text);
    std::fflush(nullptr);
    std::_Exit(kLogFailureExitCode);
}

// A folder or file name in the program's own spelling ('\\' separators,
// any letter case) as a path of this system.
std::string OsPath(const CString& name) {
    return platform::ResolvePath(name);
}

bool EnsureFolder(const CString& folder) {
    if (PathFileExistsW(folder)) {
        return true;
    }
    SHCreateDirectoryExW(nullptr, folder, nullptr);
    return PathIsDirectoryW(folder) != FALSE;
}

// Writes UTF-16LE code units into a byte buffer.
class CUtf16LeWriter {
public:
    explicit CUtf16LeWriter(char* out) : m_out(reinterpret_cast<unsigned char*>(out)) {}
    char* Position() const { return reinterpret_cast<char*>(m_out); }

    void PutUnit(std::uint32_t unit) {
        *m_out++ = static_cast<unsigned char>(unit & 0xFF);
        *m_out++ = static_cast<unsigned char>((unit >> 8) & 0xFF);
    }
    // A code point outside Unicode becomes U+FFFD.
    void PutChar(wchar_t c) {
        auto cp = static_cast<std::uint32_t>(c);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = 0xFFFD;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            PutUnit(0xD800 + (cp >> 10));
            PutUnit(0xDC00 + (cp & 0x3FF));
        } else {
            PutUnit(cp);
        }
    }
    void PutText(std::wstring_view text) {
        for (const wchar_t c : text) {
            PutChar(c);
        }
    }
    void PutDigits(unsigned value, int width) {
        char digits[4];
        for (int i = width - 1; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        for (int i = 0; i < width; ++i) {
            PutUnit(static_cast<unsigned char>(digits[i]));
        }
    }

private:
    unsigned char* m_out;
};

// The most bytes FormatLine writes for a text of the given length:
// "yyyy/mm/dd hh:mm:ss mmm = M = " and CR LF, and for every character a
// possible surrogate pair.
constexpr std::size_t LineRoom(std::size_t textLength) {
    return (30 + 2 + textLength) * 4;
}

// Formats "%04d/%02d/%02d %02d:%02d:%02d %03d = %c = %s" and CR LF as the
// UTF-16LE bytes the files hold, into out (LineRoom bytes), and returns the
// number of bytes written. This runs on the caller's thread for every line.
std::size_t FormatLine(char* line, const SYSTEMTIME& time, WCHAR mark, std::wstring_view text) {
    CUtf16LeWriter out(line);
    out.PutDigits(time.wYear, 4);
    out.PutUnit('/');
    out.PutDigits(time.wMonth, 2);
    out.PutUnit('/');
    out.PutDigits(time.wDay, 2);
    out.PutUnit(' ');
    out.PutDigits(time.wHour, 2);
    out.PutUnit(':');
    out.PutDigits(time.wMinute, 2);
    out.PutUnit(':');
    out.PutDigits(time.wSecond, 2);
    out.PutUnit(' ');
    out.PutDigits(time.wMilliseconds, 3);
    out.PutText(L" = ");
    out.PutChar(mark);
    out.PutText(L" = ");
    out.PutText(text);
    out.PutText(L"\r\n");
    return static_cast<std::size_t>(out.Position() - line);
}

std::string FormatLineNow(WCHAR mark, std::wstring_view text) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string line(LineRoom(text.size()), '\0');
    line.resize(FormatLine(line.data(), now, mark, text));
    return line;
}

// Today's date as the eight digits of the file names.
CString TodayText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString date;
    date.Format(L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    return date;
}

bool IsErrorMark(WCHAR mark) {
    return mark == L'E' || mark == L'F' || mark == L'W' || mark == L'e' || mark == L'w';
}

WCHAR MarkOfLevel(WORD level) {
    static constexpr WCHAR kMarks[] = {L'F', L'E', L'W', L'I', L'D', L'T'};
    return level < std::size(kMarks) ? kMarks[level] : L'T';
}

// The day's message and error files. Writer thread only.
class CLogFileSet {
public:
    CLogFileSet(const CString& folder, const CString& prefix) : m_folder(folder), m_prefix(prefix) {}
    ~CLogFileSet() { CloseAll(); }
    CLogFileSet(const CLogFileSet&) = delete;
    CLogFileSet& operator=(const CLogFileSet&) = delete;

    const CString& Date() const { return m_date; }
    bool IsOpen() const { return m_message.file && m_error.file; }

    // Opens both files of the date for appending. A file that is new (or
    // empty) receives the byte-order mark first, so a second start on the
    // same day appends without one.
    void Open(const CString& date) {
        m_message.name.Format(L"%s\\%s_%s.LOG", m_folder, date, m_prefix);
        m_error.name.Format(L"%s\\%s_err.LOG", m_folder, date);
        OpenOne(m_message);
        OpenOne(m_error);
        m_date = date;
    }

    // Closes the files that received lines since they were opened.
    void CloseWritten() {
        if (m_message.written) {
            Close(m_message);
        }
        if (m_error.written) {
            Close(m_error);
        }
    }

    void CloseAll() {
        Close(m_message);
        Close(m_error);
    }

    void WriteMessage(std::string_view bytes) { Put(m_message, bytes); }
    void WriteError(std::string_view bytes) { Put(m_error, bytes); }

private:
    struct LogFile {
        std::FILE* file = nullptr;
        bool written = false;
        CString name;
    };

    static void OpenOne(LogFile& log) {
        log.file = std::fopen(OsPath(log.name).c_str(), "ab+");
        if (!log.file) {
            CString shown(log.name);
            shown.Replace(L'\\', L'/');
            CString text;
            text.Format(L"無法開檔案 %s", shown);
            EndProcessWithLogError(text);
        }
        log.written = false;
        if (std::fseek(log.file, 0, SEEK_END) == 0 && std::ftell(log.file) == 0) {
            static constexpr char kByteOrderMark[] = {'\xFF', '\xFE'};
            std::fwrite(kByteOrderMark, 1, sizeof(kByteOrderMark), log.file);
        }
    }

    static void Close(LogFile& log) {
        if (log.file) {
            std::fflush(log.file);
            std::fclose(log.file);
            log.file = nullptr;
        }
        log.written = false;
    }

    static void Put(LogFile& log, std::string_view bytes) {
        if (!bytes.empty() && log.file) {
            std::fwrite(bytes.data(), 1, bytes.size(), log.file);
            log.written = true;
        }
    }

    CString m_folder;
    CString m_prefix;
    CString m_date;
    LogFile m_message;
    LogFile m_error;
};

std::atomic<CLog_File*> g_exitLog{nullptr};

// Runs when the process exits normally: the queued tail reaches the files.
void StopLogAtExit() {
    if (CLog_File* log = g_exitLog.load()) {
        log->Stop();
    }
}

}  // namespace

// The state the callers and the writer thread share.
struct CLog_File::Shared {
    // Consecutive encoded texts of queued lines. A line never spans two blocks.
    struct CLogTextBlock {
        explicit CLogTextBlock(std::size_t size)
            : bytes(std::make_unique_for_overwrite<char[]>(size)), capacity(size) {}
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };

    explicit Shared(std::size_t maxLines) : maxQueuedLines(maxLines) {}

    void Append(WCHAR mark, std::string_view line);
    UINT RunWriterLoop();
    void WriteBatch(CLogFileSet& files, std::size_t dropped);
    void RecycleBatchBlocks();

    const std::size_t maxQueuedLines;
    std::mutex queueLock;
    std::condition_variable wake;  // stop requests; writer attached or finished
    // Guarded by queueLock: the queued lines and their texts, oldest first,
    // and emptied blocks for reuse.
    std::vector<STRUCT_LOG_Q> queue;
    std::vector<CLogTextBlock> queueBlocks;
    std::vector<CLogTextBlock> spareBlocks;
    std::size_t queuedBytes = 0;
    std::size_t droppedLines = 0;
    bool writerAttached = false;
    bool writerFinished = false;
    // Set under queueLock; read without it to skip formatting once stopped.
    std::atomic<bool> stop{false};
    // Set by Init before the writer starts; only the writer reads them later.
    CString folder;
    CString prefix;
    // Writer thread only: the lines taken from the queue in one go.
    std::vector<STRUCT_LOG_Q> batch;
    std::vector<CLogTextBlock> batchBlocks;
    std::string errorBytes;
};

// Under queueLock. A line that does not fit into the bounds is counted.
void CLog_File::Shared::Append(WCHAR mark, std::string_view line) {
    if (queue.size() >= maxQueuedLines || queuedBytes + line.size() > kMaxQueuedBytes) {
        ++droppedLines;
        return;
    }
    if (queueBlocks.empty() || queueBlocks.back().capacity - queueBlocks.back().used < line.size()) {
        if (line.size() <= kTextBlockBytes && !spareBlocks.empty()) {
            queueBlocks.push_back(std::move(spareBlocks.back()));
            spareBlocks.pop_back();
        } else {
            queueBlocks.emplace_back(std::max(kTextBlockBytes, line.size()));
        }
    }
    CLogTextBlock& block = queueBlocks.back();
    std::char_traits<char>::copy(block.bytes.get() + block.used, line.data(), line.size());
    block.used += line.size();
    queue.push_back(STRUCT_LOG_Q{mark, line.size()});
    queuedBytes += line.size();
}

UINT CLog_File::Shared::RunWriterLoop() {
    CLogFileSet files(folder, prefix);
    files.Open(TodayText());
    for (;;) {
        std::size_t dropped = 0;
        {
            std::unique_lock lock(queueLock);
            if (queue.empty()) {
                if (stop) {
                    break;  // everything queued before the stop is written
                }
                lock.unlock();
                files.CloseWritten();
                lock.lock();
                wake.wait_for(lock, kIdlePoll, [this] { return stop.load() || !queue.empty(); });
                continue;
            }
            batch.swap(queue);
            batchBlocks.swap(queueBlocks);
            queuedBytes = 0;
            dropped = std::exchange(droppedLines, 0);
        }
        WriteBatch(files, dropped);
        batch.clear();
        RecycleBatchBlocks();
    }
    files.CloseAll();
    return 1;
}

void CLog_File::Shared::WriteBatch(CLogFileSet& files, std::size_t dropped) {
    const CString today = TodayText();
    if (today != files.Date() || !files.IsOpen()) {
        files.CloseAll();
        files.Open(today);
    }
    // Every line goes to the message file, so whole blocks go at once; the
    // error lines are gathered for the error file.
    errorBytes.clear();
    std::size_t block = 0;
    std::size_t offset = 0;
    for (const STRUCT_LOG_Q& item : batch) {
        if (offset + item.bytes > batchBlocks[block].used) {
            ++block;  // the line did not fit into the rest of the previous block
            offset = 0;
        }
        if (IsErrorMark(item.mark)) {
            errorBytes.append(batchBlocks[block].bytes.get() + offset, item.bytes);
        }
        offset += item.bytes;
    }
    for (const CLogTextBlock& text : batchBlocks) {
        files.WriteMessage(std::string_view(text.bytes.get(), text.used));
    }
    if (dropped > 0) {
        CString note;
        note.Format(L"Log queue full: %u lines dropped", static_cast<unsigned>(dropped));
        const std::string line = FormatLineNow(L'W', note.View());
        files.WriteMessage(line);
        errorBytes += line;
    }
    files.WriteError(errorBytes);
}

// Hands the written blocks of the usual size back for reuse; frees the rest.
void CLog_File::Shared::RecycleBatchBlocks() {
    std::vector<CLogTextBlock> reusable;
    for (CLogTextBlock& block : batchBlocks) {
        if (block.capacity == kTextBlockBytes && reusable.size() < kSpareTextBlocks) {
            block.used = 0;
            reusable.push_back(std::move(block));
        }
    }
    batchBlocks.clear();
    std::lock_guard lock(queueLock);
    while (!reusable.empty() && spareBlocks.size() < kSpareTextBlocks) {
        spareBlocks.push_back(std::move(reusable.back()));
        reusable.pop_back();
    }
}

CLog_File::CLog_File() : CLog_File(kMaxQueuedLines) {}

CLog_File::CLog_File(std::size_t maxQueuedLines) : m_shared(std::make_shared<Shared>(maxQueuedLines)) {}

CLog_File::~CLog_File() {
    if (g_exitLog.load() == this) {
        g_exitLog.store(nullptr);
    }
    Stop();
}

int CLog_File::Init(LPCTSTR base, LPCTSTR logFolder) {
    if (!base || !logFolder) {
        EndProcessWithLogError(L"Log_init Err");
    }
    g_strLogFolder = logFolder;
    g_strLogBaseFolder = base;
    if (!EnsureFolder(g_strLogFolder)) {
        EndProcessWithLogError(L"Log_init Err");
    }
    g_strLogPrefix = L"msg";
    CString folder;
    folder.Format(L"%s\\Log", base);
    if (!EnsureFolder(folder)) {
        EndProcessWithLogError(L"Log_init Err");
    }
    m_shared->folder = folder;
    m_shared->prefix = g_strLogPrefix;
    StartWriter();
    m_bOn.store(TRUE, std::memory_order_release);
    return 1;
}

void CLog_File::StartWriter() {
    std::lock_guard stopper(m_stopLock);
    if (m_writer.joinable()) {
        return;  // started already
    }
    try {
        m_writer = std::thread([this] {
            platform::EnsureThreadSignalStack();
            LOG_Q_threadProc(this);
        });
    } catch (const std::system_error& error) {
        CString line;
        line.Format(L" CreateThread:LOG_Q_threadProc失敗!,Err=[%d]", error.code().value());
        Write(line, L'E');
        return;
    }
    // Once attached, the writer holds the shared state itself and never
    // touches this object again.
    std::unique_lock lock(m_shared->queueLock);
    m_shared->wake.wait(lock, [this] { return m_shared->writerAttached; });
}

UINT CLog_File::RunWriter() {
    const std::shared_ptr<Shared> shared = m_shared;
    {
        std::lock_guard lock(shared->queueLock);
        shared->writerAttached = true;
    }
    shared->wake.notify_all();
    const UINT result = shared->RunWriterLoop();
    {
        std::lock_guard lock(shared->queueLock);
        shared->writerFinished = true;
    }
    shared->wake.notify_all();
    return result;
}

void CLog_File::Write(LPCTSTR text, WCHAR mark) {
    Shared& shared = *m_shared;
    if (shared.stop.load(std::memory_order_relaxed)) {
        return;
    }
    // Lines of usual length are formatted on the stack. A control character
    // never reaches the file: it would end the line or forge the next one.
    std::wstring_view view = text ? std::wstring_view(text) : std::wstring_view();
    std::wstring escaped;
    if (NeedsLogEscape(view)) {
        escaped = EscapeLogText(view);
        view = escaped;
    }
    char stackLine[2048];
    std::unique_ptr<char[]> heapLine;
    char* line = stackLine;
    if (LineRoom(view.size()) > sizeof(stackLine)) {
        heapLine = std::make_unique_for_overwrite<char[]>(LineRoom(view.size()));
        line = heapLine.get();
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::size_t length = FormatLine(line, now, mark, view);
    std::lock_guard lock(shared.queueLock);
    if (shared.stop) {
        return;
    }
    shared.Append(mark, std::string_view(line, length));
}

void CLog_File::Stop() {
    std::lock_guard stopper(m_stopLock);
    {
        std::lock_guard lock(m_shared->queueLock);
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
    if (!m_writer.joinable()) {
        return;
    }
    if (m_writer.get_id() == std::this_thread::get_id()) {
        m_writer.detach();  // the writer itself is ending the process
        return;
    }
    bool finished = false;
    {
        std::unique_lock lock(m_shared->queueLock);
        finished = m_shared->wake.wait_for(lock, std::chrono::milliseconds(kStopWaitMilliseconds),
                                           [this] { return m_shared->writerFinished; });
    }
    if (finished) {
        m_writer.join();
    } else {
        m_writer.detach();  // stuck in the file system; it keeps the shared state alive
    }
}

UINT LOG_Q_threadProc(LPVOID param) {
    if (!param) {
        ShowLogErrorBox(L"LOG_Q_threadProc: pParam==NULL");
        return 0;
    }
    return static_cast<CLog_File*>(param)->RunWriter();
}

int Log_init(LPCTSTR base, LPCTSTR logFolder) {
    const std::shared_ptr<CLog_File> log = CSingletonManager::GetInstance<CLog_File>();
    const int result = log->Init(base, logFolder);
    // A settings write refused to keep its file readable says why here.
    SetProfileRefusalLog([](LPCWSTR text) { WriteLog(text, LogError); });
    if (!g_exitLog.exchange(log.get())) {
        std::atexit(&StopLogAtExit);
    }
    return result;
}

void WriteLog(LPCTSTR text, WORD level) {
    const std::shared_ptr<CLog_File>& log = CSingletonManager::Instance()->m_spLog;
    if (!log || !log->IsOn() || level > log->GetMaxLevel()) {
        return;
    }
    log->Write(text, MarkOfLevel(level));
}

void WriteLogTag(LPCTSTR text, WCHAR mark) {
    const std::shared_ptr<CLog_File>& log = CSingletonManager::Instance()->m_spLog;
    if (!log || !log->IsOn()) {
        return;
    }
    log->Write(text, mark);
}

// ---- Text of a log line ---------------------------------------------------------

namespace {

bool IsLogControl(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

void AppendHex(std::wstring& out, unsigned value, int digits) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kDigits[(value >> shift) & 0xF];
    }
}

}  // namespace

bool NeedsLogEscape(std::wstring_view text) {
    for (const wchar_t c : text) {
        if (IsLogControl(c)) {
            return true;
        }
    }
    return false;
}

std::wstring EscapeLogText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (!IsLogControl(c)) {
            out += c;
            continue;
        }
        switch (c) {
            case L'\r':
                out += L"\\r";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\t':
                out += L"\\t";
                break;
            case L'\0':
                out += L"\\0";
                break;
            default:
                if (c > 0xFF) {
                    out += L"\\u";
                    AppendHex(out, static_cast<unsigned>(c), 4);
                } else {
                    out += L"\\x";
                    AppendHex(out, static_cast<unsigned>(c), 2);
                }
        }
    }
    return out;
}
