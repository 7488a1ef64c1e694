#pragma once
// CLinkButton ("linkbtn"): a hyperlink. Its title changes colour on hover and
// press; only the measured text, starting at the control's left edge, is
// clickable. A click opens its "href" in the browser (http and https only)
// and then reports the click. The clickable area is computed when the cache
// is rendered, so clicks before the first paint hit nothing. UI thread only.

#include "core/color/Color.h"
#include "ui/controls/DuiButton.h"
#include "ui/toolkit/ControlBaseFont.h"

class CLinkButton : public CControlBaseFont {
public:
    CLinkButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"linkbtn"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"linkbtn"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

    int GetButtonState() const { return m_enButtonState; }
    const CString& GetLink() const { return m_strLink; }
    const CRect& GetTextRect() const { return m_rcText; }
    CColor& GetStateColor(int state) { return m_clrText[state & 3]; }

protected:
    // Opens the address in the browser; anything but http and https is
    // refused and logged.
    void OpenLink();
    BOOL ChangeState(int state);

    CColor m_clrText[4] = {CColor(0xFF2786E6), CColor(0xFF1570EB), CColor(0xFF1570EB), CColor(0xFF808080)};
    CString m_strLink;
    CRect m_rcText{0, 0, 0, 0};  // clickable area, set by each rendering
    int m_enButtonState = enBSNormal;
};
