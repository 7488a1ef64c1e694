#pragma once
// CDuiCircle ("circle"): an ellipse filling the control, with an optional
// fill and an optional one-pixel frame. Passive; UI thread only.

#include "core/color/Color.h"
#include "ui/toolkit/ControlBase.h"

class CDuiCircle : public CControlBase {
public:
    CDuiCircle(HWND hWnd, CDuiObject* parent);
    ~CDuiCircle() override = default;

    static LPCTSTR GetClassNameStatic() { return L"circle"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"circle"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

private:
    CColor m_clrFill;
    bool m_bFill = false;
    CColor m_clrFrame{DWORD(0xFFFFFFFF)};
    bool m_bFrame = false;
};
