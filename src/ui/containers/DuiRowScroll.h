#pragma once
// The scroll bars of the row controls (the list, the tree and the grid). The
// vertical bar's range maps onto the scrollable height (content less view), not onto
// pixels. UI thread only.

#include <algorithm>

#include "platform/base/WinDef.h"

// The ids CDuiPanel gives its two scroll bars.
inline constexpr UINT kVerticalBarId = 1;
inline constexpr UINT kHorizontalBarId = 2;

// A pixel offset of the content as a position of the bar: rounded up and
// capped at the range; unchanged when the range or the scrollable height is
// not positive.
inline int ScaleToScrollRange(int position, int range, int scrollable) {
    if (range <= 0 || scrollable <= 0) {
        return position;
    }
    const long long scaled = (static_cast<long long>(position) * range + scrollable - 1) / scrollable;
    return static_cast<int>(std::min<long long>(scaled, range));
}
