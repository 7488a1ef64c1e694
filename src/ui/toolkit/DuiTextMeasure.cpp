/*
 * Turns a string into a pixel size from two sources: the bounds of its outline path and the height
 * of its font. Each sizing function has a short form that passes the default measurer to a long
 * form, which asks the measurer for geometry and then applies its own rounding. The results differ
 * in format, layout rectangle and rounding, so a change to a shared rounding helper moves more
 * than one of them. The size is both written to the reference argument and returned.
 */
#include "ui/toolkit/DuiTextMeasure.h"

#include <cmath>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/StringLayout.h"

namespace {

using Gdiplus::REAL;

bool HasFraction(double value) {
    return value != std::trunc(value);
}

// trunc(v) + 1 when v has a fraction.
LONG RoundedUp(double value) {
    // 12.0 stays 12 and 12.3 becomes 13. Below zero this is not a ceiling: -1.5 gives 0, not -1.
    return static_cast<LONG>(std::trunc(value)) + (HasFraction(value) ? 1 : 0);
}

// trunc(v + (withFraction when v has a fraction, else 1)).
LONG PaddedHeight(double value, int withFraction) {
    // A whole height still grows by one: 15.0 gives 16 whatever withFraction is, while 15.2 gives
    // 17 with 2 and 19 with 4.
    return static_cast<LONG>(std::trunc(value + (HasFraction(value) ? withFraction : 1)));
}

// The integer bounds of a path, as GraphicsPath::GetBounds gives them.
LONG IntegerWidth(const Gdiplus::RectF& bounds) {
    // Both edges move outwards, so the position counts as well as the width: X 0.6 and width 9.6
    // end at 10.2, which gives 11 - 0 = 11, where RoundedUp(9.6) is 10.
    return static_cast<LONG>(std::ceil(bounds.X + bounds.Width)) - static_cast<LONG>(std::floor(bounds.X));
}

// The height MeasureStringInWidth gives for the outline's and the font's
// heights.
LONG HeightInWidth(double outlineHeight, double fontHeight) {
    // An outline of 30.5 with a font height of 15.0 gives p = 32, q = 16 and a result of 37. An
    // outline of 10.0 gives p = 11, so the font decides: 17. Equal values also take the font's
    // branch.
    const LONG p = PaddedHeight(outlineHeight, 2);
    const LONG q = PaddedHeight(fontHeight, 2);
    return p > q ? p + 5 : q + 1;
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == 0x3000;
}

class PangoPathMeasurer : public StringPathMeasurer {
public:
    Gdiplus::RectF PathBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                              const Gdiplus::RectF& layoutRect, const CString& text) const override {
        Gdiplus::FontFamily family;
        font.GetFamily(&family);
        Gdiplus::GraphicsPath path;
        path.AddString(text.GetString(), text.GetLength(), &family, font.GetStyle(), font.GetSize(),
                       layoutRect, format);
        Gdiplus::RectF bounds;
        path.GetBounds(&bounds);
        return bounds;
    }

    REAL TrailingBlankWidth(const Gdiplus::Font& font, const CString& text) const override {
        // The empty test must come first, since the last index would otherwise be -1. Most calls
        // that end here are spared the bitmap and the two measurements.
        if (text.IsEmpty() || !IsBlank(text[text.GetLength() - 1])) {
            return 0;
        }
        // The line measured with its trailing blanks and without them.
        Gdiplus::Bitmap scratch(1, 1);
        Gdiplus::Graphics graphics(&scratch);
        const Gdiplus::StringFormat withBlanks(Gdiplus::StringFormatFlagsNoWrap |
                                               Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        const Gdiplus::StringFormat withoutBlanks(Gdiplus::StringFormatFlagsNoWrap);
        const Gdiplus::RectF origin(0, 0, 0, 0);
        Gdiplus::RectF whole;
        Gdiplus::RectF trimmed;
        graphics.MeasureString(text.GetString(), text.GetLength(), &font, origin, &withBlanks, &whole);
        graphics.MeasureString(text.GetString(), text.GetLength(), &font, origin, &withoutBlanks, &trimmed);
        // Margins that MeasureString adds to both results cancel out in the difference; a negative
        // difference counts as 0.
        return whole.Width > trimmed.Width ? whole.Width - trimmed.Width : 0;
    }

    REAL FontHeight(const Gdiplus::Font& font) const override { return font.GetHeight(0.0f); }
};

}  // namespace

const StringPathMeasurer& DefaultStringPathMeasurer() {
    // The measurer has no fields, so one instance serves every caller, and the reference stays
    // good after the call.
    static const PangoPathMeasurer measurer;
    return measurer;
}

SIZE MeasureStringNoWrap(SIZE& size, const Gdiplus::Font& font, const CString& text) {
    return MeasureStringNoWrap(size, font, text, DefaultStringPathMeasurer());
}

SIZE MeasureStringNoWrap(SIZE& size, const Gdiplus::Font& font, const CString& text,
                         const StringPathMeasurer& measurer) {
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap |
                                 Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    const Gdiplus::RectF bounds = measurer.PathBounds(font, &format, Gdiplus::RectF(0, 0, 0, 0), text);
    // The blanks are added before rounding, so only the sum is rounded: 40.0 and 4.5 give 45.
    const double width = static_cast<double>(bounds.Width) + measurer.TrailingBlankWidth(font, text);
    size.cx = RoundedUp(width);
    // The height ignores the outline, so texts in one font get the same height whether or not they
    // have tall letters.
    size.cy = PaddedHeight(measurer.FontHeight(font), 4);
    return size;
}

SIZE MeasureStringPath(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                       const CString& text) {
    return MeasureStringPath(size, font, format, text, DefaultStringPathMeasurer());
}

SIZE MeasureStringPath(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                       const CString& text, const StringPathMeasurer& measurer) {
    const Gdiplus::RectF bounds = measurer.PathBounds(font, format, Gdiplus::RectF(0, 0, 0, 0), text);
    // The 4 is added even when the bounds are empty. Trailing blanks are not added here, unlike in
    // MeasureStringNoWrap.
    size.cx = IntegerWidth(bounds) + 4;
    size.cy = PaddedHeight(measurer.FontHeight(font), 2);
    return size;
}

SIZE MeasureStringInWidth(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                          int layoutWidth, const CString& text) {
    return MeasureStringInWidth(size, font, format, layoutWidth, text, DefaultStringPathMeasurer());
}

SIZE MeasureStringInWidth(SIZE& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                          int layoutWidth, const CString& text, const StringPathMeasurer& measurer) {
    // In GDI+ a layout height of 0 sets no limit, so the text can take as many lines as the width
    // calls for.
    const Gdiplus::RectF layoutRect(0, 0, static_cast<REAL>(layoutWidth), 0);
    const Gdiplus::RectF bounds = measurer.PathBounds(font, format, layoutRect, text);
    size.cx = RoundedUp(bounds.Width);
    size.cy = HeightInWidth(bounds.Height, measurer.FontHeight(font));
    return size;
}

LONG MeasureLaidOutHeightInWidth(const Gdiplus::StringLayout& layout, const Gdiplus::Font& font) {
    Gdiplus::GraphicsPath path;
    path.AddStringLayoutTopAndBottom(layout);
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    // Only the height of these bounds is used: with middle lines left out, the width could miss
    // the widest line. Sharing HeightInWidth keeps the rounding equal to MeasureStringInWidth's.
    return HeightInWidth(bounds.Height, DefaultStringPathMeasurer().FontHeight(font));
}
