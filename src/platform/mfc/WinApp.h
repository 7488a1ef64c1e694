#pragma once
// MFC's CWinApp: the application object, the thread object of the thread
// that runs the user interface. One exists per process; the program's entry
// point calls AfxWinMain, which runs InitInstance and then either the message
// loop (Run) or, when InitInstance answers FALSE, ExitInstance at once.

#include "platform/mfc/Wnd.h"
#include "platform/string/String.h"
#include "platform/thread/WinThread.h"

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    // The exit code of the process: the WM_QUIT code that ended Run.
    int ExitInstance() override;
    // The message loop, until WM_QUIT (posted, among others, when the main
    // window is destroyed); then ExitInstance.
    int Run() override;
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
