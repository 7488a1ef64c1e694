/*
 * Drives the log from start to stop and checks the exact bytes or lines it leaves on disk. Callers
 * queue lines with Write, a writer thread drains the queue into one message file and one error
 * file per day, and stopping or destroying the log flushes what is left, so the tests close the
 * log before they read. A manual clock fixes the times and file names wherever a test compares
 * them. Cases that end the process or need an unused registry run in a death test's child, which
 * shares a folder with its parent through an environment variable.
 */
#include "core/log/Log_File.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "platform/base/Clock.h"
#include "platform/string/Encoding.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

SYSTEMTIME MakeTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
    SYSTEMTIME t;
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

// mkdtemp replaces the six X characters in place, so the pattern itself becomes the folder's path.
// An empty string means that the folder could not be made; the tests check for it before they use
// the path.
std::string MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "lumora-log-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return {};
    }
    return pattern;
}

// A temporary folder that a death test's child shares with its parent: the
// child runs the test again from the start and finds it in the environment.
class SharedTempDir {
public:
    // The first process to get here finds the variable unset, makes the folder and publishes it;
    // the child inherits the variable and takes the path from it. Only the pointer to the name is
    // kept, so the name must outlive the object, as a string literal does.
    explicit SharedTempDir(const char* variable) : m_variable(variable) {
        if (const char* inherited = std::getenv(variable)) {
            m_path = inherited;
            return;
        }
        m_path = MakeTempDir();
        m_owner = true;
        setenv(variable, m_path.c_str(), 1);
    }
    ~SharedTempDir() {
        // The child must leave the folder alone, because the parent reads the log files in it
        // after the child has ended.
        if (m_owner) {
            unsetenv(m_variable);
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::error_code error;
            fs::remove_all(m_path, error);
        }
    }
    const std::string& Path() const { return m_path; }

private:
    const char* m_variable;
    std::string m_path;
    bool m_owner = false;
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Utf16(std::wstring_view text) {
    return platform::ToUtf16LeBytes(text);
}

const std::string kByteOrderMark = "\xFF\xFE";

// A log file's lines (without CR LF) after checking that it starts with
// exactly one byte-order mark and holds no other.
std::vector<std::wstring> ReadLogLines(const fs::path& path) {
    // Works on raw bytes so that the byte-order mark can be checked before the rest is decoded. A
    // missing file reads as empty and fails the first check instead of throwing.
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(kByteOrderMark, bytes.substr(0, 2)) << path;
    const std::wstring text =
        platform::FromUtf16LeBytes(bytes.data() + 2, bytes.size() < 2 ? 0 : bytes.size() - 2);
    EXPECT_EQ(std::wstring::npos, text.find(L'\xFEFF')) << "second byte-order mark in " << path;
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    // Each round takes the text up to the next CR LF and steps over both characters. For
    // "a\r\nb\r\n" the line ends are found at 1 and 4, start moves from 0 to 3 to 6, and 6 is the
    // text's size.
    for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // start stops behind the last CR LF, so a half-written last line leaves it short of the size
    // and fails here.
    EXPECT_EQ(text.size(), start) << "text after the last line end in " << path;
    return lines;
}

// The caller's text of each line: what follows "... = M = ".
std::vector<std::wstring> Texts(const std::vector<std::wstring>& lines) {
    std::vector<std::wstring> texts;
    for (const std::wstring& line : lines) {
        // The prefix "2026/03/05 09:07:03 045 = I = " is 30 characters: 10 for the date, 8 for the
        // time, 3 for the milliseconds, 1 for the mark, 2 equals signs and 6 spaces. A shorter
        // line is passed on whole, so it shows up in the failed comparison.
        texts.push_back(line.size() >= 30 ? line.substr(30) : line);
    }
    return texts;
}

// Waits for a condition that another thread makes true; the bound only stops
// a broken build from hanging.
template <typename Predicate>
bool WaitFor(Predicate done) {
    // Uses the steady clock, which the installed manual clock does not affect; a wait on the
    // manual clock would never time out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Gives each test its own scratch folder and a clock standing at 2026/03/05 09:07:03.045, which is
// why the expected files are named 20260305 and the expected lines carry that time.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        m_clock.SetLocalTime(MakeTime(2026, 3, 5, 9, 7, 3, 45));
        platform::InstallClock(&m_clock);
    }
    // The clock was installed by address, so it has to be taken out before the fixture, and
    // m_clock with it, is destroyed.
    void TearDown() override { platform::InstallClock(nullptr); }

