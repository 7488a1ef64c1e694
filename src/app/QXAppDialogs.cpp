// The start-up dialogs (update window, agreement, billboard, login) and the
// main-window loop with its display modes.

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "app/UsageTimeLog.h"
#include "core/centres/ColorCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "core/system/SystemInfo.h"
#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/profile/Profile.h"
#include "platform/string/Numeric.h"
#include "platform/sync/WaitableObject.h"
#include "platform/system/VersionInfo.h"
#include "platform/thread/Thread.h"
#include "platform/thread/WinThread.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/window/MessageBox.h"
#include "startup/RZB.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

// Upper limit on how long the login window holds for the reachability probes; the wait ends sooner
// when their thread does.
constexpr DWORD kNetworkCheckWaitMilliseconds = 5000;

// A missing file or key gives "0", so a first start opens in mode 0.
CString ReadModeText(const CString& file) {
    // One element more than the 2048 passed to the reader, so the text stays terminated even when
    // the value fills the buffer.
    std::vector<WCHAR> buffer(2049, L'\0');
    GetPrivateProfileStringW(L"dialog", L"mode", L"0", buffer.data(), 2048, file);
    return CString(buffer.data());
}

}  // namespace

namespace {

// The server's uid and the typed account name files: only a plain, bounded
// text may, so that neither can lead a name out of its folder.
bool IsPlainFileKey(const CString& key) {
    // An empty key passes this test, so callers that need a name check for emptiness themselves. A
    // key such as "..\x" fails at its first character.
    constexpr int kMaxKeyLength = 64;
    if (key.GetLength() > kMaxKeyLength) {
        return false;
    }
    for (int i = 0; i < key.GetLength(); ++i) {
        const wchar_t c = key[i];
        // Plain ASCII ranges rather than a locale-aware letter test, so the accepted set is the
        // same on every system.
        const bool plain = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                           c == L'_' || c == L'-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The key is the uid when it is plain and not empty, otherwise "W", the product id and the login
// name. With uid "A1234567" and product "VRX" the current name is "\WVRX34567_dialog_mode.ini" and
// the old one "\A1234567_dialog_mode.ini".
DisplayModeFileNames MakeDisplayModeFileNames(const CString& folder, const CString& userId,
                                              const CString& productId, const CString& loginId) {
    CString userKey = IsPlainFileKey(userId) ? userId : CString();
    if (userKey.IsEmpty()) {
        // A login name that is not plain is dropped, leaving "W" and the product id. Product "VRX"
        // with login "bob" gives "WVRXbob".
        userKey.Format(L"W%s%s", productId, IsPlainFileKey(loginId) ? loginId.GetString() : L"");
    }
    DisplayModeFileNames names;
    CString name;
    name.Format(L"\\W%s%s_dialog_mode.ini", productId, userKey.Right(5));
    names.current = folder + name;
    name.Format(L"\\%s_dialog_mode.ini", userKey);
    names.old = folder + name;
    return names;
}

// Any mode other than 1 and 2, including a number from a hand-edited file, gives the empty name,
// which stands for the main dialog's default layout.
CString MainLayoutOfMode(int mode) {
    switch (mode) {
        case 1:
            return L"dlg_main_single_line";
        case 2:
            return L"dlg_main_lite";
        default:
            return CString();
    }
}

// Whether the layout is named in the package and reads as a dialog.
static bool IsDialogLayoutReadable(const CString& layout) {
    DuiSystem* ui = DuiSystem::Instance();
    if (ui == nullptr) {
        return false;
    }
    const CString file = ui->ResolveDialogXml(layout);
    DuiXmlDocument document;
    // The resolved layout is either the XML text itself, recognised by its first five characters,
    // or a file name for the toolkit to load. The parsed document serves only this test and is
    // dropped afterwards.
    const bool loaded = file.Left(5) == L"<?xml" ? static_cast<bool>(document.LoadText(file))
                                                 : !file.IsEmpty() && ui->LoadXmlFile(document, file);
    return loaded && document.Child(L"dlg").IsValid();
}

// Logs the layout, tells the user and sets the exit code. It does not end the program; the caller
// still has to return its own failure value.
void CQXApp::ReportBrokenLayout(const CString& layout) {
    CString line;
    line.Format(L"window %s could not be made: %s is damaged or incomplete", layout.GetString(),
                m_strPackage.GetString());
    WriteLog(line, LogError);
    CString text;
    text.Format(L"程式檔案 %s 損毀或不完整，無法開啟視窗(%s)。\n請重新安裝程式。", m_strPackage.GetString(),
                layout.GetString());
    // The system's box: the package that would draw the toolkit's is the broken one.
    ::MessageBoxW(nullptr, text, L"訊息通知", MB_OK | MB_ICONERROR);
    m_nFailureExitCode = kBrokenPackageExitCode;
}

void CQXApp::ReportBrokenPackage() {
    CString path;
    path.Format(L"%s\\%s", m_strBaseFolder.GetString(), m_strPackage.GetString());
    std::error_code error;
    // The overload with an error code does not throw, so a missing or unreachable file simply
    // reads as not present. The result only picks the wording of the log line; the user sees the
    // same text either way.
    const bool present = std::filesystem::is_regular_file(platform::ResolvePath(path), error);
    CString line;
    line.Format(L"resource package %s could not be read: %s", m_strPackage.GetString(),
                present ? L"not a package, or damaged or incomplete" : L"missing");
    WriteLog(line, LogError);
    CString text;
    text.Format(L"程式檔案 %s 損毀或不完整，無法載入程式畫面。\n請重新安裝程式。", m_strPackage.GetString());
    // The system's box: the toolkit's would be drawn from the broken package.
    ::MessageBoxW(nullptr, text, L"訊息通知", MB_OK | MB_ICONERROR);
    m_nFailureExitCode = kBrokenPackageExitCode;
}

// Shared path of the update window, the agreement and the billboard. It takes over the handler: on
// failure it is deleted here, otherwise it is registered with the toolkit and removed after the
// modal loop. The result is 1 only when the dialog ends with 1; a broken layout and any other
// ending both give 0.
int CQXApp::RunHandlerDialog(const CString& layout, CDuiHandler* handler, CDlgBase** running) {
    // The layout is tested first so that a damaged one is reported instead of being handed to the
    // toolkit's builder.
    CDlgBase* dialog = IsDialogLayoutReadable(layout)
                           ? DuiSystem::CreateDuiDialog(layout, nullptr, CString(), TRUE)
                           : nullptr;
    if (dialog == nullptr) {
        delete handler;
        ReportBrokenLayout(layout);
        return 0;
    }
    // The handler must know its dialog and be registered before DoModal, because the whole life of
    // the window passes inside that call.
    handler->SetDuiObject(dialog);
    DuiSystem::RegisterDuiHandler(dialog, handler, CString(), FALSE);
    // The caller's pointer is set only while the modal loop runs and is cleared afterwards, so
    // code reached from the loop can find the window and later code finds null.
    if (running) {
        *running = dialog;
    }
    const INT_PTR result = dialog->DoModal();
    DuiSystem::RemoveDuiDialog(dialog);
    DuiSystem::RemoveDuiHandler(handler);
    if (running) {
        *running = nullptr;
    }
    return result == 1 ? 1 : 0;
}

// An empty seam gives 0, the same result as an update window that did not end with 1.
int CQXApp::RunPatchDialog() {
    const auto& create = GetStartupSeams().createPatchHandler;
    if (!create) {
        LogEmptySeam(L"update window");
        return 0;
    }
    return RunHandlerDialog(L"dlg_patch", create(GetProductVersion(nullptr)), nullptr);
}

int CQXApp::RunRiskDisclosureDialog() {
    const auto& create = GetStartupSeams().createLicenseHandler;
    if (!create) {
        LogEmptySeam(L"risk-disclosure agreement");
        return 0;
    }
    return RunHandlerDialog(L"dlg_license", create(), nullptr);
}

int CQXApp::ShowBillboard() {
    const auto& create = GetStartupSeams().createBillboardHandler;
    if (!create) {
        LogEmptySeam(L"billboard");
        return 0;
    }
    // m_pBillboardDlg points to the billboard while it stands. A result of 0 makes
    // RunMainDialogLoop return before the main window's loop has run.
    return RunHandlerDialog(L"dlg_billborad", create(), &m_pBillboardDlg);
}

// Creates the login window, lets the probes finish or time out, hands their results on and only
// then runs the modal loop. TRUE needs both an exit code of 1 and an account in the shared record.
BOOL CQXApp::RunLoginDialog() {
    const StartupSeams& seams = GetStartupSeams();
    if (!seams.createLoginDialog) {
        LogEmptySeam(L"login dialog");
        return FALSE;
    }
    // A login window without its layout would wait for a sign-in nobody can type.
    if (!IsDialogLayoutReadable(L"dlg_login")) {
        ReportBrokenLayout(L"dlg_login");
        return FALSE;
    }
    CDlgBase* login = seams.createLoginDialog();
    if (login == nullptr) {
        return FALSE;
    }
    m_pMainWnd = login;
    m_pLoginDlg = login;
    login->SetXmlFile(DuiSystem::Instance()->GetXmlFile(L"dlg_login"));
    DuiSystem::AddDuiDialog(login);
    login->Create(login->GetTemplateId(), nullptr);

    if (!m_pNetworkCheckThread && seams.networkCheckThreadProc) {
        // Created suspended so that auto-delete is off before the thread can run. Otherwise a
        // quick thread could delete its own object and close the handle that is waited on below.
        m_pNetworkCheckThread = AfxBeginThread(seams.networkCheckThreadProc, nullptr, THREAD_PRIORITY_NORMAL,
                                               0, CREATE_SUSPENDED);
        if (m_pNetworkCheckThread) {
            m_pNetworkCheckThread->m_bAutoDelete = FALSE;
            m_pNetworkCheckThread->ResumeThread();
        }
    }
    if (m_pNetworkCheckThread) {
        const HANDLE thread = m_pNetworkCheckThread->m_hThread;
        DWORD exitCode = 0;
        if (WaitForSingleObject(thread, kNetworkCheckWaitMilliseconds) == WAIT_TIMEOUT &&
            GetExitCodeThread(thread, &exitCode) && exitCode == STILL_ACTIVE) {
            TerminateThread(thread, 0xFFFFFFFF);
        }
        if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0) {
            delete m_pNetworkCheckThread;
        }
        m_pNetworkCheckThread = nullptr;
    }
    // Comes after the wait, because this seam passes on the results the probe thread has gathered.
    if (seams.setRZBInfo) {
        seams.setRZBInfo();
    }
    const int result = login->RunModalLoop();
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    if (result == 1 && !record->account.IsEmpty()) {
        // Both pointers are cleared before the toolkit drops the dialog, so neither is left
        // pointing at a removed window.
        m_pMainWnd = nullptr;
        m_pLoginDlg = nullptr;
        DuiSystem::RemoveDuiDialog(login);
        return TRUE;
    }
    return FALSE;
}

CString CQXApp::PrepareDisplayModeFile() {
    CString folder;
    folder.Format(L"%s\\USER", GetAppFolder());
    // CreateDirectoryW makes one level at a time, so USER has to come before SCR. An existing
    // folder only makes the call fail, and the result is not needed.
    CreateDirectoryW(folder, nullptr);
    folder += L"\\SCR";
    CreateDirectoryW(folder, nullptr);
    // The signed-in member and the product name the file.
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    const DisplayModeFileNames names =
        MakeDisplayModeFileNames(folder, record->uid, record->pid, record->account);
    // Product "VRX" keeps the old file name unless the package's string "IsRenameFile" is "1";
    // every other product moves to the current name.
    const bool rename = DuiSystem::Instance()->GetString(L"IsRenameFile") == L"1" || record->pid != L"VRX";
    if (!rename) {
        return names.old;
    }
    if (GetFileAttributesW(names.old) != INVALID_FILE_ATTRIBUTES) {
        // TRUE makes the copy fail when the current file exists, so a mode already saved under the
        // current name is not overwritten by the older one.
        CopyFileW(names.old, names.current, TRUE);
        DeleteFileW(names.old);
    }
    return names.current;
}

// Each pass makes one main dialog and runs it to its end. The exit code either ends the program or
// is the next display mode, so switching modes means building a new dialog.
void CQXApp::RunMainDialogLoop() {
    const StartupSeams& seams = GetStartupSeams();
    if (seams.setRZBInfo) {
        seams.setRZBInfo();
    }
    const CString modeFile = PrepareDisplayModeFile();
    m_strModeFile = modeFile;
    // The file is read once, before the first pass; later passes take their mode from the previous
    // exit code.
    int mode = _wtoi(ReadModeText(modeFile));
    StartUsageTick();
    if (!seams.createMainDialog || !seams.runMainDialog) {
        LogEmptySeam(L"main-window loop");
        return;
    }
    for (bool firstPass = true;; firstPass = false) {
        CDlgBase* mainDialog = seams.createMainDialog(mode, !firstPass, MainLayoutOfMode(mode));
        if (mainDialog == nullptr) {
            WriteLog(L"the main window could not be made", LogError);
            return;
        }
        m_pMainDlg = mainDialog;
        m_pMainWnd = mainDialog;
        // Mode 2, the lite layout, is neither maximised nor given the timers below.
        if (mode != 2) {
            mainDialog->OnMaximize();
        }
        // The billboard is shown on the first pass only, after the main dialog has been made, so a
        // mode switch does not bring it back.
        if (firstPass && ShowBillboard() == 0) {
            return;
        }
        if (mode != 2) {
            DuiSystem::AddDuiTimer(1000, L"WM_TIMER_SEC", 1);
            DuiSystem::AddDuiTimer(59000, L"WM_TIMER_GET_LAST_NEWS", 1);
            if (CSingletonManager::GetInstance<CVersionControl>()->IsEnabled(L"ddequote")) {
                DuiSystem::AddDuiTimer(250, L"WM_TIMER_DDE", 1);
            }
        }
        if (seams.prepareMainPass) {
            seams.prepareMainPass(mainDialog, mode, firstPass);
        }
        CreateMessageCenterWindows();
        const int exitCode = seams.runMainDialog(mainDialog);
        if (seams.finishMainPass) {
            seams.finishMainPass(mainDialog);
        }
        if (exitCode == kExitProgram) {
            return;
        }
        // The pointer is cleared before the toolkit drops its dialogs, so the framework does not
        // keep a main window that is gone.
        m_pMainWnd = nullptr;
        mode = exitCode;
        DuiSystem::ClearDialogsAndHandlers();
        m_pMainDlg = nullptr;
        Sleep(1);
        CString text;
        text.Format(L"%d", mode);
        // Exit code 2, for example, writes "2" here; the next pass then makes "dlg_main_lite" with
        // recreated set, and the next start reads mode 2. Ending the program writes nothing, so
        // the last switch stays in force.
        WritePrivateProfileStringW(L"dialog", L"mode", text, modeFile);
        m_nLastMode = mode;
    }
}

// Makes the main dialog ahead of the loop and keeps it hidden. It reads the same mode file as
// RunMainDialogLoop, so both start from the same layout.
void CQXApp::PrecreateMainDialog() {
    const StartupSeams& seams = GetStartupSeams();
    if (!seams.createMainDialog) {
        LogEmptySeam(L"main dialog pre-creation");
        return;
    }
    // The result is 0 when the seam is empty; unlike createMainDialog, this seam is optional here.
    m_nRZBInfoResult = seams.setRZBInfo ? seams.setRZBInfo() : 0;
    m_strModeFile = PrepareDisplayModeFile();
    const int mode = _wtoi(ReadModeText(m_strModeFile));
    CDlgBase* mainDialog = seams.createMainDialog(mode, false, MainLayoutOfMode(mode));
    if (mainDialog == nullptr) {
        return;
    }
    // The loop makes its own main dialog; one made while it runs stays a
    // hidden extra owned by the toolkit.
    if (m_pMainDlg == nullptr) {
        m_pMainDlg = mainDialog;
        m_pMainWnd = mainDialog;
    }
    if (mode != 2) {
        mainDialog->OnMaximize();
    }
    // Hiding comes last, after the maximise step, so the window ends up hidden in every mode.
    mainDialog->ShowWindow(SW_HIDE);
    CSingletonManager::GetInstance<CColorCenter>()->m_hMainDlgWnd = mainDialog->GetSafeHwnd();
}

// Runs on each pass, after the clearing that ended the previous one. A window that cannot be made
// is skipped and the other is still tried.
void CQXApp::CreateMessageCenterWindows() {
    const wchar_t* const names[] = {L"win_MessageCenter", L"win_messageCenter_msg"};
    for (const wchar_t* name : names) {
        if (CDlgBase* window = DuiSystem::CreateDuiDialog(name, nullptr, name, FALSE)) {
            window->SetModeless(TRUE);
            window->ShowWindow(SW_HIDE);
        }
    }
}
