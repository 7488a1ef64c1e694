/*
 * Runs the whole program from InitInstance as a numbered sequence: crash filter, registry and log,
 * single-instance check, user settings, update window, tables, plug-ins, agreement, login and main
 * window, then the closing stage. Work that belongs to other subsystems goes through the start-up
 * seams, which must be filled before the sequence starts. Steps share the program folder, the
 * settings path, the plug-in blocks and the seven crash-report texts, so their order matters. A
 * step that refuses to go on leads to RunClosingStage, which releases what was started and may
 * launch the program again.
 */
#include "app/QXApp.h"

#include <spawn.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/CloseDlg.h"
#include "app/CrashReport.h"
#include "app/DuiMessageBox.h"
#include "app/StartupSeams.h"
#include "app/UsageTimeLog.h"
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
#include "core/tables/OpenUIBaseInfo.h"
#include "core/tables/SwitchQuery.h"
#include "mainwnd/OpenUIInfos.h"
#include "net/BehaviorAnalysis.h"
#include "net/KELTOTcpManager.h"
#include "platform/display/Display.h"
#include "platform/file/FileSystem.h"
#include "platform/file/FindFile.h"
#include "platform/file/Path.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/sync/WaitableObject.h"
#include "platform/system/DpiAwareness.h"
#include "platform/system/ModuleFileName.h"
#include "platform/thread/Thread.h"
#include "platform/thread/WinThread.h"
#include "platform/timer/TimerQueue.h"
#include "platform/window/Message.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Metrics.h"
#include "platform/window/Paint.h"
#include "startup/ConnectEnvironment.h"
#include "startup/MemberTelegrams.h"
#include "startup/PatchFileList.h"
#include "startup/RZB.h"
#include "startup/RZBCenter.h"
#include "startup/UpdateHttp.h"
#include "startup/UseTimeReport.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

extern char** environ;

// Empty until RecordOsName runs at step 14.
CString g_strOsName;
// The version texts stay empty until RecordVersions runs at steps 25 to 27; whatever runs earlier,
// the update window included, sees them empty.
CString g_strAppVersion;
CString g_strQuoteVersion;
CString g_strTradeVersion;
CString g_strAppVer;
CString g_strAppVerName;
CString g_strNtdllPath;

namespace {

// In milliseconds: 20 seconds without a setting, and a permitted range of 10 to 180 seconds.
constexpr UINT kDefaultGetFileTimeout = 20000;
constexpr UINT kShortestGetFileTimeout = 10000;
constexpr UINT kLongestGetFileTimeout = 180000;
// Beyond the stop request's own wait: a transfer notices the request at its
// next progress call, at most about a second apart.
constexpr DWORD kDumpCheckStopGraceMilliseconds = 2000;

void LogStep(int step, const wchar_t* what) {
    CString line;
    line.Format(L"Step %d: %s", step, what);
    WriteLog(line, LogInfo);
}

CString ReadProfileText(const wchar_t* section, const wchar_t* key, const CString& file, DWORD size) {
    // One character more than the read may fill, all zero, so the text is terminated even when the
    // value is cut to fit.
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
    if (const auto& check = GetStartupSeams().checkDumpList) {
        check(&table);
    } else {
        LogEmptySeam(L"pending-dump check");
    }
    return 0;
}

}  // namespace

// ---- Steps with their own observable results ----------------------------------

