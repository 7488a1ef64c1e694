#pragma once
// The object behind an HDC. A memory DC draws into the bitmap selected into
// it (a 1 x 1 stock bitmap until one is); a surface DC draws into pixel
// memory that a window owns; the display information DC only answers
// GetDeviceCaps. The DC keeps GDI's drawing state (viewport origin, clip
// region in device coordinates, colours, modes and the selected objects)
// with SaveDC/RestoreDC levels.

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/GdiPenBrush.h"
#include "platform/gdi/HandleObject.h"
#include "platform/gdi/RectRegion.h"
#include "platform/gdi/WinGdi.h"

typedef struct _cairo cairo_t;

namespace platform::gdi {

class DeviceContext : public HandleObject {
public:
    enum class Type { Memory, Surface, Information };

    struct State {
        POINT viewportOrigin;
        std::optional<RectRegion> clip;  // device coordinates
        // The whole picture the target holds part of (device coordinates),
        // when it holds only a part: see SetWholePictureBounds.
        std::optional<RECT> wholePicture;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF backColor = RGB(255, 255, 255);
        int backMode = OPAQUE;
        int stretchMode = BLACKONWHITE;
        UINT textAlign = TA_LEFT | TA_TOP;
        POINT currentPosition;
        std::shared_ptr<GdiBitmap> bitmap;
        std::shared_ptr<GdiPen> pen;
        std::shared_ptr<GdiBrush> brush;
        std::shared_ptr<GdiFont> font;
    };

    static std::shared_ptr<DeviceContext> CreateMemory();
    static std::shared_ptr<DeviceContext> CreateInformation();
    static std::shared_ptr<DeviceContext> CreateForSurface(std::shared_ptr<GdiBitmap> surface);

    ~DeviceContext() override;

    Type GetType() const { return m_type; }
    State& Current() { return m_state; }
    const State& Current() const { return m_state; }

    // Selects an object and returns the handle of the one it replaced, or
    // null when the object cannot be selected here.
    HGDIOBJ Select(const std::shared_ptr<HandleObject>& object);
    int Save();
    bool Restore(int level);

    // The surface drawn into (null for the information DC).
    const std::shared_ptr<GdiBitmap>& Target() const { return m_state.bitmap; }

    // Starts one drawing operation on the target: a Cairo context whose
    // user space is the DC's logical space, clipped to the clip region.
    // Null when there is nothing to draw into. Every successful BeginDraw
    // is followed by EndDraw.
    cairo_t* BeginDraw();
    void EndDraw();

    // Logical point to device point and back.
    POINT ToDevice(int x, int y) const;

private:
    explicit DeviceContext(Type type);
    void ResetContext();

    Type m_type;
    State m_state;
    std::vector<State> m_saved;
    cairo_t* m_cr = nullptr;
    GdiBitmap* m_crTarget = nullptr;
};

// The DC object behind a handle, or null.
DeviceContext* DcFromHandle(HDC hdc);

// Makes the colour, fully opaque, the source of a drawing operation.
void SetOpaqueColor(cairo_t* cr, COLORREF color);

// The pixels a DC draws into (a memory DC's selected bitmap, a surface
// DC's surface), kept alive while the caller holds them; null for an
// invalid or information DC. Call Flush before reading rows directly.
std::shared_ptr<GdiBitmap> DcBitmap(HDC hdc);

// A DC over pixel memory that the caller owns and keeps alive while the DC
// lives: premultiplied BGRA, top-down rows, stride in bytes. This is how a
// window hands its surface to painting code. Delete it with DeleteDC.
HDC CreateSurfaceDC(BYTE* pixels, int width, int height, int stride);
// A bitmap over pixel memory that the caller owns and keeps alive until the
// bitmap is deleted and selected into no DC: premultiplied BGRA, top-down
// rows, stride in bytes, the pixels left as they are. It reports and draws
// as a compatible bitmap of its size does. Delete it with DeleteObject.
HBITMAP CreateSurfaceBitmap(BYTE* pixels, int width, int height, int stride);
// A bitmap over the `part` of the pixels a DC draws into (device
// coordinates), sharing their memory: what is drawn on it lands in the
// DC's pixels at once, and it starts as they are. It keeps them alive until
// it is deleted. Null for a DC that draws into no bitmap, or a part not
// wholly within its pixels. Delete it with DeleteObject.
HBITMAP CreateBitmapOverDC(HDC hdc, const RECT& part);
// Tells a DC that its pixels hold only part of a larger picture, whose
// bounds are `whole` (device coordinates, reaching past the pixels); null:
// the pixels are the whole picture. An anti-aliased shape the pixels cut
// across is then rasterised as the whole picture would rasterise it (by
// rows as wide as the shape within `whole`), so the part shows the whole
// picture's very bytes.
void SetWholePictureBounds(HDC hdc, const RECT* whole);

// Screen facts that GetDeviceCaps reports; the display layer sets them.
void SetScreenMetrics(int width, int height, int dpiX, int dpiY);
int ScreenDpiX();
int ScreenDpiY();
int ScreenWidth();
int ScreenHeight();

// Stock objects (WHITE_BRUSH, BLACK_PEN, DEFAULT_GUI_FONT, ...) and the
// 1 x 1 bitmap a new memory DC holds.
std::shared_ptr<HandleObject> StockObject(int index);
std::shared_ptr<GdiBitmap> StockBitmap();

}  // namespace platform::gdi
