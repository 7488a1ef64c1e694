#pragma once
// One item of a position text ("pos", "menupos"): up to four items separated
// by ",", each a number with an optional leading "|" (offset from the centre)
// or "%" (percent of the span), then an optional "-" (from the far edge).

#include <cstdint>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

struct DuiPosItem {
    enum Kind { Plain = 0, Centre = 1, Percent = 2 };
    int kind = Plain;
    BOOL fromFarEdge = FALSE;
    float value = 0.0f;
};

// Reads one item from the text and returns the text after the next ",", or
// null when no "," follows.
LPCWSTR ParsePosItem(LPCWSTR text, DuiPosItem& item);
// Reads up to `maxItems` items of a whole position text; returns how many.
int ParsePosText(const CString& text, DuiPosItem* items, int maxItems);
// The coordinate of an item within the span from start to end: plain values
// are DPI-scaled offsets from the start (from the end with "-"), centre
// values unscaled offsets from the middle, percents of the span never beyond
// its end.
int ResolvePosItem(const DuiPosItem& item, int start, int end);

// Coordinates and sizes that layouts give are held within 2^24 either way,
// far beyond any screen, so that sums and differences of a few of them
// still fit an int. Values are truncated toward zero; NaN reads as 0.
int ClampPosCoordinate(std::int64_t value);
int ClampPosCoordinate(double value);
