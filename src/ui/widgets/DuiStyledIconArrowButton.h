#pragma once
// CDuiStyledIconArrowButton ("arrow_button"): a bare stroked chevron in a
// half-size square; "btn-type" "UpArrow", "DownArrow", "RightArrow" or
// "LeftArrow" gives its direction. UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledIconArrowButton : public CDuiStyledButton {
public:
    CDuiStyledIconArrowButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"arrow_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"arrow_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    const CString& GetStyledType() const { return m_strStyledType; }
    void ApplyBtnType() override;

private:
    CString m_strStyledType;
};
