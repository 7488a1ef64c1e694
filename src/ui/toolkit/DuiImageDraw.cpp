/*
 * Paints and samples images: nine-grid stretching, alpha gradients, a corner fade, layered-window
 * updates, average colours and alignment offsets. The gradient functions choose columns or rows
 * and hand over to one of two workers, one blending from a source DC, the other a single colour.
 * Both workers take their alphas from the same range helpers and skip strips outside the
 * destination's clip box. Both return the alpha worked out for the rectangle's last strip, drawn
 * or not, and 255 for a rectangle without strips.
 */
#include "ui/toolkit/DuiImageDraw.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/window/Window.h"

namespace {

// One part of a nine-grid: destination and source rectangles in pixels.
void DrawPart(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int x, int y, int width, int height,
              int sourceX, int sourceY, int sourceWidth, int sourceHeight) {
    graphics.DrawImage(image, Gdiplus::Rect(x, y, width, height), sourceX, sourceY, sourceWidth, sourceHeight,
                       Gdiplus::UnitPixel, nullptr);
}

// The alpha range of a gradient: hi at the opaque end, lo at the other.
struct GradientRange {
    int hi;
    int lo;
};

// The percentages are transparencies: 0 gives alpha 255 and 100 gives alpha 0. For 20 and 80, in
// either order, hi is 204 and lo is 51; the direction is left to the caller's fading flag.
GradientRange AlphaRange(int startPercent, int endPercent) {
    // Taken in doubles and held to alphas: a percentage far out of 0 .. 100
    // would pass an int.
    const double hi = 255 - std::min(startPercent, endPercent) * 255.0 / 100;
    const double lo = (100.0 - std::max(startPercent, endPercent)) * 255.0 / 100;
    return {static_cast<int>(std::clamp(hi, 0.0, 255.0)), static_cast<int>(std::clamp(lo, 0.0, 255.0))};
}

// The constant alpha of strip i of n.
int StripAlpha(const GradientRange& range, std::int64_t i, std::int64_t n, bool fading) {
    // The step divides by n, not n - 1, so the last strip stops one step short of the far end.
    // From 204 to 51 over 3 strips the step is 51: fading gives 204, 153, 102 and rising gives 51,
    // 102, 153.
    const double step = static_cast<double>(range.hi - range.lo) / static_cast<double>(n);
    const double offset = static_cast<double>(i) * step;
    return fading ? static_cast<int>(range.hi - offset) : static_cast<int>(range.lo + offset);
}

// The width or height of a strip, from edges that may lie far apart.
int ClampedSpan(int from, int to) {
    // Subtracted in 64 bits, since the distance between two int edges can pass an int. Edges in
    // reverse order give 0.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{to} - from, 0, INT32_MAX));
}

// The strips [first, end) of n, starting at `start`, that fall inside what
// the destination can show (its clip box, within its surface): a strip
// outside it would blend nothing, and a rectangle far taller or wider than
// its target would cost a call per strip.
std::pair<std::int64_t, std::int64_t> VisibleStrips(HDC destination, int start, std::int64_t n, bool rows) {
    RECT box{};
    const int kind = GetClipBox(destination, &box);
    if (n <= 0 || kind == ERROR || kind == NULLREGION) {
        return {0, 0};
    }
    const std::int64_t low = rows ? box.top : box.left;
    const std::int64_t high = rows ? box.bottom : box.right;
    // The box edges become strip numbers counted from the start. For 100 strips starting at 50 and
    // a box from 0 to 80, the low end is -50, held to 0, and the high end is 30, so strips 0 to 29
    // are visible.
    return {std::clamp<std::int64_t>(low - start, 0, n), std::clamp<std::int64_t>(high - start, 0, n)};
}

// The part [from, to) of a strip's span (from `sourceAt` on in the source)
// that the source's pixels hold, `sourceAt` moved with it: AlphaBlend
// refuses a strip whose source reaches past its bitmap whole, so a control
// the window cuts would blend no background at all. False when nothing is
// held.
bool CutToSourceSpan(std::int64_t& from, std::int64_t& to, std::int64_t& sourceAt, std::int64_t heldFrom,
                     std::int64_t heldTo) {
    // The offset turns a destination position into a source position. A span from 10 to 110 read
    // from -5, in a source holding 0 to 50, has offset -15 and becomes 15 to 65, read from 0.
    const std::int64_t offset = sourceAt - from;
    const std::int64_t low = std::max(from, heldFrom - offset);
    const std::int64_t high = std::min(to, heldTo - offset);
    if (high <= low) {
        // The three references are still unchanged here, as they are written only on success.
        return false;
    }
    sourceAt = low + offset;
    from = low;
    to = high;
    return true;
}

// The source's pixels in its logical coordinates (no bounds when it draws
// into no bitmap: AlphaBlend refuses every strip then anyway).
RECT SourceHeld(HDC source) {
    BITMAP target{};
    const HGDIOBJ bitmap = GetCurrentObject(source, OBJ_BITMAP);
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(target), &target) != sizeof(target)) {
        return RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    }
    POINT origin{0, 0};
    GetViewportOrgEx(source, &origin);
    // The viewport origin is added to logical coordinates to reach the bitmap's pixels, so it is
    // subtracted here. With an origin of -20, a bitmap 100 wide holds the logical columns 20 to
    // 120.
    return RECT{-origin.x, -origin.y, target.bmWidth - origin.x, target.bmHeight - origin.y};
}

