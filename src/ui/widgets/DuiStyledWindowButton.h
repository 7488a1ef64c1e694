#pragma once
// CDuiStyledWindowButton ("window_button"): the small icon buttons of window
// captions and toolbars (close, minimise, restore, maximise, more, less,
// settings, skin, and eleven window-layout entries). It has no components
// until its "btn-type" preset builds them. The icon shows in one icon colour
// in every state, over a disc or tag shape that appears under the mouse and
// when pressed in the same colour at a quarter of its opacity; the
// "-primary" types use "標誌 Icon/On_Primary" instead of "標誌 Icon/Default".
// UI thread only.

#include "ui/widgets/DuiStyledButton.h"

class CStyledComponent;

class CDuiStyledWindowButton : public CDuiStyledButton {
public:
    CDuiStyledWindowButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"window_button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"window_button"; }
    LPCTSTR GetBaseClassName() override { return L"button"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void ApplyBtnType() override;
    void RefreshSkin() override;

    // The part of the preset for the layout types (codes 1 to 11).
    void ApplySplitType();
    // Gives the component the icon colour at a quarter of its alpha as its
    // hover and pressed colours.
    void ApplyIconColor(CStyledComponent* component);

    int GetStyledType() const { return m_nStyledType; }
    const CString& GetIconColor() const { return m_strIconColor; }

private:
    int m_nStyledType = 0;  // 0 none; the codes of the "btn-type" words
    CString m_strIconColor = L"key:標誌 Icon/Default";
};
