/*
 * Keeps the calling thread's messages moving while a dialog waits: one method empties the queue,
 * another limits the next wait by the nearest timer, and destruction reposts a WM_QUIT that was
 * held back.
 */
#include "platform/display/x11/X11ModalPump.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/Clock.h"
#include "platform/window/Message.h"

namespace platform {

X11ModalPump::~X11ModalPump() {
    if (m_quit) {
        PostQuitMessage(m_quitCode);
    }
}

void X11ModalPump::HandleThreadMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Kept for the loop outside: the dialog ends only by the person's answer.
            m_quit = true;
            m_quitCode = static_cast<int>(msg.wParam);
            continue;
        }
        ProcessMessage(&msg);
    }
}

int X11ModalPump::WaitMs() const {
    std::uint64_t due = 0;
    if (!NextTimerDue(&due)) {
        return kTurnMs;
    }
    const std::uint64_t now = CurrentClock().TickMilliseconds();
    // With 4 ms left the wait is 4, with 500 it is 10.
    return due <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(due - now, kTurnMs));
}

}  // namespace platform