BLENDFUNCTION ConstantAlpha(int alpha) {
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.BlendFlags = 0;
    blend.SourceConstantAlpha = static_cast<BYTE>(alpha & 0xFF);
    // Without AC_SRC_ALPHA the source's own alpha is ignored, and the constant alone weighs the
    // blend.
    blend.AlphaFormat = 0;
    return blend;
}

}  // namespace

void DrawImageNineGrid(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& destination,
                       int sourceX, int sourceY, int sourceWidth, int sourceHeight, int cornerSize) {
    DrawImageNineGridEx(graphics, image, destination, sourceX, sourceY, sourceWidth, sourceHeight, cornerSize,
                        cornerSize, cornerSize, cornerSize);
}

// The corners keep their pixel size, the edges stretch in one direction and the centre in both.
// The margins are the same in source and destination: with margins of 10, a source 30 wide and a
// destination 100 wide, a middle of 10 pixels is stretched to 80. The margins are expected to fit
// within both rectangles, as the middle sizes are passed on as computed.
void DrawImageNineGridEx(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& destination,
                         int sourceX, int sourceY, int sourceWidth, int sourceHeight, int left, int top,
                         int right, int bottom) {
    const int x = sourceX;
    const int y = sourceY;
    const int w = sourceWidth;
    const int h = sourceHeight;
    const int L = destination.left;
    const int T = destination.top;
    const int R = destination.right;
    const int B = destination.bottom;
    const int middleWidth = R - L - left - right;
    const int middleHeight = B - T - top - bottom;
    const int sourceMiddleWidth = w - left - right;
    const int sourceMiddleHeight = h - top - bottom;

    // Top-left corner, left edge, bottom-left corner, top edge, top-right
    // corner, right edge, bottom-right corner, bottom edge, centre.
    DrawPart(graphics, image, L, T, left, top, x, y, left, top);
    DrawPart(graphics, image, L, T + top, left, middleHeight, x, y + top, left, sourceMiddleHeight);
    DrawPart(graphics, image, L, B - bottom, left, bottom, x, y + h - bottom, left, bottom);
    DrawPart(graphics, image, L + left, T, middleWidth, top, x + left, y, sourceMiddleWidth, top);
    DrawPart(graphics, image, R - right, T, right, top, x + w - right, y, right, top);
    DrawPart(graphics, image, R - right, T + top, right, middleHeight, x + w - right, y + top, right,
             sourceMiddleHeight);
    DrawPart(graphics, image, R - right, B - bottom, right, bottom, x + w - right, y + h - bottom, right,
             bottom);
    DrawPart(graphics, image, L + left, B - bottom, middleWidth, bottom, x + left, y + h - bottom,
             sourceMiddleWidth, bottom);
    DrawPart(graphics, image, L + left, T + top, middleWidth, middleHeight, x + left, y + top,
             sourceMiddleWidth, sourceMiddleHeight);
}

