/*
 * Reads a colour through the derived class's Update and forms its table key, the name going before
 * the id.
 */
#include "core/color/ColorObject.h"

const DWORD& CColorObject::GetColor() {
    Update(false);
    return m_dwValue;
}

CString CColorObject::BindingKey() const {
    if (!m_strName.IsEmpty()) {
        return m_strName;
    }
    if (m_nId != 0) {
        CString text;
        text.Format(L"%d", m_nId);
        return text;
    }
    return CString();
}
