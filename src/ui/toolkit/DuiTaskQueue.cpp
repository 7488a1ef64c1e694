#include "ui/toolkit/DuiTaskQueue.h"

#include <iterator>

#include "platform/mfc/Wnd.h"
#include "ui/toolkit/DuiObject.h"
#include "platform/sync/Event.h"
#include "platform/sync/KernelObject.h"
#include "platform/sync/WaitableObject.h"
#include "platform/thread/Thread.h"
#include "ui/toolkit/DuiSystem.h"

namespace DuiKit {

BOOL IBaseTask::TaskProcess(CDuiTaskQueue*) {
    return FALSE;
}

void IBaseTask::TaskNotify(CDuiTaskQueue*, DuiTaskStatus) {}

LONG IBaseTask::AddRef() {
    return m_lRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

LONG IBaseTask::Release() {
    const LONG count = m_lRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) {
        delete this;
    }
    return count;
}

}  // namespace DuiKit

CDuiActionTask::CDuiActionTask(CDuiObject* owner, UINT controlId, const CString& controlName, UINT message,
                               WPARAM wParam, LPARAM lParam, const CString& action)
    : m_pOwner(owner),
      m_uControlId(controlId),
      m_strControlName(controlName),
      m_uMessage(message),
      m_wParam(wParam),
      m_lParam(lParam),
      m_strAction(action) {
    SetRunOnUiThread(TRUE);
    if (auto* window = dynamic_cast<CWnd*>(owner)) {
        m_hOwnerWnd = window->m_hWnd;
    }
}

CDuiObject* CDuiActionTask::GetLiveOwner() const {
    if (m_pOwner == nullptr || m_hOwnerWnd == nullptr) {
        return nullptr;
    }
    CWnd* window = CWnd::FromHandlePermanent(m_hOwnerWnd);
    return window != nullptr && dynamic_cast<CDuiObject*>(window) == m_pOwner ? m_pOwner : nullptr;
}

BOOL CDuiActionTask::TaskProcess(CDuiTaskQueue*) {
    DuiSystem::ExecuteAction(this);
    return TRUE;
}

class CDuiTaskQueue::ScopedLock {
public:
    explicit ScopedLock(CDuiTaskQueue& queue) : m_queue(queue) { m_queue.Lock(); }
    ~ScopedLock() { m_queue.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CDuiTaskQueue& m_queue;
};

CDuiTaskQueue::CDuiTaskQueue() {
    InitializeCriticalSection(&m_lock);
    m_hWakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CDuiTaskQueue::~CDuiTaskQueue() {
    Stop(INFINITE);
    // Tasks queued while no worker ran would otherwise never be released.
    std::list<DuiKit::IBaseTask*> left;
    {
        ScopedLock lock(*this);
        left.swap(m_listTasks);
    }
    DropTasks(left);
    if (m_hWakeEvent != nullptr) {
        CloseHandle(m_hWakeEvent);
    }
    DeleteCriticalSection(&m_lock);
}

void CDuiTaskQueue::Lock() {
    EnterCriticalSection(&m_lock);
}

void CDuiTaskQueue::Unlock() {
    LeaveCriticalSection(&m_lock);
}

int CDuiTaskQueue::AddTask(DuiKit::IBaseTask* task) {
    if (task == nullptr) {
        return 0;
    }
    task->SetSequence(m_nNextSequence++);
    task->AddRef();
    // Appended at the back, then moved forward past every task with a larger
    // priority value: the list stays sorted and equal priorities keep their
    // arrival order.
    auto position = m_listTasks.end();
    while (position != m_listTasks.begin() && (*std::prev(position))->GetPriority() > task->GetPriority()) {
        --position;
    }
    m_listTasks.insert(position, task);
    return task->GetSequence();
}

void CDuiTaskQueue::WakeUp() {
    SetEvent(m_hWakeEvent);
}

BOOL CDuiTaskQueue::Start(int threadPriority) {
    if (IsRunning()) {
        return FALSE;
    }
    HANDLE thread = platform::StartThread([this] { return ThreadProc(this); }, 0, true, nullptr);
    if (thread == nullptr) {
        DuiSystem::LogEvent(DuiLogger::LevelError,
                            L"CDuiTaskQueue::Start could not create the worker thread");
        return FALSE;
    }
    SetThreadPriority(thread, threadPriority);
    ResumeThread(thread);
    m_hThread = thread;
    return TRUE;
}

BOOL CDuiTaskQueue::Stop(DWORD timeoutMs) {
    if (!IsRunning()) {
        return FALSE;
    }
    // 1. The flag first, then the event: the worker tests the flag after
    // every wake-up.
    m_bStop = TRUE;
    WakeUp();
    // 2. A worker still busy after the time-out is asked to stop and waited
    // for; it is never killed, since a task may be half done.
    if (WaitForSingleObject(m_hThread, timeoutMs) != WAIT_OBJECT_0) {
        TerminateThread(m_hThread, 0);
        WaitForSingleObject(m_hThread, INFINITE);
    }
    // 3.
    CloseHandle(m_hThread);
    // 4. and 5.
    std::list<DuiKit::IBaseTask*> left;
    {
        ScopedLock lock(*this);
        left.swap(m_listTasks);
    }
    DropTasks(left);
    // 6.
    {
        ScopedLock lock(*this);
        m_nNextSequence = 1;
    }
    m_bStop = FALSE;
    m_hThread = INVALID_HANDLE_VALUE;
    return TRUE;
}

void CDuiTaskQueue::DropTasks(std::list<DuiKit::IBaseTask*>& tasks) {
    for (DuiKit::IBaseTask* task : tasks) {
        task->TaskNotify(this, DuiTaskDropped);
        task->Release();
    }
    tasks.clear();
}

DuiKit::IBaseTask* CDuiTaskQueue::TakeFirstTask() {
    ScopedLock lock(*this);
    if (m_listTasks.empty()) {
        return nullptr;
    }
    DuiKit::IBaseTask* task = m_listTasks.front();
    m_listTasks.pop_front();
    return task;
}

void CDuiTaskQueue::RunTask(DuiKit::IBaseTask* task) {
    if (task->IsRunOnUiThread()) {
        // The posted message takes its own reference; without a main dialog
        // the task is dropped unrun.
        DuiSystem::PostTaskToMainDialog(task, this);
        return;
    }
    const BOOL done = task->TaskProcess(this);
    task->TaskNotify(this, done ? DuiTaskDone : DuiTaskFailed);
}

DWORD CDuiTaskQueue::ThreadProc(CDuiTaskQueue* queue) {
    for (;;) {
        // 1. and 2.
        WaitForSingleObject(queue->m_hWakeEvent, INFINITE);
        if (queue->m_bStop) {
            return 0;
        }
        // 3. to 6.: drain the list, leaving early when a stop was asked for.
        while (DuiKit::IBaseTask* task = queue->TakeFirstTask()) {
            queue->RunTask(task);
            task->Release();  // the reference the queue held
            if (queue->m_bStop) {
                break;
            }
        }
    }
}

LRESULT RunPostedTask(WPARAM taskParameter, LPARAM queueParameter) {
    auto* task = reinterpret_cast<DuiKit::IBaseTask*>(taskParameter);
    auto* queue = reinterpret_cast<CDuiTaskQueue*>(queueParameter);
    if (task == nullptr) {
        return 0;
    }
    BOOL result = FALSE;
    if (queue != nullptr) {
        result = task->TaskProcess(queue);
        task->TaskNotify(queue, result ? DuiTaskDone : DuiTaskFailed);
    }
    task->Release();  // the message's reference
    return result;
}
