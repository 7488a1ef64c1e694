// The main dialog's window: where queued action tasks and hand-offs are
// posted. Kept in an atomic, so that the task worker and the hand-off
// watcher can read it while the UI thread changes the registry.

#include <atomic>

#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

std::atomic<HWND> g_mainDialogHwnd{nullptr};

}  // namespace

HWND DuiSystem::GetMainDialogHwnd() {
    return g_mainDialogHwnd.load();
}

void DuiSystem::RefreshMainDialogHwnd() {
    CDlgBase* main = GetDuiDialog(0);
    g_mainDialogHwnd.store(main != nullptr ? main->GetSafeHwnd() : nullptr);
}

void DuiSystem::ClearMainDialogHwnd() {
    g_mainDialogHwnd.store(nullptr);
}

void DuiSystem::SetMainDialogHwndForTesting(HWND hwnd) {
    g_mainDialogHwnd.store(hwnd);
}