namespace {

// One blend a strip across the rectangle, columns one after another (rows
// when `rows`), each at its own alpha. Each strip blends what the source
// holds across it, and only the strips the source holds are blended; the
// alphas still run over the whole rectangle.
int AlphaGradient(HDC destination, HDC source, const RECT& rect, POINT sourceOrigin, int startPercent,
                  int endPercent, bool rows) {
    const int stripsStart = rows ? rect.top : rect.left;
    const std::int64_t n = std::int64_t{rows ? rect.bottom : rect.right} - stripsStart;
    const GradientRange range = AlphaRange(startPercent, endPercent);
    const bool fading = startPercent < endPercent;
    // Worked out before the early return below, because the caller gets this alpha even when
    // nothing is blended.
    const int last = n > 0 ? StripAlpha(range, n - 1, n, fading) : 255;
    const RECT held = SourceHeld(source);
    std::int64_t acrossFrom = rows ? rect.left : rect.top;
    std::int64_t acrossTo = rows ? rect.right : rect.bottom;
    std::int64_t sourceAcross = rows ? sourceOrigin.x : sourceOrigin.y;
    const std::int64_t sourceAlong = rows ? sourceOrigin.y : sourceOrigin.x;
    // Strips are cut as numbers from 0 to n, counted from the rectangle's start, while the span
    // across them is cut in destination coordinates.
    std::int64_t stripsFrom = 0;
    std::int64_t stripsTo = n;
    std::int64_t sourceStrip = sourceAlong;
    if (!CutToSourceSpan(acrossFrom, acrossTo, sourceAcross, rows ? held.left : held.top,
                         rows ? held.right : held.bottom) ||
        !CutToSourceSpan(stripsFrom, stripsTo, sourceStrip, rows ? held.top : held.left,
                         rows ? held.bottom : held.right)) {
        return last;
    }
    // After a successful cut both ends lie within the rectangle's own int edges, so these casts
    // lose nothing.
    const int across = static_cast<int>(acrossFrom);
    const int span = ClampedSpan(across, static_cast<int>(acrossTo));
    auto [first, end] = VisibleStrips(destination, stripsStart, n, rows);
    // Only strips that the destination shows and the source holds are left. When the two ranges do
    // not meet, end is not above first and the loop does not run.
    first = std::max(first, stripsFrom);
    end = std::min(end, stripsTo);
    for (std::int64_t i = first; i < end; ++i) {
        const int strip = static_cast<int>(stripsStart + i);
        // The index still counts from the uncut start of the rectangle, so the source position
        // comes from sourceAlong and not from the cut sourceStrip. The alpha uses the same index,
        // which keeps the gradient in place when part of it is cut away.
        const int sourceAt = static_cast<int>(sourceAlong + i);
        const BLENDFUNCTION alpha = ConstantAlpha(StripAlpha(range, i, n, fading));
        if (rows) {
            AlphaBlend(destination, across, strip, span, 1, source, static_cast<int>(sourceAcross), sourceAt,
                       span, 1, alpha);
        } else {
            AlphaBlend(destination, strip, across, 1, span, source, sourceAt, static_cast<int>(sourceAcross), 1,
                       span, alpha);
        }
    }
    return last;
}

}  // namespace

int AlphaGradientH(HDC destination, HDC source, const RECT& rect, POINT sourceOrigin, int startPercent,
                   int endPercent) {
    return AlphaGradient(destination, source, rect, sourceOrigin, startPercent, endPercent, false);
}

int AlphaGradientV(HDC destination, HDC source, const RECT& rect, POINT sourceOrigin, int startPercent,
                   int endPercent) {
    return AlphaGradient(destination, source, rect, sourceOrigin, startPercent, endPercent, true);
}

namespace {

// Blends `color` over the strips of `rect` one column (H) or row (V) at a
// time, each from the same one-strip source.
int AlphaGradientColor(HDC destination, COLORREF color, const RECT& rect, int startPercent, int endPercent,
                       bool rows, bool beneath) {
    const std::int64_t n = rows ? std::int64_t{rect.bottom} - rect.top : std::int64_t{rect.right} - rect.left;
    const int span = rows ? ClampedSpan(rect.left, rect.right) : ClampedSpan(rect.top, rect.bottom);
    const GradientRange range = AlphaRange(startPercent, endPercent);
    const bool fading = startPercent < endPercent;
    const auto [first, end] = VisibleStrips(destination, rows ? rect.top : rect.left, n, rows);
    // Testing the span as well keeps a bitmap of zero size from being created.
    if (first < end && span > 0) {
        CDC strip;
        strip.CreateCompatibleDC(CDC::FromHandle(destination));
        CBitmap bitmap;
        // Made compatible with the destination, not with the new memory DC: that one starts with a
        // monochrome bitmap, and a bitmap compatible with it would lose the colour.
        bitmap.CreateCompatibleBitmap(CDC::FromHandle(destination), rows ? span : 1, rows ? 1 : span);
        CGdiObject* previous = strip.SelectObject(static_cast<CGdiObject*>(&bitmap));
        strip.FillSolidRect(0, 0, rows ? span : 1, rows ? 1 : span, color);
        for (std::int64_t i = first; i < end; ++i) {
            const int alpha = StripAlpha(range, i, n, fading);
            // With beneath set the weights change places: at alpha 204 the colour is blended at
            // 51, as if it lay under a destination of alpha 204.
            const BLENDFUNCTION blend = ConstantAlpha(beneath ? 255 - alpha : alpha);
            if (rows) {
                AlphaBlend(destination, rect.left, static_cast<int>(rect.top + i), span, 1, strip, 0, 0, span,
                           1, blend);
            } else {
                AlphaBlend(destination, static_cast<int>(rect.left + i), rect.top, 1, span, strip, 0, 0, 1,
                           span, blend);
            }
        }
        // The bitmap is destroyed before the DC, being declared after it, and GDI does not delete
        // a bitmap that is still selected, so the old one goes back first.
        strip.SelectObject(previous);
    }
    // The value returned is the gradient's own alpha, not the one turned round for beneath.
    return n > 0 ? StripAlpha(range, n - 1, n, fading) : 255;
}

}  // namespace

