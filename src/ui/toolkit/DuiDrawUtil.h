#pragma once
// Small rectangle, colour and text helpers of the toolkit's painting and
// dialog code. (FormatCString, for a format text and one int, is in
// app/StringUtil.h.)

#include "platform/base/WinDef.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/string/String.h"

// Red, green and blue each become the low eight bits of (channel x factor)
// truncated to an integer; alpha stays. Nothing is clamped: 300 wraps to 44.
Gdiplus::ARGB ScaleColor(Gdiplus::ARGB color, double factor);

// Moves the rectangle, keeping its size, so that it lies inside the bounds:
// a top above the bounds comes down to their top, else a bottom below them
// goes up to their bottom; left and right likewise. Returns the rectangle.
RECT& MoveRectInside(RECT& rect, const RECT& bounds);

// Moves the rectangle, keeping its size, so that its right edge is
// rightInset and its bottom edge bottomInset inside the bounds' right and
// bottom edges. Returns the rectangle.
RECT& PlaceAtBottomRight(RECT& rect, const RECT& bounds, int rightInset, int bottomInset);

// Whether any bit of the mask is set in the value.
constexpr bool HasFlag(UINT value, UINT mask) {
    return (value & mask) != 0;
}

// The decimal text of the number, "-" in front of a negative one.
CString IntToCString(int value);

// A copy of the user's general font face (the user settings' field the
// toolkit's default font follows); empty until a plug-in sets it.
CString GetUserFontFace();
