/*
 * Starts a program with posix_spawn, waits for its end within a bound, and turns what it left
 * behind into a text report. Start records the pid and the start time; Ended, Wait and Kill pass
 * the wait status they collect to Reap, which moves the object from running to ended, and
 * ExitCode, Signal and Report read that state. Start and the destructor both go through Finish, so
 * an earlier run is killed and, in a failed test, reported before its state is lost.
 */
#include "support/LumoraProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/string/Encoding.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// A text of 45 lines prints as "(15 lines before)" and then its last 30.
constexpr std::size_t kTailLines = 30;

// A file that cannot be opened reads as an empty string, which Tail then prints as "(nothing)".
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The last lines of a text, after a line that says how many were left out.
std::string Tail(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.empty())
        return "  (nothing)\n";
    std::string tail;
    if (lines.size() > kTailLines)
        tail = "  (" + std::to_string(lines.size() - kTailLines) + " lines before)\n";
    for (std::size_t i = lines.size() > kTailLines ? lines.size() - kTailLines : 0; i < lines.size(); ++i)
        tail += "  " + lines[i] + "\n";
    return tail;
}

// The message logs of the program folder (UTF-16LE), as UTF-8.
std::string MessageLogTails(const fs::path& folder) {
    std::string tails;
    std::error_code error;
    // With the error code given, a missing Log folder yields an empty walk instead of an
    // exception, so the report simply has no message logs.
    for (const auto& entry : fs::directory_iterator(folder / "Log", error)) {
        const std::string name = entry.path().filename().string();
        // The length is tested first: for a shorter name size() - 8 would wrap around and compare
        // would throw.
        if (name.size() < 8 || name.compare(name.size() - 8, 8, "_msg.LOG") != 0)
            continue;
        const std::string bytes = ReadBytes(entry.path());
        std::wstring text = platform::FromUtf16LeBytes(bytes.data(), bytes.size());
        // The byte order mark would otherwise be printed as part of the first line.
        if (!text.empty() && text.front() == L'\uFEFF')
            text.erase(0, 1);
        tails += "message log " + name + ":\n" + Tail(platform::ToUtf8(text));
    }
    return tails;
}

}  // namespace

LumoraProcess::LumoraProcess() = default;

LumoraProcess::~LumoraProcess() {
    Finish();
}

bool LumoraProcess::Start(const Launch& launch) {
    Finish();
    m_executable = launch.executable;
    // Made at the first start and kept, so the standard error stays readable after the run has
    // ended, until the next Start truncates the file.
    if (!m_scratch)
        m_scratch = std::make_unique<ScratchFolder>();
    m_stderrPath = m_scratch->Native("stderr.txt");
    m_pid = -1;
    m_ended = m_killed = m_reported = false;
    m_status = 0;
    m_bound = {};

    std::vector<std::string> environment = testsupport::EnvironmentWith(launch.environment);
    std::vector<char*> envp = testsupport::PointersTo(environment);
    std::vector<std::string> arguments = {launch.executable};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv = testsupport::PointersTo(arguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A group of its own: a kill reaches the helpers it started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group whose id is the child's own pid; that is why kill(-m_pid) reaches
    // the whole group.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    const int spawned =
        posix_spawn(&m_pid, launch.executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno. It goes into the standard
    // error file, where Report finds it like any other output.
    if (spawned != 0) {
        m_pid = -1;
        std::ofstream(m_stderrPath, std::ios::app) << "posix_spawn: " << std::strerror(spawned) << "\n";
        return false;
    }
    m_started = std::chrono::steady_clock::now();
    m_running = true;
    return true;
}

// Once m_running is false no method signals or waits for m_pid again, which matters because the
// system may give a collected pid to another process.
void LumoraProcess::Reap(int status) {
    m_status = status;
    m_running = false;
    m_ended = true;
}

bool LumoraProcess::Ended() {
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs. An exit status can be collected only
    // once, so Reap stores it for the later questions.
    if (m_running && waitpid(m_pid, &status, WNOHANG) == m_pid)
        Reap(status);
    return m_ended;
}

// Without a running process it answers at once: true after an end of any kind, a kill included,
// and false when no start succeeded.
bool LumoraProcess::Wait(std::chrono::milliseconds limit) {
    if (!m_running)
        return m_ended;
    if (const std::optional<int> status =
            testsupport::WaitForChild(m_pid, limit, testsupport::AtBound::Leave)) {
        Reap(*status);
        return true;
    }
    std::cerr << m_executable << " (pid " << m_pid << ") did not end within " << limit.count() << " ms\n";
    // The stacks have to be printed before the kill, while the process still has them.
    testsupport::PrintStacksOf(m_pid);
    // Killed at the bound: the helpers it started go with it.
    kill(-m_pid, SIGKILL);
    m_bound = limit;
    m_killed = true;
    // When the end cannot be collected within 10 seconds, the bare SIGKILL serves as the status:
    // as a wait status it reads as "ended by signal 9".
    Reap(testsupport::WaitForChild(m_pid, std::chrono::seconds(10)).value_or(SIGKILL));
    return false;
}

// Leaves m_bound at 0, by which Report tells a kill asked for by the test from one at Wait's
// bound.
void LumoraProcess::Kill() {
    if (!m_running)
        return;
    kill(-m_pid, SIGKILL);
    m_killed = true;
    Reap(testsupport::WaitForChild(m_pid, std::chrono::seconds(10)).value_or(SIGKILL));
}

void LumoraProcess::Finish() {
    Kill();
    if (!m_executable.empty() && !m_reported && ::testing::Test::HasFailure()) {
        m_reported = true;
        std::cerr << Report() << std::flush;
    }
}

int LumoraProcess::ExitCode() const {
    return m_ended && !m_killed && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

int LumoraProcess::Signal() const {
    return m_ended && !m_killed && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
}

std::string LumoraProcess::StandardError() const {
    return ReadBytes(m_stderrPath);
}

std::string LumoraProcess::Report() const {
    std::string how;
    // The pid is tested first: a failed start leaves m_status at 0, which would otherwise be
    // described as a normal exit.
    if (m_pid <= 0) {
        how = "could not start";
    } else if (m_running) {
        how = "still running";
    } else if (m_killed && m_bound.count() > 0) {
        how = "did not end within " + std::to_string(m_bound.count()) + " ms: killed";
    } else if (m_killed) {
        how = "killed by the test";
    } else {
        how = testsupport::DescribeEnd(m_status);
    }
    const auto ran =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started);
    std::string report =
        fs::path(m_executable).filename().string() + " (pid " + std::to_string(m_pid) + ") " + how +
        (m_pid > 0 && m_running ? " after " + std::to_string(ran.count()) + " ms" : "") + "\n";
    report += "standard error:\n" + Tail(StandardError());
    report += MessageLogTails(fs::path(m_executable).parent_path());
    return report;
}
