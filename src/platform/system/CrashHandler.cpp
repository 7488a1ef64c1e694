#include "platform/system/CrashHandler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/thread/SignalStack.h"

extern char** environ;

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

int g_helperSocket = -1;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_crashTaken{false};
CrashRequest g_request;  // filled in the handler; static so nothing is allocated then
// The note: written under a flag the handler also takes, so that it never
// copies a half-written note (it leaves the note out when the flag is held).
char g_note[sizeof(CrashRequest::note)];
std::atomic<bool> g_noteBusy{false};
// The companion: woken through the first pipe, answers through the second.
std::atomic<int> g_companionWake{-1};
std::atomic<int> g_companionDone{-1};
std::atomic<bool> g_companionSet{false};

bool SendAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size != 0) {
        const ssize_t sent = send(fd, p, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        p += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool RecvAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size != 0) {
        const ssize_t got = recv(fd, p, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void FatalSignal(int signo, siginfo_t* info, void* context) {
    // One crash per process: a second crashing thread waits for the first
    // one's report, which ends the process.
    if (g_crashTaken.exchange(true)) {
        for (;;)
            pause();
    }
    const int savedErrno = errno;
    g_request.magic = kCrashRequestMagic;
    g_request.pid = static_cast<int32_t>(getpid());
    g_request.tid = static_cast<int32_t>(syscall(SYS_gettid));
    g_request.signo = signo;
    g_request.code = info != nullptr ? info->si_code : 0;
    g_request.faultAddress = info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    if (context != nullptr) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        for (int i = 0; i < 23; ++i)
            g_request.gregs[i] = uc->uc_mcontext.gregs[i];
        g_request.haveContext = true;
    }
    if (!g_noteBusy.exchange(true)) {
        for (size_t i = 0; i < sizeof g_note; ++i)
            g_request.note[i] = g_note[i];
        g_noteBusy = false;
    }
    // The companion's work runs while the helper reports.
    const int wake = g_companionWake.load();
    const int companionDone = g_companionDone.load();
    bool companionWoken = false;
    if (wake >= 0) {
        const char go = 1;
        companionWoken = write(wake, &go, 1) == 1;
    }
    if (g_helperSocket >= 0 && SendAll(g_helperSocket, &g_request, sizeof g_request)) {
        char done = 0;
        RecvAll(g_helperSocket, &done, 1);
    }
    if (companionWoken && companionDone >= 0) {
        pollfd ready{companionDone, POLLIN, 0};
        while (poll(&ready, 1, kCrashCompanionWaitMilliseconds) < 0 && errno == EINTR) {
        }
    }
    // Let the signal end the process as it would have without us.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signo, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signo);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    errno = savedErrno;
    syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), signo);
    _exit(128 + signo);
}

}  // namespace

bool InstallCrashHandler(std::string& error) {
    if (g_installed.exchange(true))
        return true;
    int pair[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        g_installed = false;
        return false;
    }
    // The helper gets its end as descriptor 3 of its own; ours stays close-on-exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    char exe[] = "/proc/self/exe";
    char arg0[] = "lumora-crash-helper";
    char arg1[64];
    std::snprintf(arg1, sizeof arg1, "%s", kCrashHelperArgument);
    char* argv[] = {arg0, arg1, nullptr};
    pid_t helper = 0;
    const int rc = posix_spawn(&helper, exe, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pair[1]);
    if (rc != 0) {
        close(pair[0]);
        error = std::string("cannot start the crash helper: ") + std::strerror(rc);
        g_installed = false;
        return false;
    }
    g_helperSocket = pair[0];
    // Where a security module limits tracing to ancestors, name the helper.
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(helper), 0, 0, 0);

    // The installing thread's own; the program's other threads get theirs
    // where they start.
    EnsureThreadSignalStack();
    struct sigaction action {};
    action.sa_sigaction = FatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signo : kFatalSignals)
        sigaddset(&action.sa_mask, signo);
    for (int signo : kFatalSignals)
        sigaction(signo, &action, nullptr);
    return true;
}

void SetCrashNote(const std::string& note) {
    while (g_noteBusy.exchange(true))
        std::this_thread::yield();
    const size_t size = std::min(note.size(), sizeof g_note - 1);
    std::memcpy(g_note, note.data(), size);
    g_note[size] = 0;
    g_noteBusy = false;
}

bool SetCrashCompanion(std::function<void()> work) {
    if (g_companionSet.exchange(true))
        return true;
    int wake[2] = {-1, -1};
    int done[2] = {-1, -1};
    if (pipe2(wake, O_CLOEXEC) != 0)
        return false;
    if (pipe2(done, O_CLOEXEC) != 0) {
        close(wake[0]);
        close(wake[1]);
        return false;
    }
    try {
        std::thread([work = std::move(work), in = wake[0], out = done[1]] {
            EnsureThreadSignalStack();
            char go = 0;
            for (;;) {
                const ssize_t got = read(in, &go, 1);
                if (got == 1)
                    break;
                if (got < 0 && errno == EINTR)
                    continue;
                return;  // nobody will ever wake us
            }
            work();
            const char finished = 1;
            [[maybe_unused]] const ssize_t sent = write(out, &finished, 1);
        }).detach();
    } catch (const std::system_error&) {
        for (int fd : {wake[0], wake[1], done[0], done[1]})
            close(fd);
        return false;
    }
    g_companionDone = done[0];
    g_companionWake = wake[1];
    return true;
}

bool IsCrashHelperInvocation(int argc, char** argv) {
    return argc >= 2 && argv[1] != nullptr && std::strcmp(argv[1], kCrashHelperArgument) == 0;
}

int RunCrashHelper(int /*argc*/, char** /*argv*/, const CrashReporter& reporter) {
    constexpr int socket = 3;
    // Stay out of the terminal's way: the parent's Ctrl+C is not ours.
    signal(SIGINT, SIG_IGN);
    CrashRequest request;
    if (!RecvAll(socket, &request, sizeof request) || request.magic != kCrashRequestMagic)
        return 0;
    const pid_t parent = getppid();
    if (request.pid != parent)
        return 1;  // only the process that started us
    reporter(parent, request);
    const char done = 1;
    SendAll(socket, &done, 1);
    return 0;
}

}  // namespace platform
