#pragma once
// Path steps shared by the icon glyphs of the styled components
// (StyledComponentCommon.h and StyledComponentOther.h). UI thread only.

#include "platform/gdiplus/Gdiplus.h"

// One arc of a path, all in floats.
inline void Arc(Gdiplus::GraphicsPath& path, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width,
                Gdiplus::REAL height, Gdiplus::REAL start, Gdiplus::REAL sweep) {
    path.AddArc(x, y, width, height, start, sweep);
}
