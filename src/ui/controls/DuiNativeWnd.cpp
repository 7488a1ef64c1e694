/*
 * Ties a real child window to a layout control, passing on the control's rectangle, its visibility
 * and the Enter and Escape keys. A derived control hands its window over through SetNativeWnd,
 * which ends the one attached before; the destructor ends the last one. The stored handle can
 * outlive its window, so moving, key and closing code asks IsWindow first.
 */
#include "ui/controls/DuiNativeWnd.h"

#include "platform/mfc/Wnd.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiNativeWnd> g_nativeWndSlot(DuiControlTable::Builtin);

constexpr UINT kEnterKey = 13;
constexpr UINT kEscapeKey = 27;

bool IsLiveWindow(HWND hwnd) {
    return hwnd != nullptr && IsWindow(hwnd);
}

}  // namespace

CDuiNativeWnd::CDuiNativeWnd(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

CDuiNativeWnd::~CDuiNativeWnd() {
    DestroyNativeWnd();
}

BOOL CDuiNativeWnd::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"nativewnd") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CDuiNativeWnd::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    // A result of zero or more means the base took the attribute; only names it refused go on.
    if (hr >= 0) {
        return hr;
    }
    if (name == L"title") {
        CString title = value;
        ParseDuiString(title);
        m_strTitle = title;
        return 1;
    }
    if (name == L"delaycreate") {
        return SetDelayCreate(value, loading);
    }
    return E_FAIL;
}

HRESULT CDuiNativeWnd::SetDelayCreate(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    m_bDelayCreate = value == L"true";
    return loading ? 1 : 0;
}

void CDuiNativeWnd::SetControlRect(int left, int top, int right, int bottom) {
    StoreRect(RECT{left, top, right, bottom});
    if (IsLiveWindow(m_hNativeWnd)) {
        // MoveWindow wants a size, not corners: 10, 20, 110, 50 gives 100 by 30.
        MoveWindow(m_hNativeWnd, left, top, right - left, bottom - top, TRUE);
    }
}

void CDuiNativeWnd::SetWindowVisible(BOOL show) {
    if (m_hNativeWnd != nullptr) {
        ShowWindow(m_hNativeWnd, show ? SW_SHOW : SW_HIDE);
    }
}

BOOL CDuiNativeWnd::OnControlKeyDown(UINT key, UINT, UINT flags) {
    if ((key == kEnterKey || key == kEscapeKey) && IsLiveWindow(m_hNativeWnd)) {
        // 13 and 27 are the character codes of these keys as well, so the key goes into WM_CHAR
        // unchanged.
        return SendMessageW(m_hNativeWnd, WM_CHAR, key, flags) != 0;
    }
    return FALSE;
}

bool CDuiNativeWnd::SetNativeWnd(CWnd* window) {
    if (window == nullptr || window->GetSafeHwnd() == nullptr) {
        return false;
    }
    DestroyNativeWnd();
    m_hNativeWnd = window->GetSafeHwnd();
    if (!IsWindow(m_hNativeWnd)) {
        return false;
    }
    SetWindowVisible(FALSE);
    SetPosStr(GetPosText(), FALSE);
    m_pNativeWnd = window;
    return true;
}

CWnd* CDuiNativeWnd::GetParentDialogWnd() {
    return dynamic_cast<CWnd*>(GetParentDialog(TRUE));
}

void CDuiNativeWnd::DestroyNativeWnd() {
    if (m_bClosesItself) {
        if (IsLiveWindow(m_hNativeWnd)) {
            // Posted, so the control does not wait for the close; the handle and object are left
            // to the window.
            PostMessageW(m_hNativeWnd, WM_CLOSE, 0, 0);
        }
        return;
    }
    // The window goes before its object, so its last messages still find the CWnd.
    if (IsLiveWindow(m_hNativeWnd)) {
        ::DestroyWindow(m_hNativeWnd);
    }
    m_hNativeWnd = nullptr;
    delete m_pNativeWnd;
    m_pNativeWnd = nullptr;
}
