/*
 * Keeps the application object and drives the program from start to exit. The constructor
 * registers the object in g_app, which the Afx getters read, so it must exist before AfxWinMain
 * runs; otherwise that returns -1. Run then alternates idle calls and message pumping until
 * WM_QUIT, whose code ExitInstance returns.
 */
#include "platform/mfc/WinApp.h"

#include "platform/string/Encoding.h"
#include "platform/window/MessageBox.h"

namespace {

CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp(LPCTSTR appName) {
    m_appName = appName ? appName : L"lumora";
    m_pszAppName = m_appName.GetString();
    m_pszExeName = L"lumora";
    m_lpCmdLine = m_commandLine.GetBuffer();
    m_bAutoDelete = FALSE;  // the application object is a static of the program
    g_app = this;
}

CWinApp::~CWinApp() {
    // Another object may have registered itself since; its entry must stay.
    if (g_app == this) {
        g_app = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return m_exitCode;
}

BOOL CWinApp::OnIdle(LONG) {
    return FALSE;
}

int CWinApp::Run() {
    for (;;) {
        MSG peeked;
        LONG idleCount = 0;
        // Counts 0, 1, 2, ... are handed to OnIdle while the queue stays empty and it answers
        // TRUE. After FALSE, AfxPumpMessage waits for the next message, and the count starts
        // again.
        while (!PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
        }
        if (!AfxPumpMessage()) {
            m_exitCode = static_cast<int>(AfxLastPumpedMessage().wParam);
            return ExitInstance();
        }
    }
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    const HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(main, msg)) {
        return TRUE;
    }
    // A message of another top-level window (a modeless dialog): the main
    // window has the last word.
    if (m_pMainWnd && msg->hwnd && ::IsWindow(main)) {
        CWnd* window = CWnd::FromHandle(msg->hwnd);
        // GetTopLevelParent climbs through owners too, so this concerns windows whose chain does
        // not end at the main window.
        if (window && window->GetTopLevelParent() != m_pMainWnd) {
            return m_pMainWnd->PreTranslateMessage(msg);
        }
    }
    return FALSE;
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    return g_app ? g_app->m_hInstance : nullptr;
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) {
        return -1;
    }
    app->m_nThreadID = platform::CurrentThreadId();
    // The command line after the program name, as one text.
    std::wstring commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += L' ';
        }
        commandLine += platform::FromUtf8(argv[i]);
    }
    app->m_commandLine = commandLine.c_str();
    // The assignment may have moved the text, so the pointer taken in the constructor is renewed.
    app->m_lpCmdLine = app->m_commandLine.GetBuffer();
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) {
            app->m_pMainWnd->DestroyWindow();
        }
        return app->ExitInstance();
    }
    return app->Run();
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
    CWnd* main = AfxGetMainWnd();
    const LPCTSTR caption = AfxGetApp() ? AfxGetApp()->m_pszAppName : L"lumora";
    return MessageBoxW(main ? main->m_hWnd : nullptr, text, caption, type);
}
