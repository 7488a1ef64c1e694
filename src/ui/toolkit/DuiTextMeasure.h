#pragma once
// Three ways of measuring a string as a GDI+ path: the text's outline is laid
// out from (0, 0) with the font's family, style and size, and the size is
// derived from the path's bounds and the font's height (its height at a DPI
// of 0: the pixel height of the toolkit's pixel-unit fonts). The geometry
// comes from a StringPathMeasurer, so the arithmetic can be checked against
// exact figures. UI thread only.

#include "platform/base/WinDef.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/string/String.h"

namespace Gdiplus {
class Font;
class StringFormat;
class StringLayout;
}  // namespace Gdiplus

// Where the measuring functions get their geometry from.
class StringPathMeasurer {
public:
    virtual ~StringPathMeasurer() = default;

    // The world bounds of the text's outline path laid out in the rectangle
    // with the format (none when null).
    virtual Gdiplus::RectF PathBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                                      const Gdiplus::RectF& layoutRect, const CString& text) const = 0;
    // The advance of the blanks that end the text (0 when there are none).
    // Blanks have no outline, so the path alone would leave them out.
    virtual Gdiplus::REAL TrailingBlankWidth(const Gdiplus::Font& font, const CString& text) const = 0;
    // The font's height for a DPI of 0.
    virtual Gdiplus::REAL FontHeight(const Gdiplus::Font& font) const = 0;
};

// GDI+ paths laid out by Pango.
const StringPathMeasurer& DefaultStringPathMeasurer();

// Near alignment, no wrapping, trailing spaces measured (the blanks count);
// float bounds. Width = bounds width rounded up; height = the font height +
// 4 when it has a fraction, else + 1, truncated.
SIZE MeasureStringNoWrap(SIZE& size, const Gdiplus::Font& font, const CString& text);
SIZE MeasureStringNoWrap(SIZE& size, const Gdiplus::Font& font, const CString& text,
                         const StringPathMeasurer& measurer);

// The caller's format; integer bounds. Width = bounds width + 4; height =
// the font height + 2 when it has a fraction, else + 1, truncated.
SIZE MeasureStringPath(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                       const CString& text);
SIZE MeasureStringPath(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                       const CString& text, const StringPathMeasurer& measurer);

// The caller's format in a layout rectangle of the given width; float
// bounds. Width = bounds width rounded up. With p = the bounds height and q =
// the font height, each + 2 when it has a fraction, else + 1, truncated:
// height = p + 5 when p > q, else q + 1.
SIZE MeasureStringInWidth(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                          int layoutWidth, const CString& text);
SIZE MeasureStringInWidth(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                          int layoutWidth, const CString& text, const StringPathMeasurer& measurer);

// MeasureStringInWidth's height for a text kept laid out in the rectangle
// (0, 0, width, 0) with the caller's format and in this font: the same
// number, from the kept layout's outline (the text is not laid out again)
// at its top and bottom only (a long text is outlined in a line or two).
LONG MeasureLaidOutHeightInWidth(const Gdiplus::StringLayout& layout, const Gdiplus::Font& font);
