// The whole start-up sequence of the built program, run on a copy of the
// program folder with a headless display and a runtime folder of its own
// (so that the instance lock and the hand-off socket belong to the test).
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/json.hpp>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/sync/KernelObject.h"
#include "platform/sync/Mutex.h"
#include "support/ChildProcess.h"
#include "support/LumoraProcess.h"
#include "support/ScratchFolder.h"
#include "support/SettingsTableFolder.h"
#include "support/SimProcess.h"
#include "ui/toolkit/DuiIpcMessage.h"
#include "ui/toolkit/DuiIpcReceiver.h"

namespace {

namespace fs = std::filesystem;

// A whole run's bound: the longest walk takes some 20 s.
constexpr std::chrono::seconds kRunBound{120};
// The bound on the end of a program that was made to crash (its crash
// handler reports first).
constexpr std::chrono::seconds kEndBound{60};

// The message log's lines, without the time stamp and mark.
std::vector<std::wstring> ReadMessageLog(const fs::path& logFolder) {
    std::vector<std::wstring> lines;
    if (!fs::exists(logFolder)) {
        return lines;
    }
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
            for (const wchar_t* mark : {L" = I = ", L" = W = ", L" = E = "}) {
                const std::size_t at = line.find(mark);
                if (at != std::wstring::npos) {
                    lines.push_back(line.substr(at + 7));
                    break;
                }
            }
            start = end + 1;
        }
    }
    return lines;
}

// What the run logged as an error: the toolkit log's ERROR and CRITICAL
// lines and every line of the program's error log, each after its file's
// name.
std::string LoggedErrors(const fs::path& logFolder) {
    std::string errors;
    if (!fs::exists(logFolder)) {
        return errors;
    }
    for (const auto& entry : fs::directory_iterator(logFolder)) {
        const std::string name = entry.path().filename().string();
        const bool toolkitLog = name.rfind("DuiKit.log", 0) == 0;
        const bool errorLog = name.size() > 8 && name.substr(name.size() - 8) == "_err.LOG";
        if (!toolkitLog && !errorLog) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (errorLog) {
            text = platform::ToUtf8(platform::FromUtf16LeBytes(text.data(), text.size()));
        }
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string line = text.substr(start, end - start);
            start = end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
                line.pop_back();
            }
            if (line.rfind("\xEF\xBB\xBF", 0) == 0) {
                line.erase(0, 3);
            }
            const bool error =
                errorLog ? !line.empty() : line.rfind("ERROR ", 0) == 0 || line.rfind("CRITICAL ", 0) == 0;
            if (error) {
                errors += name + ": " + line + "\n";
            }
        }
    }
    return errors;
}

