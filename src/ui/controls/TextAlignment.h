#pragma once
// The GDI+ alignment of a control's text along one axis: `centre` and `far`
// are the values of the control's alignment that mean centred and far
// (0x4000 and 0x8000 across, 0x1000 and 0x2000 down); any other is near.

#include "platform/gdiplus/GdiplusTypes.h"

inline Gdiplus::StringAlignment ToStringAlignment(int alignment, int centre, int far) {
    if (alignment == centre) {
        return Gdiplus::StringAlignmentCenter;
    }
    return alignment == far ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear;
}
