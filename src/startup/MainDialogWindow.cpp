/*
 * Keeps one window handle under a mutex and posts while holding it, so a withdrawal waits for a
 * post under way and later posts fail.
 */
#include "startup/MainDialogWindow.h"

#include <mutex>

#include "platform/thread/Thread.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

std::mutex g_mainDialogLock;  // the published window; UI, timer and job threads
HWND g_hMainDialog = nullptr;

}  // namespace

void PublishMainDialogWindow(HWND window) {
    std::lock_guard lock(g_mainDialogLock);
    g_hMainDialog = window;
}

void WithdrawMainDialogWindow(HWND window) {
    std::lock_guard lock(g_mainDialogLock);
    // When a newer window has been published since, its handle stays; only the window that holds
    // the entry clears it.
    if (g_hMainDialog == window) {
        g_hMainDialog = nullptr;
    }
}

bool PostToMainDialogWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(g_mainDialogLock);
    return g_hMainDialog != nullptr && PostMessageW(g_hMainDialog, message, wParam, lParam) != FALSE;
}

HWND OwnMainDialogWindow() {
    std::lock_guard lock(g_mainDialogLock);
    return g_hMainDialog != nullptr &&
                   GetWindowThreadProcessId(g_hMainDialog, nullptr) == GetCurrentThreadId()
               ? g_hMainDialog
               : nullptr;
}
