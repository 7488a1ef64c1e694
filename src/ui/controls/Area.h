#pragma once
// CArea ("area"): a colour laid over whatever lies behind the control, with
// a transparency that runs across or down it. Passive; UI thread only.

#include "core/color/ColorRef.h"
#include "ui/toolkit/ControlBase.h"

class CArea : public CControlBase {
public:
    CArea(HWND hWnd, CDuiObject* parent);
    ~CArea() override = default;

    static LPCTSTR GetClassNameStatic() { return L"area"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"area"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

private:
    int m_nTransparentType = 1;  // 0 left to right, 1 top to bottom
    int m_nBeginTransparent = 50;
    int m_nEndTransparent = 50;
    CColorRef m_clr{COLORREF(0xFFFFFF)};
};