// The index of the first line equal to `wanted`, or -1.
int IndexOf(const std::vector<std::wstring>& lines, const std::wstring& wanted) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& wanted) {
    return IndexOf(lines, wanted) >= 0;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Points this process's named objects at another runtime folder while it lives.
class RuntimeFolderScope {
public:
    explicit RuntimeFolderScope(const std::string& folder) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_old = old;
            m_hadOld = true;
        }
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~RuntimeFolderScope() {
        if (m_hadOld) {
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

private:
    std::string m_old;
    bool m_hadOld = false;
};

const char kOldPeriod[] = "[UseTime]\nLoginTime=2026-12-14 09:00:00\nEndTime=2026-12-14 11:30:00\n";

// An account of the simulator's member centre (sim/opsim/member_centre.py).
const char kDemoAccount[] = "A123456789";
const char kDemoPassword[] = "Secret#Pw12";

class QXAppE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(LUMORA_PROGRAM_DIR, m_folder.Path(), fs::copy_options::recursive);
        fs::remove_all(Program("Log"));
        // The main window waits for its user: a quote plug-in that closes it
        // (after the steps of LUMORA_E2E_MAIN_SCRIPT) stands in for one.
        fs::copy_file(fs::path(LUMORA_SCRIPTED_PLUGIN_FOLDER) / "SYS/DLL/libQXQuote.so",
                      Program("SYS/DLL/libQXQuote.so"), fs::copy_options::overwrite_existing);
        m_runtime.MakeFolder("run");
        chmod(m_runtime.Native("run").c_str(), 0700);
        // Every run walks the update window against the simulator.
        ASSERT_TRUE(m_sim.Start()) << m_sim.Error();
        UseSimulator(m_sim);
        // A run that reaches the login window signs in like a user does.
        SignInAs(kDemoAccount, kDemoPassword);
    }
    void TearDown() override {
        unsetenv("LUMORA_E2E_LOGIN_ACCOUNT");
        unsetenv("LUMORA_E2E_LOGIN_PASSWORD");
    }
    // The account and password the scripted quote plug-in types into the
    // login window.
    static void SignInAs(const std::string& account, const std::string& password) {
        setenv("LUMORA_E2E_LOGIN_ACCOUNT", account.c_str(), 1);
        setenv("LUMORA_E2E_LOGIN_PASSWORD", password.c_str(), 1);
    }
    fs::path Program(const std::string& relative) const { return fs::path(m_folder.Path()) / relative; }
    void Append(const std::string& relative, const std::string& text) const {
        fs::create_directories(Program(relative).parent_path());
        std::ofstream(Program(relative), std::ios::app | std::ios::binary) << text;
    }
    // Starts the program (or another of its folder) with a headless display
    // and the test's runtime folder; false when it could not start.
    bool Start(const std::vector<std::string>& arguments = {}, const std::string& executable = "lumora") {
        return m_program.Start(
            {.executable = Program(executable).string(),
             .arguments = arguments,
             .environment = {"LUMORA_DISPLAY=headless", "DISPLAY", "XDG_RUNTIME_DIR=" + RuntimeFolder()}});
    }
    // Runs the program to its end; its exit code, or -1 (a signal, or no
    // end within the bound).
    int Run(const std::vector<std::string>& arguments = {}, const std::string& executable = "lumora") {
        if (!Start(arguments, executable)) {
            return -1;
        }
        m_program.Wait(kRunBound);
        return m_program.ExitCode();
    }
    // Runs the program; its standard error (the message boxes it showed) in errors.
    int RunKeepingErrors(std::string& errors) {
        const int code = Run();
        errors = m_program.StandardError();
        return code;
    }
    std::string RuntimeFolder() const { return m_runtime.Native("run"); }
    std::vector<std::wstring> Log() const { return ReadMessageLog(Program("Log")); }
    // Watches the log of the running program for the line (at most the
    // given time, or until the program ended); true when it came.
    bool WaitForLogLine(const std::wstring& line, int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Contains(Log(), line)) {
                return true;
            }
            if (m_program.Ended()) {
                return Contains(Log(), line);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Points the usage-time upload at the simulator.
    void UseSimulator(const SimProcess& sim) {
        Append("SYS/SET/RZB.ini", "[SYS]\nRZB=" + sim.RestBase() +
                                      "\nWNZOfficial=127.0.0.1:" + std::to_string(sim.InfoTlsPort()) + "\n");
        // The shipped settings name no CA file: the simulator's goes there.
        const fs::path settings = Program("SYS/SET/SystemSetting.ini");
        std::string text = ReadText(settings);
        const std::size_t at = text.find("CA_FILE=");
        if (at == std::string::npos) {
            text += "\n[NET]\nCA_FILE=" + sim.CaFile() + "\n";
        } else {
            text.insert(at + 8, sim.CaFile());
        }
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    }

    // The agreement was accepted at an earlier start.
    void AcceptAgreement() {
        Append("USER/UPDATE/UpdateNote.ini", "[VerInfo]\nlicenseCheck=2026-12-01 09:00:00\n");
    }

    ScratchFolder m_folder;
    ScratchFolder m_runtime;
    SimProcess m_sim;
    LumoraProcess m_program;  // ended before the folders and the simulator go
};

TEST_F(QXAppE2eTest, WalksEveryStepInOrderAndEndsWithCodeZero) {
    AcceptAgreement();
    Append("lumora.exe.old", "old");
    Append("older.exe.old", "old");

    ASSERT_EQ(Run(), 0);

    const std::vector<std::wstring> lines = Log();
    int nextStep = 1;
    for (const std::wstring& line : lines) {
        const std::wstring prefix = L"Step " + std::to_wstring(nextStep) + L":";
        if (line.rfind(prefix, 0) == 0) {
            ++nextStep;
        }
    }
    EXPECT_EQ(nextStep, 36) << "step " << nextStep << " is missing or out of order";
    // The update window walked every stage and ended with 1: the files of
    // both lists arrived and the sequence went on past it.
    EXPECT_TRUE(fs::exists(Program("SYS/SET/a.ui")));
    EXPECT_TRUE(fs::exists(Program("DAT/TREE/b.tree")));
    EXPECT_FALSE(Contains(lines, L"update window: nothing installed"));
    EXPECT_TRUE(Contains(lines, L"agreement accepted before, not shown"));
    EXPECT_EQ(static_cast<int>(fs::exists(Program("lumora.exe.old"))) +
                  static_cast<int>(fs::exists(Program("older.exe.old"))),
              1);
    EXPECT_TRUE(fs::exists(Program("USER/SET/USER_SET.Ini")));
    // The stamp is the version of the file list the update window stored.
    EXPECT_TRUE(Contains(lines, L"app_ver 1.0.0, app_ver_name 1.0.0.20261214000001"));
}

TEST_F(QXAppE2eTest, AStartUpWindowItsPackageCannotMakeIsReportedAndEndsWithAFailureCode) {
    struct SCase {
        const char* what;
        const char* file;  // written over the program folder's file
        const char* text;
        const wchar_t* logged;
        const char* box;
    };
    const SCase cases[] = {
        {"Patch.ui not a package", "SYS/SET/Patch.ui", "not a zip file",
         L"window dlg_patch could not be made: SYS\\SET\\Patch.ui is damaged or incomplete",
         "MessageBox [訊息通知] 程式檔案 SYS\\SET\\Patch.ui 損毀或不完整，無法開啟視窗(dlg_patch)。"},
        {"login layout unreadable", "xml/dlg_login.xml", "<dlg width=\"10\"",
         L"window dlg_login could not be made: SYS\\SET\\QX.ui is damaged or incomplete",
         "MessageBox [訊息通知] 程式檔案 SYS\\SET\\QX.ui 損毀或不完整，無法開啟視窗(dlg_login)。"},
        {"QX.ui not a package", "SYS/SET/QX.ui", "not a zip file",
         L"resource package SYS\\SET\\QX.ui could not be read: not a package, or damaged or incomplete",
         "MessageBox [訊息通知] 程式檔案 SYS\\SET\\QX.ui 損毀或不完整，無法載入程式畫面。"},
    };
    AcceptAgreement();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path saved = Program(std::string(c.file) + ".saved");
        const bool existed = fs::exists(Program(c.file));
        if (existed) {
            fs::rename(Program(c.file), saved);
        }
        fs::create_directories(Program(c.file).parent_path());
        std::ofstream(Program(c.file), std::ios::binary | std::ios::trunc) << c.text;
        fs::remove_all(Program("Log"));

        std::string errors;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(RunKeepingErrors(errors), 1);
        // No wait for a window nobody can use.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        EXPECT_TRUE(Contains(Log(), c.logged));
        EXPECT_NE(errors.find(c.box), std::string::npos) << errors;
        // What could not be loaded is named: no library goes unnamed.
        EXPECT_EQ(errors.find("unable to load  ("), std::string::npos) << errors;

        fs::remove(Program(c.file));
        if (existed) {
            fs::rename(saved, Program(c.file));
        }
    }
}

// The crash filter goes in before the registry and the log start: a crash
// while the registry reads the colour table still leaves its dump. The
// table is a pipe nobody writes, so the reading thread stands in its open
// until the test ends it with a fault.
TEST_F(QXAppE2eTest, ACrashWhileTheRegistryStartsLeavesAReport) {
    const fs::path table = Program("SYS/UPDATE/color.ini");
    ASSERT_TRUE(fs::exists(table));
    fs::rename(table, Program("SYS/UPDATE/color.ini.saved"));
    ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
    fs::remove_all(Program("SYS/DMP"));
    // Nothing names the exception server yet but the settings.
    const fs::path settings = Program("SYS/SET/SystemSetting.ini");
    std::string text = ReadText(settings);
    const std::size_t at = text.find("[CRASHREPORT]");
    ASSERT_NE(at, std::string::npos);
    text.insert(text.find('\n', at) + 1, "EXCEPTION_SERVER=" + m_sim.RestBase() + "\n");
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    const long long mark = m_sim.Mark();
    ASSERT_TRUE(Start());
    const pid_t pid = m_program.Pid();
    // The UI thread (its id is the process id) waits in the open of the pipe.
    const std::string wchan = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/wchan";
    bool waiting = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!waiting && std::chrono::steady_clock::now() < deadline && !m_program.Ended()) {
        waiting = ReadText(wchan) == "wait_for_partner";
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(waiting) << "the program never opened the colour table";
    EXPECT_FALSE(fs::exists(Program("Log"))) << "the log started before the registry";
    ASSERT_EQ(syscall(SYS_tgkill, pid, pid, SIGSEGV), 0);
    ASSERT_TRUE(m_program.Wait(kEndBound));
    EXPECT_EQ(m_program.Signal(), SIGSEGV);
    fs::remove(table);
    fs::rename(Program("SYS/UPDATE/color.ini.saved"), table);

    int dumps = 0;
    if (fs::exists(Program("SYS/DMP"))) {
        for (const auto& entry : fs::directory_iterator(Program("SYS/DMP")))
            dumps += entry.path().extension() == ".dmp" ? 1 : 0;
    }
    EXPECT_EQ(dumps, 1) << m_program.StandardError();
    EXPECT_TRUE(m_sim.WaitEvent(R"({"type":"crash_exception"})", mark).has_value());
}

