#pragma once
// CQXMainHandler: the toolkit handler of the main window. It takes the
// events of the window's own controls (the main menu button, the mode and
// split items of that menu, the system bar's member button, the order-bar
// buttons, skin requests and the command line a second instance handed over), forwards the main window's
// named timers to the quote plug-in, saves the layout before a confirmed
// close, and runs the portfolio and product-tree jobs that the application
// messages start on one-shot timer threads. UI thread, except the jobs.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "mainwnd/PluginContract.h"
#include "mainwnd/QXMainDlg.h"
#include "platform/string/String.h"
#include "ui/toolkit/DuiHandler.h"

struct QuotePluginApi;

// Messages the handler posts or that reach it through the main window.
enum QXMainHandlerMessage : UINT {
    WM_OPEN_ORDER_WINDOW = 1228,     // heap SOrderRecord* / 1 from the handler
    WM_CLOSE_ORDER_WINDOW = 1229,    // -
    WM_PORTFOLIO_DOWNLOADED = 1347,  // heap CStringA* result, to the main dialog published at the job's end
    WM_PORTFOLIO_UPLOADED = 1348,    // heap CStringA* result, to the main dialog published at the job's end
    WM_AA_TREE_RELOADED = 1349,      // success flag / 1 when it was the user's reload
};

class CQXMainHandler : public CDuiHandler {
public:
    using TreeCallback = std::function<void(bool)>;

    // `settingsFile` is the skin settings ini ("SYS\SET\QX.ini" under the
    // program folder); `quote` the quote plug-in, which outlives the handler.
    CQXMainHandler(const CString& settingsFile, const QuotePluginApi* quote);
    ~CQXMainHandler() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;
    void OnTimer(UINT timerId, const CString& timerName) override;
    void OnCloseCheck() override;

    LRESULT ShowMainMenu(const CString& buttonName);
    LRESULT SwitchMode(const CString& itemName);
    LRESULT ApplySplitItem(const CString& itemName);
    // Section "Skin" of the settings file: msg 1 reads the kind, 2 reads the
    // value of a kind, 3 writes kind and value; 1 for these, 0 otherwise.
    LRESULT SkinSetting(UINT message, WPARAM wParam, LPARAM lParam);

    // Mirrors the main window's busy state (its messages 1238 and 1239).
    void SetBusy(bool busy) { m_bBusy = busy; }
    bool IsBusy() const { return m_bBusy; }
    // Whether the order window is open: set when the handler opens it and
    // cleared when it closes it; the main window sets it too when another
    // sender opened or closed it (its messages 1228 and 1229).
    void SetOrderWindowOpen(bool open) { m_bOrderWindowOpen = open; }
    bool IsOrderWindowOpen() const { return m_bOrderWindowOpen; }

    // The end of a product-tree reload (message 1349): the end of the
    // user's reload calls the kept callback with the result and drops it;
    // the end of the clock's daily reload leaves it.
    void OnProductTreeReloaded(bool reloaded, bool usersOwn);

    // The portfolio jobs of messages 1286 and 1287, each on a one-shot
    // timer thread; the request text is the job's (freed here when the job
    // cannot start).
    static void StartPortfolioDownload(CString* request);
    static void StartPortfolioUpload(CString* request);

    const CString& GetSettingsFile() const { return m_strSettingsFile; }

private:
    LRESULT OnCommandLine(LPARAM lParam);
    LRESULT OnOrderButton(bool toggle);
    LRESULT OnReconnectProductTree(LPARAM lParam);
    CWnd* MainWindow() const;
    void PostToMainWindow(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SaveLayoutAndSplitState();

    CString m_strSettingsFile;
    const QuotePluginApi* m_pQuote = nullptr;  // not owned
    bool m_bBusy = false;
    bool m_bOrderWindowOpen = false;
    std::unique_ptr<TreeCallback> m_pTreeCallback;
    // The split row's handler; owned by the toolkit's handler list, removed
    // with this handler so that it never outlives the row.
    CDuiHandler* m_pToolbarSplit = nullptr;
};
