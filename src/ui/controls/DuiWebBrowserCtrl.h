#pragma once
// CDuiWebBrowserCtrl ("webbrowser"): the WebBrowser class in a layout, a page
// on the process's web engine. With the "invoke" event enabled, each browser
// event reaches the parent as a control message numbered by its dispatch id
// (wParam: the WebBrowserEventArgs). A page's new window opens in this
// browser unless the parent cancels it. UI thread only.

#include "ui/controls/ActiveXCtrl.h"
#include "ui/controls/DuiActiveX.h"

class CDuiWebBrowserCtrl;

// The browser's site, also the receiver of its events.
class CWebBrowserCtrl : public CActiveXCtrl, public IWebBrowserEvents {
public:
    HRESULT Invoke(int dispatchId, WebBrowserEventArgs* args) override;
};

class CDuiWebBrowserCtrl : public CDuiActiveX {
public:
    CDuiWebBrowserCtrl(HWND hWnd, CDuiObject* parent) : CDuiActiveX(hWnd, parent) {}

    static LPCTSTR GetClassNameStatic() { return L"webbrowser"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"webbrowser"; }
    LPCTSTR GetBaseClassName() override { return L"activex"; }
    BOOL EnableEvent(const CString& name) override;
    // The base's attributes; "show-contextmenu" and "show-scroll" also reach
    // a browser made before them (scroll bars from its next page on).
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void InitClsid() override;
    CActiveXCtrl* CreateActiveXCtrl() override { return new CWebBrowserCtrl(); }
    void AdviseEvents() override;
    // -1 without a browser; else the browser's answer.
    int Navigate(const CString& url) override;

    IWebBrowser2* GetBrowser() const { return dynamic_cast<IWebBrowser2*>(GetObject()); }
    bool IsInvoke() const { return m_bInvoke; }

private:
    bool m_bInvoke = false;
};
