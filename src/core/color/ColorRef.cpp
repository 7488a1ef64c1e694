/*
 * Resolves a bound colour to a COLORREF, looking in the centre's COLORREF map and then parsing its
 * default hex text. A fixed colour has no key, so Update changes only its theme number.
 */
#include "core/color/ColorRef.h"

#include "core/centres/ColorCenter.h"

CColorRef::CColorRef(const CString& name) : CColorObject(name, 0, 0) {
    Update(true);
}

CColorRef::CColorRef(int id) : CColorObject(CString(), id, 0) {
    Update(true);
}

void CColorRef::Update(bool force) {
    CColorCenter* const center = &GetColorCenter();
    if (!force && center->m_nTheme == m_nTheme) {
        return;
    }
    const CString key = BindingKey();
    if (!key.IsEmpty()) {
        const COLORREF* value = FindThemeColor(center->m_mapColorRef, center->m_nTheme, key);
        m_dwValue = value ? *value : CColorCenter::ParseColorRef(center->GetDefaultHex(key));
    }
    m_nTheme = center->m_nTheme;
}
