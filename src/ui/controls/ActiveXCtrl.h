#pragma once
// The site of a hosted ActiveX object: it makes the host window the object
// is activated in (a CActiveXWnd, child of the owning dialog) and keeps the
// site's state flags. Lives as long as someone holds a reference (plain
// count: UI thread only); releasing the last one destroys the host window.

#include "platform/com/ActiveX.h"
#include "ui/controls/WindowWnd.h"

class CDuiActiveX;
class CActiveXCtrl;

// The real child window an object is activated in ("ActiveXWnd").
class CActiveXWnd : public CWindowWnd {
public:
    explicit CActiveXWnd(CActiveXCtrl* owner) : m_pOwner(owner) {}
    // Made as child of `parent`, named "DuiActiveX", at (0, 0) with no size.
    HWND Init(HWND parent);

protected:
    LPCWSTR GetWindowClass() const override { return L"ActiveXWnd"; }
    LRESULT OnMouseActivate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT OnEraseBackground(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    CActiveXCtrl* m_pOwner;
};

class CActiveXCtrl {
public:
    CActiveXCtrl() = default;
    virtual ~CActiveXCtrl();
    CActiveXCtrl(const CActiveXCtrl&) = delete;
    CActiveXCtrl& operator=(const CActiveXCtrl&) = delete;

    ULONG AddRef() { return ++m_refCount; }
    ULONG Release();

    void SetOwner(CDuiActiveX* owner) { m_pOwner = owner; }
    CDuiActiveX* GetOwner() const { return m_pOwner; }

    // In-place activation of the owner's object: the host window is made
    // (once) and the object shown in it. E_UNEXPECTED without owner or object.
    HRESULT OnInPlaceActivate(IActiveXObject* object);
    // Clears the in-place state and destroys the host window.
    void OnInPlaceDeactivate();
    HWND GetHostWindow() const;
    bool IsInPlaceActive() const { return m_bInPlaceActive; }
    bool IsFocused() const { return m_bFocused; }
    void SetFocused(bool focused) { m_bFocused = focused; }

    // The document host's answer to a context-menu request: S_OK shows none.
    HRESULT ShowContextMenu() const;

private:
    ULONG m_refCount = 1;
    CDuiActiveX* m_pOwner = nullptr;
    CActiveXWnd* m_pWindow = nullptr;
    bool m_bFocused = false;
    bool m_bInPlaceActive = false;
};
