#pragma once
// The main dialog's window (CQXMainDlg) as its UI thread publishes it: when
// the window is made, and withdrawn before the window goes (a display-mode
// switch makes a new one). The clock's timer thread, the product-tree
// reloads, the portfolio jobs and the behaviour-analysis client reach the
// main dialog only through this handle, never through the window object,
// which the UI thread deletes on a switch; they post only while it is
// published, so nothing of theirs reaches a window that is going, and a
// message sent to one that went meanwhile is refused.

#include "platform/window/WinUser.h"

// UI thread: the main dialog's own thread.
void PublishMainDialogWindow(HWND window);
// Withdraws the window when it is the one published. UI thread.
void WithdrawMainDialogWindow(HWND window);

// Posts to the published main dialog while it is published; false when none
// is or the post failed (a heap argument then stays the caller's). Any thread.
bool PostToMainDialogWindow(UINT message, WPARAM wParam, LPARAM lParam);

// What a message sent to the published main dialog came to.
enum class MainDialogSend {
    NotPublished,  // no main dialog was published
    NoAnswer,      // it went meanwhile, or did not answer in time
    Answered,
};
// Sends to the published main dialog and waits at most `timeout` ms for its
// answer, which goes to `result`. The handle is taken while published and
// the message sent once the publication lock is let go, so that the UI
// thread, which withdraws the window under that lock, never waits for a
// sender that waits for it. On the dialog's own thread the window procedure
// runs at once. Any thread.
MainDialogSend SendToMainDialogWindow(UINT message, WPARAM wParam, LPARAM lParam, UINT timeout,
                                      LRESULT& result);

// The published main dialog when the calling thread is its own (which alone
// publishes and withdraws it, so the handle stays valid there); else null.
HWND OwnMainDialogWindow();