    CString Base() const { return CString(platform::FromUtf8(m_base.Path())); }
    // Joins with a backslash while File() builds a native path to the same folder, so the tests
    // also rely on the log accepting Windows separators.
    CString LogFolderArg() const { return Base() + L"\\Log"; }
    fs::path File(const char* name) const { return fs::path(m_base.Path()) / "Log" / name; }
    // A failed ASSERT here returns from Start only; the calling test carries on.
    void Start(CLog_File& log) { ASSERT_EQ(1, log.Init(Base(), LogFolderArg())); }

    ScratchFolder m_base;
    platform::ManualClock m_clock;
};

// Compares whole files byte for byte. The emoji lies outside the basic plane and therefore takes
// two UTF-16 units, four bytes, in the file.
TEST_F(LogTest, LineIsTimeMarkAndTextInUtf16WithByteOrderMark) {
    {
        CLog_File log;
        Start(log);
        log.Write(L"hello 台股 \U0001F600", L'I');
    }
    EXPECT_EQ(kByteOrderMark + Utf16(L"2026/03/05 09:07:03 045 = I = hello 台股 \U0001F600\r\n"),
              ReadBytes(File("20260305_msg.LOG")));
    // No error was logged, yet the error file exists and holds just its byte-order mark.
    EXPECT_EQ(kByteOrderMark, ReadBytes(File("20260305_err.LOG")));
}

TEST_F(LogTest, ControlCharactersOfATextNeverEndOrForgeALine) {
    struct Case {
        std::wstring text;
        std::wstring written;
    };
    // Control characters, DEL, C1 codes and the Unicode line and paragraph separators are written
    // as visible escapes. The CR LF in the first case becomes the four characters \r\n, so the
    // forged record stays inside its own line. Backslashes already in the text are not doubled, as
    // the last case shows.
    const Case cases[] = {
        {L"name a.dll\r\n2026/03/05 09:07:03 045 = I = forged",
         L"name a.dll\\r\\n2026/03/05 09:07:03 045 = I = forged"},
        {L"tab\there\x1B[31m bell\x07", L"tab\\there\\x1B[31m bell\\x07"},
        {L"del\x7F c1\x85 sep\u2028\u2029", L"del\\x7F c1\\x85 sep\\u2028\\u2029"},
        {L"C:\\path\\n 台股", L"C:\\path\\n 台股"},
    };
    std::vector<std::wstring> expected;
    {
        CLog_File log;
        Start(log);
        for (const Case& c : cases) {
            // The E mark sends each text to both files, so the escaping is checked in both.
            log.Write(c.text.c_str(), L'E');
            expected.push_back(c.written);
        }
    }
    EXPECT_EQ(expected, Texts(ReadLogLines(File("20260305_msg.LOG"))));
    EXPECT_EQ(expected, Texts(ReadLogLines(File("20260305_err.LOG"))));
}

TEST_F(LogTest, ErrorAndWarningMarksAlsoGoToTheErrorFile) {
    struct Case {
        wchar_t mark;
        bool toErrorFile;
    };
    // Lowercase e and w count as error marks too, and the mark is written in the case the caller
    // gave.
    const Case cases[] = {{L'E', true},  {L'F', true},  {L'W', true},  {L'e', true}, {L'w', true},
                          {L'I', false}, {L'D', false}, {L'T', false}, {L'M', false}};
    std::vector<std::wstring> expectedMessage;
    std::vector<std::wstring> expectedError;
    {
        CLog_File log;
        Start(log);
        for (const Case& c : cases) {
            const std::wstring text = std::wstring(L"mark ") + c.mark;
            const std::wstring line = std::wstring(L"2026/03/05 09:07:03 045 = ") + c.mark + L" = " + text;
            log.Write(text.c_str(), c.mark);
            expectedMessage.push_back(line);
            if (c.toErrorFile) {
                expectedError.push_back(line);
            }
        }
    }
    EXPECT_EQ(expectedMessage, ReadLogLines(File("20260305_msg.LOG")));
    EXPECT_EQ(expectedError, ReadLogLines(File("20260305_err.LOG")));
}

