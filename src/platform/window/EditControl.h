#pragma once
// The system edit class ("Edit"): one text-input engine behind the window
// (platform/window/TextInputEngine.h) with its styles, messages and
// notifications.
//
// Notifications: EN_* codes go to the parent as WM_COMMAND (control id in the
// low word, code in the high word, the edit's handle in lParam), and colours
// are asked with WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC while read-only or
// disabled). Each is offered to the edit window itself first as the
// reflected message (OCM_COMMAND, OCM_CTLCOLOREDIT, OCM_CTLCOLORSTATIC): a
// non-zero answer there settles it and the parent is not asked, which is how
// an edit object handles its own notifications.
//
// Setting the text of a multiline edit raises no EN_CHANGE; of a single-line
// edit it does. The limit (EM_LIMITTEXT) bounds what is typed, pasted and
// composed, not WM_SETTEXT; running into it raises EN_MAXTEXT.
//
// Input-method composition: WM_IME_COMPOSITION with GCS_COMPSTR shows the
// text being composed inline at the caret; GCS_RESULTSTR inserts the result
// (cut to the room left) as one edit. A password edit shows no composition.

#include "platform/window/WinUser.h"

#define WC_EDITW L"Edit"

inline constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) {
    return static_cast<LRESULT>(MAKELONG(lo, hi));
}

// Styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

// Notifications.
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;

// Colour requests and clipboard commands.
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;

// Control colour kinds (the last argument of a CtlColor handler).
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_STATIC = 6;

// Reflected messages: the notification offered to the control itself.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
constexpr UINT OCM_COMMAND = WM_REFLECT_BASE + 0x0111;
constexpr UINT OCM_CTLCOLOREDIT = WM_REFLECT_BASE + WM_CTLCOLOREDIT;
constexpr UINT OCM_CTLCOLORSTATIC = WM_REFLECT_BASE + WM_CTLCOLORSTATIC;
constexpr UINT OCM_NOTIFY = WM_REFLECT_BASE + WM_NOTIFY;

// A rich-edit message the edit class answers too: keeps the selection from
// showing while the edit has the focus (wParam non-zero) or shows it again.
constexpr UINT EM_HIDESELECTION = WM_USER + 63;

// Scroll codes and scroll bars.
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;

// Scroll bars of a window are its WS_HSCROLL and WS_VSCROLL styles; the
// toolkit draws its own, so nothing else is shown.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

namespace platform {

// The edit class's window procedure (EditWindow.cpp).
LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