TEST_F(QXAppE2eTest, AnUpdateNoteFileOverTheIniBoundIsReported) {
    fs::create_directories(Program("USER/UPDATE"));
    { std::ofstream(Program("USER/UPDATE/UpdateNote.ini"), std::ios::binary) << "[VerInfo]\n"; }
    // Sparse: 64 MB and one byte without writing them.
    fs::resize_file(Program("USER/UPDATE/UpdateNote.ini"), (std::uintmax_t{64} << 20) + 1);

    // The agreement's acceptance is not read either: the run stops there.
    ASSERT_TRUE(Start());
    const bool reached = WaitForLogLine(L"Step 24: risk-disclosure agreement");
    m_program.Kill();
    ASSERT_TRUE(reached);
    const std::string errors = m_program.StandardError();
    EXPECT_TRUE(Contains(Log(),
                         L"USER\\UPDATE\\UpdateNote.ini is larger than 64 MB: it is neither read nor "
                         L"written (every file is fetched again, nothing is recorded, the agreement "
                         L"shows again)"));
    EXPECT_NE(errors.find("MessageBox [訊息通知] 更新紀錄檔 USER\\UPDATE\\UpdateNote.ini 過大"),
              std::string::npos)
        << errors;
}

TEST_F(QXAppE2eTest, UnfinishedDownloadsOfAnEarlierRunAreRemovedAtTheNextStart) {
    AcceptAgreement();
    const char* unfinished[] = {"SYS/SET/a.ui..download-Ab12Cd", "DAT/quote/b.dat..download-x9Y8z7",
                                "lumora..download-000000"};
    // Other names, and links, stay whatever they look like.
    const char* others[] = {"SYS/SET/a.ui.Ab12Cd", "USER/notes..download-Ab12C", "DAT/x..download-Ab12Cd.bak",
                            "DAT/..download-Ab12Cd", "DAT/y..download-Ab12C!"};
    for (const char* name : unfinished) {
        Append(name, "half a file");
    }
    for (const char* name : others) {
        Append(name, "keep");
    }
    ScratchFolder outside;
    outside.WriteFile("target..download-Ab12Cd", "outside");
    fs::create_symlink(outside.Native("target..download-Ab12Cd"), Program("DAT/link..download-Ab12Cd"));

    ASSERT_EQ(Run(), 0);

    for (const char* name : unfinished) {
        EXPECT_FALSE(fs::exists(Program(name))) << name;
    }
    for (const char* name : others) {
        EXPECT_EQ(ReadText(Program(name)), "keep") << name;
    }
    EXPECT_TRUE(fs::is_symlink(Program("DAT/link..download-Ab12Cd")));
    EXPECT_EQ(outside.ReadFile("target..download-Ab12Cd"), "outside");
    EXPECT_TRUE(Contains(Log(), L"removed 3 unfinished download(s)"));
}

TEST_F(QXAppE2eTest, RegistrationCommandsEndAtOnce) {
    for (const char* command : {"/Unregister", "-RegServer"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Run({command}), 0);
        // Nothing of the sequence ran: not even the log started.
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(QXAppE2eTest, ExitSequenceRunsItsStepsInOrderBeforeTheToolkitGoes) {
    AcceptAgreement();
    ASSERT_EQ(Run(), 0);

    const std::vector<std::wstring> lines = Log();
    const int update = IndexOf(lines, L"exit-time update");
    const int behaviour = IndexOf(lines, L"behaviour-analysis client stop");
    const int finished = IndexOf(lines, L"exit sequence finished");
    const int release = IndexOf(lines, L"Step 33: toolkit release");
    ASSERT_GE(update, 0);
    EXPECT_LT(update, behaviour);
    EXPECT_LT(behaviour, finished);
    EXPECT_LT(finished, release);
}

TEST_F(QXAppE2eTest, AcceptedAgreementIsNotShownAgainAndTheStampNamesTheVersion) {
    Append("USER/UPDATE/UpdateNote.ini", "[VerInfo]\nlicenseCheck=1\nvertimestamp=20261201\n");

    ASSERT_EQ(Run(), 0);

    const std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Contains(lines, L"agreement accepted before, not shown"));
    EXPECT_FALSE(Contains(lines, L"risk-disclosure agreement: nothing installed"));
    // The update window replaced the stamp with the new list's version.
    EXPECT_TRUE(Contains(lines, L"app_ver 1.0.0, app_ver_name 1.0.0.20261214000001"));
    EXPECT_TRUE(Contains(lines, L"Step 35: end of start-up sequence"));
}

TEST_F(QXAppE2eTest, AListVersionWithoutFilesNamesTheVersionThoughTheNotesKeepTheOldOne) {
    // The operator publishes a new list version that names no file: the
    // update notes keep the stamp of the last download, the version name
    // takes the list's.
    Append("USER/UPDATE/UpdateNote.ini", "[VerInfo]\nlicenseCheck=1\nvertimestamp=20261201\n");
    ASSERT_EQ(
        m_sim.Command(R"({"cmd":"stage","service":"file_list","set":{"ver":"20261215000009","list":[]}})")
            .at("ok"),
        true);

    ASSERT_EQ(Run(), 0);

    EXPECT_TRUE(Contains(Log(), L"app_ver 1.0.0, app_ver_name 1.0.0.20261215000009"));
    EXPECT_NE(ReadText(Program("USER/UPDATE/UpdateNote.ini")).find("vertimestamp=20261201"),
              std::string::npos);
}

TEST_F(QXAppE2eTest, AgreementShowsUntilItIsAccepted) {
    // No acceptance recorded: the sequence stops at the agreement, which
    // waits for the user.
    ASSERT_TRUE(Start());
    const bool shown = WaitForLogLine(L"Step 24: risk-disclosure agreement");
    // The window keeps the sequence there: nothing follows while it shows.
    const bool passed = WaitForLogLine(L"Step 25: versions", 2);
    m_program.Kill();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(passed);
    EXPECT_FALSE(Contains(Log(), L"agreement accepted before, not shown"));
    EXPECT_EQ(ReadText(Program("USER/UPDATE/UpdateNote.ini")).find("licenseCheck"), std::string::npos);
}

TEST_F(QXAppE2eTest, EnforcedExecutableUpdateStartsTheNewProgramOnce) {
    AcceptAgreement();
    // The new program is a script that leaves a mark and ends.
    const std::string mark = Program("relaunched").string();
    ASSERT_TRUE(m_sim
                    .Command(boost::json::object{{"cmd", "put_file"},
                                                 {"path", "app/lumora"},
                                                 {"text", "#!/bin/sh\necho $$ >> '" + mark + "'\n"}})
                    .at("ok")
                    .as_bool());
    ASSERT_TRUE(
        m_sim.Command(R"({"cmd":"server_info","enforce":"Y","app":{"url":"app/lumora","ver":"9.0.0"}})")
            .at("ok")
            .as_bool());

    // The new program may still be running when the old one has ended: its
    // file is watched from before the start.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, m_folder.Path().c_str(), IN_CLOSE_WRITE), 0);

    EXPECT_EQ(Run(), 0);

    // The old program ended at once; the new one ran exactly once.
    const std::vector<std::wstring> lines = Log();
    EXPECT_FALSE(Contains(lines, L"Step 17: reload switch and colour tables"));
    // The script makes the file before it writes its line: the line is
    // waited for, each time a file of the folder is closed after writing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string marks = ReadText(mark);
    while (marks.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 1))) > 0) {
            alignas(inotify_event) char events[4096];
            while (read(watch, events, sizeof events) > 0) {
            }
        }
        marks = ReadText(mark);
    }
    close(watch);
    ASSERT_NE(marks.find('\n'), std::string::npos) << "no line of the new program after 30 s; its file "
                                                   << (fs::exists(mark) ? "holds \"" : "is missing")
                                                   << (fs::exists(mark) ? marks + "\"" : std::string());
    EXPECT_EQ(std::count(marks.begin(), marks.end(), '\n'), 1) << marks;
    EXPECT_NE(ReadText(Program("USER/UPDATE/UpdateNote.ini")).find("ver=9.0.0"), std::string::npos);
}

