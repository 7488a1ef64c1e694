#pragma once
// CDuiCheckButton ("chkbtn"): a check box, an image cell at the left and the
// title beside it. Its six looks (unchecked and checked, each normal, hover
// and disabled) are rendered together into the control's memory DC; the
// mouse, the keyboard and disabling only switch the frame that is shown. The
// cell comes from the control image (six frames) or from the built-in skin
// drawn in the colour table's icon colours ("custom_skin"). A mouse toggle
// reports a click (2), a Space or shortcut toggle a check change (4). UI
// thread only.

#include "ui/controls/CheckButtonState.h"
#include "ui/toolkit/ControlBaseFont.h"

class CDuiCheckButton : public CControlBaseFont {
public:
    CDuiCheckButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"chkbtn"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"chkbtn"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisable(BOOL disabled) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    void RefreshSkin() override;

    // A disabled control keeps its value; answers the value it now has.
    BOOL SetCheck(BOOL checked);
    BOOL GetCheck() const { return m_state.m_bChecked; }
    int GetFrameIndex() const { return m_state.m_nFrameIndex; }

protected:
    // The built-in skin: a 150 x 25 image of six 25 x 25 cells.
    void DrawDefaultSkin();

    CCheckButtonState m_state{*this};
};
