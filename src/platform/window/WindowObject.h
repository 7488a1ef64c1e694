#pragma once
// The record behind one HWND, and the registered window classes. Internal to
// the window layer: every field is guarded by the window manager's lock.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Surface.h"
#include "platform/window/WinUser.h"

namespace platform {

class ThreadQueue;

struct WindowClassInfo {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

enum class WindowLife { Creating, Alive, Destroying };

struct WindowObject {
    HWND handle = nullptr;
    std::shared_ptr<const WindowClassInfo> windowClass;
    std::shared_ptr<ThreadQueue> queue;  // the queue of the creating thread
    DWORD threadId = 0;
    WindowLife life = WindowLife::Creating;

    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;       // the parent of a WS_CHILD window
    HWND owner = nullptr;        // the owner of a top-level window
    std::vector<HWND> children;  // top of the z-order first
    HWND lastActivePopup = nullptr;

    // Window rectangle: parent client coordinates for a child window, screen
    // coordinates for a top-level one. Client rectangle: window coordinates.
    RECT rect;
    RECT client;
    RECT normalRect;  // where a minimised or maximised window returns to

    std::wstring text;
    LONG_PTR userData = 0;
    std::map<std::wstring, HANDLE> properties;  // SetPropW, by name
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extraBytes;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    // Painting: the invalid parts of the client area (client coordinates,
    // possibly overlapping), whether WM_ERASEBKGND and WM_NCPAINT are due.
    std::vector<RECT> invalid;
    bool erasePending = false;
    bool frameDirty = false;
    bool internalPaint = false;
    // Whether the window is counted among its thread's windows with
    // something to paint (WindowManager::PaintStateChanged keeps it).
    bool paintCounted = false;
    Surface surface;  // window-sized
    // DCs of the window not yet released: the surface keeps its buffer (and
    // size) until the last one goes, then follows the window's size.
    int openDCs = 0;

    // Layering: SetLayeredWindowAttributes, or a picture given with
    // UpdateLayeredWindow, which then replaces the painted surface.
    bool hasLayeredAttributes = false;
    DWORD layeredFlags = 0;
    COLORREF colorKey = 0;
    BYTE alpha = 255;
    bool hasLayeredPicture = false;
    Surface layeredPicture;
    DWORD pictureFlags = 0;
    COLORREF pictureKey = 0;
    BYTE pictureAlpha = 255;

    // Window region, window coordinates; none means the whole rectangle.
    bool hasRegion = false;
    std::vector<RECT> region;

    // Show state kept across minimising: hidden because the owner was
    // minimised (or ShowOwnedPopups), and maximised before minimising.
    bool hiddenByOwner = false;
    bool restoreToMaximized = false;

    // EndDialog's result.
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool IsVisibleFlag() const { return (style & WS_VISIBLE) != 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

}  // namespace platform