TEST_F(QXAppE2eTest, GetFileTimeoutIsClampedAndLogged) {
    AcceptAgreement();
    struct Case {
        const char* setting;  // appended to SystemSetting.ini
        const wchar_t* line;
    };
    const Case cases[] = {
        {"[SYS]\nGET_FILE_TIMEOUT=5000\n", L"修正原始取得時間5000ms，HTTP timeout設置成10000ms"},
        {"[SYS]\nGET_FILE_TIMEOUT=500000\n", L"修正原始取得時間500000ms，HTTP timeout設置成180000ms"},
        {"", L"HTTP timeout設置成20000ms"},
    };
    const fs::path settings = Program("SYS/SET/SystemSetting.ini");
    const std::string shipped = ReadText(settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        fs::remove_all(Program("Log"));
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << shipped << "\n" << c.setting;
        ASSERT_EQ(Run(), 0);
        EXPECT_TRUE(Contains(Log(), c.line));
    }
}

TEST_F(QXAppE2eTest, SecondInstanceHandsItsFirstArgumentOverAndEnds) {
    Append("USER/UPDATE/UpdateNote.ini", kOldPeriod);
    const std::string notesBefore = ReadText(Program("USER/UPDATE/UpdateNote.ini"));

    // This test is the running instance: it holds the lock and listens.
    RuntimeFolderScope scope(RuntimeFolder());
    const HANDLE lock = CreateMutexW(nullptr, TRUE, L"Global\\ZEP");
    ASSERT_NE(lock, nullptr);
    DuiIpcReceiver receiver;
    ASSERT_TRUE(receiver.Listen());
    DuiIpcMessage block{};
    std::atomic<bool> received{false};
    std::atomic<bool> stop{false};
    std::thread listener([&] {
        while (!stop.load() && !received.load()) {
            pollfd watch{receiver.Descriptor(), POLLIN, 0};
            if (poll(&watch, 1, 50) > 0 &&
                receiver.Receive(block, 1000) == DuiIpcReceiver::Result::Received) {
                received.store(true);
            }
        }
    });

    const int status = Run({"first arg", "second"});
    stop.store(true);
    listener.join();
    ReleaseMutex(lock);
    CloseHandle(lock);

    EXPECT_EQ(status, 0);
    ASSERT_TRUE(received.load());
    EXPECT_EQ(block.GetInfo(), CString(L"first arg"));
    EXPECT_EQ(block.GetAppName(), CString(L"ZEP"));
    EXPECT_EQ(block.wParam, 1116);
    const std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Contains(lines, L"another instance runs: command line handed over"));
    // It ends through the closing stage, without the rest of the start-up,
    // and leaves the running instance's usage record alone.
    EXPECT_FALSE(Contains(lines, L"Step 10: user folder"));
    EXPECT_TRUE(Contains(lines, L"exit sequence finished"));
    EXPECT_TRUE(Contains(lines, L"Step 35: end of start-up sequence"));
    EXPECT_FALSE(Contains(lines, L"exit-time update"));
    EXPECT_EQ(ReadText(Program("USER/UPDATE/UpdateNote.ini")), notesBefore);
}

TEST_F(QXAppE2eTest, MultiOpenLetsASecondInstanceRun) {
    AcceptAgreement();
    SettingsTableFolder tables(m_folder.Path());
    tables.WriteTable("debug.ini", "1|multi_open|1\n");
    RuntimeFolderScope scope(RuntimeFolder());
    const HANDLE lock = CreateMutexW(nullptr, TRUE, L"Global\\ZEP");
    ASSERT_NE(lock, nullptr);

    const int status = Run({"ignored"});
    ReleaseMutex(lock);
    CloseHandle(lock);

    EXPECT_EQ(status, 0);
    const std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Contains(lines, L"multi_open: no instance lock"));
    EXPECT_FALSE(Contains(lines, L"another instance runs: command line handed over"));
    EXPECT_TRUE(Contains(lines, L"Step 31: login"));
}

TEST_F(QXAppE2eTest, UnsentUsagePeriodIsSentAtTheNextStart) {
    SimProcess& sim = m_sim;
    AcceptAgreement();
    Append("USER/UPDATE/UpdateNote.ini", kOldPeriod);
    const long long mark = sim.Mark();

    ASSERT_EQ(Run(), 0);

    const auto reports = sim.Events(R"({"type":"http","path":"/v1/useTimeLog"})", mark);
    ASSERT_FALSE(reports.empty());
    const std::string body(reports.front().at("body").as_string().c_str());
    EXPECT_NE(body.find(R"("sdt":"2026-12-14 09:00:00","edt":"2026-12-14 11:30:00")"), std::string::npos)
        << body;
    const std::string notes = ReadText(Program("USER/UPDATE/UpdateNote.ini"));
    EXPECT_EQ(notes.find("2026-12-14 09:00:00"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("PostJson={"), std::string::npos) << notes;
}

TEST_F(QXAppE2eTest, UsagePeriodIsKeptWhenTheSimulatorFails) {
    SimProcess& sim = m_sim;
    AcceptAgreement();
    ASSERT_GE(
        sim.AddFault(R"({"kind":"status","server":"https","path":"/v1/useTimeLog","status":500,"times":0})"),
        0);
    Append("USER/UPDATE/UpdateNote.ini", kOldPeriod);
    const long long mark = sim.Mark();

    ASSERT_EQ(Run(), 0);

    EXPECT_FALSE(sim.Events(R"({"type":"http","path":"/v1/useTimeLog"})", mark).empty());
    const std::string notes = ReadText(Program("USER/UPDATE/UpdateNote.ini"));
    // The old period waits as the pending body for the next start.
    const std::size_t pending = notes.find("PostJson={");
    ASSERT_NE(pending, std::string::npos) << notes;
    EXPECT_NE(notes.find(R"("sdt":"2026-12-14 09:00:00","edt":"2026-12-14 11:30:00")", pending),
              std::string::npos)
        << notes;
}

TEST_F(QXAppE2eTest, BothPlugInsAreLoadedAndHandedTheShellsServices) {
    AcceptAgreement();
    ASSERT_EQ(Run(), 0);

    std::vector<std::wstring> calls;
    for (const std::wstring& line : Log()) {
        if (line.rfind(L"[QXQuote] ", 0) == 0 || line.rfind(L"[PQTrade] ", 0) == 0) {
            calls.push_back(line);
        }
    }
    const std::vector<std::wstring> expected = {
        L"[QXQuote] QXDlg_SetDuiSystem",
        L"[QXQuote] QXDlg_SetDlgBuilder",
        L"[QXQuote] QXDlg_SetSingletonManagerInstance",
        L"[PQTrade] PQTrade_SetSingletonManagerInstance",
        L"[PQTrade] PQTrade_SetDuiSystem",
        L"[PQTrade] PQTrade_SetDlgBuilder",
        L"[QXQuote] QXDlg_SetSystemInfo 1.0.0",
    };
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::wstring>(calls.begin(), calls.begin() + expected.size()), expected);
    EXPECT_LT(IndexOf(Log(), L"Step 20: quote plug-in"), IndexOf(Log(), L"Step 22: trade plug-in"));
}

