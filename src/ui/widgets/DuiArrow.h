#pragma once
// CDuiArrow ("arrow"): a chevron or filled arrow head pointing up, down,
// left or right, in three sizes, with its own colour for the normal, hover
// and pressed looks. The three looks are drawn once, side by side, into the
// memory image; hover and press only pick another frame. It reports a press
// (1) and a click (2) to its parent. UI thread only.

#include "core/color/Color.h"
#include "ui/toolkit/ControlBase.h"

class CDuiArrow : public CControlBase {
public:
    CDuiArrow(HWND hWnd, CDuiObject* parent);
    ~CDuiArrow() override = default;

    static LPCTSTR GetClassNameStatic() { return L"arrow"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"arrow"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

    void SetHoverColor(const CString& value);
    void SetDownColor(const CString& value);

    int GetDirection() const { return m_nDirection; }
    int GetArrowSize() const { return m_nSize; }
    BOOL IsFilled() const { return m_bFilled; }
    int GetState() const { return m_nState; }

protected:
    // The colour of a frame: 0 normal, 1 hover, 2 pressed.
    DWORD FrameColor(int frame);
    // Switches the frame shown; true when it changed (then re-blits).
    bool ChangeState(int state);

    int m_nDirection = 0;  // 0 up, 1 down, 2 left, 3 right
    CColor m_clr{DWORD(0xFF000000)};
    int m_nSize = 1;  // 0 mini, 1 default, 2 big
    BOOL m_bFilled = FALSE;
    BOOL m_bHoverColorSet = FALSE;
    BOOL m_bDownColorSet = FALSE;
    CColor m_clrHover{DWORD(0xFF000000)};
    CColor m_clrDown{DWORD(0xFF000000)};
    int m_nPenWidth = 1;
    int m_nState = 0;  // 0 normal, 1 hover, 2 pressed
};
