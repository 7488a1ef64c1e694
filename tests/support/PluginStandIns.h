#pragma once
// Entry points of stand-in quote and trade plug-ins that the main window's
// tests hand to the plug-in host, and the record of what they were asked.

#include <string>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

class CDuiPanel;

namespace testsupport {

// What the stand-in plug-ins were asked, in order (UI thread). Each test
// clears it in its SetUp.
inline std::vector<std::wstring> g_pluginCalls;

inline void RecordPluginCall(const std::wstring& call) {
    g_pluginCalls.push_back(call);
}

// QXDlg_WriteLog: records "log <level> <text>".
inline void QuoteWriteLog(CString text, wchar_t level, bool) {
    RecordPluginCall(std::wstring(L"log ") + level + L" " + text.GetString());
}

// QXDlg_SaveLayoutSetting: records "save layout" and succeeds.
inline bool QuoteSaveLayout(CDuiPanel*) {
    RecordPluginCall(L"save layout");
    return true;
}

// QXDlg_DefWindowProc or PQTrade_DefWindowProc of a plug-in that takes no message.
inline int PluginDefWindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

}  // namespace testsupport
