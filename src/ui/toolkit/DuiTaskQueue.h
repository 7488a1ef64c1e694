#pragma once
// The toolkit's task queue: reference-counted tasks ordered by priority, a
// lock, an auto-reset wake-up event and one worker thread. A task marked for
// the UI thread (every action task) is posted by the worker to the main
// dialog with DuiTaskMessage, whose handler runs it through RunPostedTask;
// any other task runs on the worker itself.

#include <atomic>
#include <list>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/sync/CriticalSection.h"
#include "platform/window/WinUser.h"

class CDuiObject;
class CDuiTaskQueue;

// Posted to the main dialog: wParam the task, lParam the queue.
constexpr UINT DuiTaskMessage = WM_USER + 3;

// What TaskNotify is told about a task.
enum DuiTaskStatus {
    DuiTaskFailed = 1,   // TaskProcess returned 0
    DuiTaskDropped = 2,  // the queue stopped before the task ran
    DuiTaskDone = 3,     // TaskProcess returned non-zero
};

namespace DuiKit {

// A task of the queue. The count starts at 0; every holder (the queue, a
// posted message) adds one, and the holder that brings it back to 0 deletes
// the task. Counts change atomically: the worker and the UI thread drop
// references independently.
class IBaseTask {
public:
    static constexpr int kDefaultPriority = 0x10000;

    IBaseTask() = default;
    virtual ~IBaseTask() = default;
    IBaseTask(const IBaseTask&) = delete;
    IBaseTask& operator=(const IBaseTask&) = delete;

    virtual BOOL TaskProcess(CDuiTaskQueue* queue);
    virtual void TaskNotify(CDuiTaskQueue* queue, DuiTaskStatus status);

    // Both return the new count; Release deletes the task at 0.
    LONG AddRef();
    LONG Release();

    int GetSequence() const { return m_nSequence; }
    void SetSequence(int sequence) { m_nSequence = sequence; }
    // A smaller value runs earlier.
    int GetPriority() const { return m_nPriority; }
    void SetPriority(int priority) { m_nPriority = priority; }
    BOOL IsRunOnUiThread() const { return m_bRunOnUiThread; }
    void SetRunOnUiThread(BOOL runOnUiThread) { m_bRunOnUiThread = runOnUiThread; }

private:
    int m_nSequence = 0;  // 0 until queued
    int m_nPriority = kDefaultPriority;
    BOOL m_bRunOnUiThread = FALSE;
    std::atomic<LONG> m_lRefCount{0};
};

}  // namespace DuiKit

// One control event queued for the UI thread; its TaskProcess runs the
// action there through DuiSystem::ExecuteAction. The action and the name are
// copies made at queuing.
class CDuiActionTask : public DuiKit::IBaseTask {
public:
    CDuiActionTask(CDuiObject* owner, UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                   LPARAM lParam, const CString& action);
    ~CDuiActionTask() override = default;

    BOOL TaskProcess(CDuiTaskQueue* queue) override;

    CDuiObject* GetOwner() const { return m_pOwner; }
    // UI thread: the owner while its window still stands, else null (the
    // window closed, and the owner with it, before the task ran).
    CDuiObject* GetLiveOwner() const;
    UINT GetControlId() const { return m_uControlId; }
    const CString& GetControlName() const { return m_strControlName; }
    UINT GetControlMessage() const { return m_uMessage; }
    WPARAM GetWParam() const { return m_wParam; }
    LPARAM GetLParam() const { return m_lParam; }
    const CString& GetAction() const { return m_strAction; }

private:
    CDuiObject* m_pOwner;  // not owned; normally the dialog of the control, may be null
    HWND m_hOwnerWnd = nullptr;  // the owner's window when the event was queued
    UINT m_uControlId;
    CString m_strControlName;
    UINT m_uMessage;
    WPARAM m_wParam;
    LPARAM m_lParam;
    CString m_strAction;
};

class CDuiTaskQueue {
public:
    CDuiTaskQueue();
    // Stops a running worker and drops the tasks still listed.
    ~CDuiTaskQueue();
    CDuiTaskQueue(const CDuiTaskQueue&) = delete;
    CDuiTaskQueue& operator=(const CDuiTaskQueue&) = delete;

    // The lock that guards the list; AddTask expects the caller to hold it.
    void Lock();
    void Unlock();
    // Gives the task the next sequence number, adds the queue's reference and
    // inserts it behind every task of the same or a smaller priority value;
    // returns the sequence number, or 0 (nothing added) for a null task.
    int AddTask(DuiKit::IBaseTask* task);
    // Signals the wake-up event; the worker then drains the list.
    void WakeUp();

    // Whether a worker runs (UI thread, which alone starts and stops it).
    BOOL IsRunning() const { return m_hThread != INVALID_HANDLE_VALUE; }
    // FALSE, and nothing else, while a worker runs.
    BOOL Start(int threadPriority);
    // Asks the worker to end and waits up to the time-out, then for as long as
    // it takes (a worker blocked in its own wait wakes on the event at once);
    // the tasks still listed get TaskNotify(2) and lose the queue's
    // reference. FALSE when no worker runs.
    BOOL Stop(DWORD timeoutMs);

    // The worker.
    static DWORD ThreadProc(CDuiTaskQueue* queue);

private:
    class ScopedLock;

    DuiKit::IBaseTask* TakeFirstTask();
    void RunTask(DuiKit::IBaseTask* task);
    void DropTasks(std::list<DuiKit::IBaseTask*>& tasks);

    std::atomic<BOOL> m_bStop{FALSE};  // written by Stop, read by the worker
    int m_nNextSequence = 1;           // under the lock
    HANDLE m_hThread = INVALID_HANDLE_VALUE;
    HANDLE m_hWakeEvent = nullptr;
    std::list<DuiKit::IBaseTask*> m_listTasks;  // under the lock; each entry holds the queue's reference
    CRITICAL_SECTION m_lock{};
};

// The main dialog's handling of DuiTaskMessage: TaskProcess, TaskNotify with
// 3 or 1, then the message's reference is dropped; returns TaskProcess's
// result. With a null queue only the reference is dropped.
LRESULT RunPostedTask(WPARAM task, LPARAM queue);
