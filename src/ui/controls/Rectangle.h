#pragma once
// CRectangle ("rect"): a filled and framed rectangle, rounded rectangle or
// capsule with a dash style and an optional transparency gradient. Menus
// build their separator lines with the full constructor; composite widgets
// set the frame colour through SetFrameColor. Passive; UI thread only.

#include "core/color/Color.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "ui/toolkit/ControlBase.h"

namespace Gdiplus {
class Graphics;
}

class CRectangle : public CControlBase {
public:
    CRectangle(HWND hWnd, CDuiObject* parent);
    // Enabled, not responding to the mouse, filled with the fixed colour.
    CRectangle(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, Gdiplus::ARGB fillColor,
               BOOL visible = TRUE);
    ~CRectangle() override = default;

    static LPCTSTR GetClassNameStatic() { return L"rect"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"rect"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    HRESULT SetFrameColor(const CString& color, BOOL loading);

private:
    void ApplyDefaultColor();
    void DrawShape(CDC& dc, Gdiplus::Graphics& graphics, int width, int height);
    void DrawPlain(CDC& dc, Gdiplus::Graphics& graphics, int width, int height);
    void CopyBackground(CDC& dc, const RECT& area);

    int m_nTransparentType = 1;  // 0 horizontal, 1 vertical, 2 none
    int m_nBeginTransparent = 100;
    int m_nEndTransparent = 100;
    int m_nFrameWidth = 1;
    int m_nDashStyle = 0;
    CColor m_clr{DWORD(0xFEFFFFFF)};
    CColor m_clrFrame{DWORD(0)};
    BYTE m_bFrame = 0;
    BYTE m_bFill = 0;
    int m_nDrawType = 0;  // 0 normal, 1 round, 2 tag (capsule)
    int m_nRoundRadius = 10;
    int m_nRoundCorner = 15;
    CString m_strDefClr;
};
