// Fonts and GDI text: TextOut, ExtTextOut, DrawText and text measurement.

#include <cairo.h>

#include <cmath>
#include <cwchar>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/WinGdi.h"

using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::GdiFont;
using platform::gdi::SetOpaqueColor;
using platform::gdi::TextAlign;
using platform::gdi::TextEllipsis;
using platform::gdi::TextLayout;
using platform::gdi::TextRect;

namespace {

// A negative length means the text runs to its terminating null, and null text gives an empty
// view. The view points into the caller's buffer and must not outlive it.
std::wstring_view TextOf(LPCWSTR text, int length) {
    if (!text)
        return {};
    if (length < 0)
        return std::wstring_view(text);
    return std::wstring_view(text, static_cast<std::size_t>(length));
}

// Removes the '&' markers of mnemonics ("&&" is a literal '&') and reports
// the index of the character after the last single marker.
std::wstring StripPrefixes(std::wstring_view text, std::size_t* mnemonic) {
    std::wstring result;
    result.reserve(text.size());
    *mnemonic = std::wstring::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An '&' at the very end has nothing to mark and is kept as text. "Save && &Exit" becomes
        // "Save & Exit" with the mnemonic at index 7, the 'E'.
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            // The marked character is not appended yet, so the current size is the index it is
            // about to take.
            if (text[i] != L'&')
                *mnemonic = result.size();
        }
        result.push_back(text[i]);
    }
    return result;
}

// Draws a laid-out run with the DC's text colour and, in OPAQUE mode, its
// background colour behind the run's box.
void ShowRun(const DeviceContext& dc, cairo_t* cr, const TextLayout& layout, double x, double y) {
    const DeviceContext::State& state = dc.Current();
    // The background goes first so that the glyphs land on top of it. Its size is rounded up to
    // cover the last partly used pixel.
    if (state.backMode == OPAQUE) {
        TextRect box = layout.LogicalRect();
        cairo_rectangle(cr, x + box.x, y + box.y, std::ceil(box.width), std::ceil(box.height));
        SetOpaqueColor(cr, state.backColor);
        cairo_fill(cr);
    }
    SetOpaqueColor(cr, state.textColor);
    layout.Show(cr, x, y);
}

}  // namespace

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW font;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    // Compared with zero before narrowing, because a plain cast to BYTE would turn a flag such as
    // 0x100 into 0.
    font.lfItalic = static_cast<BYTE>(italic != 0);
    font.lfUnderline = static_cast<BYTE>(underline != 0);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        std::wcsncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font)
        return nullptr;
    return static_cast<HFONT>(platform::gdi::RegisterHandle(std::make_shared<GdiFont>(*font)));
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !metrics)
        return FALSE;
    const GdiFont& font = *dc->Current().font;
    const platform::gdi::FontMetrics& m = font.Font().Metrics();
    const LOGFONTW& log = font.LogFont();
    *metrics = TEXTMETRICW{};
    metrics->tmAscent = static_cast<LONG>(std::lround(m.ascent));
    metrics->tmDescent = static_cast<LONG>(std::lround(m.descent));
    // Summed from the rounded parts so that ascent plus descent always equals the height. With
    // 11.4 and 3.4 the parts give 11 + 3 = 14, where rounding the sum 14.8 would give 15.
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    // Leading is the cell height beyond the font's pixel size, held at 0 for fonts whose cell is
    // smaller than that size.
    metrics->tmInternalLeading =
        std::max<LONG>(0, metrics->tmHeight - static_cast<LONG>(std::lround(font.Font().Spec().pixelSize)));
    metrics->tmAveCharWidth = static_cast<LONG>(std::lround(m.averageCharWidth));
    metrics->tmMaxCharWidth = static_cast<LONG>(std::lround(m.maxCharWidth));
    metrics->tmWeight = font.Font().Spec().weight;
    metrics->tmDigitizedAspectX = platform::gdi::ScreenDpiX();
    metrics->tmDigitizedAspectY = platform::gdi::ScreenDpiY();
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFF;
    metrics->tmDefaultChar = L'?';
    metrics->tmBreakChar = L' ';
    metrics->tmItalic = log.lfItalic;
    metrics->tmUnderlined = log.lfUnderline;
    metrics->tmStruckOut = log.lfStrikeOut;
    metrics->tmPitchAndFamily = log.lfPitchAndFamily;
    metrics->tmCharSet = log.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size) {
    DeviceContext* dc = DcFromHandle(hdc);
    // Null text is accepted with length 0. Negative lengths are refused here because TextOf would
    // read them as "up to the terminating null".
    if (!dc || !size || length < 0 || (!text && length > 0))
        return FALSE;
    const platform::gdi::TextFont& font = dc->Current().font->Font();
    TextLayout layout(font, TextOf(text, length));
    // The same setting ExtTextOutW uses, so measured and drawn widths come from the same kind of
    // layout.
    layout.SetSingleParagraph(true);
    TextRect box = layout.LogicalRect();
    // The small subtraction absorbs floating-point noise: a width of 40.0000001 gives 40, not 41,
    // while 40.2 still gives 41.
    size->cx = static_cast<LONG>(std::ceil(box.width - 1e-6));
    // The height comes from the font and not from the text, so an empty string still measures one
    // line high.
    size->cy = static_cast<LONG>(std::lround(font.Metrics().height));
    return TRUE;
}

