#pragma once
// CDuiStyledOpenWindowButton ("openwindow_button"): the open-window icon at
// fixed offsets (whole in buttons of at least 21 x 21). UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledOpenWindowButton : public CDuiStyledButton {
public:
    CDuiStyledOpenWindowButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"openwindow_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"openwindow_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    void ApplyBtnType() override;
};
