#pragma once
// CQXApp: the application object of the shell. Its InitInstance is the whole
// life of the program on the UI thread: folders, the service registry and the
// log, the toolkit, the DPI decision, the settings tables, the plug-ins,
// system information, the sign-in, the main-window loop and the closing
// stage. InitInstance always answers FALSE, so the framework then calls
// ExitInstance, whose result is the process exit code.
//
// The steps whose windows or services come from other subsystems reach them
// through the seams of StartupSeams.h; an empty seam is a wiring fault that
// fails its step.
//
// The server and sign-in record RZB::_RZB (startup/RZB.h) is the one place
// the sequence reads the product id, the signed-in member and the system
// name from.

#include <array>
#include <string>
#include <vector>

#include "mainwnd/PluginHost.h"
#include "platform/base/WinDef.h"
#include "platform/mfc/WinApp.h"
#include "platform/string/String.h"
#include "ui/toolkit/IDuiDialogBuilder.h"
#include "ui/toolkit/IDuiLoadCallback.h"

class CDuiHandler;

class CWinThread;
class CDlgBase;
class CControlBase;

// The machine and version texts of crash reports: 0 OS text, 1 CPU name,
// 2 memory, 3 screen size (UTF-8), 4 program, 5 quote and 6 trade plug-in
// versions (ANSI code page).
using CrashInfoTable = std::array<std::string, 7>;

// Process-wide values the start-up sequence writes.
extern CString g_strOsName;
extern CString g_strAppVersion;
extern CString g_strQuoteVersion;
extern CString g_strTradeVersion;
extern CString g_strAppVer;
extern CString g_strAppVerName;
// The system library path the resource index names ("api" "ntdll").
extern CString g_strNtdllPath;

class CQXApp : public CWinApp, public IDuiDialogBuilder, public IDuiLoadCallback {
public:
    // Message that pre-creates the main dialog when it reaches the pump.
    static constexpr UINT kMsgPrecreateMainDialog = 1284;
    // Posted to a new main dialog when the trade plug-in is loaded.
    static constexpr UINT kMsgLoginDone = 1321;
    // The main dialog's exit code that ends the program.
    static constexpr int kExitProgram = 3;
    // The process exit code when a window of the start-up could not be made
    // from its layout package.
    static constexpr int kBrokenPackageExitCode = 1;

    // Fills every centre slot of the registry: the services' own, then those
    // of the subsystems the application composes (start-up step 6).
    static void InitCentres();
    // The program's arguments after its name, as the process received them.
    static void SetArguments(int argc, char** argv);
    static const std::vector<CString>& GetArguments();

    CQXApp();
    ~CQXApp() override;

    // The start-up sequence; FALSE on every path.
    BOOL InitInstance() override;
    // The framework's exit code.
    int ExitInstance() override;
    // Message 1284 pre-creates the main dialog, then the framework's handling.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Start-up timing (bench/StartupBench.cpp): with LUMORA_FIRST_PAINT_EXIT
    // set, the update window's first paint prints "first paint <ns>" (the
    // monotonic clock) and ends the process at once. Unset, nothing changes.
    static bool ExitAfterFirstPaintRequested();
    static void ExitAfterUpdateWindowPaint(const MSG& msg);
    // Pictures of the walk (the e2e test and the headless demo): with
    // LUMORA_E2E_CAPTURE_DIR set, every paint of the update window, the
    // agreement and the closing dialog is captured after it was drawn to
    // "update.png", "agreement.png" and "closing.png" in that folder (the
    // last paint wins); true when it dispatched the paint itself. Unset,
    // nothing changes.
    static bool CaptureStagePaint(const MSG& msg);
    // Points the toolkit object at the main package, registers the dialog
    // builder and the application's control classes. FALSE when the package
    // cannot be read (reported, and the program ends with
    // kBrokenPackageExitCode).
    BOOL InitDuiSystem();
    // Step 14: the system's name into g_strOsName and the server record
    // (which the client identity sends), and the OS text of crash reports.
    void RecordOsName();
    // Step 21: the machine key (MakeComputerKey), also into the server
    // record's "computer_key".
    static void RecordComputerKey();

    // ---- Dialog builder and resource-load callback ---------------------------
    CDlgBase* CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString& xmlFile,
                              const CString& xmlContent) override;
    void OnLoadValue(const CString& name, const CString& value) override;

    // ---- Single instance -----------------------------------------------------
    // Creates the first toolkit object and takes the per-user instance lock;
    // FALSE when another instance runs (the first argument was handed over).
    BOOL CheckSingleInstance();
    // Gives the instance lock back (before a relaunch).
    void ReleaseInstanceLock();
    // Whether this process found another instance and handed over.
    bool IsSecondInstance() const { return m_bSecondInstance; }

    // ---- Start-up dialogs and the main-window loop ---------------------------
    int RunPatchDialog();
    int RunRiskDisclosureDialog();
    BOOL RunLoginDialog();
    int ShowBillboard();
    void RunMainDialogLoop();
    void PrecreateMainDialog();
    void CreateMessageCenterWindows();
    // The display-mode file of the signed-in user, its old file moved to it
    // where the product asks for that.
    CString PrepareDisplayModeFile();

    // Ends a pending-dump check that still runs: asks it to stop (which also
    // aborts its transfer) and waits a bounded time, then clears the field.
    void EndDumpCheckThread();

    CWinThread* m_pDumpCheckThread = nullptr;
    CWinThread* m_pNetworkCheckThread = nullptr;
    CDlgBase* m_pBillboardDlg = nullptr;
    HANDLE m_hTimerQueue = nullptr;
    // The shell clock's timer on m_hTimerQueue: made by the main window at
    // the server-time sync, deleted by the closing dialog (UI thread).
    HANDLE m_hClockTimer = nullptr;
    QuotePluginApi m_quote;
    TradePluginApi m_trade;
    BOOL m_bRestart = FALSE;
    CDlgBase* m_pMainDlg = nullptr;
    int m_nLastMode = 0;
    int m_nRZBInfoResult = 0;
    CString m_strModeFile;
    CDlgBase* m_pLoginDlg = nullptr;

