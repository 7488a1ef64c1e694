#pragma once
// CDuiStyledSplitButton ("split_button"): a window-layout glyph in the grey
// button colours; "btn-type" "1" to "10" picks the layout, "setting" the
// settings glyph. UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledSplitButton : public CDuiStyledButton {
public:
    CDuiStyledSplitButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"split_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"split_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    const CString& GetStyledType() const { return m_strStyledType; }
    void ApplyBtnType() override;

private:
    CString m_strStyledType;
};
