#include "support/LumoraProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/string/Encoding.h"
#include "support/ScratchFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kTailLines = 30;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The test's environment with the launch's changes.
std::vector<std::string> EnvironmentFor(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    for (const std::string& change : changes) {
        const std::size_t equals = change.find('=');
        const bool prefix = equals == std::string::npos && !change.empty() && change.back() == '*';
        const std::string name =
            prefix ? change.substr(0, change.size() - 1) : change.substr(0, equals) + "=";
        std::erase_if(environment, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        if (equals != std::string::npos)
            environment.push_back(change);
    }
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The last lines of a text, after a line that says how many were left out.
std::string Tail(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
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
    for (const auto& entry : fs::directory_iterator(folder / "Log", error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 8 || name.compare(name.size() - 8, 8, "_msg.LOG") != 0)
            continue;
        const std::string bytes = ReadBytes(entry.path());
        tails += "message log " + name + ":\n" +
                 Tail(platform::ToUtf8(platform::FromUtf16LeBytes(bytes.data(), bytes.size())));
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
    m_stderrPath = launch.stderrPath;
    if (m_stderrPath.empty()) {
        if (!m_scratch)
            m_scratch = std::make_unique<ScratchFolder>();
        m_stderrPath = m_scratch->Native("stderr.txt");
    }
    m_pid = -1;
    m_ended = m_killed = m_reported = false;
    m_status = 0;
    m_bound = {};

    std::vector<std::string> environment = EnvironmentFor(launch.environment);
    std::vector<char*> envp = Pointers(environment);
    std::vector<std::string> arguments = {launch.executable};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv = Pointers(arguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // A group of its own: a kill reaches the helpers it started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    const int spawned = posix_spawn(&m_pid, launch.executable.c_str(), &actions, &attributes, argv.data(),
                                    envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        std::ofstream(m_stderrPath, std::ios::app) << "posix_spawn: " << std::strerror(spawned) << "\n";
        return false;
    }
    m_started = std::chrono::steady_clock::now();
    m_running = true;
    m_exited = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    return true;
}

void LumoraProcess::Reap(int status) {
    m_status = status;
    m_running = false;
    m_ended = true;
    if (m_exited >= 0) {
        close(m_exited);
        m_exited = -1;
    }
}

bool LumoraProcess::Ended() {
    int status = 0;
    if (m_running && waitpid(m_pid, &status, WNOHANG) == m_pid)
        Reap(status);
    return m_ended;
}

bool LumoraProcess::Wait(std::chrono::milliseconds limit) {
    if (!m_running)
        return m_ended;
    pollfd end{m_exited, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (Ended())
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Without a pidfd the end is looked for every 50 ms.
        const int ready = m_exited >= 0 ? poll(&end, 1, static_cast<int>(left.count()))
                                        : poll(nullptr, 0, std::min<int>(50, static_cast<int>(left.count())));
        if (ready < 0 && errno != EINTR)
            break;
    }
    if (Ended())
        return true;
    m_bound = limit;
    Kill();
    return false;
}

void LumoraProcess::Kill() {
    if (!m_running)
        return;
    kill(-m_pid, SIGKILL);
    kill(m_pid, SIGKILL);
    m_killed = true;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    Reap(status);
}

void LumoraProcess::Finish() {
    Kill();
    if (m_pid > 0 && !m_reported && ::testing::Test::HasFailure()) {
        m_reported = true;
        std::cerr << Report() << std::flush;
    }
    if (m_exited >= 0) {
        close(m_exited);
        m_exited = -1;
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
    if (m_pid <= 0) {
        how = "could not start";
    } else if (m_running) {
        how = "still running";
    } else if (m_killed && m_bound.count() > 0) {
        how = "did not end within " + std::to_string(m_bound.count()) + " ms: killed";
    } else if (m_killed) {
        how = "killed by the test";
    } else if (WIFEXITED(m_status)) {
        how = "exited with code " + std::to_string(WEXITSTATUS(m_status));
    } else if (WIFSIGNALED(m_status)) {
        how = "ended by signal " + std::to_string(WTERMSIG(m_status)) + " (" + strsignal(WTERMSIG(m_status)) + ")";
    }
    const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started);
    std::string report = fs::path(m_executable).filename().string() + " (pid " + std::to_string(m_pid) + ") " +
                         how + (m_pid > 0 && m_running ? " after " + std::to_string(ran.count()) + " ms" : "") + "\n";
    report += "standard error:\n" + Tail(StandardError());
    report += MessageLogTails(fs::path(m_executable).parent_path());
    return report;
}
