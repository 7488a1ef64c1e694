/*
 * A child window that paints itself, keeps a record of two messages and leaves the rest to CWnd.
 * The constructor registers the class on first use and creates the window; the destructor destroys
 * the window if there still is one. The counter follows the C++ objects, not their handles, so a
 * closed window still counts until its object is deleted.
 */
#include "support/HostedTestWindow.h"

#include "platform/gdi/WinGdi.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace testsupport {

namespace {

constexpr const wchar_t* kClassName = L"LumoraHostedTestWindow";

int g_alive = 0;

void RegisterOnce() {
    static const bool registered = [] {
        WNDCLASSW windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);
        return true;
    }();
    (void)registered;
}

}  // namespace

HostedTestWindow::HostedTestWindow(HWND parent, const RECT& rect, COLORREF colour) : m_colour(colour) {
    ++g_alive;
    RegisterOnce();
    CreateEx(0, kClassName, L"", WS_CHILD, rect.left, rect.top, rect.right - rect.left,
             rect.bottom - rect.top, parent, nullptr);
}

HostedTestWindow::~HostedTestWindow() {
    --g_alive;
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

int HostedTestWindow::Alive() {
    return g_alive;
}

LRESULT HostedTestWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR || message == WM_CLOSE) {
        m_seen.push_back(Seen{message, wParam, lParam});
        // Neither message goes on to CWnd. The default answer to WM_CLOSE would destroy the
        // window, so here it survives and the test can look at what arrived.
        return message == WM_CHAR ? 1 : 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(m_hWnd, &paint);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        HBRUSH brush = CreateSolidBrush(m_colour);
        ::FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(m_hWnd, &paint);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace testsupport