// Measures the run first, turns the reference point into the run's top left corner according to
// the DC's text alignment, then paints the optional opaque rectangle, sets the optional clip and
// draws the text.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const INT*) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    const DeviceContext::State& state = dc->Current();
    // Without text there may still be a rectangle to paint. With neither, the call succeeds and
    // draws nothing.
    if (length == 0 || !text) {
        // Only the opaque rectangle (how FillSolidRect paints).
        if (!rect || !(options & ETO_OPAQUE))
            return TRUE;
        cairo_t* cr = dc->BeginDraw();
        if (!cr)
            return FALSE;
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        SetOpaqueColor(cr, state.backColor);
        cairo_fill(cr);
        dc->EndDraw();
        return TRUE;
    }
    UINT align = state.textAlign;
    // With TA_UPDATECP the DC's current position replaces the x and y arguments.
    if (align & TA_UPDATECP) {
        x = state.currentPosition.x;
        y = state.currentPosition.y;
    }
    TextLayout layout(state.font->Font(), TextOf(text, static_cast<int>(length)));
    layout.SetSingleParagraph(true);
    TextRect box = layout.LogicalRect();

    double left = x;
    // TA_CENTER contains the TA_RIGHT bit, so it is compared as a whole and tested first; a plain
    // bit test would take centred text for right-aligned. For x = 100 and a width of 41, centring
    // starts at 80 and right alignment at 59.
    if ((align & TA_CENTER) == TA_CENTER) {
        left = x - std::floor(box.width / 2);
    } else if (align & TA_RIGHT) {
        left = x - std::ceil(box.width);
    }
    double top = y;
    // TA_BASELINE contains the TA_BOTTOM bit in the same way, hence the same order of tests. With
    // y = 50 and a baseline 12.3 below the top, the run starts at 38.
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top = y - std::round(layout.Baseline());
    } else if (align & TA_BOTTOM) {
        top = y - std::ceil(box.height);
    }

    cairo_t* cr = dc->BeginDraw();
    if (!cr)
        return FALSE;
    if (rect && (options & ETO_OPAQUE)) {
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        SetOpaqueColor(cr, state.backColor);
        cairo_fill(cr);
    }
    // Set before ShowRun, so both the run's background box and its glyphs are cut at the
    // rectangle.
    if (rect && (options & ETO_CLIPPED)) {
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        cairo_clip(cr);
    }
    ShowRun(*dc, cr, layout, left, top);
    dc->EndDraw();
    if (align & TA_UPDATECP)
        dc->Current().currentPosition.x = x + static_cast<LONG>(std::ceil(box.width));
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length) {
    // Stopped before the cast: -1 would pass through UINT and back to int in ExtTextOutW and be
    // read as null-terminated text.
    if (length < 0)
        return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

// Cleans the text, lays it out and measures it. DT_CALCRECT then stores the size in rect and
// returns before anything is drawn; otherwise the block is placed in rect, clipped and shown. The
// result is the distance from rect's top to the bottom of the text, or 0 on failure.
int DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !rect || !text)
        return 0;
    std::size_t mnemonic = std::wstring::npos;
    std::wstring content = (format & DT_NOPREFIX) ? std::wstring(TextOf(text, length))
                                                  : StripPrefixes(TextOf(text, length), &mnemonic);
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    // On one line, carriage returns and line feeds break nothing and show nothing.
    if (singleLine)
        std::erase_if(content, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    // DT_SINGLELINE wins over DT_WORDBREAK when both are given.
    const bool wrap = !singleLine && (format & DT_WORDBREAK) != 0;
    const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
    // A rectangle with its edges reversed counts as having zero size, so no negative width or
    // height reaches the layout.
    const double boxWidth = std::max<LONG>(0, rect->right - rect->left);
    const double boxHeight = std::max<LONG>(0, rect->bottom - rect->top);

    TextLayout layout(dc->Current().font->Font(), content);
    layout.SetSingleParagraph(singleLine);
    // DT_HIDEPREFIX still removes the markers but draws no underline. With DT_NOPREFIX the index
    // is never set, so nothing is underlined either.
    if (mnemonic != std::wstring::npos && !(format & DT_HIDEPREFIX))
        layout.UnderlineCharacter(mnemonic);
    TextAlign align = (format & DT_RIGHT)    ? TextAlign::Far
                      : (format & DT_CENTER) ? TextAlign::Center
                                             : TextAlign::Near;
    layout.SetAlign(align);
    // With a width Pango places each line; without one the block is placed
    // below and Pango only aligns the lines against each other.
    bool widthSet = false;
    if (wrap) {
        layout.SetWidth(boxWidth);
        layout.SetWrap(true);
        widthSet = true;
        // Ellipsis is left out while measuring, so DT_CALCRECT reports the size of the full text,
        // not of a shortened one.
        if (ellipsis && !(format & DT_CALCRECT)) {
            layout.SetEllipsis(TextEllipsis::End);
            layout.SetHeight(boxHeight);
        }
    } else if (ellipsis && !(format & DT_CALCRECT)) {
        layout.SetWidth(boxWidth);
        layout.SetEllipsis((format & DT_PATH_ELLIPSIS) ? TextEllipsis::Middle : TextEllipsis::End);
        widthSet = true;
    }
    TextRect box = layout.LogicalRect();
    const LONG textWidth = static_cast<LONG>(std::ceil(box.width - 1e-6));
    const LONG textHeight = static_cast<LONG>(std::ceil(box.height - 1e-6));

    if (format & DT_CALCRECT) {
        // Only right and bottom move. A 120 by 15 text measured from (10, 10) gives a right edge
        // of 130 and a bottom of 25.
        rect->right = rect->left + (wrap ? std::max<LONG>(textWidth, 0) : textWidth);
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    double x = rect->left;
    // Skipped when the layout has a width, since it then aligns the lines itself and a second
    // shift would push the text too far. Text wider than the box gets a negative centring shift
    // and sticks out on both sides.
    if (!widthSet) {
        if (align == TextAlign::Center)
            x += std::floor((boxWidth - box.width) / 2);
        if (align == TextAlign::Far)
            x += boxWidth - std::ceil(box.width);
    }
    double y = rect->top;
    // Vertical placement applies to single lines only. In a box 40 high, text 15 high moves down
    // by 12, and the function returns 27. DT_BOTTOM assigns y outright, so it overrides
    // DT_VCENTER.
    if (singleLine && (format & DT_VCENTER))
        y += std::floor((boxHeight - textHeight) / 2);
    if (singleLine && (format & DT_BOTTOM))
        y = rect->bottom - textHeight;

    cairo_t* cr = dc->BeginDraw();
    if (!cr)
        return 0;
    // Clips to the same clamped size used for placement, so a reversed rectangle shows nothing
    // unless DT_NOCLIP is set.
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(cr, rect->left, rect->top, boxWidth, boxHeight);
        cairo_clip(cr);
    }
    ShowRun(*dc, cr, layout, x, y);
    dc->EndDraw();
    return static_cast<int>(y - rect->top) + textHeight;
}
