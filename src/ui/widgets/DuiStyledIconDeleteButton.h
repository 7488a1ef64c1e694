/*
 * Declares a styled button that adds to its base just a tag, one component and a preset; loading,
 * strip drawing and painting stay with CDuiStyledButton.
 */
#pragma once
// CDuiStyledIconDeleteButton ("delete_button"): a cross, 11 x 11 at (7, 7).
// UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledIconDeleteButton : public CDuiStyledButton {
public:
    CDuiStyledIconDeleteButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"delete_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"delete_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    void ApplyBtnType() override;
};
