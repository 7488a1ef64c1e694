/*
 * Resolves a bound colour to ARGB from the current theme's table, or from the centre's default hex
 * text when the theme has no entry. The theme number is stored with the value, so drawing costs
 * one comparison until the theme changes.
 */
#include "core/color/Color.h"

#include "core/centres/ColorCenter.h"
#include "core/color/ColorRef.h"

CColor::CColor(const CString& name) : CColorObject(name, 0, 0xFF000000) {
    Update(true);
}

CColor::CColor(int id) : CColorObject(CString(), id, 0xFF000000) {
    Update(true);
}

void CColor::Update(bool force) {
    CColorCenter* const center = &GetColorCenter();
    if (!force && center->m_nTheme == m_nTheme) {
        return;
    }
    const CString key = BindingKey();
    if (!key.IsEmpty()) {
        const DWORD* value = FindThemeColor(center->m_mapColor, center->m_nTheme, key);
        m_dwValue = value ? *value : CColorCenter::ParseArgb(center->GetDefaultHex(key));
    }
    m_nTheme = center->m_nTheme;
}

Gdiplus::Color CColor::GetGdiplusColor() {
    Update(false);
    return Gdiplus::Color(static_cast<Gdiplus::ARGB>(m_dwValue));
}

CColorRef CColor::ToColorRef() const {
    if (!m_strName.IsEmpty()) {
        return CColorRef(m_strName);
    }
    if (m_nId != 0) {
        return CColorRef(m_nId);
    }
    const DWORD argb = m_dwValue;
    // The red and blue bytes change places: 0xFF102030 becomes RGB(0x10, 0x20, 0x30), which is
    // 0x00302010.
    return CColorRef(static_cast<COLORREF>(
        RGB(static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb))));
}
