// The whole start-up sequence of the built program, run on a copy of the
// program folder: it walks every step in order and ends with exit code 0.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/ScratchFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the program with a headless display; the exit status, or -1.
int RunProgram(const std::string& executable) {
    std::vector<std::string> environment = {"LUMORA_DISPLAY=headless"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("LUMORA_DISPLAY=", 0) != 0 && text.rfind("DISPLAY=", 0) != 0) {
            environment.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::string program = executable;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The message log's lines, without the time stamp and mark.
std::vector<std::wstring> ReadMessageLog(const fs::path& logFolder) {
    std::vector<std::wstring> lines;
    for (const auto& entry : fs::directory_iterator(logFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 8 || name.substr(name.size() - 8) != "_msg.LOG") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::wstring text = platform::FromUtf16LeBytes(bytes.data(), bytes.size());
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) {
                end = text.size();
            }
            std::wstring line = text.substr(start, end - start);
            if (!line.empty() && line.back() == L'\r') {
                line.pop_back();
            }
            const std::size_t mark = line.find(L" = I = ");
            if (mark != std::wstring::npos) {
                lines.push_back(line.substr(mark + 7));
            }
            start = end + 1;
        }
    }
    return lines;
}

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& wanted) {
    for (const std::wstring& line : lines) {
        if (line == wanted) {
            return true;
        }
    }
    return false;
}

class QXAppE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(LUMORA_PROGRAM_DIR, m_folder.Path(), fs::copy_options::recursive);
        fs::remove_all(Program("Log"));
    }
    fs::path Program(const std::string& relative) const { return fs::path(m_folder.Path()) / relative; }
    void Append(const std::string& relative, const std::string& text) const {
        fs::create_directories(Program(relative).parent_path());
        std::ofstream(Program(relative), std::ios::app | std::ios::binary) << text;
    }

    ScratchFolder m_folder;
};

TEST_F(QXAppE2eTest, WalksEveryStepInOrderAndEndsWithCodeZero) {
    Append("SYS/SET/SystemSetting.ini", "\n[SYS]\nGET_FILE_TIMEOUT=5000\n");
    Append("lumora.exe.old", "old");
    Append("older.exe.old", "old");

    ASSERT_EQ(RunProgram(Program("lumora").string()), 0);

    const std::vector<std::wstring> lines = ReadMessageLog(Program("Log"));
    int nextStep = 1;
    for (const std::wstring& line : lines) {
        const std::wstring prefix = L"Step " + std::to_wstring(nextStep) + L":";
        if (line.rfind(prefix, 0) == 0) {
            ++nextStep;
        }
    }
    EXPECT_EQ(nextStep, 36) << "step " << nextStep << " is missing or out of order";
    EXPECT_TRUE(Contains(lines, L"修正原始取得時間5000ms，HTTP timeout設置成10000ms"));
    EXPECT_TRUE(Contains(lines, L"risk-disclosure agreement: not built yet, continuing"));
    // The closing dialog ran the exit sequence before the program ended.
    EXPECT_TRUE(Contains(lines, L"exit-time update: not built yet, continuing"));
    EXPECT_EQ(static_cast<int>(fs::exists(Program("lumora.exe.old"))) +
                  static_cast<int>(fs::exists(Program("older.exe.old"))),
              1);
    EXPECT_TRUE(fs::exists(Program("USER/SET/USER_SET.Ini")));
}

TEST_F(QXAppE2eTest, AcceptedAgreementIsNotShownAgain) {
    Append("USER/UPDATE/UpdateNote.ini", "[VerInfo]\nlicenseCheck=1\n");

    ASSERT_EQ(RunProgram(Program("lumora").string()), 0);

    const std::vector<std::wstring> lines = ReadMessageLog(Program("Log"));
    EXPECT_TRUE(Contains(lines, L"agreement accepted before, not shown"));
    EXPECT_FALSE(Contains(lines, L"risk-disclosure agreement: not built yet, continuing"));
    EXPECT_TRUE(Contains(lines, L"HTTP timeout設置成20000ms"));
    EXPECT_TRUE(Contains(lines, L"Step 35: end of start-up sequence"));
}

}  // namespace
