#include "app/QXApp.h"

#include <memory>
#include <vector>

#include "app/CloseDlg.h"
#include "core/centres/ColorCenter.h"
#include "core/centres/DebugManager.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/crypto/TextCipherKey.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "core/system/ComputerKey.h"
#include "core/system/SystemInfo.h"
#include "core/system/SystemSetting.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/SwitchQuery.h"
#include "net/BehaviorAnalysis.h"
#include "net/KELTOTcpManager.h"
#include "platform/display/Display.h"
#include "platform/file/FileSystem.h"
#include "platform/file/FindFile.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/sync/WaitableObject.h"
#include "platform/system/DpiAwareness.h"
#include "platform/thread/Thread.h"
#include "platform/thread/WinThread.h"
#include "platform/timer/TimerQueue.h"
#include "platform/window/Metrics.h"
#include "startup/ConnectEnvironment.h"
#include "startup/RZB.h"
#include "startup/RZBCenter.h"
#include "ui/toolkit/DuiSystem.h"

StartupServerRecord g_startupServerRecord;

CString g_strOsName;
CString g_strAppVersion;
CString g_strQuoteVersion;
CString g_strTradeVersion;
CString g_strAppVer;
CString g_strAppVerName;
CString g_strVerTimestamp;

namespace {

constexpr UINT kDefaultGetFileTimeout = 20000;
constexpr UINT kShortestGetFileTimeout = 10000;
constexpr UINT kLongestGetFileTimeout = 180000;
// How long the closing stage waits for the pending-dump check to finish.
constexpr DWORD kDumpCheckWaitMilliseconds = 5000;

void LogStep(int step, const wchar_t* what) {
    CString line;
    line.Format(L"Step %d: %s", step, what);
    WriteLog(line, LogInfo);
}

void LogNotBuilt(const wchar_t* stage) {
    CString line;
    line.Format(L"%s: not built yet, continuing", stage);
    WriteLog(line, LogInfo);
}

CString ReadProfileText(const wchar_t* section, const wchar_t* key, const CString& file, DWORD size) {
    std::vector<WCHAR> buffer(size + 1, L'\0');
    GetPrivateProfileStringW(section, key, L"", buffer.data(), size, file);
    return CString(buffer.data());
}

// The display mode's width: nothing scales a process behind its back here,
// so the mode is the screen the backend shows.
int CurrentDisplayModeWidth() {
    return platform::CurrentDisplay().Screen().width;
}

// The pending-dump check thread: copies the table first thing, as the
// start-up sequence only keeps it alive until InitInstance returns.
UINT CheckDumpListProc(LPVOID parameter) {
    const CrashInfoTable table = *static_cast<const CrashInfoTable*>(parameter);
    (void)table;
    PlaceholderCheckPendingDumps();
    return 0;
}

}  // namespace

// ---- Steps with their own observable results ----------------------------------

UINT ReadGetFileTimeout(const CString& systemSettingFile, CString& logLine) {
    const UINT read =
        GetPrivateProfileIntW(L"SYS", L"GET_FILE_TIMEOUT", kDefaultGetFileTimeout, systemSettingFile);
    UINT timeout = read;
    if (timeout < kShortestGetFileTimeout) {
        timeout = kShortestGetFileTimeout;
    } else if (timeout > kLongestGetFileTimeout) {
        timeout = kLongestGetFileTimeout;
    }
    logLine.Empty();
    if (timeout != read) {
        logLine.Format(L"修正原始取得時間%dms，", static_cast<int>(read));
    }
    CString setPart;
    setPart.Format(L"HTTP timeout設置成%dms", static_cast<int>(timeout));
    logLine += setPart;
    return timeout;
}

CString ChooseDpiAwareValue(int modeWidth, int screenWidth) {
    const float ratio =
        screenWidth > 0 ? static_cast<float>(modeWidth) / static_cast<float>(screenWidth) * 100.0f : 100.0f;
    if (static_cast<int>(ratio) == 100) {
        return modeWidth >= 1920 ? CString(L"unaware") : CString(L"aware");
    }
    // The system scales the program: the user chooses; "yes" would let the
    // system enlarge it.
    return PlaceholderAskDpiAware() ? CString(L"aware") : CString(L"unaware");
}

CString ApplyDpiAwareSetting(const CString& userSetFile) {
    const CString stored = ReadProfileText(L"SYS", L"DPI_AWARE", userSetFile, 2047);
    if (stored == L"unaware") {
        return stored;
    }
    if (stored == L"aware") {
        SetProcessDPIAware();
        return stored;
    }
    const CString value = ChooseDpiAwareValue(CurrentDisplayModeWidth(), GetSystemMetrics(SM_CXSCREEN));
    if (value == L"aware") {
        SetProcessDPIAware();
    }
    WritePrivateProfileStringW(L"SYS", L"DPI_AWARE", value, userSetFile);
    return value;
}

