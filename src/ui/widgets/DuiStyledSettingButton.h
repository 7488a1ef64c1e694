#pragma once
// CDuiStyledSettingButton ("setting_button"): the settings gear, scaled to
// the button. UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledSettingButton : public CDuiStyledButton {
public:
    CDuiStyledSettingButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"setting_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"setting_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    void ApplyBtnType() override;
};