TEST_F(LogTest, SecondStartOnTheSameDayAppendsWithoutAnotherByteOrderMark) {
    // Each round builds and destroys a log, so the second one opens files that already have
    // content. ReadLogLines fails if the second start puts another byte-order mark in the middle.
    for (const wchar_t* text : {L"first run", L"second run"}) {
        CLog_File log;
        Start(log);
        log.Write(text, L'E');
        m_clock.Advance(1000);
    }
    const std::vector<std::wstring> expected = {L"first run", L"second run"};
    EXPECT_EQ(expected, Texts(ReadLogLines(File("20260305_msg.LOG"))));
    EXPECT_EQ(expected, Texts(ReadLogLines(File("20260305_err.LOG"))));
}

TEST_F(LogTest, FirstLineAfterMidnightGoesToTheNewDaysFiles) {
    m_clock.SetLocalTime(MakeTime(2026, 3, 5, 23, 59, 59, 990));
    {
        CLog_File log;
        Start(log);
        log.Write(L"before midnight", L'E');
        // The file is chosen by the date at which the writer handles a line, not by the line's own
        // time. Without this wait the clock could move on first, and the line would land in the
        // files of March 6.
        ASSERT_TRUE(WaitFor([&] {
            return ReadBytes(File("20260305_msg.LOG")).find(Utf16(L"before midnight\r\n")) !=
                   std::string::npos;
        }));
        m_clock.SetLocalTime(MakeTime(2026, 3, 6, 0, 0, 0, 10));
        log.Write(L"after midnight", L'E');
    }
    const std::vector<std::wstring> before = {L"2026/03/05 23:59:59 990 = E = before midnight"};
    const std::vector<std::wstring> after = {L"2026/03/06 00:00:00 010 = E = after midnight"};
    EXPECT_EQ(before, ReadLogLines(File("20260305_msg.LOG")));
    EXPECT_EQ(before, ReadLogLines(File("20260305_err.LOG")));
    EXPECT_EQ(after, ReadLogLines(File("20260306_msg.LOG")));
    EXPECT_EQ(after, ReadLogLines(File("20260306_err.LOG")));
}

TEST_F(LogTest, LineQueuedBeforeMidnightKeepsItsTimeButLandsInTheNewDay) {
    m_clock.SetLocalTime(MakeTime(2026, 3, 5, 23, 59, 59, 998));
    {
        CLog_File log;
        log.Write(L"queued late", L'I');  // queued; the writer is not running yet
        // Seven milliseconds pass, from 23:59:59.998 to 00:00:00.005, before the writer first
        // runs. The line keeps the time of its Write call, but the file is named after the new
        // day.
        m_clock.SetLocalTime(MakeTime(2026, 3, 6, 0, 0, 0, 5));
        Start(log);
    }
    const std::vector<std::wstring> expected = {L"2026/03/05 23:59:59 998 = I = queued late"};
    EXPECT_EQ(expected, ReadLogLines(File("20260306_msg.LOG")));
    // No file is made for a day on which the writer never ran, even though a line bears its date.
    EXPECT_FALSE(fs::exists(File("20260305_msg.LOG")));
}