bool RemoveOldExecutable(const CString& folder) {
    WIN32_FIND_DATAW found{};
    CString pattern;
    pattern.Format(L"%s\\*.exe.old", folder);
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    CString path;
    path.Format(L"%s\\%s", folder, found.cFileName);
    return DeleteFileW(path) != FALSE;
}

bool IsLicenseChecked(const CString& programFolder) {
    CString file;
    file.Format(L"%s\\USER\\UPDATE\\UpdateNote.ini", programFolder);
    return !ReadProfileText(L"VerInfo", L"licenseCheck", file, 2048).IsEmpty();
}

// ---- Stand-ins ------------------------------------------------------------------

bool PlaceholderSingleInstance() {
    LogNotBuilt(L"single instance");
    return true;
}

bool PlaceholderAskDpiAware() {
    LogNotBuilt(L"DPI question dialog (answer: aware)");
    return true;
}

void PlaceholderRegisterTelegramFunctions() {
    LogNotBuilt(L"RegisterTelegramFunctions");
}

bool PlaceholderRunPatchDialog() {
    LogNotBuilt(L"update window");
    return true;
}

bool PlaceholderRegisterControlFactories() {
    LogNotBuilt(L"control factory registration");
    return true;
}

bool PlaceholderLoadQuotePlugin() {
    LogNotBuilt(L"quote plug-in loading");
    return true;
}

bool PlaceholderLoadTradePlugin() {
    LogNotBuilt(L"trade plug-in loading");
    return true;
}

bool PlaceholderRunRiskDisclosureDialog() {
    LogNotBuilt(L"risk-disclosure agreement");
    return true;
}

bool PlaceholderCheckPendingDumps() {
    LogNotBuilt(L"pending-dump check");
    return true;
}

bool PlaceholderRunLoginDialog() {
    LogNotBuilt(L"login dialog");
    return true;
}

void PlaceholderRunMainDialogLoop() {
    LogNotBuilt(L"main-window loop");
}

void PlaceholderRelaunch() {
    LogNotBuilt(L"relaunch");
}

// ---- The application object -------------------------------------------------------

CQXApp::CQXApp() : CWinApp(L"lumora") {}

CQXApp::~CQXApp() = default;

int CQXApp::ExitInstance() {
    return CWinApp::ExitInstance();
}

void CQXApp::InitCentres() {
    CSingletonManager* registry = CSingletonManager::Instance();
    registry->InitCentres();
    registry->m_spBehaviorAnalysis = CSingletonManager::GetInstance<CBehaviorAnalysis>();
    registry->m_spConnectEnvironment = CSingletonManager::GetInstance<CConnectEnvironment>();
    registry->m_spRZBCenter = CSingletonManager::GetInstance<CRZBCenter>();
    registry->m_spRZB = CSingletonManager::GetInstance<RZB::_RZB>();
}

BOOL CQXApp::InitInstance() {
    InitFramework();  // steps 1 to 5
    InitCentres();    // step 6
    StartLog();       // step 7
    LogStep(8, L"debug switches");
    CSingletonManager::GetInstance<CDebugManager>()->Init();

    LogStep(9, L"single instance, toolkit from the update package");
    DuiSystem::Instance()->Configure(CString(), m_hInstance, nullptr, 0, L".\\SYS\\SET\\Patch.ui", 0, 0,
                                     CString());
    if (!PlaceholderSingleInstance()) {
        RunClosingStage();
        return FALSE;
    }

    PrepareUserFolder();  // step 10
    LogStep(11, L"DPI decision");
    {
        CString line;
        line.Format(L"DPI_AWARE: %s", ApplyDpiAwareSetting(m_strUserSetFile));
        WriteLog(line, LogInfo);
    }
    LogStep(12, L"telegram functions");
    PlaceholderRegisterTelegramFunctions();
    LogGetFileTimeout();  // step 13
    RecordOsName();       // step 14
    LogStep(15, L"default version keys");
    CSingletonManager::GetInstance<CVersionControl>()->AddDefaultKeys();

    LogStep(16, L"update window");
    if (!PlaceholderRunPatchDialog()) {
        RunClosingStage();
        return FALSE;
    }
    ReloadUpdatedTables();     // step 17
    LoadVersionsAndColours();  // step 18
    LogStep(19, L"toolkit from the main package");
    if (!InitDuiSystem()) {
        RunClosingStage();
        return FALSE;
    }
    LogStep(20, L"quote plug-in");
    if (!PlaceholderLoadQuotePlugin()) {
        RunClosingStage();
        return FALSE;
    }
    LogStep(21, L"machine key");
    MakeComputerKey();
    LogStep(22, L"trade plug-in");
    if (g_startupServerRecord.m_strProductId != L"VRX" && !PlaceholderLoadTradePlugin()) {
        RunClosingStage();
        return FALSE;
    }
    LogStep(23, L"left-over executable");
    if (RemoveOldExecutable(m_strBaseFolder)) {
        WriteLog(L"removed one left-over *.exe.old", LogInfo);
    }
    LogStep(24, L"risk-disclosure agreement");
    if (IsLicenseChecked(m_strBaseFolder)) {
        WriteLog(L"agreement accepted before, not shown", LogInfo);
    } else if (!PlaceholderRunRiskDisclosureDialog()) {
        RunClosingStage();
        return FALSE;
    }
    RecordVersions();     // steps 25 to 27
    RecordMachineInfo();  // step 28
    StartDumpCheck();     // step 29
    LogStep(30, L"timer queue");
    m_hTimerQueue = CreateTimerQueue();
    RunLoginAndMainWindow();  // step 31
    RunClosingStage();        // steps 32 to 35
    return FALSE;
}

