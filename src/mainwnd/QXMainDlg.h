#pragma once
// CQXMainDlg: the main window. One is made per pass of the application's
// main-window loop, in one of three display modes (0 full "dlg_main", 1 single
// line "dlg_main_single_line", 2 lite "dlg_main_lite"); a mode switch ends it
// with the new mode as its exit code and the loop makes the next one. It
// drives the plug-ins' life cycle, publishes itself to the shell clock and
// answers the clock's and the server-time messages. UI thread only.

#include <functional>
#include <vector>

#include "core/centres/BroadCastCenter.h"
#include "mainwnd/QXDlg.h"

class CQXMainHandler;
class CDuiEdit;
class CDuiHandler;
struct QuotePluginApi;
struct SOrderRecord;
struct TradePluginApi;

// The application's window messages the main window takes itself or sends.
enum QXMainDlgMessage : UINT {
    WM_SERVER_TIME_SYNC = 1293,          // heap-less CString* "yyyymmddhhmmssmmm" (the sender's)
    WM_QUERY_SERVER_TIME = 1326,         // std::int64_t* (may be null)
    WM_LOGOUT = 1278,                    // - : asks, then signs out and restarts
    WM_RESTART_APP = 1279,               // - : the program starts again after it ended
    WM_OPEN_MEMBER_CENTRE = 1280,        // - : the member centre runs modally (OpenMemberCentre)
    WM_TRADE_LOGIN_DONE = 1321,          // - : the sign-in is done (first main window)
    WM_TRADE_HOST_STATUS = 1393,         // heap wchar_t[] "host:port" / connected flag
    WM_TRADE_HOST_STATUS_UPDATE = 1427,  // as 1393, and the trade views query again
    WM_ADD_PATCH_NODE = 1184,            // heap CString* line (the receiving handler's) or null
    WM_END_PATCH_NODE = 1191,            // - : the quote host's connection work ended
    WM_PLUGIN_BROADCAST = 1160,          // heap CString* (the record's text), to both plug-ins
    WM_STOCK_TITLE_CHANGED = 1219,       // sent on by 1207 and 1402 as received
    WM_SHOW_LITE_ORDER = 1230,           // heap SOrderRecord* to the plug-in that shows it
    WM_PRODUCTS_RELOADED = 1240,         // 1243 as received, to every hosted view
    WM_SHOW_ORDER_BAR = 1255,            // - : the order bar shows
    WM_RESTORE_FULL_LAYOUT = 1265,       // - : the full layout takes the whole height
    WM_CHANGE_FULL_LAYOUT = 1266,        // - : the full layout makes room for the order bar
    WM_ALL_DIALOGS_NOTIFIED = 1269,      // - : to the application's main window after 1363
    WM_TRADE_VALUE_REPLY = 1276,         // value, to the window named by 1414
    WM_QUOTE_VALUE_REPLY = 1375,         // value, to the window named by 1374
    WM_VIEW_REFRESH = 1190,              // 1194 as received with lParam 1, to every hosted view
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
        // Where the shell clock's timer is kept (the application's, which the
        // closing dialog deletes); the clock does not start without it.
        std::function<HANDLE*()> clockTimer;
        // The per-user display-mode file ("dialog" "mode" / "next_mode").
        std::function<CString()> modeFile;
        // Sets the application's restart flag (message 1279).
        std::function<void()> requestRestart;
        // Closes the update billboard when it is open (message 1281).
        std::function<void()> closeBillboard;
    };
    static void SetServices(Services services);
    // Lets the next first main window read the daily times again, as the
    // first of a process does.
    static void ForgetDailyTimesForTesting();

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
    // Shows or hides the AI-bot launcher as the plug-ins broadcast it; never
    // in lite mode, and nothing without the feature key or the launcher.
    void ShowAiBotLauncher(bool show);

    // ---- Tray icon and lite mode -----------------------------------------------------------
    // The tray icon's callback (message 1028); lParam is the mouse message.
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    // An item of the tray menu "menu_tray": "tray.show" brings the window
    // back, "tray.exit" closes it as its close button does. True when the
    // item was one of them.
    bool OnTrayMenuItem(const CString& itemName);
    // Lite mode: whether the strip is folded to its narrow edge.
    bool IsLiteCollapsed();
    // Unfolds the lite strip to its full width at the work area's right edge.
    void ExpandLite();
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

    // ---- Application messages ----------------------------------------------------------
    // The busy state of messages 1238/1239 is mirrored to whoever needs it
    // (the main handler): the hook runs with the new state each time it
    // changes hands.
    void SetBusyMirror(std::function<void(bool)> mirror) { m_busyMirror = std::move(mirror); }
    bool IsBusy() const { return m_bBusy; }
    // Whether the order bar was opened by 1228 and not closed by 1229.
    bool IsOrderWindowOpen() const { return m_bOrderWindowOpen; }

    // The tick group of a stock code: the jump-point entry its price steps
    // follow (empty for a market without one).
    CString GetTickGroup(const CString& code) const;
    // One tick up or down from the edit's price (messages 1410 and 1411).
    void StepPriceByTick(CDuiEdit* edit, const CString& code, bool up);
    // The tick list of the code's group to the handler (message 1324).
    void SendTickList(const CString& code, CDuiHandler* handler);
    // The price pop-up of a stock ("S") or a future or option ("F") next to
    // the anchor control of 1405/1409; runs modally.
    void OpenPriceDialog(const CString& stock, const CString& kind);
    // Shows the order bar with the record (handed on to the trade plug-in)
    // or hides it.
    void ShowOrderBar(BOOL show, SOrderRecord* record = nullptr);
    // The member centre, modally; a new sign-in there restarts the program.
    void OpenMemberCentre();

    // The tick arithmetic of StepPriceByTick: the next price in units of
    // 1/10000 and its text.
    static int NextPriceByTick(double price, int tick, bool up);
    static CString FormatTickPrice(int price, int tick);

