/*
 * Binds a native window to a C++ object through two static window procedures. Create registers the
 * class and passes the object as creation parameter; WM_NCCREATE, handled while CreateWindowExW is
 * still running, stores the object with the window. Later messages look it up there and go to
 * HandleWindowMessage, which picks a hook or the previous procedure. WM_NCDESTROY breaks the link
 * and ends in FinishWindow, so the object must outlive its window.
 */
#include "ui/controls/WindowWnd.h"

#include "platform/base/LastError.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The property that carries the object of a superclassed window.
constexpr const wchar_t* kObjectProperty = L"WndX";

HINSTANCE ModuleInstance() {
    DuiSystem* toolkit = DuiSystem::Instance();
    return toolkit != nullptr ? toolkit->GetInstanceHandle() : nullptr;
}

// Must run straight after the registration call, before anything else can change the last error. A
// second window of the same class gets atom 0 with ERROR_CLASS_ALREADY_EXISTS, which counts as
// success; the first registration stays in force.
bool RegisteredOrExisting(ATOM atom) {
    return atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HWND CWindowWnd::Create(HWND parent, LPCWSTR windowName, DWORD style, DWORD exStyle, int x, int y, int width,
                        int height, HMENU menu) {
    const bool registered = GetSuperclass() != nullptr ? RegisterSuperclass() : RegisterWindowClass();
    if (!registered) {
        return nullptr;
    }
    m_hWnd = CreateWindowExW(exStyle, GetWindowClass(), windowName, style, x, y, width, height, parent, menu,
                             ModuleInstance(), this);
    return m_hWnd;
}

bool CWindowWnd::RegisterSuperclass() {
    WNDCLASSEXW windowClass;
    // System classes are found with a null instance; classes registered by the module need its
    // handle.
    if (!GetClassInfoExW(nullptr, GetSuperclass(), &windowClass) &&
        !GetClassInfoExW(ModuleInstance(), GetSuperclass(), &windowClass)) {
        return false;
    }
    // Stored for each object, even when the class already exists, because the messages of this
    // object are forwarded through its own member.
    m_pfnPreviousProc = windowClass.lpfnWndProc;
    windowClass.cbSize = sizeof(WNDCLASSEXW);
    windowClass.lpfnWndProc = &CWindowWnd::SuperclassWndProc;
    windowClass.hInstance = ModuleInstance();
    windowClass.lpszClassName = GetWindowClass();
    return RegisteredOrExisting(RegisterClassExW(&windowClass));
}

bool CWindowWnd::RegisterWindowClass() {
    WNDCLASSW windowClass;
    windowClass.style = GetWindowClassStyle();
    windowClass.lpfnWndProc = &CWindowWnd::ClassWndProc;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = GetWindowClass();
    return RegisteredOrExisting(RegisterClassW(&windowClass));
}

LRESULT CWindowWnd::ClassWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* object = nullptr;
    if (message == WM_NCCREATE) {
        object = static_cast<CWindowWnd*>(reinterpret_cast<LPCREATESTRUCTW>(lParam)->lpCreateParams);
        // Set here so that hooks and CallPreviousProc have the handle before CreateWindowExW
        // returns.
        object->m_hWnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    } else {
        object = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_NCDESTROY && object != nullptr) {
            // Unlinked first, so a message arriving during or after the teardown finds no object
            // and gets default handling.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            return FinishWindow(object, hwnd, message, wParam, lParam);
        }
    }
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE has stored the
    // object.
    if (object == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return object->HandleWindowMessage(message, wParam, lParam);
}

LRESULT CWindowWnd::SuperclassWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* object = nullptr;
    if (message == WM_NCCREATE) {
        object = static_cast<CWindowWnd*>(reinterpret_cast<LPCREATESTRUCTW>(lParam)->lpCreateParams);
        object->m_hWnd = hwnd;
        // A property leaves GWLP_USERDATA free for the superclass's own procedure, which may use
        // it.
        SetPropW(hwnd, kObjectProperty, object);
    } else {
        object = static_cast<CWindowWnd*>(GetPropW(hwnd, kObjectProperty));
        if (message == WM_NCDESTROY && object != nullptr) {
            RemovePropW(hwnd, kObjectProperty);
            return FinishWindow(object, hwnd, message, wParam, lParam);
        }
    }
    if (object == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return object->HandleWindowMessage(message, wParam, lParam);
}

LRESULT CWindowWnd::FinishWindow(CWindowWnd* object, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(object->m_pfnPreviousProc, hwnd, message, wParam, lParam);
    object->m_hWnd = nullptr;
    // Comes last, with the result already saved: nothing touches the object afterwards, so an
    // override may delete it.
    object->OnWindowDestroyed(hwnd);
    return result;
}

LRESULT CWindowWnd::CallPreviousProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(m_pfnPreviousProc, m_hWnd, message, wParam, lParam);
}

LRESULT CWindowWnd::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    using Hook = LRESULT (CWindowWnd::*)(UINT, WPARAM, LPARAM, bool&);
    Hook hook = nullptr;
    switch (message) {
        case WM_MOUSEACTIVATE:
            hook = &CWindowWnd::OnMouseActivate;
            break;
        case WM_SETFOCUS:
            hook = &CWindowWnd::OnSetFocus;
            break;
        case WM_KILLFOCUS:
            hook = &CWindowWnd::OnKillFocus;
            break;
        case WM_ERASEBKGND:
            hook = &CWindowWnd::OnEraseBackground;
            break;
        case WM_PAINT:
            hook = &CWindowWnd::OnPaint;
            break;
        default:
            return CallPreviousProc(message, wParam, lParam);
    }
    bool handled = true;
    // The call through the member pointer is virtual, so overrides run. A hook that leaves
    // `handled` true keeps the message from the previous procedure: the base OnEraseBackground
    // answers 0 and no default erasing happens.
    const LRESULT result = (this->*hook)(message, wParam, lParam, handled);
    return handled ? result : CallPreviousProc(message, wParam, lParam);
}
