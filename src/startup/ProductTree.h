#pragma once
// The product tree: the "*.tree" data files of the quote plug-in, listed by
// the operator (telegram 207 or REST "v1/getTree") with their versions and a
// list timestamp. Changed files are downloaded into DAT\TREE, each version
// and at last the list timestamp recorded in UpdateNote.ini
// [AATreeVerInfo], and tree files the list no longer names are removed.
// Only plain file names are taken from the list; anything else is refused
// and counts as a failed file.
//
// Who touches the tree list, on which thread: at start-up the update
// window's stage thread fills it and its UI thread walks it, before any main
// window or the clock exists; afterwards only reloads do (ReloadAATreeList),
// one after the other. A REST reload runs on the thread that asks for it (the
// UI thread, or the clock's at the daily reload time), a telegram reload on
// the main handler's job thread.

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

// The list and the downloads of a reload: empties the tree list, fills it
// with fetchList (the REST call or the telegram) and, when that succeeded,
// downloads the changed files; true when both succeeded. Reloads run one
// after the other: each holds one process-wide lock from the emptying to the
// last download, so that none empties or fills the list while another walks
// it. A reload that finds another running waits for it, at most as long as
// the other's transfers take (each bounded by its own time-outs). Under the
// lock a reload waits for its transfers only: a telegram reload in
// SendAndWait for the information server's connection thread (or for the
// manager's own locks while it exchanges on the connection lent to it), a
// REST reload's list request for the shared HTTP session's lock, which
// another caller holds for one request at most, and the downloads for their
// server; each bounded by its time-out. Neither that connection thread nor a
// holder of the session's lock ever waits for the reload lock or the UI
// thread, so no circle of waits can close. The log lines of the downloads
// are written once the lock is let go: the plug-in's log export might wait
// for the UI thread, which may be the one waiting for the lock. Any thread.
bool ReloadAATreeList(const std::function<bool()>& fetchList);
// Called on a reload's thread just before it waits for the reload running.
void SetAATreeReloadWaitHookForTesting(void (*hook)());

int TCPRZBGetAATree(CString& code, CString& connectionError);
bool HttpGetTree(CString& code);
bool ParseAATree(const std::string& reply, CString& code);

CString ReadAATreeTimestamp();
void WriteAATreeTimestamp(const CString& timestamp);
CString ReadAATreeFileVersion(const CString& fileName);
std::vector<std::pair<CString, CString>> ReadAATreeVersions();

// Both walk the tree list: a reload calls them under its lock
// (ReloadAATreeList); the update window also removes the obsolete files, on
// its UI thread at start-up.
bool DownloadTreeFiles();
void RemoveObsoleteTreeFiles();

// The log of the tree downloads and reloads: the quote plug-in's log export
// (text, mark, false) once the plug-ins are connected, the program log before.
using ProductTreeLogWriter = void (*)(CString, wchar_t, bool);
void SetProductTreeLog(ProductTreeLogWriter writer);
void WriteProductTreeLog(const CString& text, wchar_t mark);

// The end of a reload, told to the main dialog published when its downloads
// have ended (a display-mode switch meanwhile may have made a new one),
// before anyone else: wParam 1 when the reload succeeded, 0 when it failed;
// lParam 1 when it was the user's own reload (the one with a callback), 0
// for the clock's daily one. The dialog forgets a failed reload of the
// user's, then answers with TellProductTreeReloaded. REST and telegram
// reloads alike.
UINT ProductTreeReloadedMessage();
// Sends the main dialog 1295, posts it 1176 and 1304 and logs the result.
void TellProductTreeReloaded(HWND mainDialog);

// The reload the main window asks for, or the clock at the daily reload time
// from its own thread (without a callback); owns the callback. Over REST the
// reload runs here; over telegrams the published main dialog is asked for
// it (1188) and its main handler's job runs it. Either way its end goes to
// the main dialog published when the downloads have ended.
void RefreshProductTree(std::function<void(bool)>* callback);
// The completion check of a reload: shows "商品資料尚不齊全" when a recorded
// file is missing, or "商品重載失敗" (and resets the tree timestamp) when the
// reload failed.
void CheckProductTreeFiles(bool reloaded);
// The text CheckProductTreeFiles shows (empty: nothing to show), with its
// side effects; time is "[YYYY/MM/DD] hh:mm:ss".
CString MakeProductTreeCheckMessage(bool reloaded, const CString& time);