UINT ReadGetFileTimeout(const CString& systemSettingFile, CString& logLine) {
    // The setting is clamped, and the log line names the original only if it was changed: 5000
    // becomes 10000 with 5000 mentioned first, while 30000 stays and gets the short line.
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

// Compares the width of the display mode with the width the process is told. 1920 against 1280
// gives 150, so the system is scaling and the user is asked. Equal widths give 100 and no
// question: 1920 and wider becomes "unaware", 1366 becomes "aware". The ratio is cut to a whole
// number, so 100.5 still counts as 100, and a screen width of 0 is taken as unscaled.
CString ChooseDpiAwareValue(int modeWidth, int screenWidth) {
    const float ratio =
        screenWidth > 0 ? static_cast<float>(modeWidth) / static_cast<float>(screenWidth) * 100.0f : 100.0f;
    if (static_cast<int>(ratio) == 100) {
        return modeWidth >= 1920 ? CString(L"unaware") : CString(L"aware");
    }
    // The system scales the program: the user chooses.
    return AskDpiAware();
}

CString ApplyDpiAwareSetting(const CString& userSetFile) {
    return ApplyDpiAwareSetting(userSetFile, CurrentDisplayModeWidth(), GetSystemMetrics(SM_CXSCREEN));
}

// A stored "aware" or "unaware" is final and asks nothing. Any other text, a missing one included,
// leads to a choice that is written back, so the question comes once as long as the file can be
// written. "unaware" needs no call because it is the state a process starts in.
CString ApplyDpiAwareSetting(const CString& userSetFile, int modeWidth, int screenWidth) {
    const CString stored = ReadProfileText(L"SYS", L"DPI_AWARE", userSetFile, 2047);
    if (stored == L"unaware") {
        return stored;
    }
    if (stored == L"aware") {
        SetProcessDPIAware();
        return stored;
    }
    const CString value = ChooseDpiAwareValue(modeWidth, screenWidth);
    if (value == L"aware") {
        SetProcessDPIAware();
    }
    WritePrivateProfileStringW(L"SYS", L"DPI_AWARE", value, userSetFile);
    return value;
}

// Removes the first match only, so several left-overs take several starts. False means that
// nothing matched or that the deletion failed; the caller treats both alike.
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

// A file that is missing or cannot be examined counts as not too large, and one of exactly the
// limit still passes.
bool IsUpdateNotesTooLarge(const CString& programFolder) {
    CString file;
    file.Format(L"%s\\USER\\UPDATE\\UpdateNote.ini", programFolder.GetString());
    struct stat info {};
    return ::stat(platform::ResolvePath(file).c_str(), &info) == 0 &&
           static_cast<std::size_t>(info.st_size) > kMaxProfileFileBytes;
}

// Only reports: the start-up goes on afterwards. It runs before the update window, the first step
// to depend on the notes, so the user learns the reason before the effects show.
void CQXApp::CheckUpdateNotes() {
    if (!IsUpdateNotesTooLarge(m_strBaseFolder)) {
        return;
    }
    // Every version and the agreement's acceptance live there: say why they are gone.
    WriteLog(
        L"USER\\UPDATE\\UpdateNote.ini is larger than 64 MB: it is neither read nor written "
        L"(every file is fetched again, nothing is recorded, the agreement shows again)",
        LogError);
    ::MessageBoxW(nullptr,
                  L"更新紀錄檔 USER\\UPDATE\\UpdateNote.ini 過大(超過 64 MB)，無法讀寫。\n"
                  L"請刪除此檔案後重新啟動程式。",
                  L"訊息通知", MB_OK | MB_ICONERROR);
}

// Acceptance is the presence of any text under the key, whatever it says. Notes that cannot be
// read give an empty text and so count as not accepted.
bool IsLicenseChecked(const CString& programFolder) {
    CString file;
    file.Format(L"%s\\USER\\UPDATE\\UpdateNote.ini", programFolder);
    return !ReadProfileText(L"VerInfo", L"licenseCheck", file, 2048).IsEmpty();
}

// Prefers the dedicated dialog and falls back to the general message box when that cannot be
// created. Needs the toolkit, which step 9 has ready before step 11 can ask. Only IDYES gives
// "unaware"; closing the box, or a box that could not be made, gives "aware".
CString AskDpiAware() {
    int result = 0;
    if (CDlgBase* question = DuiSystem::CreateDuiDialog(L"dlg_msgbox_dpi", nullptr, CString(), TRUE)) {
        result = static_cast<int>(question->DoModal());
        DuiSystem::RemoveDuiDialog(question);
    } else {
        result = DuiMessageBox(
            L"偵測到您的字體大小可能過小，是否立即調整字體大小來改善閱讀體驗\n"
            L"登入後可於[個人設定]->[系統設定]再次變更。",
            L"字體大小調整", MB_YESNO, 300, L"15,40,-15,-40");
    }
    // Yes lets the system enlarge the program.
    return result == IDYES ? CString(L"unaware") : CString(L"aware");
}

// ---- The application object -------------------------------------------------------

namespace {

// Built at first use, so it does not depend on the order in which static objects of different
// sources are initialised.
std::vector<CString>& Arguments() {
    static std::vector<CString> arguments;
    return arguments;
}

// The automation registration commands of the framework's command line.
bool IsRegistrationCommand(const CString& argument) {
    // Takes one leading "/" or "-" and ignores case: "/RegServer" and "-regserver" match,
    // "RegServer" without a prefix does not.
    CString name = argument;
    if (name.IsEmpty() || (name[0] != L'/' && name[0] != L'-')) {
        return false;
    }
    name = name.Mid(1);
    return name.CompareNoCase(L"Register") == 0 || name.CompareNoCase(L"RegServer") == 0 ||
           name.CompareNoCase(L"Unregister") == 0 || name.CompareNoCase(L"Unregserver") == 0;
}

CString ReadVersionStampOfNotes(const CString& programFolder) {
    CString file;
    file.Format(L"%s\\USER\\UPDATE\\UpdateNote.ini", programFolder);
    return ReadProfileText(L"VerInfo", L"vertimestamp", file, 2048);
}

}  // namespace

// Empty both without arguments and with an empty first one.
CString FirstArgument() {
    return Arguments().empty() ? CString() : Arguments().front();
}

// Has to run before InitInstance, which looks at the first argument. The program name argv[0] is
// left out, and a second call replaces the earlier list.
void CQXApp::SetArguments(int argc, char** argv) {
    Arguments().clear();
    for (int i = 1; i < argc; ++i) {
        Arguments().emplace_back(platform::FromUtf8(argv[i]).c_str());
    }
}

const std::vector<CString>& CQXApp::GetArguments() {
    return Arguments();
}

CQXApp::CQXApp() : CWinApp(L"lumora") {}

CQXApp::~CQXApp() = default;

// The base class still cleans up first; a failure code set during the run then takes the place of
// its result.
int CQXApp::ExitInstance() {
    const int code = CWinApp::ExitInstance();
    return m_nFailureExitCode != 0 ? m_nFailureExitCode : code;
}

// The order matters: the first-paint exit is tested before the capture, since it ends the process.
// A captured paint returns TRUE because CaptureStagePaint has dispatched it already; passing it on
// would draw it twice. The precreate message is acted on and then still goes to the base class.
BOOL CQXApp::PreTranslateMessage(MSG* msg) {
    if (msg != nullptr && msg->message == kMsgPrecreateMainDialog) {
        PrecreateMainDialog();
    }
    if (msg != nullptr && msg->message == WM_PAINT && ExitAfterFirstPaintRequested()) {
        ExitAfterUpdateWindowPaint(*msg);
    }
    if (msg != nullptr && msg->message == WM_PAINT && CaptureStagePaint(*msg)) {
        return TRUE;
    }
    return CWinApp::PreTranslateMessage(msg);
}

// The variable is read at the first call only; setting it later has no effect.
bool CQXApp::ExitAfterFirstPaintRequested() {
    static const bool requested = std::getenv("LUMORA_FIRST_PAINT_EXIT") != nullptr;
    return requested;
}

// Paints of other windows return and are handled as usual; only the update window ends the
// process.
void CQXApp::ExitAfterUpdateWindowPaint(const MSG& msg) {
    auto* dialog = dynamic_cast<CDlgBase*>(CWnd::FromHandlePermanent(msg.hwnd));
    if (dialog == nullptr || dialog->GetName() != L"dlg_patch") {
        return;
    }
    ::DispatchMessageW(&msg);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds of the monotonic clock: 3 seconds and 5 nanoseconds print as 3000000005. The
    // value is only comparable with a reading of the same clock taken on the same running system.
    std::printf("first paint %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    // _Exit runs no destructors and flushes no streams, so the line would be lost in a pipe
    // without this.
    std::fflush(stdout);
    std::_Exit(0);
}

// Does nothing unless the capture folder is set in the environment. Each window has a fixed file
// name, so a later paint of the same window writes to the same picture. True tells the caller that
// the paint is done.
bool CQXApp::CaptureStagePaint(const MSG& msg) {
    static const char* const folder = std::getenv("LUMORA_E2E_CAPTURE_DIR");
    if (folder == nullptr) {
        return false;
    }
    CWnd* window = CWnd::FromHandlePermanent(msg.hwnd);
    const char* name = nullptr;
    if (auto* dialog = dynamic_cast<CDlgBase*>(window)) {
        if (dialog->GetName() == L"dlg_patch") {
            name = "update.png";
        } else if (dialog->GetName() == L"dlg_license") {
            name = "agreement.png";
        }
    } else if (dynamic_cast<CloseDlg*>(window) != nullptr) {
        name = "closing.png";
    }
    if (name == nullptr) {
        return false;
    }
    // Drawn first, so that the picture shows this paint.
    ::DispatchMessageW(&msg);
    platform::CaptureWindowToPng(msg.hwnd, std::string(folder) + "/" + name);
    return true;
}

// The fillers have to be registered before the registry's own InitCentres call, which is the pass
// that fills the slots; one added after it would come too late for that pass.
void CQXApp::InitCentres() {
    CSingletonManager* registry = CSingletonManager::Instance();
    // The centres of the subsystems above the registry's floor, each in its
    // slot's turn.
    registry->SetCentreFiller(CSingletonManager::kConnectEnvironmentSlot, [](CSingletonManager& r) {
        r.m_spConnectEnvironment = CSingletonManager::GetInstance<CConnectEnvironment>();
    });
    registry->SetCentreFiller(CSingletonManager::kBehaviorAnalysisSlot, [](CSingletonManager& r) {
        r.m_spBehaviorAnalysis = CSingletonManager::GetInstance<CBehaviorAnalysis>();
    });
    registry->SetCentreFiller(CSingletonManager::kRZBCenterSlot, [](CSingletonManager& r) {
        r.m_spRZBCenter = CSingletonManager::GetInstance<CRZBCenter>();
    });
    registry->SetCentreFiller(CSingletonManager::kRZBSlot, [](CSingletonManager& r) {
        r.m_spRZB = CSingletonManager::GetInstance<RZB::_RZB>();
    });
    registry->InitCentres();
    // The function dictionary builds the per-function window-open descriptors.
    SetOpenUIInfoBuilder(&MakeOpenUIInfo);
    // The plug-ins choose the theme; the scripted walk, whose plug-ins do
    // not, may ask for the light one for all its windows.
    if (const char* theme = std::getenv("LUMORA_E2E_THEME"); theme != nullptr && std::atoi(theme) == 2) {
        GetColorCenter().m_nTheme = CColorCenter::kLightTheme;
    }
}

// Returns FALSE on every path, also after a normal run: login and main window run their own loops
// in here, so the framework must not start another. Apart from the registration commands, which
// return before anything is set up, each early exit goes through RunClosingStage.
BOOL CQXApp::InitInstance() {
    // Step 5's early return: the registration commands do nothing else.
    if (!Arguments().empty() && IsRegistrationCommand(Arguments().front())) {
        return FALSE;
    }
    InstallStartupDialogSeams();
    InitFramework();  // steps 1 to 5; the crash filter first of all
    InitCentres();    // step 6
    StartLog();       // step 7
    LogStep(8, L"debug switches");
    CSingletonManager::GetInstance<CDebugManager>()->Init();

    LogStep(9, L"single instance, toolkit from the update package");
    if (!CheckSingleInstance()) {
        RunClosingStage();
        return FALSE;
    }

    // Comes after the instance check, so a start that is turned away there does not touch the user
    // folder, and before the DPI step, which needs m_strUserSetFile.
    PrepareUserFolder();  // step 10
    LogStep(11, L"DPI decision");
    {
        CString line;
        line.Format(L"DPI_AWARE: %s", ApplyDpiAwareSetting(m_strUserSetFile));
        WriteLog(line, LogInfo);
    }
    LogStep(12, L"telegram functions");
    // Fills only the usage-report seams that are still empty, so ones installed earlier stay in
    // force.
    InstallMemberSeams();
    if (const auto& registerFunctions = GetStartupSeams().registerTelegramFunctions) {
        registerFunctions();
    } else {
        LogEmptySeam(L"RegisterTelegramFunctions");
    }
    LogGetFileTimeout();  // step 13
    RecordOsName();       // step 14
    LogStep(15, L"default version keys");
    CSingletonManager::GetInstance<CVersionControl>()->AddDefaultKeys();

    LogStep(16, L"update window");
    CheckUpdateNotes();
    // Done before the update window opens, so that no download of this run can be among the files
    // removed.
    if (const int removed = CUpdateHttp::RemoveUnfinishedDownloads(m_strBaseFolder)) {
        CString line;
        line.Format(L"removed %d unfinished download(s)", removed);
        WriteLog(line, LogInfo);
    }
    // 0 means the program must not go on; any other result continues the start-up.
    if (RunPatchDialog() == 0) {
        RunClosingStage();
        return FALSE;
    }
    // The update may have replaced the tables on disk. They are reloaded before step 18, which
    // sets up the feature switches and colours.
    ReloadUpdatedTables();     // step 17
    LoadVersionsAndColours();  // step 18
    LogStep(19, L"toolkit from the main package");
    if (!InitDuiSystem()) {
        RunClosingStage();
        return FALSE;
    }
    if (!LoadPlugins()) {  // steps 20 to 22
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
    } else if (RunRiskDisclosureDialog() == 0) {
        RunClosingStage();
        return FALSE;
    }
    RecordVersions();     // steps 25 to 27
    RecordMachineInfo();  // step 28
    // Must follow steps 14, 26 and 28, which together fill all seven crash texts: the thread
    // copies the table when it starts and would miss later changes.
    StartDumpCheck();     // step 29
    LogStep(30, L"timer queue");
    // Created before the login because the main window fetches the queue through the application;
    // RunClosingStage deletes it.
    m_hTimerQueue = CreateTimerQueue();
    RunLoginAndMainWindow();  // step 31
    RunClosingStage();        // steps 32 to 35
    return FALSE;
}

void CQXApp::InitFramework() {
    // Sockets, common controls and the shell manager need no set-up here;
    // the steps are recorded once the log runs. The crash filter goes in
    // before the registry and the log start, so that a crash while they
    // start leaves its report too.
    if (const auto& install = GetStartupSeams().installCrashFilter) {
        // The result is kept because the log does not run yet; StartLog writes it out later.
        m_strCrashFilterResult = install();
        m_bCrashFilterSeam = true;
    }
}

void CQXApp::StartLog() {
    // Everything below the program folder is derived from this member, so it is set before any
    // other path is built. Steps 1 to 7 are logged together here, after the fact, since the log
    // only opens now.
    m_strBaseFolder = GetAppFolder();
    CString logFolder;
    logFolder.Format(L"%s\\Log", m_strBaseFolder);
    Log_init(m_strBaseFolder, logFolder);
    LogStep(1, L"sockets: nothing to set up");
    CString line;
    line.Format(L"Step 2: plug-in folder %s", GetPluginFolder());
    WriteLog(line, LogInfo);
    LogStep(3, L"crash filter");
    if (!m_bCrashFilterSeam) {
        LogEmptySeam(L"crash filter");
    } else if (!m_strCrashFilterResult.IsEmpty()) {
        // A text from the seam is its error message; an empty one means that the filter is in
        // place.
        WriteLog(m_strCrashFilterResult, LogError);
    } else {
        // The report names what the registry knows from now on.
        RefreshCrashNote();
    }
    LogStep(4, L"framework set-up: nothing to set up");
    CString commandLine;
    commandLine.Format(L"Step 5: %d argument(s)", static_cast<int>(Arguments().size()));
    WriteLog(commandLine, LogInfo);
    LogStep(6, L"service registry");
    line.Format(L"Step 7: log started in %s", logFolder);
    WriteLog(line, LogInfo);
    ReadSettingKeys();
}

// Three cases: no setting keeps the shipped key silently, 64 hexadecimal digits replace it,
// anything else keeps it and leaves a log line. The line names the setting but not its value.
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
    // CreateDirectoryW makes one level at a time, so USER has to come before USER\SET. The results
    // are ignored because a folder that already exists also reports failure.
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
    // The clamped value, not the raw setting, becomes the time-out of the usage-time upload. The
    // same call fills the line that is logged next.
    SetUseTimeUploadTimeout(ReadGetFileTimeout(file, line));
    WriteLog(line, LogInfo);
}

void CQXApp::RecordOsName() {
    LogStep(14, L"system name");
    CString name;
    CString version;
    GetOsName(name, version);
    g_strOsName = name;
    // The client identity and the member telegrams send this name.
    CSingletonManager::GetInstance<RZB::_RZB>()->platform_os = name;
    // The architecture of the system: every build here is native to it.
    const wchar_t* architecture = sizeof(void*) == 8 ? L"x64" : L"x86";
    CString text;
    text.Format(L"%s %s %s", name, architecture, version);
    // Slot 0 of the seven crash texts holds the system. Slots 1 to 3 are processor, memory and
    // screen from RecordMachineInfo, slots 4 to 6 the program, quote and trade versions from
    // RecordVersions; the positions must not be swapped.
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

// An empty loading seam counts as a failure here, unlike the telegram or crash-filter seams, whose
// absence is only logged. FALSE makes InitInstance close the program.
BOOL CQXApp::LoadPlugins() {
    const StartupSeams& seams = GetStartupSeams();
    LogStep(20, L"quote plug-in");
    if (!seams.loadQuotePlugin) {
        LogEmptySeam(L"quote plug-in loading");
        return FALSE;
    }
    if (!seams.loadQuotePlugin(*this)) {
        return FALSE;
    }
    LogStep(21, L"machine key");
    RecordComputerKey();
    LogStep(22, L"trade plug-in");
    // The operator's own edition runs without the trade plug-in.
    if (CSingletonManager::GetInstance<RZB::_RZB>()->pid == L"VRX") {
        WriteLog(L"edition VRX: no trade plug-in", LogInfo);
        // Success with an empty trade block: later steps therefore test m_trade.m_hModule before
        // they use it.
        return TRUE;
    }
    if (!seams.loadTradePlugin) {
        LogEmptySeam(L"trade plug-in loading");
        return FALSE;
    }
    return seams.loadTradePlugin(*this);
}

void CQXApp::RecordComputerKey() {
    // Must come before the copy below, which takes the global this call fills.
    MakeComputerKey();
    // The behaviour-analysis profile reads it from the server record.
    CSingletonManager::GetInstance<RZB::_RZB>()->computer_key = g_strComputerKey;
}

void CQXApp::RecordVersions() {
    LogStep(25, L"versions");
    g_strAppVersion = GetProductVersion(nullptr);
    // A null module stands for the program itself, as in the call above, so an unloaded plug-in
    // has to be skipped or it would be given the program's version.
    if (m_quote.m_hModule) {
        g_strQuoteVersion = GetProductVersion(m_quote.m_hModule);
    }
    if (m_trade.m_hModule) {
        g_strTradeVersion = GetProductVersion(m_trade.m_hModule);
    }
    if (m_quote.QXDlg_SetSystemInfo != nullptr) {
        m_quote.QXDlg_SetSystemInfo(
            qxsystem::_systemInfo{g_strAppVersion, g_strQuoteVersion, g_strTradeVersion});
    }
    LogStep(26, L"version texts of crash reports");
    m_crashInfo[4] = platform::ToAnsi(g_strAppVersion.GetString());
    m_crashInfo[5] = platform::ToAnsi(g_strQuoteVersion.GetString());
    m_crashInfo[6] = platform::ToAnsi(g_strTradeVersion.GetString());
    LogStep(27, L"version name");
    g_strAppVer = g_strAppVersion;
    const CString stamp =
        g_strVerTimestamp.IsEmpty() ? ReadVersionStampOfNotes(m_strBaseFolder) : g_strVerTimestamp;
    g_strAppVerName = g_strAppVersion + L"." + stamp;
    // Member telegrams carry this name, so it is handed over before the login at step 31.
    SetMemberVersionName(g_strAppVerName);
    CString line;
    line.Format(L"app_ver %s, app_ver_name %s", g_strAppVer, g_strAppVerName);
    WriteLog(line, LogInfo);
}

// Fills slots 1 to 3; the screen text has the form "1920 * 1080".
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
    // A second call must not start another thread or lose the pointer to the first.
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

void CQXApp::RunLoginAndMainWindow() {
    LogStep(31, L"login");
    if (!RunLoginDialog()) {
        // No main window follows, so the check is stopped at once. RunClosingStage calls this
        // again, which then finds no thread and returns.
        EndDumpCheckThread();
        return;
    }
    EndNoRetryAllManagers();
    // Crash reports name the signed-in member from now on.
    RefreshCrashNote();
    // Only a completed login gets here, so a cancelled one schedules no usage log.
    ScheduleUsageLogStart();
    RunMainDialogLoop();
}

// Safe to call twice, as the pointer is cleared at the end whatever happened. A thread that has
// already finished is only deleted; a running one is asked to stop, and the wait after that is
// bounded, so a stuck transfer cannot hold up the exit for ever.
void CQXApp::EndDumpCheckThread() {
    if (!m_pDumpCheckThread) {
        return;
    }
    DWORD exitCode = 0;
    const HANDLE thread = m_pDumpCheckThread->m_hThread;
    // A wait of 0 only polls. The stop request is made only when the poll and the exit code both
    // say that the thread still runs.
    if (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT && GetExitCodeThread(thread, &exitCode) &&
        exitCode == STILL_ACTIVE) {
        // A thread is asked to stop and waited for a bounded time; a transfer
        // in flight notices within about a second more.
        TerminateThread(thread, 0xFFFFFFFF);
        WaitForSingleObject(thread, kDumpCheckStopGraceMilliseconds);
    }
    // The thread object goes only once its thread has ended; one that did
    // not end in time keeps its object for the rest of the process.
    if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0) {
        delete m_pDumpCheckThread;
    }
    m_pDumpCheckThread = nullptr;
}

// The one way out for a started program, from an early refusal as well as after a full run, so
// each part has to cope with things that were never created.
void CQXApp::RunClosingStage() {
    LogStep(32, L"closing dialog");
    auto closing = std::make_unique<CloseDlg>();
    // The closing dialog serves as the main window while it runs. The pointer is cleared again
    // below, before the dialog is destroyed, so it never points to a dead object.
    m_pMainWnd = closing.get();
    closing->DoModal();
    // The dialog may have been closed before the exit sequence ended (or
    // began): the sequence and the final shutdown end whole all the same.
    closing->FinishExit();
    m_pMainWnd = nullptr;
    LogStep(33, L"toolkit release");
    DuiSystem::Release();
    LogStep(34, L"relaunch");
    // An executable the exit-time update installed runs only on a restart.
    if (m_bRestart) {
        // The new process must not take this one for a running instance.
        ReleaseInstanceLock();
        if (Relaunch()) {
            WriteLog(L"relaunched the program", LogInfo);
        } else {
            WriteLog(L"the program could not be relaunched", LogError);
        }
        m_bRestart = FALSE;
    }
    LogStep(35, L"end of start-up sequence");
    // Destroyed only now, after the toolkit release and the relaunch, and before the dump check is
    // stopped.
    closing.reset();
    EndDumpCheckThread();
    if (m_hTimerQueue) {
        // Takes the clock's timer with it.
        DeleteTimerQueueEx(m_hTimerQueue, INVALID_HANDLE_VALUE);
        m_hTimerQueue = nullptr;
        m_hClockTimer = nullptr;
    }
}

// True means that the new process was created, not that it got through its own start-up. False
// covers an unknown program path and a failed spawn.
bool CQXApp::Relaunch() {
    const std::wstring executable = platform::ModuleFileName(nullptr);
    if (executable.empty()) {
        return false;
    }
    std::string path = platform::ToUtf8(executable);
    // argv points into `path`, which must stay unchanged until posix_spawn returns; the list has
    // to end with a null pointer.
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    // The new process gets no command line and inherits nothing but the
    // environment; its handle is not kept.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, and 0 for success; it does not report through
    // -1.
    return result == 0;
}
