#pragma once
// The plug-in blocks and their loading. Each block holds the library path as
// the resource index names it, the module handle and one function pointer per
// export. A block is filled once at start-up, before any window of the shell
// exists, and read without a lock afterwards; a library that cannot be
// loaded or lacks any one export is refused as a whole and its block stays
// empty. Loading runs on the UI thread.

#include "mainwnd/PluginContract.h"
#include "platform/module/Module.h"

// The quote plug-in's block, in the order the application object keeps it.
struct QuotePluginApi {
    CString m_strDllPath;
    HMODULE m_hModule = nullptr;
    PFN_QXDlg_SetRZBInfo QXDlg_SetRZBInfo = nullptr;
    PFN_QXDlg_SetAlertCondition QXDlg_SetAlertCondition = nullptr;
    PFN_QXDlg_SetDuiSystem QXDlg_SetDuiSystem = nullptr;
    PFN_QXDlg_Init QXDlg_Init = nullptr;
    PFN_QXDlg_Finish QXDlg_Finish = nullptr;
    PFN_QXDlg_GetView QXDlg_GetView = nullptr;
    PFN_QXDlg_GetStockMarketType QXDlg_GetStockMarketType = nullptr;
    PFN_QXDlg_GetPanelHandler QXDlg_GetPanelHandler = nullptr;
    PFN_QXDlg_DefWindowProc QXDlg_DefWindowProc = nullptr;
    PFN_QXDlg_OnTimer QXDlg_OnTimer = nullptr;
    PFN_QXDlg_SetDlgBuilder QXDlg_SetDlgBuilder = nullptr;
    PFN_QXDlg_SaveLayoutSetting QXDlg_SaveLayoutSetting = nullptr;
    PFN_QXDlg_LoadLayoutSetting QXDlg_LoadLayoutSetting = nullptr;
    PFN_QXDlg_ControlFUZZYVIew QXDlg_ControlFUZZYVIew = nullptr;
    PFN_QXDlg_GetAllStockProfile QXDlg_GetAllStockProfile = nullptr;
    PFN_QXDlg_CreateDialog QXDlg_CreateDialog = nullptr;
    PFN_QXDlg_SetSystemInfo QXDlg_SetSystemInfo = nullptr;
    void* m_pSpare = nullptr;  // stays null
    PFN_QXDlg_SetAppMainWnd QXDlg_SetAppMainWnd = nullptr;
    PFN_QXDlg_WriteLog QXDlg_WriteLog = nullptr;
    PFN_QXDlg_PreTranslateMessage QXDlg_PreTranslateMessage = nullptr;
    PFN_QXDlg_FromHandlePermanent QXDlg_FromHandlePermanent = nullptr;
    PFN_QXDlg_OnShowMainWndDone QXDlg_OnShowMainWndDone = nullptr;
};

// The trade plug-in's block; a null module means the plug-in is absent, and
// every caller tests it before it calls a trade function.
struct TradePluginApi {
    CString m_strDllPath;
    HMODULE m_hModule = nullptr;
    PFN_PQTrade_SetDuiSystem PQTrade_SetDuiSystem = nullptr;
    PFN_PQTrade_Init PQTrade_Init = nullptr;
    PFN_PQTrade_SetDlgWnd PQTrade_SetDlgWnd = nullptr;
    PFN_PQTrade_Finish PQTrade_Finish = nullptr;
    PFN_PQTrade_SetDlgBuilder PQTrade_SetDlgBuilder = nullptr;
    PFN_PQTrade_GetView PQTrade_GetView = nullptr;
    PFN_PQTrade_GetPanelHandler PQTrade_GetPanelHandler = nullptr;
    PFN_PQTrade_DefWindowProc PQTrade_DefWindowProc = nullptr;
    PFN_PQTrade_SetAllStockProfile PQTrade_SetAllStockProfile = nullptr;
    PFN_PQTrade_OnLoginDone PQTrade_OnLoginDone = nullptr;
    PFN_PQTrade_GetDecrypt PQTrade_GetDecrypt = nullptr;
    PFN_PQTrade_GetEncrypt PQTrade_GetEncrypt = nullptr;
    void* m_pSpare = nullptr;  // stays null
    PFN_PQTrade_GetAccount PQTrade_GetAccount = nullptr;
    PFN_PQTrade_SendInventoryStock PQTrade_SendInventoryStock = nullptr;
    PFN_Dlg_SendCloudDown Dlg_SendCloudDown = nullptr;
};

// Opens a plug-in library. The path may be relative to the program's
// SYS\DLL folder or absolute, but it must name the plug-in's fixed file in
// that folder: any other file is refused with ERROR_ACCESS_DENIED, so data
// that names a library cannot make the shell run code from elsewhere.
// Null with the last error set when the library is not opened.
HMODULE LoadPluginLibrary(const CString& path, const wchar_t* fixedName);

// Loads the quote plug-in into its block: the library, every export in
// lookup order, then the toolkit, the builder and the registry are handed
// over. FALSE after the message box that names the library and the cause;
// the block's module is then null.
BOOL LoadQuotePlugin(QuotePluginApi& quote, IDuiDialogBuilder* builder);
// The same for the trade plug-in; only the registry is handed over here, the
// toolkit and the builder follow in the start-up.
bool LoadTradePlugin(TradePluginApi& trade);
// Hands the trade plug-in the toolkit and the builder (start-up step after
// loading); nothing when it is absent.
void SetUpTradePlugin(const TradePluginApi& trade, IDuiDialogBuilder* builder);

// Lets the shell's dialogs and view hosts reach the loaded plug-ins: panel
// handlers and views from the quote plug-in first, then the trade plug-in;
// messages outside a dialog's own table to the trade plug-in's window
// procedure, then the quote plug-in's dialog maker. The blocks must outlive
// the connection (ended by DisconnectPlugins); connecting again replaces the
// sources of an earlier connection.
void ConnectPlugins(const QuotePluginApi& quote, const TradePluginApi& trade);
void DisconnectPlugins();

// The main window's offer of a message it does not take itself: the quote
// plug-in first, then the trade plug-in when it is loaded; nonzero when one
// of them took it. Either may be null (not there).
int OfferMessageToPlugins(const QuotePluginApi* quote, const TradePluginApi* trade, UINT message,
                          WPARAM wParam, LPARAM lParam);

// Frees both libraries at the end of the process and empties the blocks.
void UnloadPlugins(QuotePluginApi& quote, TradePluginApi& trade);
