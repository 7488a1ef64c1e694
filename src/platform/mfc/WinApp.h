#pragma once
// MFC's CWinApp: the application object. One exists per process; the
// program's entry point calls AfxWinMain, which runs InitInstance and then
// either the message loop (Run) or, when InitInstance answers FALSE,
// ExitInstance at once.
//
// The thread classes (CWinThread) live with the other thread services; this
// application object runs the loop of the thread that calls AfxWinMain.

#include "platform/mfc/Wnd.h"
#include "platform/string/String.h"

class CWinApp {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The exit code of the process: the WM_QUIT code that ended Run.
    virtual int ExitInstance();
    // The message loop, until WM_QUIT (posted, among others, when the main
    // window is destroyed); then ExitInstance.
    virtual int Run();
    // Sees every message of every loop of the process before it is
    // dispatched; TRUE keeps it. The base offers it to the message's window
    // and its parents (owners for popups) up to the main window, then to the
    // main window.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Called when the loop has nothing to do; TRUE asks for another call.
    virtual BOOL OnIdle(LONG count);

    CWnd* GetMainWnd() const { return m_pMainWnd; }

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    DWORD m_nThreadID = 0;

protected:
    int m_exitCode = 0;

private:
    CString m_appName;
    CString m_commandLine;
    friend int AfxWinMain(int argc, char** argv);
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();

// Runs the application object: InitInstance, then Run or ExitInstance.
int AfxWinMain(int argc, char** argv);

// The system message box with the application's name as caption, owned by
// the main window.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
