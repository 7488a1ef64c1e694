#pragma once
// CDuiNativeWnd ("nativewnd"): a control that hosts one real child window
// and keeps it in step with itself: placed at the control's rectangle,
// shown and hidden with it, destroyed with it. It paints nothing; the hosted
// window paints. Controls that wrap a real window derive from it, create
// their window as a child of GetParentDialogWnd() and hand it over with
// SetNativeWnd. A bare "nativewnd" of a layout is a placeholder without a
// window. UI thread only.

#include "ui/toolkit/ControlBase.h"

class CWnd;

class CDuiNativeWnd : public CControlBase {
public:
    CDuiNativeWnd(HWND hWnd, CDuiObject* parent);
    ~CDuiNativeWnd() override;

    static LPCTSTR GetClassNameStatic() { return L"nativewnd"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"nativewnd"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC&, CRect) override {}
    void SetControlRect(int left, int top, int right, int bottom) override;
    void SetWindowVisible(BOOL show) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;

    // "delaycreate": "true" sets the flag; an empty value is refused.
    HRESULT SetDelayCreate(const CString& value, BOOL loading);

    // Attaches a window that a derived control created: hidden, then placed
    // at the control's rectangle. Ends a window attached before. False for a
    // null object, a null handle or a handle that is no window.
    bool SetNativeWnd(CWnd* window);
    CWnd* GetNativeWnd() const { return m_pNativeWnd; }
    HWND GetNativeHwnd() const { return m_hNativeWnd; }
    // The window of the dialog holding the control (looking through popups).
    CWnd* GetParentDialogWnd();
    // Ends the hosted window: WM_CLOSE when it closes itself, else destroyed
    // and its object deleted.
    void DestroyNativeWnd();

    const CString& GetTitle() const { return m_strTitle; }
    bool IsDelayCreate() const { return m_bDelayCreate; }

protected:
    // Set by a derived control whose hosted window deletes its own object.
    void SetClosesItself(bool closesItself) { m_bClosesItself = closesItself; }

private:
    HWND m_hNativeWnd = nullptr;
    CWnd* m_pNativeWnd = nullptr;  // owned unless the window closes itself
    CString m_strTitle;
    bool m_bDelayCreate = false;
    bool m_bClosesItself = false;
};
