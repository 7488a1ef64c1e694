#pragma once
// CDuiStyledPageSwitchButton ("page_switch"): a round paging button, a circle
// with a chevron. The "border-" types paint a disc with a background-coloured
// chevron, the "solid-" types an outlined circle with an icon-coloured one.
// UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CDuiStyledPageSwitchButton : public CDuiStyledButton {
public:
    CDuiStyledPageSwitchButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"page_switch"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"page_switch"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetStyledType() const { return m_nStyledType; }
    void ApplyBtnType() override;

private:
    static constexpr int kNone = 8;
    int m_nStyledType = kNone;  // border-left 0 .. border-down 3, solid-left 4 .. solid-down 7
};
