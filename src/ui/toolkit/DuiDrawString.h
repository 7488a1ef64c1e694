#pragma once
// Strings drawn by the toolkit's controls with GDI+: centred on a point, and
// shrunk to fit a rectangle. UI thread only.

#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/string/String.h"

namespace Gdiplus {
class Brush;
class Font;
class FontFamily;
class Graphics;
class StringFormat;
}  // namespace Gdiplus

// Draws the text with its bounding box centred on the point (a default
// string format, measured whole).
void DrawStringCentered(Gdiplus::Graphics& graphics, const wchar_t* text, const Gdiplus::PointF& centre,
                        const Gdiplus::Font* font, const Gdiplus::Brush* brush);
// The box DrawStringCentered draws the text in.
Gdiplus::RectF MeasureStringCentered(Gdiplus::Graphics& graphics, const wchar_t* text,
                                     const Gdiplus::PointF& centre, const Gdiplus::Font* font);

// Draws the text in the rectangle at the largest pixel size, between the
// minimum and the font's size, at which it fits without wrapping. The search
// halves the range in steps of 2, so it may settle one size below the
// largest that fits; a minimum above the font's size draws at the minimum.
// Returns the size used (the font's own size when its family is unknown).
int DrawTextLayout(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const CString& text,
                   const Gdiplus::Font* font, const Gdiplus::StringFormat* format,
                   const Gdiplus::Brush* brush, int minimumSize);

// The two steps of DrawTextLayout, for a caller that keeps what they give:
// the format the text is fitted and drawn with, and the pixel size chosen
// for the family and style (the font's size as the largest).
Gdiplus::StringFormat TextLayoutFitFormat(const Gdiplus::StringFormat* format);
int FitTextLayoutSize(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const CString& text,
                      const Gdiplus::FontFamily& family, INT style, int fontSize,
                      const Gdiplus::StringFormat& fitFormat, int minimumSize);
