#pragma once
// Drawing steps shared by the owner-drawn row controls (the grid, the list
// and the tree): solid fills, strip frames, strings, text widths, image
// placement in a row and the text formats built from the control's
// alignment. UI thread only.

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/String.h"
#include "ui/toolkit/DuiTextMeasure.h"

namespace DuiRowPaint {

// String format flags that keep a text on one line and measure its
// trailing blanks.
constexpr INT kNoWrapFlags = 0x1800;

inline Gdiplus::Color Argb(DWORD value) {
    return Gdiplus::Color(static_cast<Gdiplus::ARGB>(value));
}

inline void FillArgb(Gdiplus::Graphics& graphics, DWORD colour, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const Gdiplus::SolidBrush brush(Argb(colour));
    graphics.FillRectangle(&brush, x, y, width, height);
}

// One frame of a horizontal strip, drawn in its own size.
inline void DrawFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int frame, int frameWidth,
                      int height, int x, int y) {
    if (image == nullptr || frameWidth <= 0 || height <= 0) {
        return;
    }
    graphics.DrawImage(image, Gdiplus::Rect(x, y, frameWidth, height), frame * frameWidth, 0, frameWidth,
                       height, Gdiplus::UnitPixel);
}

inline void DrawString(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font* font,
                       const Gdiplus::RectF& rect, const Gdiplus::StringFormat& format, DWORD colour) {
    if (text.IsEmpty() || font == nullptr || rect.Width <= 0 || rect.Height <= 0) {
        return;
    }
    const Gdiplus::SolidBrush brush(Argb(colour));
    graphics.DrawString(text.GetString(), text.GetLength(), font, rect, &format, &brush);
}

// The width of the text on one line; 0 for no text.
inline int PlainWidth(const Gdiplus::Font& font, const CString& text) {
    if (text.IsEmpty()) {
        return 0;
    }
    SIZE size{0, 0};
    MeasureStringNoWrap(size, font, text);
    return size.cx;
}

// Where an image of that height sits from the top of a row of height h: a
// small image near the top, a tall one (or any with "valign" middle)
// centred.
inline int ImageTop(int h, int imageHeight, bool middle) {
    return (2 * imageHeight > h || middle) ? (h - imageHeight) / 2 + 1 : 3;
}

inline Gdiplus::StringAlignment HorizontalOf(int align) {
    switch (align) {
        case 0x4000:
            return Gdiplus::StringAlignmentCenter;
        case 0x8000:
            return Gdiplus::StringAlignmentFar;
        default:
            return Gdiplus::StringAlignmentNear;
    }
}

inline Gdiplus::StringAlignment VerticalOf(int valign) {
    switch (valign) {
        case 0x1000:
            return Gdiplus::StringAlignmentCenter;
        case 0x2000:
            return Gdiplus::StringAlignmentFar;
        default:
            return Gdiplus::StringAlignmentNear;
    }
}

}  // namespace DuiRowPaint
