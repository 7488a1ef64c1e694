/*
 * Measures and draws GDI+ strings in two ways: centred on a point, or shrunk to fit a rectangle.
 * Centring measures the text first, then moves it left and up by half of its box. Fitting builds
 * one string format, searches the pixel sizes with it and draws with the same format, so that the
 * measured and the drawn text agree. Nothing is kept between calls.
 */
#include "ui/toolkit/DuiDrawString.h"

#include "platform/gdiplus/Gdiplus.h"

using Gdiplus::REAL;
using Gdiplus::RectF;

namespace {

// No wrapping, no clipping, trailing spaces measured.
constexpr INT kFitFormatFlags = Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip |
                                Gdiplus::StringFormatFlagsMeasureTrailingSpaces;
// The width a line may take while it is measured for fitting.
constexpr REAL kFitLayoutWidth = 1000;

// The layout rectangle has zero width and height, which GDI+ takes as no limit, so the text is
// neither wrapped nor cut; the length -1 reads up to the terminating null.
RectF MeasureAt(Gdiplus::Graphics& graphics, const wchar_t* text, REAL x, REAL y, const Gdiplus::Font* font,
                const Gdiplus::StringFormat& format) {
    RectF box;
    graphics.MeasureString(text, -1, font, RectF(x, y, 0, 0), &format, &box);
    return box;
}

bool Fits(Gdiplus::Graphics& graphics, const RectF& rect, const CString& text,
          const Gdiplus::FontFamily& family, int size, INT style, const Gdiplus::StringFormat& format) {
    const Gdiplus::Font font(&family, static_cast<REAL>(size), style, Gdiplus::UnitPixel);
    RectF box;
    // The layout gets the fixed fitting width instead of the rectangle's own, so that a line too
    // long for the rectangle still reports its real width to the test below.
    graphics.MeasureString(text.GetString(), text.GetLength(), &font,
                           RectF(rect.X, rect.Y, kFitLayoutWidth, rect.Height), &format, &box);
    return box.Width <= rect.Width && box.Height <= rect.Height;
}

}  // namespace

void DrawStringCentered(Gdiplus::Graphics& graphics, const wchar_t* text, const Gdiplus::PointF& centre,
                        const Gdiplus::Font* font, const Gdiplus::Brush* brush) {
    const Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    const RectF box = MeasureAt(graphics, text, centre.X, centre.Y, font, format);
    graphics.DrawString(text, -1, font, RectF(centre.X - box.Width / 2, centre.Y - box.Height / 2, 0, 0),
                        &format, brush);
}

RectF MeasureStringCentered(Gdiplus::Graphics& graphics, const wchar_t* text, const Gdiplus::PointF& centre,
                            const Gdiplus::Font* font) {
    const Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    const RectF box = MeasureAt(graphics, text, centre.X, centre.Y, font, format);
    // Measured a second time at the shifted origin, so that the box returned carries the final
    // position as well as the size.
    return MeasureAt(graphics, text, centre.X - box.Width / 2, centre.Y - box.Height / 2, font, format);
}

Gdiplus::StringFormat TextLayoutFitFormat(const Gdiplus::StringFormat* format) {
    // A null format starts from the GDI+ default. A given one is copied, so the caller's object
    // keeps its flags while the copy's are replaced.
    Gdiplus::StringFormat fitFormat(format ? *format : Gdiplus::StringFormat());
    fitFormat.SetFormatFlags(kFitFormatFlags);
    return fitFormat;
}

int FitTextLayoutSize(Gdiplus::Graphics& graphics, const RectF& rect, const CString& text,
                      const Gdiplus::FontFamily& family, INT style, int fontSize,
                      const Gdiplus::StringFormat& fitFormat, int minimumSize) {
    int upper = fontSize;
    int lower = minimumSize;
    int best = minimumSize;
    // With a minimum of 10 and a font size of 20, size 15 is tried first; if it fits, 18 comes
    // next, and if that fails the search ends at 15 without trying 16. When no tried size fits,
    // the minimum is returned untested.
    while (lower <= upper) {
        const int middle = (lower + upper) / 2;
        if (Fits(graphics, rect, text, family, middle, style, fitFormat)) {
            best = middle;
            lower = middle + 2;
        } else {
            upper = middle - 2;
        }
    }
    return best;
}

int DrawTextLayout(Gdiplus::Graphics& graphics, const RectF& rect, const CString& text,
                   const Gdiplus::Font* font, const Gdiplus::StringFormat* format,
                   const Gdiplus::Brush* brush, int minimumSize) {
    if (!font) {
        return 0;
    }
    Gdiplus::FontFamily family;
    if (font->GetFamily(&family) != Gdiplus::Ok) {
        graphics.DrawString(text.GetString(), text.GetLength(), font, rect, nullptr, brush);
        return static_cast<int>(font->GetSize());
    }

    const INT style = font->GetStyle();
    const Gdiplus::StringFormat fitFormat = TextLayoutFitFormat(format);
    // The cast drops any fraction, so a font size of 13.5 is searched up to 13.
    const int best = FitTextLayoutSize(graphics, rect, text, family, style, static_cast<int>(font->GetSize()),
                                       fitFormat, minimumSize);
    const Gdiplus::Font bestFont(&family, static_cast<REAL>(best), style, Gdiplus::UnitPixel);
    graphics.DrawString(text.GetString(), text.GetLength(), &bestFont, rect, &fitFormat, brush);
    return best;
}
