#pragma once
// A colour-table colour held as a GDI value (COLORREF 0x00BBGGRR).

#include "core/color/ColorObject.h"

class CColorRef : public CColorObject {
public:
    // White, fixed.
    CColorRef() : CColorObject(CString(), 0, 0xFFFFFF) {}
    // A fixed value; never resolved from the table.
    CColorRef(COLORREF value) : CColorObject(CString(), 0, value) {}
    // Bound to a name or an id; resolved at once. An int argument binds an
    // id, so fixed values are passed as COLORREF.
    explicit CColorRef(const CString& name);
    explicit CColorRef(const wchar_t* name) : CColorRef(CString(name)) {}
    explicit CColorRef(int id);

    void Update(bool force) override;
};