int AlphaGradientColorH(HDC destination, COLORREF color, const RECT& rect, int startPercent, int endPercent,
                        bool beneath) {
    return AlphaGradientColor(destination, color, rect, startPercent, endPercent, false, beneath);
}

int AlphaGradientColorV(HDC destination, COLORREF color, const RECT& rect, int startPercent, int endPercent,
                        bool beneath) {
    return AlphaGradientColor(destination, color, rect, startPercent, endPercent, true, beneath);
}

void AlphaCornerFade(HDC destination, HDC source, int xOffset, int yOffset, int right, int bottom, int size) {
    const int n = size;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The distance from the square's top-left pixel, held to n so that the alpha cannot
            // fall below 0. For a size of 10, the pixel at (0, 0) gets 255, the one at (3, 4) is 5
            // away and gets 127, and the one at (6, 8) gets 0.
            const double distance =
                std::min(static_cast<double>(n), std::sqrt(static_cast<double>(i * i + j * j)));
            const int alpha = static_cast<int>(255 - distance * 255 / n);
            // The square ends at right and bottom less the offsets: with right 100, offset 0 and
            // size 10 it covers columns 90 to 99. Source and destination share these coordinates,
            // so both DCs must have the same layout.
            const int x = right + i - xOffset - n;
            const int y = bottom + j - yOffset - n;
            AlphaBlend(destination, x, y, 1, 1, source, x, y, 1, 1, ConstantAlpha(alpha));
        }
    }
}

BOOL UpdateLayeredWindowFrom(HWND hwnd, HDC screen, HDC memory) {
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    // The window's current position and size are passed back, so the call changes what the window
    // shows and does not move it. The memory DC must hold the window's picture from (0, 0) on.
    POINT destination{window.left, window.top};
    SIZE size{window.right - window.left, window.bottom - window.top};
    POINT source{0, 0};
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    // Takes the transparency from each pixel of the memory bitmap, whose colours Windows expects
    // premultiplied by alpha; the constant 255 leaves it as it is.
    blend.AlphaFormat = AC_SRC_ALPHA;
    return ::UpdateLayeredWindow(hwnd, screen, &destination, &size, memory, &source, 0, &blend, ULW_ALPHA);
}

HBITMAP CreateDib32(const RECT& rect) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = rect.right - rect.left;
    // A positive height makes a bottom-up bitmap, whose first row in memory is the lowest one on
    // screen.
    info.bmiHeader.biHeight = rect.bottom - rect.top;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The caller owns the handle and must delete it; it is null when creation fails. The pixel
    // pointer is not handed on, so the bitmap is meant to be drawn into through a DC.
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

BOOL GetAverageColor(HDC dc, CBitmap& bitmap, SIZE size, COLORREF& color) {
    const std::int64_t count = static_cast<std::int64_t>(size.cx) * size.cy;
    // Each side is tested by itself, because two negative sides would give a positive count. The
    // upper limit also bounds the buffer allocated below.
    if (size.cx <= 0 || size.cy <= 0 || count > platform::gdi::GdiBitmap::kMaxPixels) {
        return FALSE;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) {
        return FALSE;
    }
    HGDIOBJ previous = SelectObject(memory, static_cast<HBITMAP>(bitmap));

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> pixels(static_cast<std::size_t>(count));
    const int lines =
        GetDIBits(memory, bitmap, 0, static_cast<UINT>(size.cy), pixels.data(), &info, DIB_RGB_COLORS);
    if (previous) {
        SelectObject(memory, previous);
    }
    // The DC is released before the result is tested, so a failed read frees it too.
    DeleteDC(memory);
    if (lines <= 0) {
        return FALSE;
    }

    // Sums of a large bitmap pass 32 bits.
    std::int64_t blue = 0;
    std::int64_t green = 0;
    std::int64_t red = 0;
    for (const RGBQUAD& pixel : pixels) {
        blue += pixel.rgbBlue;
        green += pixel.rgbGreen;
        red += pixel.rgbRed;
    }
    // The division rounds down, and an average of bytes cannot pass 255, so the casts lose
    // nothing.
    color = RGB(static_cast<BYTE>(red / count), static_cast<BYTE>(green / count),
                static_cast<BYTE>(blue / count));
    return TRUE;
}

