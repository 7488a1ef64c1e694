#pragma once
// The main dialog's window (CQXMainDlg) as its UI thread publishes it: when
// the window is made, and withdrawn before the window goes (a display-mode
// switch makes a new one). The clock's timer thread and the product-tree
// reloads reach the main dialog only through this handle, never through the
// window object, and post only while it is published, so nothing of theirs
// reaches a window that is going.

#include "platform/window/WinUser.h"

// UI thread: the main dialog's own thread.
void PublishMainDialogWindow(HWND window);
// Withdraws the window when it is the one published. UI thread.
void WithdrawMainDialogWindow(HWND window);

// Posts to the published main dialog while it is published; false when none
// is or the post failed (a heap argument then stays the caller's). Any thread.
bool PostToMainDialogWindow(UINT message, WPARAM wParam, LPARAM lParam);
// The published main dialog when the calling thread is its own (which alone
// publishes and withdraws it, so the handle stays valid there); else null.
HWND OwnMainDialogWindow();
