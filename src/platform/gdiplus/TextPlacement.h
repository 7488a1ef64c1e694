#pragma once
// Lays a string out in a GDI+ layout rectangle the way DrawString,
// MeasureString and GraphicsPath::AddString share: alignment in the
// rectangle (around the point when its width or height is 0), wrapping,
// trimming, trailing spaces and hot-key prefixes.

#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/TextLayout.h"
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class StringFormat;

struct PlacedText {
    std::unique_ptr<platform::gdi::TextLayout> layout;
    // Where the layout's origin goes.
    double x = 0;
    double y = 0;
    // The text's logical box where it is drawn.
    RectF box;
    bool clip = false;
    INT lines = 0;
    INT characters = 0;
};

PlacedText PlaceText(const platform::gdi::TextFont& font, std::wstring_view text, const RectF& layoutRect,
                     const StringFormat* format);

}  // namespace Gdiplus
