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

// What the lines of a placed text depend on, besides its text and font:
// two placements with equal settings lay the text out into the same lines.
struct LineSettings {
    bool stripHotkeys = false;
    bool showHotkey = false;
    bool keepTrailingBlanks = false;
    platform::gdi::TextAlign align = platform::gdi::TextAlign::Near;
    bool widthSet = false;
    double width = 0;
    bool wrap = false;
    platform::gdi::TextEllipsis ellipsis = platform::gdi::TextEllipsis::None;
    bool heightSet = false;
    double height = 0;
    bool operator==(const LineSettings&) const = default;
};

struct PlacedText {
    // Shared by placements of one text in rectangles of equal settings.
    std::shared_ptr<const platform::gdi::TextLayout> layout;
    LineSettings settings;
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
// The same text in another rectangle or format: the lines already laid out
// when the settings are equal (the result PlaceText gives, without laying
// the text out again); empty (no layout) when they differ.
PlacedText PlaceAgain(const PlacedText& placed, const RectF& layoutRect, const StringFormat* format);

}  // namespace Gdiplus