BOOL CQXApp::InitDuiSystem() {
    DuiSystem::Instance()->Configure(g_startupServerRecord.m_strProductId, m_hInstance, nullptr, 0,
                                     L".\\SYS\\SET\\QX.ui", 1116, 102, CString());
    PlaceholderRegisterControlFactories();
    return TRUE;
}

void CQXApp::InitFramework() {
    // Sockets, common controls, the shell manager and automation registration
    // need no set-up here; the steps are recorded once the log runs.
}

void CQXApp::StartLog() {
    m_strBaseFolder = GetAppFolder();
    CString logFolder;
    logFolder.Format(L"%s\\Log", m_strBaseFolder);
    Log_init(m_strBaseFolder, logFolder);
    LogStep(1, L"sockets: nothing to set up");
    CString line;
    line.Format(L"Step 2: plug-in folder %s", GetPluginFolder());
    WriteLog(line, LogInfo);
    LogStep(3, L"crash filter");
    LogNotBuilt(L"crash filter");
    LogStep(4, L"framework set-up: nothing to set up");
    CString commandLine;
    commandLine.Format(L"Step 5: command line \"%s\"", m_lpCmdLine ? m_lpCmdLine : L"");
    WriteLog(commandLine, LogInfo);
    LogStep(6, L"service registry");
    line.Format(L"Step 7: log started in %s", logFolder);
    WriteLog(line, LogInfo);
    ReadSettingKeys();
}

void CQXApp::ReadSettingKeys() {
    const CString key =
        ReadSystemSetting(GetSystemSettingPath(), kCryptoSettingSection, kTextCipherKeySetting);
    if (!key.IsEmpty() && !SetTextCipherKeyFromHex(key)) {
        WriteLog(L"[CRYPTO] TEXT_KEY is not 64 hexadecimal digits; the shipped key stays", LogInfo);
    }
}

void CQXApp::PrepareUserFolder() {
    LogStep(10, L"user folder");
    CString folder;
    folder.Format(L"%s\\USER", m_strBaseFolder);
    CreateDirectoryW(folder, nullptr);
    folder += L"\\SET";
    CreateDirectoryW(folder, nullptr);
    m_strUserSetFile.Format(L"%s\\USER_SET.Ini", folder);
}

void CQXApp::LogGetFileTimeout() {
    LogStep(13, L"HTTP time-out");
    CString file;
    file.Format(L"%s\\SYS\\SET\\SystemSetting.ini", m_strBaseFolder);
    CString line;
    ReadGetFileTimeout(file, line);
    WriteLog(line, LogInfo);
}

void CQXApp::RecordOsName() {
    LogStep(14, L"system name");
    CString name;
    CString version;
    GetOsName(name, version);
    g_strOsName = name;
    g_startupServerRecord.m_strOsName = name;
    // The architecture of the system: every build here is native to it.
    const wchar_t* architecture = sizeof(void*) == 8 ? L"x64" : L"x86";
    CString text;
    text.Format(L"%s %s %s", name, architecture, version);
    m_crashInfo[0] = platform::ToUtf8(text.GetString());
}

void CQXApp::ReloadUpdatedTables() {
    LogStep(17, L"reload switch and colour tables");
    const auto tables = CSingletonManager::GetInstance<dbquery::CDBQueryManager>();
    tables->ReloadQuery<dbquery::CSwitchQuery>();
    CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CColorQuery>();
}

