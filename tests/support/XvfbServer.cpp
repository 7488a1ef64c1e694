/*
 * Runs a private Xvfb for a test and pumps the test's messages while it waits. Start spawns the
 * server, reads the display number it reports through a pipe, builds the name from it and then
 * probes until a connection opens. SetKeyboardLayout needs that name, so it fails before Start has
 * set it. The destructor ends the server.
 */
#include "support/XvfbServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "platform/window/Message.h"
#include "support/ChildProcess.h"

extern char** environ;

namespace testsupport {

std::string FindXvfb() {
    for (const char* path : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

std::string FindSetXkbMap() {
    for (const char* path : {"/usr/bin/setxkbmap", "/usr/local/bin/setxkbmap"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

bool XvfbServer::SetKeyboardLayout(const std::string& layout) const {
    const std::string program = FindSetXkbMap();
    if (program.empty() || m_name.empty()) {
        return false;
    }
    std::vector<std::string> args{program, "-display", m_name, layout};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // null added below ends the list.
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    // setxkbmap returns once the server took the new keyboard description.
    const std::optional<int> status = WaitForChild(pid, std::chrono::seconds(30));
    // No status, an end by a signal and a nonzero exit code all count as failure.
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The server picks a free display number itself and writes it to a pipe
// (-displayfd): tests started in parallel never race for the same number.
bool XvfbServer::Start(const std::string& program, int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int channel[2] = {-1, -1};
    if (pipe(channel) != 0) {
        return false;
    }
    constexpr int kChildFd = 3;
    // -noreset: the server would otherwise reset, refusing connections for a
    // moment, whenever its last client (the probe below) leaves.
    std::vector<std::string> args{program, "-displayfd", std::to_string(kChildFd), "-screen", "0", screen,
                                  "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: the pipe's read end may itself be descriptor 3. With the pipe on 3 and 4,
    // 3 is closed and 4 is then copied to it; the other way round, the close would take away the
    // copy.
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_adddup2(&actions, channel[1], kChildFd);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read below would never report that the server
    // ended.
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        return false;
    }
    // The number arrives as "<n>\n" once the server listens (up to 20 s).
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The newline marks the number as whole: "12\n" may arrive as "1" and "2\n", and "1" alone
    // would name another display.
    while (std::chrono::steady_clock::now() < deadline && (number.empty() || number.back() != '\n')) {
        pollfd ready{channel[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char text[16];
        const ssize_t got = read(channel[0], text, sizeof text);
        if (got <= 0) {
            break;  // the server ended
        }
        number.append(text, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    if (number.empty() || number.back() != '\n') {
        // m_pid is not set yet, so the destructor would not end this child.
        EndChild(pid);
        return false;
    }
    // From here on the destructor ends the server, even if the probing below fails.
    m_pid = pid;
    // Drops the newline: "99\n" becomes ":99".
    m_name = ":" + number.substr(0, number.size() - 1);
    // 2000 sleeps of 10 ms, on top of the time spent waiting for the number.
    for (int waited = 0; waited < 2000; ++waited) {  // up to 20 s
        if (::Display* probe = XOpenDisplay(m_name.c_str())) {
            XCloseDisplay(probe);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

XvfbServer::~XvfbServer() {
    if (m_pid) {
        EndChild(m_pid);
    }
}

// Compares the bytes at shifts 0, 8 and 16 and ignores the top one: 0xFF102030 and 0x00142018
// differ by 24, 0 and 4, which gives 24. The casts to int keep a negative difference from
// wrapping.
int ChannelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        worst = std::max(worst,
                         std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps before each check, so messages are handled at least once even if the condition already
// holds. The deadline is looked at only between rounds; a slow handler can overrun it.
bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        Pump();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace testsupport