TEST_F(QXAppE2eTest, TheOwnEditionRunsWithoutTheTradePlugIn) {
    // The product id the server record carries comes from the identity
    // settings.
    const fs::path settings = Program("SYS/SET/SystemSetting.ini");
    std::string text = ReadText(settings);
    const std::size_t at = text.find("PID=ZEP");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, "PID=VRX");
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    AcceptAgreement();
    // The login page is the trade plug-in's: this edition's login window
    // waits for a user, so the walk is watched up to it.
    ASSERT_TRUE(Start());
    const bool login = WaitForLogLine(L"Step 31: login");
    m_program.Kill();
    ASSERT_TRUE(login);

    const std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Contains(lines, L"edition VRX: no trade plug-in"));
    for (const std::wstring& line : lines) {
        EXPECT_NE(line.rfind(L"[PQTrade] ", 0), 0u) << platform::ToUtf8(line);
    }
    EXPECT_TRUE(Contains(lines, L"[QXQuote] QXDlg_SetSystemInfo 1.0.0"));
}

TEST_F(QXAppE2eTest, AQuotePlugInWithoutAnExportEndsTheStartUp) {
    fs::copy_file(fs::path(LUMORA_BROKEN_PLUGIN_FOLDER) / "SYS/DLL/libQXQuote.so",
                  Program("SYS/DLL/libQXQuote.so"), fs::copy_options::overwrite_existing);
    AcceptAgreement();

    Run();

    const std::vector<std::wstring> lines = Log();
    EXPECT_GE(IndexOf(lines, L"Step 20: quote plug-in"), 0);
    EXPECT_LT(IndexOf(lines, L"Step 21: machine key"), 0);  // nothing after the refusal
    for (const std::wstring& line : lines) {
        EXPECT_EQ(line.find(L"[QXQuote]"), std::wstring::npos)
            << "the refused plug-in ran: " << platform::ToUtf8(line);
    }
}

// ---- The main window ----------------------------------------------------------------

// The width and height in a PNG file's header; {0, 0} when it is not one.
std::pair<unsigned, unsigned> PngSize(const fs::path& path) {
    const std::string bytes = ReadText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    auto at = [&](std::size_t offset) {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
        }
        return value;
    };
    return {at(16), at(20)};
}

int CountOf(const std::vector<std::wstring>& lines, const std::wstring& wanted) {
    int count = 0;
    for (const std::wstring& line : lines) {
        count += line == wanted ? 1 : 0;
    }
    return count;
}

class MainWindowE2eTest : public QXAppE2eTest {
protected:
    // Runs the program with a main-window script; the captures go to the
    // scratch folder.
    int RunScript(const std::string& script) {
        m_runtime.MakeFolder("shots");
        setenv("LUMORA_E2E_MAIN_SCRIPT", script.c_str(), 1);
        setenv("LUMORA_E2E_CAPTURE_DIR", m_runtime.Native("shots").c_str(), 1);
        const int code = Run();
        unsetenv("LUMORA_E2E_MAIN_SCRIPT");
        unsetenv("LUMORA_E2E_CAPTURE_DIR");
        return code;
    }
    fs::path Shot(int pass) const {
        return fs::path(m_runtime.Native("shots")) / ("main_" + std::to_string(pass) + ".png");
    }
    std::string ModeFileText() const {
        for (const auto& entry : fs::directory_iterator(Program("USER/SCR"))) {
            if (entry.path().filename().string().find("dialog_mode.ini") != std::string::npos) {
                return ReadText(entry.path());
            }
        }
        return {};
    }
};

TEST_F(MainWindowE2eTest, ReachesTheMainWindowAndEndsWhenItCloses) {
    AcceptAgreement();
    ASSERT_EQ(RunScript("close"), 0);

    const std::vector<std::wstring> lines = Log();
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_Init"), 1);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_OnShowMainWndDone"), 1);
    EXPECT_EQ(CountOf(lines, L"[PQTrade] PQTrade_OnLoginDone"), 1);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_SetAlertCondition"), 1);
    // The stored split page replaces the views the layout starts with, which
    // saves their layout first, and the page loads its own; the pass ends by
    // saving the page's.
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_SaveLayoutSetting"), 2);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_LoadLayoutSetting"), 1);
    // The stored page is restored once the billboard has closed, that is
    // after the quote host reported the end of its connection work.
    EXPECT_LT(IndexOf(lines, L"[QXQuote] quote host connected"),
              IndexOf(lines, L"[QXQuote] QXDlg_LoadLayoutSetting"));
    // The program's end finishes both plug-ins once, while the toolkit and
    // the plug-ins are still there.
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_Finish"), 1);
    EXPECT_EQ(CountOf(lines, L"[PQTrade] PQTrade_Finish"), 1);
    EXPECT_LT(IndexOf(lines, L"[QXQuote] QXDlg_Finish"), IndexOf(lines, L"Step 33: toolkit release"));
    // Full mode is maximised to the headless screen.
    const auto size = PngSize(Shot(0));
    EXPECT_GT(size.first, 1000u);
    EXPECT_GT(size.second, 500u);
}

TEST_F(MainWindowE2eTest, EachModeIsReachedAndASwitchRecreatesTheMainWindow) {
    AcceptAgreement();
    ASSERT_EQ(RunScript("2,1,close"), 0);

    const std::vector<std::wstring> lines = Log();
    // The plug-ins stay loaded over a switch: the first window initialises
    // them, the next ones only hand over the main window, and only the
    // program's end finishes them.
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_Init"), 1);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_SetAppMainWnd"), 2);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_Finish"), 1);
    EXPECT_EQ(CountOf(lines, L"[PQTrade] PQTrade_SetDlgWnd"), 3);
    // The sign-in is told once, the alert conditions on every pass.
    EXPECT_EQ(CountOf(lines, L"[PQTrade] PQTrade_OnLoginDone"), 1);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_SetAlertCondition"), 3);
    EXPECT_TRUE(Contains(lines, L"[QXQuote] QXDlg_GetView quote.lite"));
    const auto full = PngSize(Shot(0));
    const auto lite = PngSize(Shot(1));
    const auto single = PngSize(Shot(2));
    EXPECT_GT(full.first, 1000u);
    EXPECT_EQ(lite.first, 360u);  // the lite layout keeps its own width
    EXPECT_GT(single.first, 1000u);
    // The last switch is remembered as the mode and as the menu's next mode.
    const std::string modes = ModeFileText();
    EXPECT_NE(modes.find("mode=1"), std::string::npos) << modes;
    EXPECT_NE(modes.find("next_mode=1"), std::string::npos) << modes;
}

