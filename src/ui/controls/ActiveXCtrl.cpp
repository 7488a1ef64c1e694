/*
 * Gives an ActiveX object a child window to live in and tracks whether it is active and focused.
 * The first activation creates the window, and later ones reuse it until deactivation. The window
 * reports focus changes through a plain pointer to its site, so the site must outlive it; the
 * site's destructor therefore deactivates first.
 */
#include "ui/controls/ActiveXCtrl.h"

#include "platform/window/Paint.h"
#include "ui/controls/DuiActiveX.h"

// ---- CActiveXWnd ------------------------------------------------------------------

HWND CActiveXWnd::Init(HWND parent) {
    return Create(parent, L"DuiActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0,
                  0, 0);
}

LRESULT CActiveXWnd::OnMouseActivate(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;  // default handling follows
    return 0;
}

LRESULT CActiveXWnd::OnSetFocus(UINT, WPARAM, LPARAM, bool& handled) {
    m_pOwner->SetFocused(true);
    handled = false;
    return 0;
}

LRESULT CActiveXWnd::OnKillFocus(UINT, WPARAM, LPARAM, bool& handled) {
    m_pOwner->SetFocused(false);
    handled = false;
    return 0;
}

LRESULT CActiveXWnd::OnEraseBackground(UINT, WPARAM, LPARAM, bool&) {
    return 1;  // the object covers the window
}

LRESULT CActiveXWnd::OnPaint(UINT, WPARAM, LPARAM, bool&) {
    // The BeginPaint and EndPaint pair validates the update region; without it Windows would keep
    // sending WM_PAINT.
    PAINTSTRUCT paint{};
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
    return 1;
}

// ---- CActiveXCtrl -----------------------------------------------------------------

CActiveXCtrl::~CActiveXCtrl() {
    OnInPlaceDeactivate();
}

ULONG CActiveXCtrl::Release() {
    // The count is copied to a local because no member may be read after the delete.
    const ULONG left = --m_refCount;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CActiveXCtrl::OnInPlaceActivate(IActiveXObject* object) {
    if (m_pOwner == nullptr || object == nullptr) {
        return E_UNEXPECTED;
    }
    if (m_pOwner->GetHWND() == nullptr) {
        return E_FAIL;  // no dialog to show the object in
    }
    if (m_pWindow == nullptr) {
        m_pWindow = new CActiveXWnd(this);
        if (m_pWindow->Init(m_pOwner->GetHWND()) == nullptr) {
            // Dropping the failed wrapper lets the next activation try again from the start.
            delete m_pWindow;
            m_pWindow = nullptr;
            return E_FAIL;
        }
    }
    m_pOwner->SetHostedWindow(m_pWindow->GetHWND());
    const HRESULT hr = object->InPlaceActivate(m_pWindow->GetHWND());
    // If the object refuses, the host window stays for another attempt.
    m_bInPlaceActive = SUCCEEDED(hr);
    return hr;
}

void CActiveXCtrl::OnInPlaceDeactivate() {
    m_bInPlaceActive = false;
    if (m_pWindow != nullptr) {
        // The handle may be dead already, since destroying a parent dialog destroys its children
        // too.
        if (m_pWindow->GetHWND() != nullptr && ::IsWindow(m_pWindow->GetHWND())) {
            ::DestroyWindow(m_pWindow->GetHWND());
        }
        delete m_pWindow;
        m_pWindow = nullptr;
    }
}

HWND CActiveXCtrl::GetHostWindow() const {
    return m_pWindow != nullptr ? m_pWindow->GetHWND() : nullptr;
}

HRESULT CActiveXCtrl::ShowContextMenu() const {
    return m_pOwner != nullptr && m_pOwner->IsShowContextMenu() ? S_FALSE : S_OK;
}
