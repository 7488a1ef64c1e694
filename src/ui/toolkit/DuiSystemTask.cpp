// Queuing control events and handing them to the main dialog.

#include <new>

#include "platform/window/Message.h"
#include "ui/toolkit/DuiSystem.h"

// Brings a control event to the main dialog's window in two stages: AddDuiActionTask puts it in
// the shared queue, and the queue's worker later calls PostTaskToMainDialog to send it on as a
// window message.
int DuiSystem::AddDuiActionTask(UINT controlId, UINT message, WPARAM wParam, LPARAM lParam,
                                const CString& controlName, const CString& action, CDuiObject* owner) {
    auto* task =
        new (std::nothrow) CDuiActionTask(owner, controlId, controlName, message, wParam, lParam, action);
    if (task == nullptr) {
        return 0;
    }
    task->SetPriority(DuiKit::IBaseTask::kDefaultPriority);
    CDuiTaskQueue& queue = Instance()->m_taskQueue;
    queue.Lock();
    // Kept in a local, since the worker may run and delete the task once the lock is released.
    const int sequence = queue.AddTask(task);
    queue.Unlock();
    if (queue.IsRunning()) {
        queue.WakeUp();
    }
    return sequence;
}

BOOL DuiSystem::PostTaskToMainDialog(DuiKit::IBaseTask* task, CDuiTaskQueue* queue) {
    HWND mainDialog = GetMainDialogHwnd();
    if (task == nullptr || mainDialog == nullptr) {
        return FALSE;
    }
    // Added before posting, as the dialog may run and release the task before PostMessageW
    // returns.
    task->AddRef();  // the message's reference
    if (!PostMessageW(mainDialog, DuiTaskMessage, reinterpret_cast<WPARAM>(task),
                      reinterpret_cast<LPARAM>(queue))) {
        task->Release();
        return FALSE;
    }
    return TRUE;
}
