#pragma once
// The vertical bar of the row controls (the list, the tree and the grid):
// its range maps onto the scrollable height (content less view), not onto
// pixels. UI thread only.

#include <algorithm>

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