void CQXApp::LoadVersionsAndColours() {
    LogStep(18, L"feature switches and colours");
    CSingletonManager::GetInstance<CVersionControl>()->Init();
    CSingletonManager::GetInstance<CColorCenter>()->Load();
}

void CQXApp::RecordVersions() {
    LogStep(25, L"versions");
    g_strAppVersion = GetProductVersion(nullptr);
    if (m_quote.m_hModule) {
        g_strQuoteVersion = GetProductVersion(m_quote.m_hModule);
    }
    if (m_trade.m_hModule) {
        g_strTradeVersion = GetProductVersion(m_trade.m_hModule);
    }
    LogStep(26, L"version texts of crash reports");
    m_crashInfo[4] = platform::ToAnsi(g_strAppVersion.GetString());
    m_crashInfo[5] = platform::ToAnsi(g_strQuoteVersion.GetString());
    m_crashInfo[6] = platform::ToAnsi(g_strTradeVersion.GetString());
    LogStep(27, L"version name");
    g_strAppVer = g_strAppVersion;
    g_strAppVerName = g_strAppVersion + L"." + g_strVerTimestamp;
    CString line;
    line.Format(L"app_ver %s, app_ver_name %s", g_strAppVer, g_strAppVerName);
    WriteLog(line, LogInfo);
}

void CQXApp::RecordMachineInfo() {
    LogStep(28, L"machine texts of crash reports");
    CString cpuName;
    CString cpuType;
    DWORD cpuCount = 0;
    DWORD cpuMegahertz = 0;
    GetCpuInfo(cpuName, cpuType, cpuCount, cpuMegahertz);
    CString memory;
    GetMemorySize(memory);
    CString screen;
    screen.Format(L"%d * %d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    m_crashInfo[1] = platform::ToUtf8(cpuName.GetString());
    m_crashInfo[2] = platform::ToUtf8(memory.GetString());
    m_crashInfo[3] = platform::ToUtf8(screen.GetString());
}

void CQXApp::StartDumpCheck() {
    LogStep(29, L"pending-dump check");
    if (m_pDumpCheckThread) {
        return;
    }
    // Kept after the thread ends, so that its state can still be asked.
    m_pDumpCheckThread =
        AfxBeginThread(CheckDumpListProc, &m_crashInfo, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (m_pDumpCheckThread) {
        m_pDumpCheckThread->m_bAutoDelete = FALSE;
        m_pDumpCheckThread->ResumeThread();
    }
}

bool CQXApp::RunLoginAndMainWindow() {
    LogStep(31, L"login");
    if (!PlaceholderRunLoginDialog()) {
        if (m_pDumpCheckThread) {
            DWORD exitCode = 0;
            if (WaitForSingleObject(m_pDumpCheckThread->m_hThread, 0) == WAIT_TIMEOUT &&
                GetExitCodeThread(m_pDumpCheckThread->m_hThread, &exitCode) && exitCode == STILL_ACTIVE) {
                TerminateThread(m_pDumpCheckThread->m_hThread, 0xFFFFFFFF);
            }
            ReleaseDumpCheckThread();
        }
        return false;
    }
    EndNoRetryAllManagers();
    LogNotBuilt(L"usage-time log");
    PlaceholderRunMainDialogLoop();
    return true;
}

void CQXApp::RunClosingStage() {
    LogStep(32, L"closing dialog");
    auto closing = std::make_unique<CloseDlg>();
    m_pMainWnd = closing.get();
    closing->DoModal();
    m_pMainWnd = nullptr;
    LogStep(33, L"toolkit release");
    DuiSystem::Release();
    LogStep(34, L"relaunch");
    if (m_bRestart) {
        PlaceholderRelaunch();
        m_bRestart = FALSE;
    }
    LogStep(35, L"end of start-up sequence");
    closing.reset();
    if (m_pDumpCheckThread) {
        ReleaseDumpCheckThread();
    }
    if (m_hTimerQueue) {
        DeleteTimerQueue(m_hTimerQueue);
        m_hTimerQueue = nullptr;
    }
}

void CQXApp::ReleaseDumpCheckThread() {
    // The thread object goes only once its thread has ended; a thread that
    // does not end in time keeps its object for the rest of the process.
    if (WaitForSingleObject(m_pDumpCheckThread->m_hThread, kDumpCheckWaitMilliseconds) == WAIT_OBJECT_0) {
        delete m_pDumpCheckThread;
    }
    m_pDumpCheckThread = nullptr;
}
