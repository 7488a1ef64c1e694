/*
 * Keeps four text colours and picks the ARGB for a button state. SetAttribute fills them from
 * attribute text and Set from token names; both write the same members, so the later call wins.
 * GetStateTextColor only reads them.
 */
#include "ui/widgets/StyledTextColors.h"

#include "ui/controls/DuiButton.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/widgets/DuiStyledButton.h"

HRESULT CStyledTextColors::SetAttribute(const CString& name, const CString& value) {
    // Parallel to keys: entry i of both arrays must name the same state.
    CColor* const colors[4] = {&m_clrDefault, &m_clrHover, &m_clrFocus, &m_clrDisable};
    const wchar_t* const keys[4] = {L"default-text-clr", L"hover-text-clr", L"focus-text-clr",
                                    L"disable-text-clr"};
    for (int i = 0; i < 4; ++i) {
        if (name == keys[i]) {
            *colors[i] = ParseColor(value, 0);
            return 1;
        }
    }
    if (name == L"all-text-clr") {
        // Refused before the loop, so an empty value leaves all four colours as they were.
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        const CColor color = ParseColor(value, 0);
        for (CColor* c : colors) {
            *c = color;
        }
        return 1;
    }
    return E_FAIL;
}

void CStyledTextColors::Set(const wchar_t* normal, const wchar_t* hover, const wchar_t* pressed,
                            const wchar_t* disabled) {
    m_clrDefault = CColor(normal);
    m_clrHover = CColor(hover);
    m_clrFocus = CColor(pressed);
    m_clrDisable = CColor(disabled);
}

Gdiplus::ARGB CStyledTextColors::GetStateTextColor(int state, CColor& fallback) {
    switch (state) {
        case enBSNormal:
            return m_clrDefault.GetColor();
        case enBSHover:
            return m_clrHover.GetColor();
        case enBSDown:
            return m_clrFocus.GetColor();
        case enBSDisable: {
            // The stored alpha is replaced, not scaled: an opacity of 0.5 gives 127.5, cut to 127,
            // so the top byte becomes 0x7F.
            const auto alpha =
                static_cast<unsigned>(static_cast<int>(GetStyledStateOpacity(enBSDisable) * 255.0f));
            return (m_clrDisable.GetColor() & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
        }
        default:
            return fallback.GetColor();
    }
}
