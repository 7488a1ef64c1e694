#include "support/XvfbServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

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

bool XvfbServer::Start(const std::string& program, int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int number = 90; number < 140; ++number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) {
            continue;
        }
        const std::string display = ":" + std::to_string(number);
        // -noreset: the server would otherwise reset, refusing connections for
        // a moment, whenever its last client (the probe below) leaves.
        std::vector<std::string> args{program, display, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            return false;
        }
        for (int waited = 0; waited < 2000; ++waited) {  // up to 20 s
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;  // it gave up (the number was taken): try the next
                break;
            }
            if (std::filesystem::exists(socket)) {
                if (::Display* probe = XOpenDisplay(display.c_str())) {
                    XCloseDisplay(probe);
                    m_pid = pid;
                    m_name = display;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    return false;
}

XvfbServer::~XvfbServer() {
    if (m_pid) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        worst = std::max(worst,
                         std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

}  // namespace testsupport
