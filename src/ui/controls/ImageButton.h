#pragma once
// CImageButton ("imgbtn"): the push button with the hover fade switched on
// and ten fade steps. UI thread only.

#include "ui/controls/DuiButton.h"

class CImageButton : public CDuiButton {
public:
    CImageButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"imgbtn"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"imgbtn"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
};