TEST_F(MainWindowE2eTest, TheMainMenuSwitchesModeByClicksAndTheWindowIsMadeAgain) {
    AcceptAgreement();
    ASSERT_EQ(RunScript("menu:2,menu:1,close"), 0);

    const std::vector<std::wstring> lines = Log();
    // Each switch went through the menu that the clicks opened.
    EXPECT_EQ(CountOf(lines, L"[QXQuote] main menu opened"), 2);
    // Every mode's window finds what it asks for in the package.
    EXPECT_EQ(LoggedErrors(Program("Log")), "");
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_Init"), 1);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_SetAppMainWnd"), 2);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_Finish"), 1);
    const auto full = PngSize(Shot(0));
    const auto lite = PngSize(Shot(1));
    const auto single = PngSize(Shot(2));
    EXPECT_GT(full.first, 1000u);
    EXPECT_EQ(lite.first, 360u);
    EXPECT_GT(single.first, 1000u);
    const std::string modes = ModeFileText();
    EXPECT_NE(modes.find("mode=1"), std::string::npos) << modes;
    EXPECT_NE(modes.find("next_mode=1"), std::string::npos) << modes;
}

TEST_F(MainWindowE2eTest, TheSystemBarsMemberButtonShowsTheSignedInMember) {
    AcceptAgreement();
    ASSERT_EQ(RunScript("member,close"), 0);

    // The page showed the member the sign-in made (the simulator's demo
    // account, signed in with its password) and the buttons of that way.
    const std::vector<std::wstring> lines = Log();
    EXPECT_TRUE(Contains(lines,
                         L"[QXQuote] member centre A123456789|一般登入|M0001|member.btn.modifyPwd|"
                         L"member.btn.deleteVerify"));
    EXPECT_EQ(PngSize(fs::path(m_runtime.Native("shots")) / "member_centre.png"),
              (std::pair<unsigned, unsigned>{420, 260}));
    // Closed without a new sign-in: no restart, one main window.
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_Init"), 1);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_Finish"), 1);
}

// The colour at a point of a captured window; 0 when it cannot be read.
std::uint32_t PixelOf(const fs::path& png, int x, int y) {
    std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromFile(png.wstring().c_str()));
    Gdiplus::Color colour;
    if (picture == nullptr || picture->GetPixel(x, y, &colour) != Gdiplus::Ok) {
        return 0;
    }
    return colour.GetValue() & 0xFFFFFF;
}

TEST_F(MainWindowE2eTest, ASkinColourChosenByClicksRecoloursTheMainWindowAndComesBackAtTheNextStart) {
    AcceptAgreement();
    // The second colour of the chooser's grid.
    ASSERT_EQ(RunScript("skin:1,close"), 0);
    EXPECT_TRUE(Contains(Log(), L"[QXQuote] skin colour chosen"));
    // A point of the window's own background: between the title bar and
    // the row of split-page buttons.
    const auto size = PngSize(Shot(0));
    const int x = static_cast<int>(size.first / 2);
    const std::uint32_t before = PixelOf(Shot(0), x, 40);
    EXPECT_NE(before, 0x1C3A5Eu);
    EXPECT_EQ(PixelOf(Shot(1), x, 40), 0x1C3A5Eu);
    const std::string settings = ReadText(Program("SYS/SET/QX.ini"));
    EXPECT_NE(settings.find("BkType=1"), std::string::npos) << settings;

    // The next start reads the choice back.
    ASSERT_EQ(RunScript("close"), 0);
    EXPECT_EQ(PixelOf(Shot(0), x, 40), 0x1C3A5Eu);
}

TEST_F(MainWindowE2eTest, BillboardStandsWhileTheQuoteHostConnectsAndClosesAfterItsEnd) {
    AcceptAgreement();
    ASSERT_EQ(RunScript("close"), 0);

    const std::vector<std::wstring> lines = Log();
    EXPECT_FALSE(Contains(lines, L"billboard: nothing installed"));
    // The plug-in's end reached the billboard, which let the start-up go on:
    // the main window's pass began only after it.
    const int connected = IndexOf(lines, L"[QXQuote] quote host connected");
    ASSERT_GE(connected, 0);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] quote host connected"), 1);
    EXPECT_LT(IndexOf(lines, L"[QXQuote] QXDlg_OnShowMainWndDone"), connected);
    EXPECT_LT(connected, IndexOf(lines, L"[PQTrade] PQTrade_OnLoginDone"));
    EXPECT_LT(connected, IndexOf(lines, L"[QXQuote] QXDlg_SaveLayoutSetting"));
    // The billboard was up, at its layout's size, when the end arrived.
    const fs::path shot = fs::path(m_runtime.Native("shots")) / "billboard.png";
    EXPECT_EQ(PngSize(shot), (std::pair<unsigned, unsigned>{420, 236}));
    // Kept with the other screenshots of the build.
    const fs::path kept = fs::path(LUMORA_PROGRAM_DIR).parent_path() / "screenshots";
    fs::create_directories(kept);
    fs::copy_file(shot, kept / "billboard_end.png", fs::copy_options::overwrite_existing);
}

TEST_F(MainWindowE2eTest, SignsInWithTheTypedAccountAndReachesTheMainWindow) {
    AcceptAgreement();
    const long long mark = m_sim.Mark();
    ASSERT_EQ(RunScript("close"), 0);

    const std::vector<std::wstring> lines = Log();
    // The login window was shown with the trade plug-in's page and signed
    // the member in before the first main window.
    const int init = IndexOf(lines, L"[PQTrade] PQTrade_Init");
    const int page = IndexOf(lines, L"[PQTrade] PQTrade_GetPanelHandler DuiHandlerTradeLogin");
    const int main = IndexOf(lines, L"[QXQuote] QXDlg_Init");
    ASSERT_GE(init, 0);
    EXPECT_LT(init, page);
    EXPECT_LT(page, main);
    EXPECT_FALSE(Contains(lines, L"login dialog: nothing installed"));
    const auto signIns = m_sim.Events(R"({"type":"frame","server":"member","api":104})", mark);
    const auto restSignIns = m_sim.Events(R"({"type":"http","path":"/v2/login"})", mark);
    EXPECT_EQ(signIns.size() + restSignIns.size(), 1u);
    // The password went nowhere: not to the log, not to a file of the program.
    for (const std::wstring& line : lines) {
        EXPECT_EQ(line.find(L"Secret#Pw12"), std::wstring::npos) << platform::ToUtf8(line);
    }
    std::string wide;  // the password as UTF-16LE, as the message log stores text
    for (const char c : std::string(kDemoPassword)) {
        wide += c;
        wide += '\0';
    }
    for (const auto& entry : fs::recursive_directory_iterator(m_folder.Path())) {
        if (entry.is_regular_file() && entry.path().extension() != ".so") {
            const std::string bytes = ReadText(entry.path());
            EXPECT_EQ(bytes.find(kDemoPassword), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(wide), std::string::npos) << entry.path();
        }
    }
    // The login page as it showed, kept with the build.
    const fs::path shot = fs::path(m_runtime.Native("shots")) / "login.png";
    EXPECT_EQ(PngSize(shot), (std::pair<unsigned, unsigned>{720, 440}));
    fs::copy_file(shot, fs::path(LUMORA_PROGRAM_DIR).parent_path() / "login_page.png",
                  fs::copy_options::overwrite_existing);
    EXPECT_GT(PngSize(Shot(0)).first, 1000u);
}

