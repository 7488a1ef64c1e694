#pragma once
// CDuiStyledNavigationBar ("navigation_bar"): a filled bar with a chevron
// whose direction is the "btn-type" text ("left", "right", "up", "down";
// string references in square brackets are substituted). UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledNavigationBar : public CDuiStyledButton {
public:
    CDuiStyledNavigationBar(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"navigation_bar"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"navigation_bar"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    const CString& GetStyledType() const { return m_strStyledType; }
    void ApplyBtnType() override;

private:
    CString m_strStyledType;
};
