#pragma once
// CDuiActiveX ("activex"): an ActiveX object inside a layout, made by CLSID
// or ProgID from the table of components this system provides, activated in
// a host window on the control's rectangle and kept sized and shown with
// the control. A class that is not installed logs "CoCreateInstance %s
// failed" and the control stays empty. A "modulename" is kept, never
// loaded. UI thread only.

#include <memory>

#include "platform/com/ActiveX.h"
#include "ui/toolkit/ControlBase.h"

class CActiveXCtrl;

class CDuiActiveX : public CControlBase {
public:
    CDuiActiveX(HWND hWnd, CDuiObject* parent);
    ~CDuiActiveX() override;

    static LPCTSTR GetClassNameStatic() { return L"activex"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"activex"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    void SetWindowVisible(BOOL show) override;

    // Sets the class before creation; the base keeps the one given.
    virtual void InitClsid() {}
    // The new object; the base does nothing with it.
    virtual void OnControlCreated(IActiveXObject*) {}
    // Makes the site; the base a CActiveXCtrl.
    virtual CActiveXCtrl* CreateActiveXCtrl();
    // Connects event receivers after activation; the base has none.
    virtual void AdviseEvents() {}
    // Loads content; the base has none to load (1).
    virtual int Navigate(const CString& url);

    bool CreateControl();
    void ReleaseControl();

    const CLSID& GetClsid() const { return m_clsid; }
    void SetClsid(const CLSID& clsid) { m_clsid = clsid; }
    const CString& GetUrl() const { return m_strUrl; }
    const CString& GetModuleName() const { return m_strModuleName; }
    bool IsCreated() const { return m_bCreated; }
    bool IsShowContextMenu() const { return m_bShowContextMenu; }
    bool IsShowScroll() const { return m_bShowScroll; }
    IActiveXObject* GetObject() const { return m_pObject.get(); }
    CActiveXCtrl* GetSite() const { return m_pSite; }
    // The host window of the object, null without one.
    HWND GetHostedWindow() const { return m_hwndHosted; }
    void SetHostedWindow(HWND hwnd) { m_hwndHosted = hwnd; }

    // A media address: "skin:" names through the skin table, names without
    // "." and absolute paths or addresses as they are, anything else in the
    // program folder.
    static CString ResolveMediaPath(const CString& value);

protected:
    CString m_strUrl;

private:
    void PlaceObject();

    CLSID m_clsid{};
    CString m_strModuleName;
    bool m_bCreated = false;
    bool m_bDelayCreate = false;
    bool m_bShowContextMenu = true;
    bool m_bShowScroll = true;
    std::unique_ptr<IActiveXObject> m_pObject;
    CActiveXCtrl* m_pSite = nullptr;  // holds one reference
    HWND m_hwndHosted = nullptr;
};
