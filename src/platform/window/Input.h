#pragma once
// Keyboard focus, activation, mouse capture, key state, the cursor, mouse
// tracking and the caret.
//
// Activation: the window losing it gets WM_NCACTIVATE(FALSE) and may refuse
// by answering FALSE (the change is then abandoned), then WM_ACTIVATE
// (WA_INACTIVE); the window gaining it comes to the top and gets
// WM_NCACTIVATE(TRUE) and WM_ACTIVATE, whose default processing gives it the
// keyboard focus (WM_KILLFOCUS to the old focus, then WM_SETFOCUS). Windows
// with WS_EX_NOACTIVATE are activated only by SetActiveWindow,
// SetForegroundWindow or SetFocus. Capture changes send WM_CAPTURECHANGED to
// the window losing the capture before the call returns.

#include "platform/window/WinUser.h"

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);

HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Key state as of now: bit 0x8000 held, bit 0x0001 toggled (Caps Lock).
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(BYTE* state);

// The characters a key gives under `keyState` (256 bytes as GetKeyboardState
// fills them) in the desktop's active keyboard layout: Shift (VK_SHIFT held),
// Caps Lock (VK_CAPITAL toggled), and Ctrl with Alt held as the layout's
// third level (AltGr). Ctrl alone turns the letter keys into their control
// characters and gives nothing for other keys. `scanCode` is the display's
// own code of the key (bits 16-23 of the key message's lParam; the X key
// code on X11); 0 stands for the key that last gave `virtualKey`. Writes at
// most `bufferSize` characters and answers how many; 0 when the key gives
// none (dead keys included). Where the display has no layout of its own the
// keys give what they show on a US keyboard. `flags` is unused.
int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer, int bufferSize,
              UINT flags);

// The system cursors (IDC_ARROW, ...); module cursors come from the drawing
// layer's image loading.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
inline HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name) {
    return LoadCursorW(instance, name);
}
// Releases a cursor made from a picture; the system cursors stay.
BOOL DestroyCursor(HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);

// WM_MOUSELEAVE when the pointer leaves the window (at once when it is not
// over it), WM_MOUSEHOVER when it rests within a few pixels for the hover time.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
inline BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    return TrackMouseEvent(track);
}

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);

namespace platform {

// The calling thread's caret, for backends that draw it and for tests.
struct CaretInfo {
    HWND window = nullptr;
    POINT position;
    SIZE size;
    bool visible = false;
};
CaretInfo GetCaretInfo();

}  // namespace platform
