/*
 * Builds the environment and argument arrays for child processes, waits for their end within a
 * limit, and puts the result into words. WaitForChild is the centre: EndChild and PrintStacksOf
 * both rely on it to kill and reap a child that overruns. Wait statuses keep the raw waitpid form
 * throughout, so DescribeEnd can take them apart.
 */
#include "support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace testsupport {

namespace {

// Reaps the child when it ended; its wait status.
std::optional<int> Reaped(pid_t pid) {
    int status = 0;
    pid_t got = 0;
    // With WNOHANG a running child gives 0, which ends the loop and yields nothing; only an
    // interrupted call is repeated.
    while ((got = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == pid)
        return status;
    return std::nullopt;
}

// SIGKILL cannot be caught or ignored, so the wait that follows may block; it also keeps the child
// from staying a zombie.
int Killed(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    for (const std::string& change : changes) {
        const std::size_t equals = change.find('=');
        const bool prefix = equals == std::string::npos && !change.empty() && change.back() == '*';
        // The equals sign is part of the name, so "PATH" removes "PATH=/bin" but not "PATHS=x". A
        // prefix such as "LC_*" loses its star and matches every entry starting with "LC_".
        const std::string name =
            prefix ? change.substr(0, change.size() - 1) : change.substr(0, equals) + "=";
        std::erase_if(environment, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        if (equals != std::string::npos)
            environment.push_back(change);
    }
    return environment;
}

// The pointers lead into the strings' own buffers, so the vector must outlive the array and stay
// unchanged while it is used.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds limit, AtBound atBound) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The end is an event on the process's descriptor; without one (an old
    // kernel) it is looked for every 20 ms.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    std::optional<int> status;
    // The child is looked for before the time is checked, so one that ended just at the limit is
    // still reported, and a limit of zero still gets one look.
    while (!(status = Reaped(pid))) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd end{handle, POLLIN, 0};
        if (handle >= 0)
            poll(&end, 1, static_cast<int>(left.count()));
        else
            poll(nullptr, 0, std::min<int>(20, static_cast<int>(left.count())));
    }
    if (handle >= 0)
        close(handle);
    // The status of the kill is dropped on purpose: an empty result tells the caller that the
    // limit passed.
    if (!status && atBound == AtBound::Kill)
        Killed(pid);
    return status;
}

void PrintStacksOf(pid_t pid) {
    const std::string target = std::to_string(pid);
    std::vector<std::string> arguments{LUMORA_TEST_WATCHDOG, "--stacks", target};
    std::vector<char*> argv = PointersTo(arguments);
    pid_t printer = -1;
    if (posix_spawn(&printer, LUMORA_TEST_WATCHDOG, nullptr, nullptr, argv.data(), environ) != 0)
        return;
    // Its debuggers are bounded to a minute together.
    WaitForChild(printer, std::chrono::seconds(90));
}

int EndChild(pid_t pid, std::chrono::milliseconds grace) {
    kill(pid, SIGTERM);
    // An empty result means that WaitForChild has already killed and reaped the child, so no
    // second kill is needed here.
    if (const std::optional<int> status = WaitForChild(pid, grace))
        return *status;
    return SIGKILL;  // as waitpid reports a child killed so
}

std::string DescribeEnd(const std::optional<int>& status) {
    // This comes first because the checks below dereference the optional.
    if (!status)
        return "did not end in time";
    if (WIFEXITED(*status))
        return "exited with code " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status))
        return "ended by signal " + std::to_string(WTERMSIG(*status)) + " (" + strsignal(WTERMSIG(*status)) +
               ")";
    return "wait status " + std::to_string(*status);
}

}  // namespace testsupport
