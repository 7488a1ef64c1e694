#pragma once
// CDuiLine ("line"): a vertical or horizontal line with colour, dash style
// and width. Its placement lets the rectangle have zero width or height, and
// it paints without the base's test that it meets the update rectangle.
// Passive; UI thread only.

#include "ui/toolkit/ControlBase.h"

class CDuiLine : public CControlBase {
public:
    CDuiLine(HWND hWnd, CDuiObject* parent);
    ~CDuiLine() override = default;

    static LPCTSTR GetClassNameStatic() { return L"line"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"line"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void Draw(CDC& dc, CRect rcUpdate) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    HRESULT SetPosStr(const CString& text, BOOL loading) override;

    DWORD GetLineColor() const { return m_clr; }
    int GetDashStyle() const { return m_nDashStyle; }
    int GetDirection() const { return m_nDirection; }
    int GetLineWidth() const { return m_nLineWidth; }

private:
    DWORD m_clr = 0;  // ARGB, taken once from the parsed colour
    int m_nDashStyle = 0;
    int m_nDirection = 0;  // 0 vertical, 1 horizontal
    int m_nLineWidth = 1;
};
