#pragma once
// The places where the start-up sequence meets subsystems that plug into it
// later: the update window's stages, the agreement, the sign-in, the plug-in
// host, the main window, the member-centre telegrams and crash handling.
// Each member is filled by its subsystem in the composition root (src/app)
// before the sequence runs. An empty member is a wiring fault: its step
// logs "<stage>: nothing installed" as an error and fails (a step that can
// end the start-up then ends it). UI thread only, except the usage-time
// uploads, which run on multimedia-timer threads.

#include <functional>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/thread/WinThread.h"

class CDlgBase;
class CDuiHandler;
struct SBAClientInfo;
class CQXApp;
class CWnd;

struct StartupSeams {
    // Start-up step 3: installs the crash filter; empty on success, else why
    // it could not be installed (the log does not run yet at that step).
    std::function<CString()> installCrashFilter;
    // Start-up step 12: registers the telegram handlers.
    std::function<void()> registerTelegramFunctions;
    // The handler of the update window "dlg_patch", given the program's
    // version; it ends the window with 1 when every stage succeeded.
    std::function<CDuiHandler*(const CString& programVersion)> createPatchHandler;
    // The handler of the risk-disclosure agreement "dlg_license".
    std::function<CDuiHandler*()> createLicenseHandler;
    // The handler of the billboard "dlg_billborad".
    std::function<CDuiHandler*()> createBillboardHandler;
    // Start-up steps 20 and 22: load a plug-in into the application's block;
    // FALSE ends the start-up (the loader has told the user why).
    std::function<BOOL(CQXApp&)> loadQuotePlugin;
    std::function<BOOL(CQXApp&)> loadTradePlugin;
    // The closing dialog's final shutdown: frees the loaded plug-in modules.
    std::function<void(CQXApp&)> unloadPlugins;
    // The pending-dump check thread's work (the thread copies its table first).
    std::function<void(const void* crashInfoTable)> checkDumpList;
    // The AI-bot launcher dialog (a layout whose root is "aibot_dlg"); while
    // empty such a layout gives the application's dialog class.
    std::function<CDlgBase*(UINT templateId, CWnd* parent, int activate, int width, int height)>
        createAiBotDialog;
    // The login dialog: constructed with template 102, no parent, activate 1;
    // its window is not created yet.
    std::function<CDlgBase*()> createLoginDialog;
    // The start-up reachability probes, run on their own thread before the
    // login dialog shows.
    AFX_THREADPROC networkCheckThreadProc = nullptr;
    // Hands the probe results to the quote plug-in; its result is kept.
    std::function<int()> setRZBInfo;
    // The main window: a prepared main dialog of a display mode (0 full,
    // 1 single line, 2 lite) with the layout name of that mode (empty: the
    // main dialog's default), registered with the toolkit and with its
    // window created; `recreated` on every pass but the first.
    std::function<CDlgBase*(int mode, bool recreated, const CString& layoutName)> createMainDialog;
    // Runs a prepared main dialog's modal loop; the main dialog's exit code
    // (3 ends the program, any other value is the next display mode).
    std::function<int(CDlgBase* mainDialog)> runMainDialog;
    // The main-window loop's plug-in and toolbar steps (one pass): restores
    // the saved toolbar split in the dialog's mode, tells the trade plug-in
    // the sign-in is done (first pass), hands over the alert conditions;
    // and after the pass, saves the toolbar split and layout.
    std::function<void(CDlgBase* mainDialog, int mode, bool firstPass)> prepareMainPass;
    std::function<void(CDlgBase* mainDialog)> finishMainPass;
    // Exit sequence step 3: stops the behaviour-analysis client.
    std::function<void()> stopBehaviorAnalysisClient;
    // The usage-time uploads (start, end, pending body) -> non-zero when
    // delivered; a failed one keeps its body in [UseTime] "PostJson". Empty:
    // the REST report (HttpUseTimeLog).
    std::function<int(const CString& start, const CString& end, const CString& pending)> httpUseTimeLog;
    std::function<int(const CString& start, const CString& end, const CString& pending)> tcpMemberUseTimeLog;
};

// The one set of seams of the process.
StartupSeams& GetStartupSeams();

// Fills the seams of the member centre (the usage-time telegram).
void InstallMemberSeams();
// Fills the update window's, the agreement's and the billboard's seams with
// the start-up stages' handlers, where they are still empty.
void InstallStartupDialogSeams();

// What the behaviour-analysis client sends about this client: the identity,
// the signed-in member and the machine key of the server record.
SBAClientInfo BehaviorClientInfo();

// Writes "<stage>: nothing installed" at the error level: the step of an
// empty seam fails.
void LogEmptySeam(const wchar_t* stage);
