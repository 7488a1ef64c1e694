#pragma once
// CDuiStyledTagButton ("tag_button"): a pill-shaped text button whose capsule
// usually shows only under the mouse or when pressed. Presets "blue" (a text
// link that gains a background), "yellow" (an outlined tag), "calendar" (the
// year cells of the year grid) and "custom". The title takes four text
// colours of its own. UI thread only.

#include "ui/widgets/DuiStyledButton.h"
#include "ui/widgets/StyledTextColors.h"

class CDuiStyledTagButton : public CDuiStyledButton {
public:
    enum BtnType { Blue = 0, Yellow, Calendar, Custom };

    CDuiStyledTagButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"tag_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"tag_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    Gdiplus::ARGB GetStateTextColor(int state) override;
    void ApplyBtnType() override;

    int GetStyledType() const { return m_nStyledType; }

private:
    int m_nStyledType = Custom;
    CStyledTextColors m_textColors;
};
