#pragma once
// CDuiStyledCleanButton ("clean_button"): a filled disc with a cross, the
// disc sized from the smaller side, the cross from the width. UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledCleanButton : public CDuiStyledButton {
public:
    CDuiStyledCleanButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"clean_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"clean_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    void ApplyBtnType() override;
};
