#pragma once
// CDuiTriangle ("triangle"): a filled triangle in one colour, isosceles
// towards a side or right-angled in a corner of the control. It does not
// react to the mouse. UI thread only.

#include "core/color/Color.h"
#include "ui/toolkit/ControlBase.h"

class CDuiTriangle : public CControlBase {
public:
    CDuiTriangle(HWND hWnd, CDuiObject* parent);
    ~CDuiTriangle() override = default;

    static LPCTSTR GetClassNameStatic() { return L"triangle"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"triangle"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    int GetType() const { return m_nType; }

protected:
    CColor m_clr;
    int m_nType = 4;  // "left-top"
};
