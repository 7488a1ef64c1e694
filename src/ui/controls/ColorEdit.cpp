/*
 * Answers the native edit's colour requests from two colour bindings and a map of solid brushes
 * keyed by colour value. The constructors put the first back brush in the map, and CtlColor adds
 * one whenever the back colour resolves to a new value.
 */
#include "ui/controls/ColorEdit.h"

CColorEdit::CColorEdit(CDuiEdit* owner, COLORREF backColor, COLORREF textColor, BOOL transparent)
    : CVornelEdit4Dui(owner), m_clrBack(backColor), m_clrText(textColor), m_bTransparent(transparent) {
    GetBrush(backColor);
}

CColorEdit::CColorEdit(CDuiEdit* owner, const CColorRef& backColor, const CColorRef& textColor,
                       BOOL transparent)
    : CVornelEdit4Dui(owner), m_clrBack(backColor), m_clrText(textColor), m_bTransparent(transparent) {
    GetBrush(m_clrBack.GetColor());
}

CColorEdit::~CColorEdit() {
    for (auto& [color, brush] : m_mapBrush) {
        DeleteObject(brush);
    }
}

void CColorEdit::SetTextColor(COLORREF color) {
    // Replaces the whole binding, so a token given at construction no longer decides the text
    // colour.
    m_clrText = CColorRef(color);
    if (::IsWindow(m_hWnd)) {
        Invalidate();
    }
}

// The map owns the brush; callers must not delete it.
HBRUSH CColorEdit::GetBrush(COLORREF color) {
    const auto found = m_mapBrush.find(color);
    if (found != m_mapBrush.end()) {
        return found->second;
    }
    HBRUSH brush = CreateSolidBrush(color);
    m_mapBrush[color] = brush;
    return brush;
}

HBRUSH CColorEdit::CtlColor(HDC dc, UINT) {
    // Design-token colours follow the theme: resolved at every paint.
    const COLORREF back = m_clrBack.GetColor();
    const COLORREF text = m_clrText.GetColor();
    if (m_bTransparent) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        SetBkColor(dc, back);
    }
    ::SetTextColor(dc, text);
    // Transparent mode affects only the text background: the back brush is returned either way.
    return GetBrush(back);
}
