// The main dialog: the window that queued action tasks are posted to.

#include <atomic>

#include "ui/toolkit/DuiSystem.h"

namespace {

// Set by tests until dialogs register themselves; read by the task worker.
std::atomic<HWND> g_mainDialogHwnd{nullptr};

}  // namespace

HWND DuiSystem::GetMainDialogHwnd() {
    return g_mainDialogHwnd.load();
}

void DuiSystem::SetMainDialogHwndForTesting(HWND hwnd) {
    g_mainDialogHwnd.store(hwnd);
}
