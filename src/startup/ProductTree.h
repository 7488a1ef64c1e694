#pragma once
// The product tree: the "*.tree" data files of the quote plug-in, listed by
// the operator (telegram 207 or REST "v1/getTree") with their versions and a
// list timestamp. Changed files are downloaded into DAT\TREE, each version
// and at last the list timestamp recorded in UpdateNote.ini
// [AATreeVerInfo], and tree files the list no longer names are removed.
// Only plain file names are taken from the list; anything else is refused
// and counts as a failed file.
//
// At start-up the list is filled on a stage thread and downloaded on the UI
// thread; a reload runs on the thread that asks for it (the UI thread, or the
// clock's at the daily reload time).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/Array.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

namespace RZB {

struct AATreeList {
    struct AATreeInfo {
        CString treeID;
        CString func;
        CString type;
        CString ver;
        CString fileName;
    };
    CString path;       // download path prefix
    CString timestamp;  // "ver" of the last reply
    CArray<AATreeInfo> entries;
};

}  // namespace RZB

// Messages of a reload (the main window passes the first three on to the plug-ins).
inline constexpr UINT WM_RELOAD_AA_TREE_DONE = 1295;
inline constexpr UINT WM_RELOAD_AA_TREE_QUOTE = 1176;
inline constexpr UINT WM_RELOAD_AA_TREE_ORDER = 1304;
inline constexpr UINT WM_RECONNECT_AA_TREE = 1188;

RZB::AATreeList& GetAATreeList();

int TCPRZBGetAATree(CString& code, CString& connectionError);
bool HttpGetTree(CString& code);
bool ParseAATree(const std::string& reply, CString& code);

CString ReadAATreeTimestamp();
void WriteAATreeTimestamp(const CString& timestamp);
CString ReadAATreeFileVersion(const CString& fileName);
std::vector<std::pair<CString, CString>> ReadAATreeVersions();

bool DownloadTreeFiles();
void RemoveObsoleteTreeFiles();

// The log of the tree downloads and reloads: the quote plug-in's log export
// (text, mark, false) once the plug-ins are connected, the program log before.
using ProductTreeLogWriter = void (*)(CString, wchar_t, bool);
void SetProductTreeLog(ProductTreeLogWriter writer);
void WriteProductTreeLog(const CString& text, wchar_t mark);

// The end of a REST reload, told to the application's main window of that
// moment on the window's own thread; the main dialog (CQXMainDlg), which
// alone is told of a reload, answers it with TellProductTreeReloaded, any
// other window ignores it.
UINT ProductTreeReloadedMessage();
// Sends the main dialog 1295, posts it 1176 and 1304 and logs the result.
void TellProductTreeReloaded(HWND mainDialog);

// The reload the main window asks for, or the clock at the daily reload time
// from its own thread; owns the callback. Over REST the end of the reload
// goes to the application's main window of that moment.
void RefreshProductTree(std::function<void(bool)>* callback);
// The completion check of a reload: shows "商品資料尚不齊全" when a recorded
// file is missing, or "商品重載失敗" (and resets the tree timestamp) when the
// reload failed.
void CheckProductTreeFiles(bool reloaded);
// The text CheckProductTreeFiles shows (empty: nothing to show), with its
// side effects; time is "[YYYY/MM/DD] hh:mm:ss".
CString MakeProductTreeCheckMessage(bool reloaded, const CString& time);
