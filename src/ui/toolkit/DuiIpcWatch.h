#pragma once
// The watcher of the running instance's hand-off socket: a thread that waits
// for a second instance's connection and posts the registered hand-off
// message to the main dialog, then waits until the main dialog has taken the
// block (or until it is told to stop).

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/window/Message.h"
#include "ui/toolkit/DuiIpcReceiver.h"
#include "ui/toolkit/DuiSystem.h"

// How often the watcher looks again for a main dialog to tell.
constexpr int kNoMainDialogRetryMs = 250;

// The listening socket, the watcher thread and the pipe that wakes it (to
// resume after the main dialog took a block, or to stop).
struct DuiIpcWatch {
    DuiIpcReceiver receiver;
    std::thread thread;
    int wake[2] = {-1, -1};
    std::atomic<bool> stop{false};
    std::atomic<bool> pending{false};
    UINT message = 0;
    WPARAM appId = 0;

    void Wake() const {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(wake[1], &byte, 1);
    }
    void Drain() const {
        char bytes[64];
        while (read(wake[0], bytes, sizeof(bytes)) > 0) {
        }
    }
    // Waits for the descriptors; true when the wake pipe was readable.
    bool Wait(bool withListener, int timeoutMs) const {
        pollfd watch[2] = {{wake[0], POLLIN, 0}, {receiver.Descriptor(), POLLIN, 0}};
        int ready = -1;
        do {
            ready = poll(watch, withListener ? 2 : 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready > 0 && (watch[0].revents & POLLIN)) {
            Drain();
            return true;
        }
        return false;
    }
    void Run() {
        while (!stop.load()) {
            if (pending.load()) {
                Wait(false, -1);
                continue;
            }
            if (Wait(true, -1) || stop.load()) {
                continue;
            }
            const HWND main = DuiSystem::GetMainDialogHwnd();
            if (main == nullptr) {
                Wait(false, kNoMainDialogRetryMs);
                continue;
            }
            pending.store(true);
            if (!PostMessageW(main, message, appId, 0)) {
                pending.store(false);
                Wait(false, kNoMainDialogRetryMs);
            }
        }
    }
};

