#pragma once
// CQXApp: the application object of the shell. Its InitInstance is the whole
// life of the program on the UI thread: folders, the service registry and the
// log, the toolkit, the DPI decision, the settings tables, the plug-ins,
// system information, the sign-in, the main-window loop and the closing
// stage. InitInstance always answers FALSE, so the framework then calls
// ExitInstance, whose result is the process exit code.
//
// Stages that are not built yet are stand-ins (the Placeholder functions
// below): each writes "<stage>: not built yet, continuing" to the log and
// lets the sequence go on as if the stage had succeeded.

#include <array>
#include <string>

#include "platform/base/WinDef.h"
#include "platform/mfc/WinApp.h"
#include "platform/string/String.h"

class CWinThread;

// The quote and trade plug-in blocks: the library path and its module handle
// (null: not loaded). The export pointers join them with the plug-in host.
struct QuotePluginApi {
    CString m_strDllPath;
    HMODULE m_hModule = nullptr;
};

struct TradePluginApi {
    CString m_strDllPath;
    HMODULE m_hModule = nullptr;  // null: the trade plug-in is absent
};

// Stand-in for the server record of the start-up stages: the two fields the
// start-up sequence reads or writes.
struct StartupServerRecord {
    CString m_strOsName;
    CString m_strProductId;  // "VRX": the edition without the trade plug-in
};
extern StartupServerRecord g_startupServerRecord;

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
// The version time stamp of the update's file list; empty until the update
// stage records one.
extern CString g_strVerTimestamp;

class CQXApp : public CWinApp {
public:
    // Fills every centre slot of the registry: the services' own, then those
    // of the subsystems the application composes (start-up step 6).
    static void InitCentres();

    CQXApp();
    ~CQXApp() override;

    // The start-up sequence; FALSE on every path.
    BOOL InitInstance() override;
    // The framework's exit code.
    int ExitInstance() override;
    // Points the toolkit object at the main package; always TRUE.
    BOOL InitDuiSystem();

    CWinThread* m_pDumpCheckThread = nullptr;
    CWinThread* m_pNetworkCheckThread = nullptr;
    HANDLE m_hTimerQueue = nullptr;
    HANDLE m_hClockTimer = nullptr;
    QuotePluginApi m_quote;
    TradePluginApi m_trade;
    BOOL m_bRestart = FALSE;

private:
    // Steps that end the sequence early answer false; the caller then goes
    // to the closing stage.
    void InitFramework();
    void StartLog();
    void ReadSettingKeys();
    void PrepareUserFolder();
    void LogGetFileTimeout();
    void RecordOsName();
    void ReloadUpdatedTables();
    void LoadVersionsAndColours();
    void RecordVersions();
    void RecordMachineInfo();
    void StartDumpCheck();
    bool RunLoginAndMainWindow();  // false: login failed
    void RunClosingStage();
    // Waits a bounded time for the pending-dump check to end, then clears it.
    void ReleaseDumpCheckThread();

    CString m_strBaseFolder;
    CString m_strUserSetFile;
    // Read by the pending-dump check thread's first statement only.
    CrashInfoTable m_crashInfo;
};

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

// Deletes the first "*.exe.old" of the folder; true when one was deleted.
bool RemoveOldExecutable(const CString& folder);

// Whether the user has accepted the risk-disclosure agreement before:
// USER\UPDATE\UpdateNote.ini [VerInfo] "licenseCheck" is not empty.
bool IsLicenseChecked(const CString& programFolder);

// ---- Stand-ins for stages that are not built yet --------------------------------
// Each logs "<stage>: not built yet, continuing" at level 3 and succeeds.

bool PlaceholderSingleInstance();
bool PlaceholderAskDpiAware();  // answers "aware"
void PlaceholderRegisterTelegramFunctions();
bool PlaceholderRunPatchDialog();
bool PlaceholderRegisterControlFactories();
bool PlaceholderLoadQuotePlugin();
bool PlaceholderLoadTradePlugin();
bool PlaceholderRunRiskDisclosureDialog();
bool PlaceholderCheckPendingDumps();
bool PlaceholderRunLoginDialog();
void PlaceholderRunMainDialogLoop();
void PlaceholderRelaunch();
