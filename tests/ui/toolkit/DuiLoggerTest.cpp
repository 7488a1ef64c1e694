// The toolkit's own log: configuration from the resource index, level filter,
// line format, rotation into dated backups, pruning and the cut of long
// messages.

#include "ui/toolkit/DuiLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/string/Encoding.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Runs the logger in a scratch program folder with a clock that moves only when told to, so that
// line times and backup names can be compared as exact text. The toolkit object and the installed
// clock are shared by the whole process, so each test has to give them back.
class DuiLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Backups lists this folder, and the directory iterator throws where there is none.
        m_folder.MakeFolder("Log");
        SYSTEMTIME start{};
        start.wYear = 2024;
        start.wMonth = 3;
        start.wDay = 5;
        start.wHour = 9;
        start.wMinute = 30;
        m_clock.SetLocalTime(start);
        platform::InstallClock(&m_clock);
    }
    void TearDown() override {
        // Release comes first because it still writes an End line, which needs the clock, and the
        // clock is a member that goes away with the fixture. It must also cope with having no
        // object, since some tests release theirs early or never make one.
        DuiSystem::Release();
        platform::InstallClock(nullptr);
    }

    // Builds the toolkit object from an index with these log settings.
    void Start(const std::string& logEntries) {
        m_folder.Write("xml/resource.xml",
                       "<root><res type=\"str\" name=\"APP_NAME\" value=\"Lumora\"/>"
                       "<res type=\"str\" name=\"APP_VER\" value=\"1.0.0\"/>"
                       "<res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>" +
                           logEntries + "</root>");
        // The index has to be on disk before this. The pointer is not kept: the static calls of
        // DuiSystem reach the object, and Release ends it.
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    std::string Log() const { return m_folder.ReadFile("Log/dui.log"); }
    // Gives every name but the log's own, so unrelated files such as other.txt show up as well.
    // The set makes the comparison independent of the order in which the folder is listed.
    std::set<std::string> Backups() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Native("Log"))) {
            const std::string name = entry.path().filename().string();
            if (name != "dui.log") {
                names.insert(name);
            }
        }
        return names;
    }
    // Backup names go down to the second, so a rotation needs a new second to get a name of its
    // own.
    void NextSecond() { m_clock.Advance(1000); }

    ToolkitProgramFolder m_folder;
    platform::ManualClock m_clock;
};

