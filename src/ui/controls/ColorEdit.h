#pragma once
// CColorEdit: the native edit of an edit with its own colours; answers its
// colour requests with the owner's text and back colours (a transparent
// back colour draws the text on a transparent background). Brushes are made
// on first use and kept until the window object goes. UI thread only.

#include <map>

#include "core/color/ColorRef.h"
#include "ui/controls/VornelEdit4Dui.h"

class CColorEdit : public CVornelEdit4Dui {
public:
    CColorEdit(CDuiEdit* owner, COLORREF backColor, COLORREF textColor, BOOL transparent);
    // The owner's colour bindings, so that design tokens follow the theme.
    CColorEdit(CDuiEdit* owner, const CColorRef& backColor, const CColorRef& textColor, BOOL transparent);
    ~CColorEdit() override;

    void SetTextColor(COLORREF color);
    HBRUSH GetBrush(COLORREF color);
    HBRUSH CtlColor(HDC dc, UINT kind) override;

    COLORREF GetBackColorValue() { return m_clrBack.GetColor(); }
    COLORREF GetTextColorValue() { return m_clrText.GetColor(); }
    BOOL IsTransparent() const { return m_bTransparent; }

protected:
    CColorRef m_clrBack;
    CColorRef m_clrText;
    std::map<COLORREF, HBRUSH> m_mapBrush;
    BOOL m_bTransparent = FALSE;
};
