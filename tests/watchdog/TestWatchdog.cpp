// Runs one test program with a time limit, for CTest:
//   lumora_test_watchdog SECONDS PROGRAM [ARGUMENTS...]
// The program runs in a process group of its own, with this process's
// output, and its exit status or the signal that ended it is passed on as
// this process's own. Signals sent to this process go on to the group.
// When SECONDS pass first, the stack of every thread of every process of the
// test (the program and all it started: death-test children, the program
// under test, servers) is printed with gdb, and then they are all killed.
// CTest's own time-out kills without a word; this one says where it hung, so
// CTest's TIMEOUT is set above SECONDS plus the time the stacks take.
//   lumora_test_watchdog --stacks PID
// prints the same stacks for PID and every process below it and leaves them
// running: a test calls it for a program that outlived the test's own bound.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTimedOutExitCode = 124;  // as timeout(1)
constexpr std::chrono::seconds kStackTimeLimit{60};
constexpr const char* kDebugger = "/usr/bin/gdb";

// Exit statuses of the children reaped so far, by process id. Every child is
// reaped through here: this process adopts the test's orphans, so waitpid(-1).
std::map<pid_t, int> g_reaped;

void ReapChildren() {
    int status = 0;
    pid_t pid = 0;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
        g_reaped[pid] = status;
}

bool Reaped(pid_t pid) {
    return g_reaped.count(pid) != 0;
}

// Waits for one of the watched signals until the deadline; 0 when it passed.
int WaitForSignal(const sigset_t& watched, Clock::time_point deadline) {
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return 0;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
        const timespec wait{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
        const int signal = sigtimedwait(&watched, nullptr, &wait);
        if (signal > 0)
            return signal;
        if (errno != EAGAIN && errno != EINTR)
            return 0;
    }
}

struct ProcessEntry {
    pid_t parent = 0;
    pid_t group = 0;
};

// Every process's parent and group, from /proc/<pid>/stat.
std::map<pid_t, ProcessEntry> ListProcesses() {
    std::map<pid_t, ProcessEntry> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (command) state parent group ...": the command may hold spaces
        // and parentheses, so the fields are read after its last ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 1));
        char state = 0;
        ProcessEntry process;
        if (fields >> state >> process.parent >> process.group)
            processes[std::stoi(name)] = process;
    }
    return processes;
}

