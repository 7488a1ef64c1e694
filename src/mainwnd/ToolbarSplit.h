#pragma once
// CToolbarSplit: the handler of the main window's split-page button row
// ("toolbar.split.01" to "toolbar.split.10", ".reset", ".save", ".custom"),
// and the per-user files it keeps in USER\SCR: the chosen button, the
// custom arrangements and the saved page layouts. The user part of a file
// name comes from the server's pid and uid; only plain ids are accepted, so
// that a server's text can never name a path. UI thread only.

#include <string>

#include "platform/string/String.h"
#include "ui/toolkit/DuiHandler.h"

class CControlBase;
struct QuotePluginApi;

namespace toolbarsplit {

// The user files of (pid, uid) in `folder`: the new name, "W" pid and the
// last five characters of uid, and the older one with uid alone. Empty
// names when either id is not plain ([A-Za-z0-9_-], 1 to 32 characters).
struct UserFileNames {
    CString current;
    CString old;
};
UserFileNames MakeUserFileNames(const CString& folder, const CString& pid, const CString& uid,
                                const CString& suffix);
// The renaming rule: the name in use. With `rename`, an older file moves to
// the new name (a new file already there wins); the older file is deleted
// only after the copy reads back the same. Without `rename` the older name
// stays in use.
CString ResolveUserFile(const UserFileNames& names, bool rename);

// The user files of the signed-in user under the program folder; empty when
// the ids are not plain.
CString UserFile(const CString& suffix);

}  // namespace toolbarsplit

// The chosen button (as 8-bit text): false for an empty name, or when the
// file cannot be written.
bool SaveToolbarSplitButton(const std::string& name);
bool LoadToolbarSplitButton(std::string& name);

class CToolbarSplit : public CDuiHandler {
public:
    // The quote plug-in that keeps each page's divider positions.
    static void SetQuotePlugin(const QuotePluginApi* quote);

    void OnInit() override;
    LRESULT OnDuiMessage(UINT id, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shows the page in the dialog's "layout_full"; 1 on success, 0 after
    // the error message.
    LRESULT LoadSplit(const CString& button, const CString& page);
    // Saves the selected button of the row; 0 for no row.
    using CDuiHandler::SaveState;
    static BOOL SaveState(CControlBase* row);
};
