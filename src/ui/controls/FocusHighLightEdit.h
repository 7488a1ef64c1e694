#pragma once
// CFocusHighLightEdit ("fhl_edit"): an edit whose background shows the
// highlighted frame while it has focus or the pointer is over it; its
// native edit comes with focus and goes with it. UI thread only.

#include "ui/controls/DuiEdit.h"

class CFocusHighLightEdit : public CDuiEdit {
public:
    CFocusHighLightEdit(HWND hWnd, CDuiObject* parent) : CDuiEdit(hWnd, parent) {}

    static LPCTSTR GetClassNameStatic() { return L"fhl_edit"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"fhl_edit"; }
    LPCTSTR GetBaseClassName() override { return L"edit"; }
    BOOL HitTestRightImage(CPoint) override { return FALSE; }
    void SetDisable(BOOL disable) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    bool IsEditing() override { return m_bIsActive; }
};
