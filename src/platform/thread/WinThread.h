#pragma once
// CWinThread: the thread object of the class library. A worker thread runs its
// thread procedure; a thread without one runs InitInstance and Run, which the
// application and UI-thread classes override. When the thread ends, the object
// deletes itself if m_bAutoDelete is set (the default), closing m_hThread.
// Whoever looks at the object after the thread may have ended creates it with
// CREATE_SUSPENDED, clears m_bAutoDelete and then calls ResumeThread.

#include "platform/base/WinDef.h"
#include "platform/thread/Thread.h"

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

class CWinThread {
public:
    CWinThread(AFX_THREADPROC threadProc, LPVOID parameter);
    virtual ~CWinThread();

    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
    DWORD ResumeThread();
    BOOL SetThreadPriority(int priority);
    int GetThreadPriority();
    operator HANDLE() const { return m_hThread; }

    // The body of a thread without a thread procedure: Run when InitInstance
    // succeeds, else ExitInstance; the result is the exit code.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    // Called on the thread as it ends.
    virtual void Delete();

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    LPVOID m_pThreadParams = nullptr;
    AFX_THREADPROC m_pfnThreadProc = nullptr;

protected:
    CWinThread();

private:
    DWORD ThreadBody();
};

// Starts a worker thread: created suspended, given its priority, then resumed
// unless `createFlags` holds CREATE_SUSPENDED. Null when it cannot start.
CWinThread* AfxBeginThread(AFX_THREADPROC threadProc, LPVOID parameter, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0,
                           LPSECURITY_ATTRIBUTES attributes = nullptr);