TEST_F(DuiLoggerTest, LinesCarryLevelTimeAndThread) {
    // A limit of 100 KiB keeps rotation out of the way, so all the lines stay in one file.
    Start("<res type=\"cfg\" name=\"logFileSize\" value=\"100\"/>");
    DuiSystem::LogEvent(1, L"debug %d", 7);
    DuiSystem::LogEvent(2, L"info %s", CString(L"文字"));
    DuiSystem::LogEvent(4, L"error");
    DuiSystem::LogEvent(8, L"critical");
    // Level 3 is none of the four named levels 1, 2, 4 and 8; the line must still be written, and
    // only its text is checked.
    DuiSystem::LogEvent(3, L"other level");
    DuiSystem::LogEvent(2, L"own line end\n");
    // The breaks inside the message come out as a backslash and a letter, while the one at its end
    // stays a real line end.
    DuiSystem::LogEvent(2, L"layout %s\n", CString(L"a.xml\r\nINFO 2024-03-05 09:30:00[1] : forged\tx"));
    const std::string log = Log();
    const std::regex line(R"(DEBUG 2024-03-05 09:30:00\[\d+\] : debug 7\n)");
    EXPECT_TRUE(std::regex_search(log, line)) << log;
    EXPECT_NE(log.find("] : ------------------Lumora-1.0.0 Start-------------------\n"), std::string::npos);
    EXPECT_NE(log.find("DPI: dpiAwareType=0, dpix=96, dpiy=96"), std::string::npos);
    EXPECT_NE(log.find("INFO 2024-03-05 09:30:00["), std::string::npos);
    EXPECT_NE(log.find("] : info 文字\n"), std::string::npos);
    EXPECT_NE(log.find("ERROR 2024"), std::string::npos);
    EXPECT_NE(log.find("CRITICAL 2024"), std::string::npos);
    EXPECT_NE(log.find("] : other level\n"), std::string::npos);
    EXPECT_NE(log.find("] : own line end\n"), std::string::npos);
    EXPECT_EQ(log.find("own line end\n\n"), std::string::npos);
    // A text's own line breaks cannot start a forged line.
    EXPECT_NE(log.find("] : layout a.xml\\r\\nINFO 2024-03-05 09:30:00[1] : forged\\tx\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("\nINFO 2024-03-05 09:30:00[1] : forged"), std::string::npos);
}

TEST_F(DuiLoggerTest, LevelThresholdDropsLowerLines) {
    // A line passes when its level is at least the threshold: with 4, level 2 is dropped while 4
    // and 8 are kept.
    Start(
        "<res type=\"cfg\" name=\"loglevel\" value=\"4\"/><res type=\"cfg\" name=\"logFileSize\" "
        "value=\"100\"/>");
    DuiSystem::LogEvent(2, L"dropped info");
    DuiSystem::LogEvent(4, L"kept error");
    DuiSystem::LogEvent(8, L"kept critical");
    const std::string log = Log();
    EXPECT_EQ(log.find("dropped"), std::string::npos);
    EXPECT_EQ(log.find("Start"), std::string::npos);  // level 1
    EXPECT_NE(log.find("ERROR 2024-03-05 09:30:00["), std::string::npos);
    EXPECT_NE(log.find("CRITICAL 2024-03-05 09:30:00["), std::string::npos);
}

TEST_F(DuiLoggerTest, LongMessagesAreCut) {
    Start("<res type=\"cfg\" name=\"logFileSize\" value=\"100\"/>");
    DuiSystem::LogEvent(2, L"%s", CString(std::wstring(600, L'x').c_str()));
    const std::string log = Log();
    // The two checks together fix the length: a run of 519 directly after the header and ended by
    // a line break, and nowhere a run of 520. The header does not count towards the cut.
    EXPECT_NE(log.find("] : " + std::string(519, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(log.find(std::string(520, 'x')), std::string::npos);
}

TEST_F(DuiLoggerTest, NothingIsWrittenWithoutAFileOrAfterRelease) {
    // An index with no logfile entry leaves the toolkit without a log, and logging then has to do
    // nothing.
    m_folder.Write("xml/resource.xml", "<root/>");
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    DuiSystem::LogEvent(8, L"nowhere");
    // Backups leaves out dui.log itself, so that file needs a check of its own.
    EXPECT_TRUE(Backups().empty());
    EXPECT_FALSE(m_folder.Exists("Log/dui.log"));
    DuiSystem::Release();

    Start("<res type=\"cfg\" name=\"logFileSize\" value=\"100\"/>");
    DuiSystem::Release();  // writes the End line and forgets the logger
    EXPECT_NE(Log().find("] : ------------------End-------------------\n"), std::string::npos);
    DuiSystem::LogEvent(8, L"after release");
    EXPECT_EQ(Log().find("after release"), std::string::npos);
}

TEST_F(DuiLoggerTest, RotatesOnlyPastTheLimit) {
    Start(
        "<res type=\"cfg\" name=\"logFileSize\" value=\"1\"/><res type=\"cfg\" name=\"logFileNumber\" "
        "value=\"5\"/>");
    // Replaces what Start logged. The size is looked at before a line is written: 1024 is not over
    // 1024, so the next line is still appended. That takes the file past the limit, and the line
    // after it rotates first.
    m_folder.Write("Log/dui.log", std::string(1024, 'a'));  // exactly the limit
    DuiSystem::LogEvent(2, L"at the limit");
    EXPECT_TRUE(Backups().empty());
    EXPECT_EQ(Log().substr(0, 1024), std::string(1024, 'a'));

    NextSecond();
    DuiSystem::LogEvent(2, L"past the limit");
    EXPECT_EQ(Backups(), std::set<std::string>{"dui.logbak.2024-03-05-09-30-01.log"});
    const std::string backup = m_folder.ReadFile("Log/dui.logbak.2024-03-05-09-30-01.log");
    EXPECT_EQ(backup.substr(0, 1024), std::string(1024, 'a'));
    EXPECT_NE(backup.find("at the limit\n"), std::string::npos);
    const std::string log = Log();
    // Position 0 means that the line which caused the rotation is the first one of the new file.
    EXPECT_EQ(log.find("INFO 2024-03-05 09:30:01["), 0u);
    EXPECT_NE(log.find("past the limit"), std::string::npos);
    EXPECT_EQ(log.find("at the limit"), std::string::npos);
}

TEST_F(DuiLoggerTest, WithoutASizeEveryLineAfterTheFirstRotates) {
    // With no size given, any log that is not empty is past the limit. Start leaves one backup,
    // because a later start line finds the first one in the file, and the three calls below add
    // one each. The number 10 keeps pruning out of the count.
    Start("<res type=\"cfg\" name=\"logFileNumber\" value=\"10\"/>");
    for (int i = 0; i < 3; ++i) {
        NextSecond();
        DuiSystem::LogEvent(2, L"line %d", i);
    }
    EXPECT_EQ(Backups().size(), 4u);  // the start lines rotated too
    EXPECT_NE(Log().find("line 2\n"), std::string::npos);
    EXPECT_EQ(Log().find("line 1"), std::string::npos);
}

TEST_F(DuiLoggerTest, SizesOfGigabytesAndBeyondDoNotRotateEveryLine) {
    // Kilobytes times 1,024 used to overflow an int past 2,097,151 KiB: the
    // limit came out negative or 0 and every line rotated the file.
    for (const char* kilobytes : {"2097152", "4194304", "99999999999999999999"}) {
        SCOPED_TRACE(kilobytes);
        Start(std::string("<res type=\"cfg\" name=\"logFileSize\" value=\"") + kilobytes +
              "\"/><res type=\"cfg\" name=\"logFileNumber\" value=\"5\"/>");
        for (int i = 0; i < 3; ++i) {
            NextSecond();
            DuiSystem::LogEvent(2, L"line %d", i);
        }
        EXPECT_TRUE(Backups().empty());
        EXPECT_NE(Log().find("Start-------------------\n"), std::string::npos);
        EXPECT_NE(Log().find("line 0\n"), std::string::npos);
        EXPECT_NE(Log().find("line 2\n"), std::string::npos);
        // Release writes to the log once more, so the file can only be removed after it; the next
        // size then starts without a log.
        DuiSystem::Release();
        std::filesystem::remove(m_folder.Native("Log/dui.log"));
    }
}

TEST_F(DuiLoggerTest, PruningKeepsTheNewestBackups) {
    Start(
        "<res type=\"cfg\" name=\"logFileSize\" value=\"1\"/><res type=\"cfg\" name=\"logFileNumber\" "
        "value=\"2\"/>");
    const char* old[] = {"dui.logbak.2024-01-01-00-00-01.log", "dui.logbak.2024-01-01-00-00-02.log",
                         "dui.logbak.2024-01-01-00-00-03.log", "dui.logbak.2024-01-01-00-00-04.log",
                         "dui.logbak.2024-01-01-00-00-05.log"};
    // The write times are set by hand, one minute apart and in the order of the names, because
    // files written in quick succession could not be told apart by age.
    for (int i = 0; i < 5; ++i) {
        m_folder.Write(std::string("Log/") + old[i], "old");
        const CString path(platform::FromUtf8(m_folder.Native(std::string("Log/") + old[i])).c_str());
        ASSERT_TRUE(platform::SetLastWriteTime(path, platform::UnixTimeToFileTime(1700000000 + i * 60, 0)));
    }
    m_folder.Write("Log/other.txt", "not a backup");
    // One byte over the limit, so the next line rotates. That makes six backups, of which the
    // number 2 keeps the new one and the newest old one; other.txt has no backup name and stays.
    m_folder.Write("Log/dui.log", std::string(1025, 'a'));
    NextSecond();
    DuiSystem::LogEvent(2, L"rotate");
    EXPECT_EQ(Backups(), (std::set<std::string>{"dui.logbak.2024-01-01-00-00-05.log",
                                                "dui.logbak.2024-03-05-09-30-01.log", "other.txt"}));
}

TEST_F(DuiLoggerTest, AFailedRenameKeepsTheLog) {
    Start(
        "<res type=\"cfg\" name=\"logFileSize\" value=\"1\"/><res type=\"cfg\" name=\"logFileNumber\" "
        "value=\"5\"/>");
    m_folder.Write("Log/dui.log", std::string(1025, 'a'));
    // Takes the name that a rotation at 09:30:00 would use. The rename must not overwrite it, so
    // the line goes to the end of the oversized log instead.
    m_folder.Write("Log/dui.logbak.2024-03-05-09-30-00.log", "a backup of this second");
    DuiSystem::LogEvent(2, L"same second");
    EXPECT_EQ(m_folder.ReadFile("Log/dui.logbak.2024-03-05-09-30-00.log"), "a backup of this second");
    const std::string log = Log();
    EXPECT_EQ(log.substr(0, 1025), std::string(1025, 'a'));  // nothing lost
    EXPECT_NE(log.find("same second"), std::string::npos);

    // A new second gives a free name, and the rotation that failed before is made up for at the
    // next line.
    NextSecond();
    DuiSystem::LogEvent(2, L"next second");
    EXPECT_EQ(m_folder.ReadFile("Log/dui.logbak.2024-03-05-09-30-01.log").substr(0, 1025),
              std::string(1025, 'a'));
    const std::regex fresh(R"(INFO 2024-03-05 09:30:01\[\d+\] : next second\n)");
    // regex_match has to match the whole text, so the new log holds this one line and nothing
    // else.
    EXPECT_TRUE(std::regex_match(Log(), fresh)) << Log();
}

TEST_F(DuiLoggerTest, PruneBackupsOfAMissingFolderFails) {
    // Needs no toolkit object, as PruneBackups is static. A folder that cannot be listed is a
    // failure, whereas one without any backups is not.
    EXPECT_FALSE(DuiLogger::PruneBackups(m_folder.Win(L"NoSuchFolder"), L"dui.logbak.*", 1));
    EXPECT_TRUE(DuiLogger::PruneBackups(m_folder.Win(L"Log"), L"dui.logbak.*", 1));
}

}  // namespace
