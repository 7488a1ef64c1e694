#pragma once
// CDuiHtmlViewCtrl ("htmlviewctrl"): a web page inside a layout. The control
// hosts a CHtmlWebView, the locked-down page whose pseudo-links become
// notifications for the handler of the parent object recorded at creation.
// Whoever owns the control navigates through GetNativeWnd(). UI thread only.

#include "platform/gdi/GdiObject.h"
#include "ui/controls/DuiNativeWnd.h"

class CHtmlWebView;

class CDuiHtmlViewCtrl : public CDuiNativeWnd {
public:
    CDuiHtmlViewCtrl(HWND hWnd, CDuiObject* parent);
    ~CDuiHtmlViewCtrl() override;

    static LPCTSTR GetClassNameStatic() { return L"htmlviewctrl"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"htmlviewctrl"; }
    LPCTSTR GetBaseClassName() override { return CDuiNativeWnd::GetClassNameStatic(); }
    int OnInit() override;

    // The hosted view, or null before initialisation.
    CHtmlWebView* GetHtmlView() const;

private:
    CDuiObject* m_pParentObject = nullptr;
    CFont m_font;
};
