#pragma once
// CDuiStyledAddButton ("addbtn_button"): an outlined circle with a plus,
// both sized from the smaller side and centred. UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledAddButton : public CDuiStyledButton {
public:
    CDuiStyledAddButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"addbtn_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"addbtn_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    void ApplyBtnType() override;
};
