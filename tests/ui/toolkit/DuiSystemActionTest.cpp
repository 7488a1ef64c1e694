// Starting programs and opening links from actions: what starts, with which
// arguments, and what is refused.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "platform/system/OpenUrl.h"
#include "support/ScratchFolder.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// A program that writes its arguments, one a line, next to itself.
constexpr const char* kArgumentWriter = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n";

std::vector<std::vector<std::string>> g_opened;

bool RecordOpener(const std::vector<std::string>& argv) {
    g_opened.push_back(argv);
    return true;
}

class DuiSystemActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.Write("xml/resource.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                       "<res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>\n"
                       "<res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/>\n"
                       "<res type=\"str\" name=\"report_tool\" value=\"{platpath}Bin\\Report.exe|--day\"/>\n"
                       "</root>\n");
        m_folder.MakeFolder("Log");
        DuiSystem::Instance();
        g_opened.clear();
        m_previousOpener = platform::SetUrlOpenerSpawnerForTesting(RecordOpener);
    }
    void TearDown() override { platform::SetUrlOpenerSpawnerForTesting(m_previousOpener); }

    static void WriteProgram(const ScratchFolder& folder, const std::string& relative) {
        std::filesystem::create_directories(std::filesystem::path(folder.Native(relative)).parent_path());
        folder.WriteFile(relative, kArgumentWriter);
        chmod(folder.Native(relative).c_str(), 0755);
    }
    CString Win(const std::string& path) const { return CString(platform::FromUtf8(path).c_str()); }
    std::string Log() const { return m_folder.ReadFile("Log/dui.log"); }

    ToolkitProgramFolder m_folder;
    platform::UrlOpenerSpawner m_previousOpener = nullptr;
};

TEST_F(DuiSystemActionTest, RunValueStartsTheProgramOfTheProgramFolderWithItsArguments) {
    WriteProgram(m_folder, "Bin/Report");
    // "Report.exe" names the executable "Report"; "&" waits for it to end.
    EXPECT_TRUE(DuiSystem::RunProgramAction(L"{platpath}Bin\\Report.exe|One \"Two Words\" c:\\x;ls $HOME&"));
    EXPECT_EQ(m_folder.ReadFile("Bin/args.txt"), "one\ntwo words\nc:\\x;ls\n$home\n");

    // The same through a string resource.
    std::filesystem::remove(m_folder.Native("Bin/args.txt"));
    EXPECT_TRUE(DuiSystem::RunProgramAction(L"report_tool&"));
    EXPECT_EQ(m_folder.ReadFile("Bin/args.txt"), "--day\n");
}

TEST_F(DuiSystemActionTest, ElevationAndProgramsOutsideTheProgramFolderAreRefusedAndLogged) {
    WriteProgram(m_folder, "Bin/Report");
    ScratchFolder elsewhere;
    WriteProgram(elsewhere, "Report");
    std::filesystem::create_symlink(elsewhere.Native("Report"), m_folder.Native("Bin/Linked"));

    EXPECT_FALSE(DuiSystem::RunProgramAction(L"admin@{platpath}Bin\\Report.exe&"));
    EXPECT_FALSE(DuiSystem::RunProcess(Win(elsewhere.Native("Report")), L"", FALSE, TRUE));
    EXPECT_FALSE(DuiSystem::RunProcess(DuiSystem::GetExePath() + L"Bin\\Linked", L"", FALSE, TRUE));
    EXPECT_FALSE(DuiSystem::RunProcess(DuiSystem::GetExePath() + L"Bin\\..\\..\\" +
                                           Win(std::filesystem::path(elsewhere.Path()).filename()) +
                                           L"\\Report",
                                       L"", FALSE, TRUE));
    EXPECT_FALSE(DuiSystem::RunProcess(DuiSystem::GetExePath() + L"Bin\\Missing.exe", L"", FALSE, TRUE));
    EXPECT_FALSE(DuiSystem::RunProgramAction(L"missing_resource"));

    EXPECT_FALSE(m_folder.Exists("Bin/args.txt"));
    EXPECT_FALSE(elsewhere.Exists("args.txt"));
    const std::string log = Log();
    EXPECT_NE(log.find("bin\\report.exe elevated"), std::string::npos) << log;
    EXPECT_NE(log.find("Bin\\Linked: outside the program folder"), std::string::npos) << log;
    EXPECT_NE(log.find("\\Report: outside the program folder"), std::string::npos) << log;
}

TEST_F(DuiSystemActionTest, OnlyWebLinksReachTheOpener) {
    EXPECT_TRUE(DuiSystem::OpenLink(L"https://example.com/a?b=c"));
    EXPECT_FALSE(DuiSystem::OpenLink(L"file:///etc/passwd"));
    EXPECT_FALSE(DuiSystem::OpenLink(L"C:\\Windows\\notepad.exe"));
    EXPECT_FALSE(DuiSystem::OpenLink(L""));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], (std::vector<std::string>{"xdg-open", "https://example.com/a?b=c"}));
    const std::string log = Log();
    EXPECT_NE(log.find("refused file:///etc/passwd"), std::string::npos) << log;
    EXPECT_NE(log.find("refused C:\\Windows\\notepad.exe"), std::string::npos) << log;
}

}  // namespace
