/*
 * Builds layout functions that replace a component's rectangle with a square sized on a 25-unit
 * grid.
 */
#include "ui/widgets/StyledIconLayouts.h"

#include <algorithm>

namespace StyledIconLayout {

StyledLayoutFunction CentredCircle(float inset) {
    // The inset is captured by value because the function outlives this call. A 50 by 30 rectangle
    // with inset 1 gives a side of 16, still centred.
    return [inset](Gdiplus::Graphics&, Gdiplus::RectF& rect, enumButtonState) {
        const Gdiplus::REAL m = std::min(rect.Width, rect.Height);
        const Gdiplus::REAL s = m / 25.0f;
        const Gdiplus::REAL left = rect.X + (rect.Width - m) / 2 + 5 * s + inset;
        const Gdiplus::REAL top = rect.Y + (rect.Height - m) / 2 + 5 * s + inset;
        const Gdiplus::REAL side = 15 * s - 2 * inset;
        rect = Gdiplus::RectF(left, top, side, side);
    };
}

StyledLayoutFunction WidthCross() {
    return [](Gdiplus::Graphics&, Gdiplus::RectF& rect, enumButtonState) {
        // Width 25 gives d = 10 and a 5-unit square; height is ignored.
        const Gdiplus::REAL d = rect.Width / 25.0f * 10.0f;
        rect = Gdiplus::RectF(rect.X + d, rect.Y + d, rect.Width - 2 * d, rect.Width - 2 * d);
    };
}

}  // namespace StyledIconLayout