protected:
    BOOL OnInitDialog() override;
    // Withdraws the window from the clock and frees the ticks still queued
    // for it, while it still has its handle.
    void OnDestroy() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnDisplayChange(UINT depth, int cx, int cy) override;
    void OnExitSizeMove() override;

private:
    // Listens to the plug-ins' broadcasts of kind 2: the launcher shows or
    // hides with the broadcast's value.
    class CAIBotFloatObsr : public CObserver {
    public:
        explicit CAIBotFloatObsr(CQXMainDlg& owner) : m_owner(owner) {}
        void OnBroadcast(const BroadcastMessage* message) override;
        bool Accepts(int kind) override { return kind == 2; }

    private:
        CQXMainDlg& m_owner;
    };

    // The launcher, when there is one, moves back inside the window.
    void PlaceAiBotLauncher();
    // The tray's click: the window comes back (lite mode unfolds).
    void RestoreFromTrayIcon();
    static Services& CurrentServices();
    // The trade plug-in's block when it is loaded, else null.
    static const TradePluginApi* LoadedTrade();
    // The first main window of the process reads the daily clearing times.
    void ReadDailyTimes();
    void WriteLogM(const CString& text) const;
    // The system bar's buttons that pass its right edge move into the
    // "more" menu.
    void LayoutSystemBar();
    // Offers a message to the plug-ins, the second table and then the
    // dialog base; 1 = taken.
    LRESULT OfferToChain(UINT message, WPARAM wParam, LPARAM lParam);
    // The main handler: made and registered for this dialog (its OnInit
    // runs with the dialog's), and removed with the dialog.
    void PrepareMainHandler();
    void ReleaseMainHandler();
    // Messages 1228 and 1229: the dialog's flag and the handler's copy.
    void SetOrderWindowOpen(bool open);
    // The messages that go to the main handler (the product-tree reload and
    // its end); true when the message was one of them.
    bool HandleMainHandlerMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The main window's own table; false for an id it does not list, so
    // that the chain gets it. `chain` is set for rows that go on down the
    // chain afterwards.
    bool HandleMainMessages(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, bool& chain);
    // The second table, asked after the plug-ins; 0 for an id it does not
    // list.
    LRESULT HandleSecondMessages(UINT message, WPARAM wParam, LPARAM lParam);

    // Rows of the first table with more than one step.
    void SetStockTitle(CControlBase* control, WPARAM text);
    void FillAccountList(WPARAM list);
    void SendInventoryStock(WPARAM request, LPARAM window);
    void ShowErrorBoxAndRestart();
    void StartPortfolioJob(UINT message, WPARAM request);
    void SetEchoServerStatus(bool lastPair, WPARAM connected, LPARAM address);
    void SetQuoteServerStatus(WPARAM connected, LPARAM index);
    void RunModalAndRemove(WPARAM dialog, LPARAM handler);
    void AskProductReload();
    // The end of a product-tree reload (ProductTreeReloadedMessage): a
    // failure of the user's own reload first ends it, then the plug-ins are
    // told.
    void EndProductReload(bool reloaded, bool usersOwn);
    void SendCloudDown(WPARAM text, LPARAM window);
    void RunTelegram(LPARAM request);
    void LoadSplitPageOf(WPARAM control, LPARAM pages);
    LRESULT ShowRequestedMessageBox(WPARAM request);
    void AddToastTimer(WPARAM timerId, LPARAM interval);
    void SetRZBInfo() const;

    // Rows of the second table with more than one step.
    void PostToHostedViews(UINT message, WPARAM wParam, LPARAM lParam) const;
    void PostToNewsBody(WPARAM wParam, LPARAM lParam);
    void OpenOrder(WPARAM record, LPARAM mode);
    void SetBusy(bool busy);
    void EndBusy();
    void FinishProductReload(WPARAM wParam, LPARAM lParam);
    void ShowOrderBarNow();
    void SetFullLayoutBottom(int bottom);
    void ShowTextBox(WPARAM dialog, LPARAM text, const wchar_t* title);
    void OpenTradeQuery(WPARAM wParam, LPARAM table);
    // A control registered by 1403/1404 that is still part of a dialog.
    CControlBase* LiveControl(CControlBase* control) const;
    void WriteLogE(const CString& text) const;

    bool m_bBusy = false;
    int m_nBusyCount = 0;
    int m_nExitCode = kExitProgram;
    int m_nMode = 0;
    bool m_bRecreated = false;
    CString m_strXmlName = L"dlg_main";
    CControlBase* m_pMoreButton = nullptr;  // owned by the system-bar panel

    CQXMainHandler* m_pMainHandler = nullptr;  // owned by the toolkit's handler list
    CDlgBase* m_pAiBotDlg = nullptr;           // registered with the toolkit, which ends it
    CAIBotFloatObsr m_aiBotObserver{*this};
    bool m_bTrackingLeave = false;  // leave tracking is armed for the pointer
    std::function<void(bool)> m_busyMirror;
    bool m_bOrderWindowOpen = false;
    bool m_bProductReloadAsked = false;  // 1334 started a reload that 1243 reports unless it failed
    bool m_bErrorBoxOpen = false;        // 1281's box is up
    // Registered by 1403 and 1404, titled by 1207 and 1402; owned by their
    // dialogs, so every use checks they are still there.
    CControlBase* m_pStockTitleControl = nullptr;
    CControlBase* m_pQuoteTitleControl = nullptr;
    CControlBase* m_pAnchorControl = nullptr;  // parent object of the price pop-up
};
