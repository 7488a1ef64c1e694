#pragma once
// CQXMainDlg: the main window. One is made per pass of the application's
// main-window loop, in one of three display modes (0 full "dlg_main", 1 single
// line "dlg_main_single_line", 2 lite "dlg_main_lite"); a mode switch ends it
// with the new mode as its exit code and the loop makes the next one. It
// drives the plug-ins' life cycle, publishes itself to the shell clock and
// answers the clock's and the server-time messages. UI thread only.

#include <functional>
#include <vector>

#include "mainwnd/QXDlg.h"

class CQXMainHandler;
struct QuotePluginApi;
struct TradePluginApi;

// The application's window messages the main window takes itself.
enum QXMainDlgMessage : UINT {
    WM_SERVER_TIME_SYNC = 1293,          // heap-less CString* "yyyymmddhhmmssmmm" (the sender's)
    WM_QUERY_SERVER_TIME = 1326,         // std::int64_t* (may be null)
    WM_LOGOUT = 1278,                    // - : asks, then signs out and restarts
    WM_RESTART_APP = 1279,               // - : the program starts again after it ended
    WM_TRADE_LOGIN_DONE = 1321,          // - : the sign-in is done (first main window)
    WM_TRADE_HOST_STATUS = 1393,         // heap wchar_t[] "host:port" / connected flag
    WM_TRADE_HOST_STATUS_UPDATE = 1427,  // as 1393, and the trade views query again
    WM_ADD_PATCH_NODE = 1184,            // heap CString* line (the receiving handler's) or null
    WM_END_PATCH_NODE = 1191,            // - : the quote host's connection work ended
};

// A system-bar button that did not fit, as the "more" menu lists it.
struct SystemBarOverflowEntry {
    CString title;
    CString name;
    CString action;
};

class CQXMainDlg : public CQXDlg {
public:
    // The "more" menu's layout for the buttons that did not fit: an entry
    // without action asks for a task message, one whose action starts with
    // "menu:" opens that sub-menu, any other carries its action. Built as
    // XML nodes, so a title with & < " stays text.
    static CString BuildOverflowMenuXml(const std::vector<SystemBarOverflowEntry>& entries);

    // What the composition root hands the main windows; the plug-in blocks
    // outlive every main window.
    struct Services {
        const QuotePluginApi* quote = nullptr;
        const TradePluginApi* trade = nullptr;
        // The application's timer queue; null until the start-up made it.
        std::function<HANDLE()> timerQueue;
        // The per-user display-mode file ("dialog" "mode" / "next_mode").
        std::function<CString()> modeFile;
        // Sets the application's restart flag (message 1279).
        std::function<void()> requestRestart;
    };
    static void SetServices(Services services);

    static constexpr int kExitProgram = 3;
    static constexpr UINT kTemplateId = 102;

    CQXMainDlg();
    ~CQXMainDlg() override;

    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }
    void SetRecreated(bool recreated) { m_bRecreated = recreated; }
    void SetXmlName(const CString& name) { m_strXmlName = name; }
    const CString& GetXmlName() const { return m_strXmlName; }
    int GetExitCode() const { return m_nExitCode; }
    // The main handler, made by PrepareMainWindow; owned by the toolkit's
    // handler list until this window goes.
    CQXMainHandler* GetMainHandler() const { return m_pMainHandler; }

    // Loads the layout of the XML name, registers the dialog with the
    // toolkit and creates its (hidden) window under the application's main
    // window, and with the feature key "aibot" the hidden AI-bot launcher.
    BOOL PrepareMainWindow();
    CDlgBase* GetAiBotLauncher() const { return m_pAiBotDlg; }
    // The menu's mode switch: the new mode becomes the exit code and the
    // mode file's "next_mode", and the dialog closes with OK.
    void SwitchMode(int mode);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnTimer(UINT timerId) override;

    // The confirmed log-out: deletes the saved sign-in at its one place under
    // the program folder and asks for a restart and the window's close.
    // False, after telling the user, when the file stays: restarting would
    // sign the same user in again.
    bool LogOutConfirmed();

    // The status bar's trade-host state, the title tag of a test
    // environment, the masked address in the connection-status record
    // (messages 1393 and 1427).
    void SetTradeHostStatus(BOOL connected, LPCWSTR address, BOOL raiseUpdate);
    // "a.b.c.d:port" -> "c.d": after the second '.', up to the first ':'.
    static CString ShortHostOfAddress(const CString& address);
    // Every character from the second up to the second '.' (the first '.'
    // too) becomes '*'.
    static CString MaskTradeAddress(const CString& address);

    // The layout name of a display mode.
    static CString LayoutOfMode(int mode);

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    // The first main window of the process reads the daily clearing times.
    void ReadDailyTimes();
    void WriteLogM(const CString& text) const;
    // The system bar's buttons that pass its right edge move into the
    // "more" menu.
    void LayoutSystemBar();
    // Offers a message to the plug-ins and then the dialog base; 1 = taken.
    LRESULT OfferToChain(UINT message, WPARAM wParam, LPARAM lParam);
    // The main handler: made and registered for this dialog (its OnInit
    // runs with the dialog's), and removed with the dialog.
    void PrepareMainHandler();
    void ReleaseMainHandler();
    // The messages that go to the main handler (the product-tree reload and
    // its end); true when the message was one of them.
    bool HandleMainHandlerMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool m_bBusy = false;
    int m_nBusyCount = 0;
    int m_nExitCode = kExitProgram;
    int m_nMode = 0;
    bool m_bRecreated = false;
    CString m_strXmlName = L"dlg_main";
    CControlBase* m_pMoreButton = nullptr;  // owned by the system-bar panel

    CQXMainHandler* m_pMainHandler = nullptr;  // owned by the toolkit's handler list
    CDlgBase* m_pAiBotDlg = nullptr;        // registered with the toolkit, which ends it
};
