#pragma once
// CDuiStyledRoundButton ("round_button"): the ordinary push button, a rounded
// rectangle inset by one pixel with a title, in one of five colour presets
// ("solid-blue", "border-blue", "solid-gray", "border-gray", "solid-red") or
// "custom", where the XML alone decides the look. The title takes four text
// colours of its own. UI thread only.

#include "ui/widgets/DuiStyledButton.h"
#include "ui/widgets/StyledTextColors.h"

class CDuiStyledRoundButton : public CDuiStyledButton {
public:
    enum BtnType { SolidBlue = 0, BorderBlue, SolidGray, BorderGray, SolidRed, Custom };

    CDuiStyledRoundButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"round_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"round_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    Gdiplus::ARGB GetStateTextColor(int state) override;
    void ApplyBtnType() override;

    int GetStyledType() const { return m_nStyledType; }
    int GetRadius() const { return m_nRadius; }

private:
    int m_nStyledType = Custom;
    CStyledTextColors m_textColors;
    int m_nRadius = 3;
};
