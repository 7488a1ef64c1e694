#pragma once
// Drawing helpers that every painting part of the toolkit shares: nine-grid
// drawing of skin images, alpha fades made of AlphaBlend strips, a 32-bit
// DIB section, the average colour of a bitmap and alignment offsets. They
// keep no state; GDI+ failures stay in the Graphics object's last status.
// UI thread only.

#include "platform/base/WinDef.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/WinUser.h"

class CBitmap;
namespace Gdiplus {
class Graphics;
class Image;
}  // namespace Gdiplus

// Draws the source rectangle of the image into the destination in nine
// parts: the corners copied cornerSize x cornerSize unscaled, the edges
// stretched along their length, the centre stretched both ways.
void DrawImageNineGrid(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& destination,
                       int sourceX, int sourceY, int sourceWidth, int sourceHeight, int cornerSize);
// The same with four margins: the corners are left x top, right x top,
// left x bottom and right x bottom.
void DrawImageNineGridEx(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& destination,
                         int sourceX, int sourceY, int sourceWidth, int sourceHeight, int left, int top,
                         int right, int bottom);

// Blends the rectangle from the source DC (from sourceOrigin on) onto the
// destination one column (H) or one row (V) at a time. The percentages are
// transparencies: the constant alpha runs from 255 x (100 - start) / 100 at
// the first column or row towards 255 x (100 - end) / 100. Only the columns
// or rows inside the destination's clip box are blended, so the cost follows
// what can be seen, not the rectangle. Each strip blends the part of it
// that the source's pixels hold (a control the window cuts reads the window
// under it only there); the alphas run over the whole rectangle. Returns the
// alpha of the rectangle's last column or row, 255 when it is empty. A CDC
// converts to its HDC.
int AlphaGradientH(HDC destination, HDC source, const RECT& rect, POINT sourceOrigin, int startPercent,
                   int endPercent);
int AlphaGradientV(HDC destination, HDC source, const RECT& rect, POINT sourceOrigin, int startPercent,
                   int endPercent);

// The same, blending a solid colour: what a source filled with `color`
// over the whole rectangle gives, from a strip one column (H) or one row
// (V) large instead of a bitmap of the rectangle. `beneath`: the colour
// goes under what the destination holds, as that blended over a picture
// filled with the colour gives (alpha 255 - a: the same bytes).
int AlphaGradientColorH(HDC destination, COLORREF color, const RECT& rect, int startPercent, int endPercent,
                        bool beneath = false);
int AlphaGradientColorV(HDC destination, COLORREF color, const RECT& rect, int startPercent, int endPercent,
                        bool beneath = false);

// Blends a size x size square ending at (right - xOffset, bottom - yOffset)
// pixel by pixel from the same place of the source, with an alpha of 255 at
// its top-left pixel falling to 0 at a distance of size.
void AlphaCornerFade(HDC destination, HDC source, int xOffset, int yOffset, int right, int bottom, int size);

// A screen DIB section of the rectangle's size, 32 bits per pixel, rows
// bottom-up; null for an empty rectangle. The caller deletes it.
HBITMAP CreateDib32(const RECT& rect);

// A memory DC compatible with `screen` holding a 32-bit DIB of the
// rectangle's size, selected in while the canvas lives; not Ready() when
// either could not be made. For a layered window's picture.
class CLayeredCanvas {
public:
    CLayeredCanvas(CDC& screen, const RECT& rect) {
        m_memory.CreateCompatibleDC(&screen);
        m_bitmap = CreateDib32(rect);
        if (m_memory.GetSafeHdc() != nullptr && m_bitmap != nullptr) {
            m_previous = ::SelectObject(m_memory.GetSafeHdc(), m_bitmap);
            m_ready = true;
        }
    }
    ~CLayeredCanvas() {
        if (m_ready) {
            ::SelectObject(m_memory.GetSafeHdc(), m_previous);
        }
        if (m_bitmap != nullptr) {
            DeleteObject(m_bitmap);
        }
    }
    CLayeredCanvas(const CLayeredCanvas&) = delete;
    CLayeredCanvas& operator=(const CLayeredCanvas&) = delete;

    bool Ready() const { return m_ready; }
    CDC& Dc() { return m_memory; }
    HBITMAP Bitmap() const { return m_bitmap; }

private:
    CDC m_memory;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    bool m_ready = false;
};

// Shows a layered window's picture, drawn in `memory` at the window's size
// with an alpha per pixel, where the window stands on the screen.
BOOL UpdateLayeredWindowFrom(HWND hwnd, HDC screen, HDC memory);

// The average of the blue, green and red bytes over width x height pixels of
// the bitmap, as a COLORREF; false when the pixels cannot be read.
BOOL GetAverageColor(HDC dc, CBitmap& bitmap, SIZE size, COLORREF& color);
// The same over a picture laid over opaque black (its premultiplied
// bytes), read from its pixels without a bitmap of it.
BOOL GetAverageColor(Gdiplus::Image& picture, COLORREF& color);
// The first `part` of a picture (from its top left corner) laid over
// opaque black, as a bitmap of that size; false without memory.
BOOL PictureOverBlack(Gdiplus::Image& picture, SIZE part, CBitmap& bitmap);

// Where content goes in a box: x is (box - content) / 2 for DT_CENTER (1),
// box - content for DT_RIGHT (2), any other value 0; y likewise for
// DT_VCENTER (4) and DT_BOTTOM (8). Returns the offset it wrote.
POINT GetAlignOffset(POINT& offset, int boxWidth, int boxHeight, int contentWidth, int contentHeight,
                     UINT horizontalFlags, UINT verticalFlags);