BOOL GetAverageColor(Gdiplus::Image& picture, COLORREF& color) {
    cairo_surface_t* surface = picture.Surface();
    // The loop below reads whole 32-bit pixels with alpha, so a surface of another format is
    // refused.
    if (surface == nullptr || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        return FALSE;
    }
    // Cairo may still hold drawing back; flushing completes it before the pixel memory is read
    // directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const std::int64_t count = static_cast<std::int64_t>(width) * height;
    if (width <= 0 || height <= 0 || count > platform::gdi::GdiBitmap::kMaxPixels) {
        return FALSE;
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Premultiplied words are what the picture gives over opaque black.
    std::int64_t blue = 0;
    std::int64_t green = 0;
    std::int64_t red = 0;
    for (int y = 0; y < height; ++y) {
        // Rows lie stride bytes apart, which may be more than four times the width, so each row's
        // address is computed from the stride.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        std::uint64_t rowBlue = 0;
        std::uint64_t rowGreen = 0;
        std::uint64_t rowRed = 0;
        for (int x = 0; x < width; ++x) {
            // Cairo keeps a pixel as one word in the machine's byte order, so the shifts find the
            // channels on either kind of machine. White at alpha 128 is stored as 128 in each
            // channel and counts as 128.
            const std::uint32_t word = row[x];
            rowBlue += word & 0xFF;
            rowGreen += (word >> 8) & 0xFF;
            rowRed += (word >> 16) & 0xFF;
        }
        blue += static_cast<std::int64_t>(rowBlue);
        green += static_cast<std::int64_t>(rowGreen);
        red += static_cast<std::int64_t>(rowRed);
    }
    color = RGB(static_cast<BYTE>(red / count), static_cast<BYTE>(green / count),
                static_cast<BYTE>(blue / count));
    return TRUE;
}

BOOL PictureOverBlack(Gdiplus::Image& picture, SIZE part, CBitmap& bitmap) {
    if (part.cx <= 0 || part.cy <= 0) {
        return FALSE;
    }
    HBITMAP made = CreateDib32(RECT{0, 0, part.cx, part.cy});
    if (made == nullptr) {
        return FALSE;
    }
    HDC memory = CreateCompatibleDC(nullptr);
    if (memory == nullptr) {
        DeleteObject(made);
        return FALSE;
    }
    HGDIOBJ previous = SelectObject(memory, made);
    {
        // The inner block ends the Graphics object before its DC loses the bitmap and is deleted.
        Gdiplus::Graphics graphics(memory);
        const Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
        graphics.FillRectangle(&black, 0, 0, part.cx, part.cy);
        // Source and destination sizes are equal, so the picture's top-left part is copied without
        // scaling; where it is transparent, the black shows through.
        graphics.DrawImage(&picture, Gdiplus::Rect(0, 0, part.cx, part.cy), 0, 0, part.cx, part.cy,
                           Gdiplus::UnitPixel, nullptr);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    // The caller's old bitmap is dropped only once the new one is ready, so the failures above
    // leave it untouched. Attach then hands the new handle to the caller's object.
    bitmap.DeleteObject();
    bitmap.Attach(made);
    return TRUE;
}

POINT GetAlignOffset(POINT& offset, int boxWidth, int boxHeight, int contentWidth, int contentHeight,
                     UINT horizontalFlags, UINT verticalFlags) {
    const int x = boxWidth - contentWidth;
    const int y = boxHeight - contentHeight;
    // The flags are compared as whole values, not as masks, so a combination of several flags
    // counts as left or top. With a box of 100 and content of 40, centring gives 30 and right
    // alignment 60; content larger than the box gives a negative offset.
    offset.x = horizontalFlags == DT_CENTER ? x / 2 : horizontalFlags == DT_RIGHT ? x : 0;
    offset.y = verticalFlags == DT_VCENTER ? y / 2 : verticalFlags == DT_BOTTOM ? y : 0;
    return offset;
}