// "%Y-%m-%d %H:%M:%S" of a local time.
std::string LocalTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The string member of an event object, empty when absent.
std::string TextOf(const boost::json::object& object, const char* name) {
    const auto* value = object.if_contains(name);
    return value != nullptr && value->is_string() ? std::string(value->as_string().c_str()) : std::string();
}

TEST_F(MainWindowE2eTest, ACrashAfterTheSignInNamesTheMemberAndEndsTheUsagePeriodThen) {
    AcceptAgreement();
    const long long mark = m_sim.Mark();
    setenv("LUMORA_E2E_MAIN_SCRIPT", "hold:60000,close", 1);
    const bool started = Start();
    unsetenv("LUMORA_E2E_MAIN_SCRIPT");
    ASSERT_TRUE(started);
    const pid_t pid = m_program.Pid();
    // The main window is up: the trade plug-in heard of the sign-in.
    ASSERT_TRUE(WaitForLogLine(L"[PQTrade] PQTrade_OnLoginDone")) << "the main window was not reached";
    const std::string before = LocalTimeText(std::time(nullptr));
    // A fault of the UI thread (its thread id is the process id).
    ASSERT_EQ(syscall(SYS_tgkill, pid, pid, SIGSEGV), 0);
    ASSERT_TRUE(m_program.Wait(kEndBound));
    const std::string after = LocalTimeText(std::time(nullptr));
    EXPECT_EQ(m_program.Signal(), SIGSEGV);

    // The report carries the signed-in account and member.
    const auto exception = m_sim.WaitEvent(R"({"type":"crash_exception"})", mark);
    ASSERT_TRUE(exception.has_value());
    const auto& form = exception->at("fields").as_object();
    EXPECT_EQ(TextOf(form, "st").rfind(std::string("LoginID: ") + kDemoAccount + "\n\n", 0), 0u)
        << TextOf(form, "st");
    EXPECT_FALSE(TextOf(form, "mem").empty());

    // The open usage period went out with the crash time as its end.
    std::vector<std::string> bodies;
    for (const auto& frame : m_sim.Events(R"({"type":"frame","server":"member","api":127})", mark))
        bodies.push_back(TextOf(frame, "text"));
    for (const auto& post : m_sim.Events(R"({"type":"http","path":"/v1/useTimeLog"})", mark))
        bodies.push_back(TextOf(post, "body"));
    std::vector<std::string> ends;
    for (const std::string& body : bodies) {
        const std::size_t at = body.find("\"edt\":\"");
        if (at != std::string::npos)
            ends.push_back(body.substr(at + 7, 19));
    }
    // A sign-in between 13:31 and 14:59 opens no period; the crash time is
    // then kept as the end all the same.
    wchar_t kept[64] = {};
    GetPrivateProfileStringW(L"UseTime", L"EndTime", L"", kept, 64,
                             platform::FromUtf8(Program("USER/UPDATE/UpdateNote.ini").string()).c_str());
    ends.push_back(platform::ToUtf8(kept));
    // The crash writes its end with a dash between date and time.
    bool endedAtTheCrash = false;
    for (std::string end : ends) {
        if (end.size() > 10 && end[10] == '-')
            end[10] = ' ';
        endedAtTheCrash = endedAtTheCrash || (end >= before && end <= after);
    }
    EXPECT_TRUE(endedAtTheCrash) << bodies.size() << " usage reports, crash between " << before << " and "
                                 << after;
}

TEST_F(MainWindowE2eTest, AFailedSignInStopsThePendingDumpCheckInTheMiddleOfItsUpload) {
    AcceptAgreement();
    // A dump left pending by a crash while the exception server was down.
    const fs::path crasher = Program("lumora_crash_program");
    fs::copy_file(fs::path(LUMORA_PROGRAM_DIR).parent_path() / "tests" / "lumora_crash_program", crasher);
    const fs::path settings = Program("SYS/SET/SystemSetting.ini");
    std::string text = ReadText(settings);
    const std::string section = "[CRASHREPORT]\n";
    const std::size_t at = text.find(section);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + section.size(),
                "EXCEPTION_SERVER=https://127.0.0.1:" + std::to_string(m_sim.ClosedPort()) + "\n");
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(Run({"null"}, "lumora_crash_program"), -1);
    EXPECT_NE(m_program.Signal(), 0);  // ended by its signal
    ASSERT_FALSE(ReadText(Program("SYS/DMP/dmp.list")).empty());

    // At the next start the upload is never answered, and the sign-in fails.
    ASSERT_GE(m_sim.AddFault(R"({"kind":"no_reply","server":"https","path":"/upload","times":0})"), 0);
    SignInAs("Z000000000", "whatever1");
    const long long mark = m_sim.Mark();
    ASSERT_EQ(RunScript("close"), 0);

    // The check was stopped before the closing stage, its transfer given up.
    const std::vector<std::wstring> lines = Log();
    const int stopped = IndexOf(lines, L"pending-dump check: stopped, the rest waits for the next start");
    ASSERT_GE(stopped, 0);
    EXPECT_LT(stopped, IndexOf(lines, L"Step 32: closing dialog"));
    EXPECT_FALSE(m_sim.Events(R"({"type":"http_gone","path":"/upload"})", mark).empty());
}

TEST_F(MainWindowE2eTest, AnUnknownAccountShowsTheFailureAndOpensNoMainWindow) {
    AcceptAgreement();
    SignInAs("Z000000000", "whatever1");
    ASSERT_EQ(RunScript("close"), 0);

    const std::vector<std::wstring> lines = Log();
    EXPECT_GE(IndexOf(lines, L"[PQTrade] PQTrade_Init"), 0);
    EXPECT_LT(IndexOf(lines, L"[QXQuote] QXDlg_Init"), 0);
    EXPECT_FALSE(fs::exists(Shot(0)));
    // The member centre's refusal was shown before the program ended.
    const fs::path box = fs::path(m_runtime.Native("shots")) / "login_box.png";
    EXPECT_GT(PngSize(box).first, 0u);
    EXPECT_TRUE(Contains(lines, L"Step 35: end of start-up sequence"));
}

