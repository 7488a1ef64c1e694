#pragma once
// A colour-table colour held as an ARGB value (0xAARRGGBB) for GDI+ drawing.

#include "core/color/ColorObject.h"
#include "platform/gdiplus/GdiplusTypes.h"

class CColorRef;

class CColor : public CColorObject {
public:
    // Opaque white, fixed.
    CColor() : CColorObject(CString(), 0, 0xFFFFFFFF) {}
    // A fixed ARGB value, stored as given; never resolved from the table.
    CColor(DWORD argb) : CColorObject(CString(), 0, argb) {}
    // Bound to a name or an id; opaque black until resolved, which happens
    // at once. An int argument binds an id, so fixed values are passed as
    // DWORD.
    explicit CColor(const CString& name);
    explicit CColor(const wchar_t* name) : CColor(CString(name)) {}
    explicit CColor(int id);

    CColor(const CColor&) = default;
    CColor& operator=(const CColor&) = default;

    void Update(bool force) override;

    // The value for GDI+ drawing, resolved again when the theme changed.
    Gdiplus::Color GetGdiplusColor();

    // The same binding as a GDI colour; a fixed colour loses its alpha.
    CColorRef ToColorRef() const;
};
