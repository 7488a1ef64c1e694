#pragma once
// A colour bound to a colour-table name (design token) or id, or a fixed
// value. The resolved value is cached together with the theme it belongs to
// and resolved again only when the colour centre's theme number changes.
// Used on the UI thread only.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

class CColorObject {
public:
    virtual ~CColorObject() = default;

    // Resolves the value again when forced or when the theme changed.
    virtual void Update(bool force) = 0;

    // The value after Update(false): a COLORREF or an ARGB value.
    const DWORD& GetColor();

    const CString& GetName() const { return m_strName; }
    int GetId() const { return m_nId; }

protected:
    CColorObject() = default;
    CColorObject(const CString& name, int id, DWORD value) : m_strName(name), m_nId(id), m_dwValue(value) {}
    CColorObject(const CColorObject&) = default;
    CColorObject& operator=(const CColorObject&) = default;

    // The colour-table key: the name, else the id's decimal text; empty for a
    // fixed colour.
    CString BindingKey() const;

    CString m_strName;  // empty when bound by id or fixed
    int m_nId = 0;      // 0 = none
    int m_nTheme = 0;   // theme of the cached value; 0 until resolved
    DWORD m_dwValue = 0;
};
