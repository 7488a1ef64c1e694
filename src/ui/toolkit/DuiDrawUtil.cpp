/*
 * Small helpers that keep no state of their own: scaling a colour, moving rectangles without
 * resizing them, turning an int into text and reading the font face from the settings singleton.
 * The rectangle functions change the caller's RECT in place and return a reference to that same
 * RECT.
 */
#include "ui/toolkit/DuiDrawUtil.h"

#include <cmath>
#include <cstdint>

#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"

namespace {

// The low eight bits of the product truncated to an integer. A product
// beyond any integer keeps no meaningful low bits: it gives 0.
BYTE ScaledChannel(BYTE channel, double factor) {
    const double product = std::trunc(channel * factor);
    // Written as a negated less-than so that a NaN product is caught too; casting a NaN or a value
    // beyond 64 bits to an integer is undefined.
    if (!(std::fabs(product) < 9.0e18)) {
        return 0;
    }
    // A negative product wraps as well: -1 gives 255.
    return static_cast<BYTE>(static_cast<std::int64_t>(product) & 0xFF);
}

}  // namespace

Gdiplus::ARGB ScaleColor(Gdiplus::ARGB color, double factor) {
    const Gdiplus::ARGB alpha = color & 0xFF000000u;
    const BYTE red = ScaledChannel(static_cast<BYTE>(color >> 16), factor);
    const BYTE green = ScaledChannel(static_cast<BYTE>(color >> 8), factor);
    const BYTE blue = ScaledChannel(static_cast<BYTE>(color), factor);
    return alpha | (static_cast<Gdiplus::ARGB>(red) << 16) | (static_cast<Gdiplus::ARGB>(green) << 8) | blue;
}

RECT& MoveRectInside(RECT& rect, const RECT& bounds) {
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    // One edge is corrected per axis, top and left first. A rectangle larger than the bounds still
    // sticks out: -10 to 140 within 0 to 100 becomes 0 to 150.
    if (rect.top < bounds.top) {
        rect.top = bounds.top;
        rect.bottom = rect.top + height;
    } else if (rect.bottom > bounds.bottom) {
        rect.bottom = bounds.bottom;
        rect.top = rect.bottom - height;
    }
    if (rect.left < bounds.left) {
        rect.left = bounds.left;
        rect.right = rect.left + width;
    } else if (rect.right > bounds.right) {
        rect.right = bounds.right;
        rect.left = rect.right - width;
    }
    return rect;
}

RECT& PlaceAtBottomRight(RECT& rect, const RECT& bounds, int rightInset, int bottomInset) {
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    rect.right = bounds.right - rightInset;
    rect.left = rect.right - width;
    rect.bottom = bounds.bottom - bottomInset;
    rect.top = rect.bottom - height;
    return rect;
}

CString IntToCString(int value) {
    CString text;
    text.Format(L"%d", value);
    return text;
}

CString GetUserFontFace() {
    return CSingletonManager::GetInstance<CUserSetting>()->m_strGeneralFont;
}
