#include "core/system/MainDialogWindow.h"

#include <mutex>

#include "platform/thread/Thread.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

std::mutex g_mainDialogLock;  // the published window; UI, timer, job and client threads
HWND g_hMainDialog = nullptr;

HWND PublishedMainDialog() {
    std::lock_guard lock(g_mainDialogLock);
    return g_hMainDialog;
}

}  // namespace

void PublishMainDialogWindow(HWND window) {
    std::lock_guard lock(g_mainDialogLock);
    g_hMainDialog = window;
}

void WithdrawMainDialogWindow(HWND window) {
    std::lock_guard lock(g_mainDialogLock);
    if (g_hMainDialog == window) {
        g_hMainDialog = nullptr;
    }
}

bool PostToMainDialogWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(g_mainDialogLock);
    return g_hMainDialog != nullptr && PostMessageW(g_hMainDialog, message, wParam, lParam) != FALSE;
}

MainDialogSend SendToMainDialogWindow(UINT message, WPARAM wParam, LPARAM lParam, UINT timeout,
                                      LRESULT& result) {
    // Not under the lock: the UI thread may be waiting for it to withdraw
    // the window while this thread waits for the UI thread's answer.
    const HWND window = PublishedMainDialog();
    if (window == nullptr) {
        return MainDialogSend::NotPublished;
    }
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeout, &answer) == 0) {
        return MainDialogSend::NoAnswer;
    }
    result = static_cast<LRESULT>(answer);
    return MainDialogSend::Answered;
}

HWND OwnMainDialogWindow() {
    const HWND window = PublishedMainDialog();
    return window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() ? window
                                                                                                  : nullptr;
}
