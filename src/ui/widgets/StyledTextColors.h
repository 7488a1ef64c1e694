#pragma once
// CStyledTextColors: the title colours of the round and tag buttons, four
// text colours of their own ("default-text-clr" and the others), the disabled
// one drawn with its alpha taken from parameter 6. UI thread only.

#include "core/color/Color.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/string/String.h"

class CStyledTextColors {
public:
    HRESULT SetAttribute(const CString& name, const CString& value);
    // ARGB of the state: 0..2 the colour itself, 3 the disabled colour at the
    // disabled opacity, other indexes (fade frames) the fallback.
    Gdiplus::ARGB GetStateTextColor(int state, CColor& fallback);
    // The four colours bound to design tokens (bare token names).
    void Set(const wchar_t* normal, const wchar_t* hover, const wchar_t* pressed, const wchar_t* disabled);

private:
    CColor m_clrDefault;
    CColor m_clrHover;
    CColor m_clrFocus;
    CColor m_clrDisable;
};
