#pragma once
// The contract between the shell and its two plug-ins, the quote plug-in
// "QXQuote.dll" and the trade plug-in "PQTrade.dll": the signature of every
// exported function, the export names in the order the shell looks them up,
// and the records that cross the boundary. Both plug-ins and the shell
// include this one header, so a plug-in that compiles against it exports
// exactly the signatures the shell calls. Every export is a plain C symbol.
//
// Message arguments are pointer-sized (WPARAM, LPARAM), so a heap object of a
// message fits on 64-bit as it does on 32-bit. Such messages stay inside the
// process; the receiver frees a heap argument once the post succeeded.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

class CControlBase;
class CDuiEdit;
class CDuiHandler;
class CDuiObject;
class CDuiPanel;
class CSingletonManager;
class CWnd;
class DuiSystem;
class IDuiDialogBuilder;

namespace checkconnect {
struct _checkConnect;
}
namespace RZB {
struct AlertCondition;
}

namespace qxsystem {

// The version texts handed to the quote plug-in once at start-up.
struct _systemInfo {
    CString m_strAppVersion;
    CString m_strQuoteVersion;
    CString m_strTradeVersion;
};

}  // namespace qxsystem

// An account of the trade plug-in. The shell reads the five texts (the
// first is the market: "S" securities, "F" futures), the name and the text
// under key 0 of the map (message 1274), and passes the rest along.
struct CUserDetailInfo {
    std::array<std::string, 5> m_texts;
    CString m_strName;
    std::map<int, CString> m_mapText;
};

// One account as message 1274 hands it to a plug-in window: the account's
// five texts, its name and its map text 0.
struct SAccountListRecord {
    std::array<std::string, 5> m_texts;
    CString m_strName;
    CString m_strText;
};

// The order record of the trade plug-in (messages 1228, 1230, 1242): 22
// texts, the first "I" for the lite-mode order window, and the flag that
// asks the main window to make room for the order bar.
struct SOrderRecord {
    std::array<std::string, 22> m_texts;
    int m_nFlag = 0;
};

// The request of message 1275: the three texts the trade plug-in's
// inventory query takes.
struct SInventoryStockRequest {
    std::string m_strFirst;
    std::string m_strSecond;
    std::string m_strThird;
};

// A heap argument of messages 1306, 1370 and 1383: whatever the sender
// derives, the receiver deletes it through this base.
class CMessageObject {
public:
    virtual ~CMessageObject() = default;
};

