#pragma once
// CDuiStyledLockButton ("lock_button"): an open lock, closed with a yellow
// body while pressed. UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledLockButton : public CDuiStyledButton {
public:
    CDuiStyledLockButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"lock_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"lock_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    void ApplyBtnType() override;
};
