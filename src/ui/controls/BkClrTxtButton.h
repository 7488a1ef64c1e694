/*
 * Declares a text button that keeps one corner number and a border and fill colour for each of
 * three states: normal, hover and pressed. It overrides the attribute handler and the frame
 * renderer of its base.
 */
#pragma once
// CBkClrTxtButton ("txtbkbtn"): a text button on a rounded rectangle whose
// border and fill colours change with the state. UI thread only.

#include "ui/controls/TextButton.h"

class CBkClrTxtButton : public CTextButton {
public:
    CBkClrTxtButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"txtbkbtn"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"txtbkbtn"; }
    LPCTSTR GetBaseClassName() override { return L"textbtn"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    int GetArc() const { return m_nArc; }
    // The colour getters hand out the members themselves: a write through the reference changes
    // the button's colour at once but requests no repaint.
    CColor& GetBorderColor() { return m_clrBorder; }
    CColor& GetHoverBorderColor() { return m_clrHoverBorder; }
    CColor& GetPressedBorderColor() { return m_clrDownBorder; }
    CColor& GetFillColor() { return m_clrFill; }
    CColor& GetHoverFillColor() { return m_clrHoverFill; }
    CColor& GetPressedFillColor() { return m_clrDownFill; }

protected:
    void RenderFrames(int width, int height) override;

    int m_nArc = 10;  // corner divisor
    // Border and fill start equal in all three states.
    CColor m_clrBorder{0xFF000000};
    CColor m_clrHoverBorder{0xFF000000};
    CColor m_clrDownBorder{0xFF000000};
    CColor m_clrFill{0xFF000000};
    CColor m_clrHoverFill{0xFF000000};
    CColor m_clrDownFill{0xFF000000};
};
