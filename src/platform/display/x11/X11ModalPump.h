#pragma once
// The message handling of a desktop dialog's modal loop (the message box,
// the file chooser): while the dialog waits for the person, the calling
// thread's own windows keep painting and its timers, posts and sends keep
// running, as in any modal loop of the window layer. A WM_QUIT taken
// meanwhile is put back when the dialog has ended, for the loop outside.

namespace platform {

class X11ModalPump {
public:
    // How long a dialog waits on its own events before it looks at the
    // thread's messages again.
    static constexpr int kTurnMs = 10;

    X11ModalPump() = default;
    ~X11ModalPump();
    X11ModalPump(const X11ModalPump&) = delete;
    X11ModalPump& operator=(const X11ModalPump&) = delete;

    // Handles every message waiting for the calling thread.
    void HandleThreadMessages();
    // How long the dialog may wait for its own events: kTurnMs, or less when
    // a timer of the thread is due sooner.
    int WaitMs() const;

private:
    bool m_quit = false;
    int m_quitCode = 0;
};

}  // namespace platform
