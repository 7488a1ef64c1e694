#pragma once
// What the benchmarks that run the built program share: the monotonic clock,
// a scratch copy of the program folder with a private runtime folder, the
// caller's environment passed on, a run of the program with its output
// read, and the median of the runs.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

inline long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A scratch copy of the program folder (LUMORA_PROGRAM_DIR) below a new
// folder from `pattern` (mkdtemp's), and a private runtime folder (the
// instance lock); removed at the end.
class ScratchProgram {
public:
    explicit ScratchProgram(const char* pattern) {
        std::string root = pattern;
        if (mkdtemp(root.data()) == nullptr)
            return;
        m_root = root;
        std::filesystem::copy(LUMORA_PROGRAM_DIR, ProgramFolder(), std::filesystem::copy_options::recursive);
    }
    ~ScratchProgram() {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }
    ScratchProgram(const ScratchProgram&) = delete;
    ScratchProgram& operator=(const ScratchProgram&) = delete;

    bool Ready() const { return !m_root.empty(); }
    std::filesystem::path ProgramFolder() const { return m_root / "program"; }
    std::string Program() const { return (m_root / "program" / "lumora").string(); }
    std::string RuntimeFolder() const { return (m_root / "run").string(); }
    // Made last, once the program folder is as the run wants it.
    void MakeRuntimeFolder() const {
        std::filesystem::create_directories(m_root / "run");
        chmod((m_root / "run").c_str(), 0700);
    }

private:
    std::filesystem::path m_root;
};

// Adds this process's environment, but for its display, LUMORA_ settings and
// runtime folder, to `environment`.
inline void AddOwnEnvironment(std::vector<std::string>& environment) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("LUMORA_", 0) != 0 &&
            text.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            environment.push_back(text);
    }
}

// Starts the program with stdout on a pipe and waits for its end; its output
// and exit status. `started`, when given, gets the clock just before the spawn.
inline bool RunProgram(const std::string& path, std::vector<std::string> environment, std::string& output,
                       int& status, long long* started = nullptr) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    if (started != nullptr)
        *started = MonotonicNanoseconds();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    output.clear();
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], chunk, sizeof(chunk))) > 0)
        output.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    return waitpid(pid, &status, 0) == pid;
}

}  // namespace bench
