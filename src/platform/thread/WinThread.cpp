/*
 * Runs a CWinThread object's body on a thread from StartThread. CreateThread starts it suspended
 * and resumes it on request; ThreadBody then calls the procedure or the virtual methods, and
 * finally Delete, which may destroy the object. After the resume, the starting side can therefore
 * rely on the object only if m_bAutoDelete was cleared.
 */
#include "platform/thread/WinThread.h"

#include "platform/sync/KernelObject.h"

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC threadProc, LPVOID parameter)
    : m_pThreadParams(parameter), m_pfnThreadProc(threadProc) {}

CWinThread::~CWinThread() {
    // Closing the handle does not stop the thread, which holds its own reference to its state.
    if (m_hThread) {
        CloseHandle(m_hThread);
    }
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES) {
    // Always started suspended, so that the handle and id are in place before
    // the thread can end and delete this object.
    m_hThread = platform::StartThread([this] { return ThreadBody(); }, stackSize, true, &m_nThreadID);
    if (!m_hThread) {
        return FALSE;
    }
    if (!(createFlags & CREATE_SUSPENDED)) {
        ::ResumeThread(m_hThread);
    }
    return TRUE;
}

DWORD CWinThread::ThreadBody() {
    DWORD result = 0;
    if (m_pfnThreadProc) {
        result = m_pfnThreadProc(m_pThreadParams);
    } else {
        result = static_cast<DWORD>(InitInstance() ? Run() : ExitInstance());
    }
    // The object may be gone after this call, so the result is kept in a local and no member is
    // touched afterwards.
    Delete();
    return result;
}

DWORD CWinThread::ResumeThread() {
    return ::ResumeThread(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int priority) {
    return ::SetThreadPriority(m_hThread, priority);
}

int CWinThread::GetThreadPriority() {
    return ::GetThreadPriority(m_hThread);
}

BOOL CWinThread::InitInstance() {
    return FALSE;
}

int CWinThread::Run() {
    return ExitInstance();
}

int CWinThread::ExitInstance() {
    return 0;
}

void CWinThread::Delete() {
    if (m_bAutoDelete) {
        delete this;
    }
}

CWinThread* AfxBeginThread(AFX_THREADPROC threadProc, LPVOID parameter, int priority, UINT stackSize,
                           DWORD createFlags, LPSECURITY_ATTRIBUTES attributes) {
    if (!threadProc) {
        return nullptr;
    }
    auto* thread = new CWinThread(threadProc, parameter);
    // Suspended in any case, so that the priority can be set before the thread is able to delete
    // the object.
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, attributes)) {
        // The body never ran, so nothing else deletes the object.
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(createFlags & CREATE_SUSPENDED)) {
        thread->ResumeThread();
    }
    return thread;
}
