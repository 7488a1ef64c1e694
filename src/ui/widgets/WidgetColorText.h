#pragma once
// Colours handed to a widget's child controls as attribute text.

#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/string/String.h"

// Eight hexadecimal digits AARRGGBB, as the colour attributes read them.
inline CString ArgbText(Gdiplus::ARGB colour) {
    CString text;
    text.Format(L"%08X", static_cast<unsigned>(colour));
    return text;
}
