#pragma once
// The application's modal message box: the toolkit dialog "dlg_msgbox" of
// the resource package, filled through its deferred control values so that
// it follows the skin. UI thread only (it runs a modal loop).

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

// The text; the title (empty: the layout's); the type as a message-box
// style (low four bits the button row, bits 4 to 7 the icon); the width (0:
// the layout's); the text's position (empty: the layout's). The end code of
// the button pressed, or 0 when the dialog could not be made.
int DuiMessageBox(const CString& text, const CString& title, UINT type, int width, const CString& position);
