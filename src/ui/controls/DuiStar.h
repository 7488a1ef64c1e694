#pragma once
// CDuiStar ("star"): a filled five-pointed star inscribed in the control,
// its first point straight above the centre. Passive; UI thread only.

#include "core/color/Color.h"
#include "ui/toolkit/ControlBase.h"

class CDuiStar : public CControlBase {
public:
    CDuiStar(HWND hWnd, CDuiObject* parent);
    ~CDuiStar() override = default;

    static LPCTSTR GetClassNameStatic() { return L"star"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"star"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

private:
    CColor m_clr{DWORD(0xFFFFFFFF)};
    int m_nRadius = 0;  // accepted from the layout; the control's size sets the star's
};