TEST_F(LogTest, StopWritesTheWholeQueuedTail) {
    constexpr int kLines = 20000;
    {
        CLog_File log;
        Start(log);
        for (int i = 0; i < kLines; ++i) {
            log.Write(std::to_wstring(i).c_str(), L'I');
        }
    }  // the destructor stops the log at once
    const std::vector<std::wstring> texts = Texts(ReadLogLines(File("20260305_msg.LOG")));
    // Has to be an ASSERT: the loop below indexes texts up to kLines - 1.
    ASSERT_EQ(static_cast<std::size_t>(kLines), texts.size());
    for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(std::to_wstring(i), texts[i]);
    }
}

TEST_F(LogTest, LinesWrittenAfterTheStopAreDropped) {
    CLog_File log;
    Start(log);
    log.Write(L"kept", L'E');
    log.Stop();
    log.Write(L"dropped", L'E');
    // A second Stop must do no harm; the destructor then stops the log once more.
    log.Stop();
    const std::vector<std::wstring> expected = {L"kept"};
    EXPECT_EQ(expected, Texts(ReadLogLines(File("20260305_msg.LOG"))));
    EXPECT_EQ(expected, Texts(ReadLogLines(File("20260305_err.LOG"))));
}

TEST_F(LogTest, FullQueueDropsNewLinesAndTheWriterNotesHowMany) {
    {
        // The queue holds 10 lines and the writer has not started, so 0 to 9 are kept and the 5
        // lines from 10 to 14 are refused. Old lines are never pushed out to make room for new
        // ones.
        CLog_File log(10);
        for (int i = 0; i < 15; ++i) {
            log.Write(std::to_wstring(i).c_str(), L'I');  // nothing drains the queue yet
        }
        Start(log);
    }
    std::vector<std::wstring> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back(std::to_wstring(i));
    }
    // The note follows the lines that were kept and goes to both files, although the dropped lines
    // were only marked I.
    expected.push_back(L"Log queue full: 5 lines dropped");
    EXPECT_EQ(expected, Texts(ReadLogLines(File("20260305_msg.LOG"))));
    const std::vector<std::wstring> errors = {L"Log queue full: 5 lines dropped"};
    EXPECT_EQ(errors, Texts(ReadLogLines(File("20260305_err.LOG"))));
}

TEST_F(LogTest, EachWritersLinesKeepTheirOrder) {
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 2000;
    {
        CLog_File log;
        Start(log);
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&log, t] {
                for (int i = 0; i < kLinesEach; ++i) {
                    log.Write((std::to_wstring(t) + L" " + std::to_wstring(i)).c_str(), L'I');
                }
            });
        }
        for (auto& writer : writers) {
            writer.join();
        }
    }
    // Holds the number expected next from each thread. Lines of different threads may mix freely,
    // but within one thread no number may be missing, repeated or out of place.
    std::vector<int> next(kThreads, 0);
    const std::vector<std::wstring> texts = Texts(ReadLogLines(File("20260305_msg.LOG")));
    ASSERT_EQ(static_cast<std::size_t>(kThreads * kLinesEach), texts.size());
    for (const std::wstring& text : texts) {
        const int t = std::stoi(text);
        const int i = std::stoi(text.substr(text.find(L' ') + 1));
        ASSERT_EQ(next[t], i) << "writer " << t;
        ++next[t];
    }
}

TEST_F(LogTest, LinesFromTakingTurnsThreadsKeepTheAppendOrder) {
    // Three threads append in strict turns, so the order of appending is
    // known: the file must hold exactly that order.
    constexpr int kThreads = 3;
    constexpr int kLines = 300;
    {
        CLog_File log;
        Start(log);
        std::mutex lock;
        std::condition_variable turnChanged;
        int turn = 0;
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&, t] {
                for (;;) {
                    std::unique_lock hold(lock);
                    // The first half of the condition lets the threads finish: once turn reaches
                    // 300 it holds for all three, whichever one would be next. Without it, the two
                    // threads whose turn it is not would wait forever.
                    turnChanged.wait(hold, [&] { return turn >= kLines || turn % kThreads == t; });
                    if (turn >= kLines) {
                        return;
                    }
                    // Written while the mutex is held, so the next thread cannot append before
                    // this line is in the queue.
                    log.Write(std::to_wstring(turn).c_str(), L'I');
                    ++turn;
                    // Only one of the waiting threads can use the new turn. notify_one might wake
                    // the other, which would go back to sleep and leave nobody running.
                    turnChanged.notify_all();
                }
            });
        }
        for (auto& writer : writers) {
            writer.join();
        }
    }
    const std::vector<std::wstring> texts = Texts(ReadLogLines(File("20260305_msg.LOG")));
    ASSERT_EQ(static_cast<std::size_t>(kLines), texts.size());
    for (int i = 0; i < kLines; ++i) {
        EXPECT_EQ(std::to_wstring(i), texts[i]);
    }
}

