#pragma once
// CWindowWnd: a real window owned by an object. It registers its window
// class (its own, or a superclass of an existing class), creates the window
// with the object as creation parameter, routes every message of the window
// to the object's HandleWindowMessage and tells the object when the window
// is gone. The wrapper never deletes the object. UI thread only.

#include "platform/window/WinUser.h"
#include "platform/window/Window.h"

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    // Registers the class when needed and creates the window; null when the
    // superclass is unknown, the class cannot be registered or the window
    // cannot be created.
    HWND Create(HWND parent, LPCWSTR windowName, DWORD style, DWORD exStyle, int x, int y, int width,
                int height, HMENU menu = nullptr);
    HWND GetHWND() const { return m_hWnd; }

    static LRESULT ClassWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT SuperclassWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The class to register and create; the base has none.
    virtual LPCWSTR GetWindowClass() const { return nullptr; }
    // A class to superclass, or null for a class of its own.
    virtual LPCWSTR GetSuperclass() const { return nullptr; }
    virtual UINT GetWindowClassStyle() const { return 0; }
    // Mouse activation, focus, erasing and painting go to the hooks below;
    // every other message to the previous window procedure.
    virtual LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window is gone (its handle is given); the base does nothing.
    virtual void OnWindowDestroyed(HWND) {}
    // Each hook answers the message; clearing `handled` sends it on to the
    // previous window procedure instead. The base versions answer 0.
    virtual LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, bool&) { return 0; }
    virtual LRESULT OnSetFocus(UINT, WPARAM, LPARAM, bool&) { return 0; }
    virtual LRESULT OnKillFocus(UINT, WPARAM, LPARAM, bool&) { return 0; }
    virtual LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, bool&) { return 0; }
    virtual LRESULT OnPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

    LRESULT CallPreviousProc(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_pfnPreviousProc = DefWindowProcW;  // the superclass's procedure once one is registered

private:
    bool RegisterSuperclass();
    bool RegisterWindowClass();
    // The window's last message: the previous procedure, then the object forgets it.
    static LRESULT FinishWindow(CWindowWnd* object, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
