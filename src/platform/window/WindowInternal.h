#pragma once
// Helpers shared by the window layer's source files; not for other modules.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/WinUser.h"
#include "platform/window/WindowManager.h"

namespace platform {

struct InputState;
struct WindowObject;

inline WindowManager& Manager() {
    return WindowManager::Instance();
}

// Whether the point lies in the rectangle (its right and bottom edges are
// outside).
inline bool Contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Whether the key is down now.
inline bool KeyHeld(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// Private SetWindowPos flags in WM_WINDOWPOSCHANGED: the client area did not
// move or change size, so DefWindowProc sends no WM_MOVE or WM_SIZE.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

// Calls the window's procedure on this thread (the window must be this
// thread's); 0 when the window is gone.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues an input message (pointer, keys) for the window's thread.
void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void KillWindowTimers(HWND hwnd);

// The MK_ flags of the current pointer buttons and modifier keys (lock held).
WPARAM MouseKeyFlags(const InputState& input);
// The character a key gives with the current key state (ToUnicode); 0 for
// none or for more than one.
wchar_t CharacterForKey(UINT virtualKey);
// What a key shows on a US keyboard under `keyState` (Shift, Caps Lock);
// empty for keys without a character.
std::wstring UsKeyText(UINT virtualKey, const BYTE* keyState);

// Activation within the calling thread. `how` is WA_ACTIVE or WA_CLICKACTIVE.
// False when the window losing activation refused it (WM_NCACTIVATE FALSE).
bool ActivateWindow(HWND hwnd, WORD how);
// Gives activation to another window after `leaving` was hidden, minimised or
// destroyed: its owner, else the highest window that can take it.
void ActivateOtherWindow(HWND leaving);
// Moves the keyboard focus out of a child window being hidden, to its parent.
void RevertFocusFromHidden(HWND hwnd);
HWND SetFocusInternal(HWND hwnd);
HWND SetCaptureInternal(HWND hwnd);
void ReleaseCaptureInternal();

// Painting.
void InvalidateClient(HWND hwnd, const RECT* rect, bool erase);
void MarkFrameDirty(HWND hwnd);
void NotifyTopLevelChanged(HWND hwnd);
void NotifyTopLevelPainted(HWND hwnd);
// WM_ERASEBKGND's default: fills the DC's clip with the class background.
bool EraseWithClassBrush(HWND hwnd, HDC dc);

// Hit testing: the windows under a screen point from the top down, each the
// deepest window that takes the point within one top-level window, then its
// ancestors (lock held).
std::vector<HWND> WindowsUnderPoint(POINT screen);
// The window that gets the pointer at a point and its WM_NCHITTEST answer,
// asking the candidates in turn while they answer HTTRANSPARENT.
HWND HitTestScreen(POINT screen, LRESULT* hit);
// The pixel the user sees at a point of a window (window coordinates), its
// children included (lock held).
std::uint32_t VisiblePixel(WindowObject& window, POINT point);

// Starts moving or sizing a window with the pointer (WM_SYSCOMMAND SC_MOVE,
// SC_SIZE); the input router follows the pointer until the button is released.
void BeginSizeMove(HWND hwnd, LRESULT hit);

// Minimises, maximises or restores; used by ShowWindow.
void FillMinMaxInfo(HWND hwnd, MINMAXINFO* info);

}  // namespace platform