TEST_F(MainWindowE2eTest, ARowOfTheAnnouncementListOpensItsDetailBeforeTheSignIn) {
    AcceptAgreement();
    // The list shows the simulator's announcements newest first after the
    // pinned one: row 1 is announcement 103.
    setenv("LUMORA_E2E_LOGIN_OPEN_ROW", "1", 1);
    const long long mark = m_sim.Mark();
    const int code = RunScript("close");
    unsetenv("LUMORA_E2E_LOGIN_OPEN_ROW");
    ASSERT_EQ(code, 0);

    const auto details = m_sim.Events(R"({"type":"frame","server":"info","api":229})", mark);
    ASSERT_EQ(details.size(), 1u);
    const std::string request(details.front().at("text").as_string().c_str());
    EXPECT_NE(request.find(R"("mbid":"103")"), std::string::npos) << request;
    const fs::path shot = fs::path(m_runtime.Native("shots")) / "announcement_detail.png";
    ASSERT_GT(PngSize(shot).first, 0u);
    fs::copy_file(shot, fs::path(LUMORA_PROGRAM_DIR).parent_path() / "announcement_detail.png",
                  fs::copy_options::overwrite_existing);
    // The sign-in went on afterwards.
    EXPECT_EQ(CountOf(Log(), L"[QXQuote] QXDlg_Init"), 1);
}

// ---- The whole walk, as a newcomer sees it ---------------------------------------------

// The process ids of this process's children, read from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path() / "status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PPid:", 0) == 0) {
                if (std::atoi(line.c_str() + 5) == parent) {
                    children.push_back(std::atoi(name.c_str()));
                }
                break;
            }
        }
    }
    return children;
}

// Every file under the folder holding the bytes, as UTF-8/ASCII or as the
// UTF-16LE that the message log stores; the libraries aside.
std::vector<std::string> FilesHolding(const fs::path& folder, const std::string& secret) {
    std::string wide;
    for (const char c : secret) {
        wide += c;
        wide += '\0';
    }
    std::vector<std::string> holders;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() != ".so") {
            const std::string bytes = ReadText(entry.path());
            if (bytes.find(secret) != std::string::npos || bytes.find(wide) != std::string::npos) {
                holders.push_back(entry.path().string());
            }
        }
    }
    return holders;
}

TEST_F(MainWindowE2eTest, NewcomersWalkFromUpdateToCloseByInjectedInput) {
    // A first start: no agreement accepted yet. The scripted plug-in clicks
    // its accept button, types the sign-in, switches the main window to
    // lite mode through its menu and closes it.
    m_runtime.MakeFolder("shots");
    setenv("LUMORA_E2E_ACCEPT_AGREEMENT", "1", 1);
    setenv("LUMORA_E2E_MAIN_SCRIPT", "menu:2,close", 1);
    setenv("LUMORA_E2E_CAPTURE_DIR", m_runtime.Native("shots").c_str(), 1);
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // orphans of lumora come here
    const std::vector<pid_t> before = ChildrenOf(getpid());

    const bool started = Start();
    unsetenv("LUMORA_E2E_ACCEPT_AGREEMENT");
    unsetenv("LUMORA_E2E_MAIN_SCRIPT");
    unsetenv("LUMORA_E2E_CAPTURE_DIR");
    ASSERT_TRUE(started);
    // The whole walk has its bound; a program that does not end within it
    // hangs on something.
    const bool ended = m_program.Wait(std::chrono::seconds(90));
    // Nothing the program started outlives it: a helper it leaves behind
    // must notice the end and go within a short bound.
    std::vector<pid_t> left;
    for (const pid_t child : ChildrenOf(getpid())) {
        if (std::find(before.begin(), before.end(), child) != before.end()) {
            continue;
        }
        if (!testsupport::WaitForChild(child, std::chrono::seconds(5))) {
            left.push_back(child);
        }
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_TRUE(ended) << "lumora did not end within 90 s";
    EXPECT_EQ(m_program.ExitCode(), 0);
    EXPECT_TRUE(left.empty()) << left.size() << " process(es) of lumora left";

    // Every stage came in order, the agreement shown and accepted here.
    const std::vector<std::wstring> lines = Log();
    const int agreement = IndexOf(lines, L"Step 24: risk-disclosure agreement");
    const int login = IndexOf(lines, L"Step 31: login");
    const int closing = IndexOf(lines, L"Step 32: closing dialog");
    ASSERT_GE(agreement, 0);
    EXPECT_LT(agreement, login);
    EXPECT_LT(login, closing);
    EXPECT_FALSE(Contains(lines, L"agreement accepted before, not shown"));
    EXPECT_EQ(CountOf(lines, L"[QXQuote] main menu opened"), 1);
    EXPECT_EQ(CountOf(lines, L"[QXQuote] QXDlg_Finish"), 1);
    EXPECT_TRUE(Contains(lines, L"Step 35: end of start-up sequence"));
    // The package holds everything the walk asks of it: nothing is logged
    // as an error, not by the toolkit, not by the program.
    EXPECT_EQ(LoggedErrors(Program("Log")), "");

    // The files the walk writes: the update's files, the accepted
    // agreement's stamp, the user's settings and the last display mode.
    EXPECT_TRUE(fs::exists(Program("SYS/SET/a.ui")));
    EXPECT_TRUE(fs::exists(Program("DAT/TREE/b.tree")));
    EXPECT_NE(ReadText(Program("USER/UPDATE/UpdateNote.ini")).find("licenseCheck="), std::string::npos);
    EXPECT_TRUE(fs::exists(Program("USER/SET/USER_SET.Ini")));
    const std::string modes = ModeFileText();
    EXPECT_NE(modes.find("mode=2"), std::string::npos) << modes;

    // A picture of each stage, at its window's size.
    const fs::path shots(m_runtime.Native("shots"));
    for (const char* name : {"update.png", "agreement.png", "login.png", "main_0.png", "closing.png"}) {
        EXPECT_GT(PngSize(shots / name).first, 0u) << name;
    }
    EXPECT_GT(PngSize(shots / "main_0.png").first, 1000u);
    EXPECT_EQ(PngSize(shots / "main_1.png").first, 360u);  // lite mode

    // No secret of the member anywhere in the program folder (logs
    // included): not the password, not a token the member centre issued.
    std::vector<std::string> secrets = {kDemoPassword};
    const boost::json::object issued = m_sim.Command(R"({"cmd":"member","issued":true})");
    if (const boost::json::value* tokens = issued.if_contains("tokens"); tokens && tokens->is_array()) {
        for (const boost::json::value& token : tokens->as_array()) {
            secrets.emplace_back(token.as_string().c_str());
        }
    }
    EXPECT_GE(secrets.size(), 2u) << "the member centre issued no token";
    for (const std::string& secret : secrets) {
        EXPECT_TRUE(FilesHolding(m_folder.Path(), secret).empty())
            << secret << " found in " << FilesHolding(m_folder.Path(), secret).front();
    }
}

}  // namespace