protected:
    // The closing stage: the closing dialog with the exit sequence, the
    // toolkit's release and, when asked for, the relaunch.
    void RunClosingStage();
    // Starts the program's own executable again; true when it started.
    virtual bool Relaunch();

private:
    void InitFramework();
    void StartLog();
    void ReadSettingKeys();
    void PrepareUserFolder();
    void LogGetFileTimeout();
    // Logs and shows why an UpdateNote.ini past the ini size bound is ignored.
    void CheckUpdateNotes();
    void ReloadUpdatedTables();
    void LoadVersionsAndColours();
    BOOL LoadPlugins();
    void RecordVersions();
    void RecordMachineInfo();
    void StartDumpCheck();
    void RunLoginAndMainWindow();
    // Runs a handler dialog (update, agreement, billboard): 1 when it ended with 1.
    int RunHandlerDialog(const CString& layout, CDuiHandler* handler, CDlgBase** running);
    // A window the start-up needs could not be made from its package: the
    // reason goes to the log and into a message box, and the program will
    // end with kBrokenPackageExitCode.
    void ReportBrokenLayout(const CString& layout);
    // The toolkit object's package (m_strPackage) could not be read: the
    // same report, naming the package and whether it is missing.
    void ReportBrokenPackage();

    CString m_strBaseFolder;
    CString m_strUserSetFile;
    // Step 3 runs before the log: whether its seam was there and why the
    // filter could not be installed (empty when it was), logged at step 7.
    bool m_bCrashFilterSeam = false;
    CString m_strCrashFilterResult;
    HANDLE m_hInstanceMutex = nullptr;
    bool m_bSecondInstance = false;
    // Read by the pending-dump check thread's first statement only.
    CrashInfoTable m_crashInfo;
    // The exit code when the start-up failed on its own files; 0 otherwise.
    int m_nFailureExitCode = 0;
    // The package the toolkit object was made from (Patch.ui, then QX.ui).
    CString m_strPackage = L"SYS\\SET\\Patch.ui";
};

// The display-mode file names: the folder (ending without "\"), the user
// key ("uid", else "W" + product id + login id) and the current and old
// names built from them.
struct DisplayModeFileNames {
    CString current;
    CString old;
};
DisplayModeFileNames MakeDisplayModeFileNames(const CString& folder, const CString& userId,
                                              const CString& productId, const CString& loginId);
// The layout of a display mode: 1 "dlg_main_single_line", 2 "dlg_main_lite",
// empty (the main dialog's default) for others.
CString MainLayoutOfMode(int mode);
// The first argument after the program name, empty when there is none.
CString FirstArgument();

// ---- Steps with their own observable results ----------------------------------

// The clamped HTTP time-out of SystemSetting.ini [SYS] "GET_FILE_TIMEOUT"
// (default 20000, held between 10000 and 180000) and the log line that
// reports it.
UINT ReadGetFileTimeout(const CString& systemSettingFile, CString& logLine);

// The DPI decision of a value other than "aware" and "unaware": "unaware"
// or "aware" from the display mode width and the width the process sees.
CString ChooseDpiAwareValue(int modeWidth, int screenWidth);

// The DPI decision from USER_SET.Ini [SYS] "DPI_AWARE": declares the process
// DPI-aware when the value says so and writes back a value it had to work
// out. The answer is the value in force.
CString ApplyDpiAwareSetting(const CString& userSetFile);
// The same with the display mode's width and the width the process sees.
CString ApplyDpiAwareSetting(const CString& userSetFile, int modeWidth, int screenWidth);

// Deletes the first "*.exe.old" of the folder; true when one was deleted.
bool RemoveOldExecutable(const CString& folder);

// Whether USER\UPDATE\UpdateNote.ini is past the size bound of ini files (it
// is then neither read nor written).
bool IsUpdateNotesTooLarge(const CString& programFolder);

// Whether the user has accepted the risk-disclosure agreement before:
// USER\UPDATE\UpdateNote.ini [VerInfo] "licenseCheck" is not empty.
bool IsLicenseChecked(const CString& programFolder);

// The DPI question of a scaled screen: the dialog "dlg_msgbox_dpi", else the
// application message box; "unaware" when the user lets the system enlarge
// the program (Yes), else "aware".
CString AskDpiAware();
