#pragma once
// CDuiStyledIconAddButton ("add_button"): a plus sign, 11 x 11 at (4, 4).
// UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledIconAddButton : public CDuiStyledButton {
public:
    CDuiStyledIconAddButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"add_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"add_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    void ApplyBtnType() override;
};