// The test program and every process below it, parents before children.
// This process is the subreaper of the test's processes, so an orphan stays
// below it; one that left for a session of its own is still in the group.
std::vector<pid_t> ProcessTree(pid_t root) {
    const auto processes = ListProcesses();
    const pid_t self = getpid();
    std::vector<pid_t> tree;
    std::set<pid_t> seen;
    auto add = [&](pid_t pid) {
        if (seen.insert(pid).second)
            tree.push_back(pid);
    };
    for (const auto& [pid, process] : processes) {
        if (pid == root || process.parent == self || (process.group == root && pid != self))
            add(pid);
    }
    for (std::size_t next = 0; next < tree.size(); ++next) {
        for (const auto& [pid, process] : processes) {
            if (process.parent == tree[next])
                add(pid);
        }
    }
    // The test program first, the rest in the order found.
    std::stable_partition(tree.begin(), tree.end(), [root](pid_t pid) { return pid == root; });
    return tree;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string CommandLine(pid_t pid) {
    std::string line = ReadWhole("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.empty() ? "(" + ReadWhole("/proc/" + std::to_string(pid) + "/comm") + ")" : line;
}

// What the kernel says of each thread, for when gdb cannot tell more.
std::string ThreadStates(pid_t pid) {
    std::string text;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
        const std::string stat = ReadWhole(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        const std::size_t open = stat.find('(');
        const std::string name = open != std::string::npos && close != std::string::npos
                                     ? stat.substr(open + 1, close - open - 1)
                                     : "?";
        const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
        text += "  thread " + entry.path().filename().string() + " (" + name + ") state " + state +
                " waiting in " + ReadWhole(entry.path() / "wchan") + "\n";
    }
    return text;
}

struct StackDump {
    pid_t process = 0;
    pid_t debugger = -1;
    FILE* output = nullptr;
};

StackDump StartStackDump(pid_t process) {
    StackDump dump{process, -1, std::tmpfile()};
    if (!dump.output)
        return dump;
    const std::string pid = std::to_string(process);
    const char* argv[] = {kDebugger,
                          "-nx",
                          "-batch",
                          "-iex",
                          "set debuginfod enabled off",
                          "-p",
                          pid.c_str(),
                          "-ex",
                          "thread apply all bt",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(dump.output), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(dump.output), STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    if (posix_spawn(&dump.debugger, kDebugger, &actions, &attributes, const_cast<char* const*>(argv),
                    environ) != 0)
        dump.debugger = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return dump;
}

void PrintStacks(pid_t root, const sigset_t& watched) {
    std::vector<StackDump> dumps;
    for (pid_t pid : ProcessTree(root))
        dumps.push_back(StartStackDump(pid));
    // Every gdb runs at once (a large test program takes seconds to load),
    // each bounded, so that a debugger that hangs cannot hang this process.
    const auto deadline = Clock::now() + kStackTimeLimit;
    auto running = [&] {
        return std::any_of(dumps.begin(), dumps.end(),
                           [](const StackDump& dump) { return dump.debugger > 0 && !Reaped(dump.debugger); });
    };
    ReapChildren();
    while (running() && WaitForSignal(watched, deadline) != 0)
        ReapChildren();
    for (StackDump& dump : dumps) {
        const bool finished = dump.debugger > 0 && Reaped(dump.debugger);
        if (dump.debugger > 0 && !finished) {
            kill(dump.debugger, SIGKILL);
            waitpid(dump.debugger, nullptr, 0);
        }
        std::fprintf(stderr, "\n=== process %d: %s\n", dump.process, CommandLine(dump.process).c_str());
        // gdb ends with 0 even when it could not attach (ptrace refused,
        // as Yama allows only ancestors): no frame printed is a failure.
        std::string output;
        if (dump.output) {
            std::rewind(dump.output);
            char chunk[4096];
            std::size_t n = 0;
            while ((n = std::fread(chunk, 1, sizeof(chunk), dump.output)) > 0)
                output.append(chunk, n);
            std::fclose(dump.output);
        }
        std::fwrite(output.data(), 1, output.size(), stderr);
        const bool told = finished && output.find("\n#0 ") != std::string::npos;
        if (!told) {
            std::fprintf(stderr, "(gdb %s; the kernel's view of its threads:)\n%s",
                         dump.debugger <= 0 ? "could not start"
                         : finished         ? "failed"
                                            : "did not finish in time",
                         ThreadStates(dump.process).c_str());
        }
    }
    std::fprintf(stderr, "=== end of stacks\n");
    std::fflush(stderr);
}

sigset_t WatchedSignals() {
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&watched, signal);
    return watched;
}

int PrintStacksOnly(const char* pidText) {
    char* end = nullptr;
    const long pid = std::strtol(pidText, &end, 10);
    if (*end != '\0' || pid <= 1) {
        std::fprintf(stderr, "lumora_test_watchdog --stacks: not a process id: %s\n", pidText);
        return 2;
    }
    const sigset_t watched = WatchedSignals();
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    std::fprintf(stderr, "\nstacks of every thread of process %ld and the processes it started:\n", pid);
    PrintStacks(static_cast<pid_t>(pid), watched);
    return 0;
}

// Kills the group and every process below this one, until none is left.
void KillTree(pid_t root) {
    for (int round = 0; round < 20; ++round) {
        kill(-root, SIGKILL);
        const std::vector<pid_t> tree = ProcessTree(root);
        for (pid_t pid : tree)
            kill(pid, SIGKILL);
        ReapChildren();
        if (tree.empty())
            break;
        usleep(50000);  // the kernel takes a moment to end a killed process
    }
    ReapChildren();
}

// Ends this process the way the test program ended.
[[noreturn]] void PassOn(int status) {
    if (WIFSIGNALED(status)) {
        const int number = WTERMSIG(status);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);  // the test's own core, if any, is the one wanted
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigaction(number, &standard, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, number);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(number);
    }
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--stacks") == 0)
        return PrintStacksOnly(argv[2]);
    char* end = nullptr;
    const long seconds = argc >= 3 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc < 3 || *end != '\0' || seconds <= 0) {
        std::fprintf(stderr, "usage: %s SECONDS PROGRAM [ARGUMENTS...] | --stacks PID\n", argv[0]);
        return 2;
    }

    // Signals are taken one by one in the loop below, never by a handler.
    const sigset_t watched = WatchedSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &watched, &previous);
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &previous);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[2], nullptr, &attributes, argv + 2, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], argv[2], std::strerror(spawned));
        return 127;
    }

    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const int signal = WaitForSignal(watched, deadline);
        if (signal == 0)
            break;
        if (signal == SIGCHLD) {
            ReapChildren();
            if (Reaped(child))
                PassOn(g_reaped[child]);
        } else {
            kill(-child, signal);
        }
    }

    std::fprintf(stderr, "\ntest timed out after %ld s; stacks of every thread of its processes:\n", seconds);
    PrintStacks(child, watched);
    std::fprintf(stderr, "killing the test's processes\n");
    KillTree(child);
    std::fprintf(stderr, "test killed after %ld s\n", seconds);
    return kTimedOutExitCode;
}