// Message 1372: a message box asked for by a plug-in; a width or height of
// 0 keeps the box's own.
struct SMessageBoxRequest {
    CDuiObject* m_pParent = nullptr;
    CString m_strText;
    CString m_strTitle;
    UINT m_nType = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// The trade plug-in's sign-in record, posted to the login dialog as the
// wParam of message 1395 once its trade server accepted the account. The
// record stays the plug-in's and must live until the dialog has ended; the
// shell reads these three members only. The texts are in the ANSI code page.
struct STradeLoginRecord {
    std::string account;
    bool firstLogin = false;  // the account signs in for the first time
    std::string secondText;   // becomes the server record's second account when not empty
};
constexpr UINT WM_TRADE_LOGIN_RECORD = 1395;

// The text list of message 1364: a heap object that the receiver deletes.
struct SStringListMessage {
    std::size_t count = 0;  // equals values.size()
    std::vector<std::string> values;
};

// Opens a function view: wParam the function id, lParam a heap window-open
// descriptor (COpenUIBaseInfo) that belongs to whoever takes the message.
constexpr UINT WM_OPEN_UI_MANAGER_EXECUTE = 1391;

// ---- Quote plug-in -----------------------------------------------------------------------

using PFN_QXDlg_SetRZBInfo = int (*)(checkconnect::_checkConnect&);
using PFN_QXDlg_SetAlertCondition = void (*)(RZB::AlertCondition&);
using PFN_QXDlg_SetDuiSystem = void (*)(DuiSystem*, unsigned int);
using PFN_QXDlg_Init = void (*)(CWnd*);
using PFN_QXDlg_Finish = void (*)(CWnd*);
using PFN_QXDlg_GetView = CWnd* (*)(CWnd*, const wchar_t*, const wchar_t*);
using PFN_QXDlg_GetPanelHandler = CDuiHandler* (*)(CControlBase*, const wchar_t*);
using PFN_QXDlg_DefWindowProc = int (*)(UINT, WPARAM, LPARAM);
using PFN_QXDlg_OnTimer = void (*)(unsigned int);
using PFN_QXDlg_SetDlgBuilder = void (*)(IDuiDialogBuilder*);
using PFN_QXDlg_SaveLayoutSetting = bool (*)(CDuiPanel*);
using PFN_QXDlg_LoadLayoutSetting = bool (*)(CDuiPanel*);
using PFN_QXDlg_ControlFUZZYVIew = void (*)(CDuiEdit*, int, int);
using PFN_QXDlg_GetAllStockProfile = void* (*)();
using PFN_QXDlg_GetStockMarketType = CString (*)(CString);
using PFN_QXDlg_CreateDialog = int (*)(UINT, WPARAM, LPARAM);
using PFN_QXDlg_SetSystemInfo = void (*)(qxsystem::_systemInfo);
using PFN_QXDlg_SetAppMainWnd = void (*)(CWnd*);
using PFN_QXDlg_WriteLog = void (*)(CString, wchar_t, bool);
using PFN_QXDlg_PreTranslateMessage = int (*)(MSG*);
using PFN_QXDlg_FromHandlePermanent = CWnd* (*)(HWND);
using PFN_QXDlg_OnShowMainWndDone = void (*)();
using PFN_QXDlg_SetSingletonManagerInstance = void (*)(CSingletonManager*);

// ---- Trade plug-in -----------------------------------------------------------------------

using PFN_PQTrade_SetDuiSystem = void (*)(DuiSystem*, unsigned int);
using PFN_PQTrade_Init = void (*)(CWnd*);
using PFN_PQTrade_SetDlgWnd = void (*)(CWnd*);
using PFN_PQTrade_Finish = void (*)(CWnd*);
using PFN_PQTrade_SetDlgBuilder = void (*)(IDuiDialogBuilder*);
using PFN_PQTrade_GetView = CWnd* (*)(CWnd*, const wchar_t*, const wchar_t*);
using PFN_PQTrade_GetPanelHandler = CDuiHandler* (*)(CControlBase*, const wchar_t*);
using PFN_PQTrade_DefWindowProc = int (*)(UINT, WPARAM, LPARAM);
using PFN_PQTrade_SetAllStockProfile = void (*)(void*);
using PFN_PQTrade_OnLoginDone = void (*)();
using PFN_PQTrade_GetDecrypt = CString (*)(const wchar_t*);
using PFN_PQTrade_GetEncrypt = CString (*)(const wchar_t*);
using PFN_PQTrade_GetAccount = void (*)(std::vector<CUserDetailInfo>&);
using PFN_PQTrade_SendInventoryStock = void (*)(std::string, std::string, std::string, HWND);
using PFN_Dlg_SendCloudDown = void (*)(std::vector<CUserDetailInfo>&, CString, HWND);
using PFN_PQTrade_SetSingletonManagerInstance = void (*)(CSingletonManager*);

// The export names in lookup order.
inline constexpr const char* kQuotePluginExports[] = {
    "QXDlg_SetRZBInfo",
    "QXDlg_SetAlertCondition",
    "QXDlg_SetDuiSystem",
    "QXDlg_Init",
    "QXDlg_Finish",
    "QXDlg_GetView",
    "QXDlg_GetPanelHandler",
    "QXDlg_DefWindowProc",
    "QXDlg_OnTimer",
    "QXDlg_SetDlgBuilder",
    "QXDlg_SaveLayoutSetting",
    "QXDlg_LoadLayoutSetting",
    "QXDlg_ControlFUZZYVIew",
    "QXDlg_GetAllStockProfile",
    "QXDlg_GetStockMarketType",
    "QXDlg_CreateDialog",
    "QXDlg_SetSystemInfo",
    "QXDlg_SetAppMainWnd",
    "QXDlg_WriteLog",
    "QXDlg_PreTranslateMessage",
    "QXDlg_FromHandlePermanent",
    "QXDlg_OnShowMainWndDone",
    "QXDlg_SetSingletonManagerInstance",
};

inline constexpr const char* kTradePluginExports[] = {
    "PQTrade_SetDuiSystem",       "PQTrade_Init",
    "PQTrade_SetDlgWnd",          "PQTrade_Finish",
    "PQTrade_SetDlgBuilder",      "PQTrade_GetView",
    "PQTrade_GetPanelHandler",    "PQTrade_DefWindowProc",
    "PQTrade_SetAllStockProfile", "PQTrade_OnLoginDone",
    "PQTrade_GetDecrypt",         "PQTrade_GetEncrypt",
    "PQTrade_GetAccount",         "PQTrade_SendInventoryStock",
    "Dlg_SendCloudDown",          "PQTrade_SetSingletonManagerInstance",
};

// The fixed file names of the two plug-ins in the program's SYS\DLL folder.
inline constexpr const wchar_t* kQuotePluginFile = L"QXQuote.dll";
inline constexpr const wchar_t* kTradePluginFile = L"PQTrade.dll";