TEST(LogExitTest, RegistryLogFiltersByLevelAndDropsLinesBeforeItStarts) {
    // The registry's log starts once per process, so this runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedTempDir base("LUMORA_LOG_LEVEL_TEST_DIR");
    ASSERT_FALSE(base.Path().empty());
    struct Case {
        WORD maxLevel;
        WORD level;
        wchar_t tag;              // nonzero: written with WriteLogTag and this mark
        const wchar_t* expected;  // the line from its mark on; nullptr: filtered out
    };
    // A line passes when its level is not above the maximum: with LogInfo, levels 0 to 3 pass and
    // 4 and 5 do not. The last row shows that WriteLogTag is not filtered this way, since a D line
    // gets through at maximum 0.
    const Case cases[] = {
        {LogInfo, LogFatal, 0, L"F = level 0"},
        {LogInfo, LogError, 0, L"E = level 1"},
        {LogInfo, LogWarning, 0, L"W = level 2"},
        {LogInfo, LogInfo, 0, L"I = level 3"},
        {LogInfo, LogDebug, 0, nullptr},
        {LogInfo, LogTrace, 0, nullptr},
        {5, LogDebug, 0, L"D = level 4"},
        {5, LogTrace, 0, L"T = level 5"},
        {0, LogError, 0, nullptr},
        {0, 0, L'D', L"D = level 0"},
    };
    EXPECT_EXIT(
        {
            platform::ManualClock clock;
            clock.SetLocalTime(MakeTime(2026, 3, 5, 9, 7, 3, 45));
            platform::InstallClock(&clock);
            const CString folder(platform::FromUtf8(base.Path()));
            CSingletonManager* registry = CSingletonManager::Instance();
            registry->InitCentres();
            WriteLog(L"before start", LogError);
            WriteLogTag(L"before start tagged", L'E');
            Log_init(folder, folder + L"\\Log");
            CLog_File& log = *registry->m_spLog;
            if (!log.IsOn() || log.GetMaxLevel() != LogInfo || g_strLogPrefix != CString(L"msg") ||
                g_strLogFolder != folder + L"\\Log" || g_strLogBaseFolder != folder) {
                // Death tests show the child's stderr when they fail, and exit code 1 differs from
                // the expected 0.
                std::fputs("wrong state after Log_init\n", stderr);
                std::exit(1);
            }
            for (const Case& c : cases) {
                // The maximum changes while earlier lines may still be queued, so each line has to
                // be judged when it is logged and not when the writer reaches it.
                log.SetMaxLevel(c.maxLevel);
                const std::wstring text = L"level " + std::to_wstring(c.level);
                if (c.tag) {
                    WriteLogTag(text.c_str(), c.tag);
                } else {
                    WriteLog(text.c_str(), c.level);
                }
            }
            log.Stop();
            platform::InstallClock(nullptr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The two lines logged before Log_init are not expected, so the comparison fails if either one
    // was kept.
    std::vector<std::wstring> expected;
    for (const Case& c : cases) {
        if (c.expected) {
            expected.push_back(std::wstring(L"2026/03/05 09:07:03 045 = ") + c.expected);
        }
    }
    EXPECT_EQ(expected, ReadLogLines(fs::path(base.Path()) / "Log" / "20260305_msg.LOG"));
}

// The child never calls Stop: it exits right after queuing 50000 lines, so the cleanup at process
// exit has to flush them.
TEST(LogExitTest, QueuedTailReachesTheFilesWhenTheProcessExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process with a fresh registry
    SharedTempDir base("LUMORA_LOG_EXIT_TEST_DIR");
    ASSERT_FALSE(base.Path().empty());
    constexpr int kLines = 50000;
    EXPECT_EXIT(
        {
            const CString folder(platform::FromUtf8(base.Path()));
            CSingletonManager::Instance()->InitCentres();
            Log_init(folder, folder + L"/Log");
            for (int i = 0; i < kLines; ++i) {
                WriteLog(std::to_wstring(i).c_str(), LogInfo);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::vector<fs::path> files;
    // This child runs on the real clock, so the file's date is not known here and the file is
    // found by its suffix.
    for (const auto& entry : fs::directory_iterator(fs::path(base.Path()) / "Log")) {
        if (entry.path().filename().string().find("_msg.LOG") != std::string::npos) {
            files.push_back(entry.path());
        }
    }
    ASSERT_EQ(1u, files.size());
    const std::vector<std::wstring> texts = Texts(ReadLogLines(files[0]));
    ASSERT_EQ(static_cast<std::size_t>(kLines), texts.size());
    // Together with the count, this shows that the very last queued line was written.
    EXPECT_EQ(std::to_wstring(kLines - 1), texts.back());
}

TEST(LogExitTest, FolderThatCannotBeCreatedEndsTheProcessWithTheFailureCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const wchar_t* base;
        const wchar_t* logFolder;
    };
    // /dev/null exists but is no folder, so nothing can be created under it.
    const Case cases[] = {{nullptr, L"/tmp"},
                          {L"/tmp", nullptr},
                          {L"/dev/null", L"/dev/null/Log"},
                          {L"/dev/null", L"/dev/null"}};
    for (const Case& c : cases) {
        // An exit status keeps only the low 8 bits, so the expected code is masked the same way.
        // The pattern is searched for in the child's stderr, where the message box text is
        // printed.
        EXPECT_EXIT(
            {
                CLog_File log;
                log.Init(c.base, c.logFolder);
            },
            testing::ExitedWithCode(kLogFailureExitCode & 0xFF), "MessageBox \\[.*\\] Log_init Err");
    }
}

TEST(LogExitTest, FileThatCannotBeOpenedEndsTheProcessWithTheFailureCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedTempDir base("LUMORA_LOG_OPEN_TEST_DIR");
    ASSERT_FALSE(base.Path().empty());
    platform::ManualClock clock;
    clock.SetLocalTime(MakeTime(2026, 3, 5, 12, 0, 0, 0));
    // Installed outside the death statement, yet it reaches the child too, because the child runs
    // the test from the top. It fixes the file name that the folder below has to block.
    platform::InstallClock(&clock);
    // A folder where the day's message file should be.
    fs::create_directories(fs::path(base.Path()) / "Log" / "20260305_msg.LOG");
    // Both arguments are the base folder here, yet the file named in the message lies in its Log
    // subfolder.
    EXPECT_EXIT(
        {
            CLog_File log;
            log.Init(CString(platform::FromUtf8(base.Path())), CString(platform::FromUtf8(base.Path())));
            log.Write(L"never written", L'E');
            log.Stop();
        },
        testing::ExitedWithCode(kLogFailureExitCode & 0xFF),
        "MessageBox \\[.*\\] 無法開檔案 .*/Log/20260305_msg\\.LOG");
    // The clock is a local variable, so the parent must uninstall it before returning.
    platform::InstallClock(nullptr);
}

TEST(LogExitTest, WriterWithoutALogReportsAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A return value of 0 is turned into exit code 7, so the test passes only if the function
    // really returned 0; an exit with 0 from anywhere else would fail.
    EXPECT_EXIT(std::exit(LOG_Q_threadProc(nullptr) == 0 ? 7 : 1), testing::ExitedWithCode(7),
                "MessageBox \\[.*\\] LOG_Q_threadProc: pParam==NULL");
}

}  // namespace
