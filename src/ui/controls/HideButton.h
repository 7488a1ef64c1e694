#pragma once
// CHideButton ("hidebtn"): shows a hint ("text") and reveals its title, the
// clickable part, only while the pointer is over the control. The title
// changes colour on hover and press. The clickable area is computed when the
// cache is rendered, so clicks before the first paint hit nothing. UI thread
// only.

#include "core/color/Color.h"
#include "ui/controls/DuiButton.h"
#include "ui/toolkit/ControlBaseFont.h"

class CHideButton : public CControlBaseFont {
public:
    CHideButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"hidebtn"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"hidebtn"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

    int GetButtonState() const { return m_enButtonState; }
    BOOL IsRevealed() const { return m_bShowButton; }
    const CString& GetHint() const { return m_strTip; }
    const CRect& GetTitleRect() const { return m_rcText; }
    CColor& GetStateColor(int state) { return m_clrText[state & 3]; }
    CColor& GetHintColor() { return m_clrTip; }
    // The frame of the cache that the screen shows now: the hint alone, or
    // the hint with the title in the colour of the state.
    int GetShownFrame() const { return m_bShowButton ? m_enButtonState + 1 : 0; }

protected:
    CColor m_clrText[4] = {CColor(0xFF2786E6), CColor(0xFF5DA9F2), CColor(0xFF1570EB), CColor(0xFF808080)};
    CColor m_clrTip{0xFF383838};
    CRect m_rcText{0, 0, 0, 0};  // the title's clickable area, set by each rendering
    int m_enButtonState = enBSNormal;
    BOOL m_bShowButton = FALSE;  // the pointer is over the control
    CString m_strTip;
};
