#pragma once
// Gdiplus::Graphics: drawing on an HDC (its bitmap, at its viewport origin
// and inside its clip region as they are when the Graphics is made) or on
// a Bitmap. Shapes honour the smoothing, pixel offset and compositing
// modes; images the interpolation mode and a colour matrix; text is laid
// out by Pango in the string format's rectangle. A failing call returns
// its status and keeps it as the last status.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <cairo.h>

#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/ImageAttributes.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/Region.h"
#include "platform/gdiplus/StringFormat.h"
#include "platform/gdiplus/StringLayout.h"

namespace platform::gdi {
class GdiBitmap;
}

namespace Gdiplus {

struct PlacedText;
using DrawImageAbort = BOOL (*)(void*);

class Graphics {
public:
    explicit Graphics(HDC hdc);
    explicit Graphics(Image* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics* FromImage(Image* image) { return new Graphics(image); }

    // ---- Modes -----------------------------------------------------------
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_state.smoothing; }
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const { return m_state.pixelOffset; }
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const { return m_state.compositing; }
    Status SetCompositingQuality(CompositingQuality quality);
    CompositingQuality GetCompositingQuality() const { return m_state.compositingQuality; }
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_state.interpolation; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return m_state.textHint; }
    Status SetTextContrast(UINT contrast);
    REAL GetDpiX() const;
    REAL GetDpiY() const;

    // ---- World transform ------------------------------------------------
    Status SetTransform(const Matrix* matrix);
    Status GetTransform(Matrix* matrix) const;
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

    // ---- Clipping (in world coordinates) ---------------------------------
    Status SetClip(const Graphics* graphics, CombineMode mode = CombineModeReplace);
    Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace) {
        return SetClip(RectF(rect), mode);
    }
    Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
    Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
    // The region is in device coordinates.
    Status SetClip(HRGN region, CombineMode mode = CombineModeReplace);
    Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
    Status IntersectClip(const Rect& rect) { return SetClip(RectF(rect), CombineModeIntersect); }
    Status IntersectClip(const Region* region) { return SetClip(region, CombineModeIntersect); }
    Status ExcludeClip(const RectF& rect) { return SetClip(rect, CombineModeExclude); }
    Status ExcludeClip(const Rect& rect) { return SetClip(RectF(rect), CombineModeExclude); }
    Status ExcludeClip(const Region* region) { return SetClip(region, CombineModeExclude); }
    Status ResetClip();
    Status TranslateClip(REAL dx, REAL dy);
    Status GetClip(Region* region) const;
    Status GetClipBounds(RectF* rect) const;
    Status GetClipBounds(Rect* rect) const;
    BOOL IsClipEmpty() const;
    BOOL IsVisible(REAL x, REAL y) const;
    BOOL IsVisible(const PointF& point) const { return IsVisible(point.X, point.Y); }
    BOOL IsVisible(INT x, INT y) const { return IsVisible(static_cast<REAL>(x), static_cast<REAL>(y)); }

    GraphicsState Save();
    Status Restore(GraphicsState state);

    // ---- Drawing --------------------------------------------------------
    Status Clear(const Color& color);

    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
        return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2),
                        static_cast<REAL>(y2));
    }
    Status DrawLine(const Pen* pen, const PointF& p1, const PointF& p2) {
        return DrawLine(pen, p1.X, p1.Y, p2.X, p2.Y);
    }
    Status DrawLine(const Pen* pen, const Point& p1, const Point& p2) {
        return DrawLine(pen, p1.X, p1.Y, p2.X, p2.Y);
    }
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status DrawLines(const Pen* pen, const Point* points, INT count);

    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, const RectF& rect) {
        return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height) {
        return DrawRectangle(pen, RectF(Rect(x, y, width, height)));
    }
    Status DrawRectangle(const Pen* pen, const Rect& rect) { return DrawRectangle(pen, RectF(rect)); }
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const RectF& rect) {
        return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
        return FillRectangle(brush, RectF(Rect(x, y, width, height)));
    }
    Status FillRectangle(const Brush* brush, const Rect& rect) { return FillRectangle(brush, RectF(rect)); }

    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(const Pen* pen, const RectF& rect) {
        return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height) {
        return DrawEllipse(pen, RectF(Rect(x, y, width, height)));
    }
    Status DrawEllipse(const Pen* pen, const Rect& rect) { return DrawEllipse(pen, RectF(rect)); }
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(const Brush* brush, const RectF& rect) {
        return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height) {
        return FillEllipse(brush, RectF(Rect(x, y, width, height)));
    }
    Status FillEllipse(const Brush* brush, const Rect& rect) { return FillEllipse(brush, RectF(rect)); }

    Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle) {
        return DrawArc(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
    }
    Status DrawArc(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
        return DrawArc(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                       static_cast<REAL>(height), startAngle, sweepAngle);
    }
    Status DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawPie(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle) {
        return DrawPie(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
    }
    Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                   REAL sweepAngle);
    Status FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle) {
        return FillPie(brush, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
    }
    Status DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
    Status DrawBezier(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4,
                      REAL y4) {
        return DrawBezier(pen, PointF(x1, y1), PointF(x2, y2), PointF(x3, y3), PointF(x4, y4));
    }
    Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    Status FillPolygon(const Brush* brush, const PointF* points, INT count,
                       FillMode mode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillRegion(const Brush* brush, const Region* region);

    // Images: at their own size, into a rectangle, or a source rectangle
    // (in pixels) into a destination rectangle.
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, INT x, INT y) {
        return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
    }
    Status DrawImage(Image* image, const PointF& point) { return DrawImage(image, point.X, point.Y); }
    Status DrawImage(Image* image, const Point& point) { return DrawImage(image, point.X, point.Y); }
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height) {
        return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                         static_cast<REAL>(height));
    }
    Status DrawImage(Image* image, const RectF& rect) {
        return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status DrawImage(Image* image, const Rect& rect) { return DrawImage(image, RectF(rect)); }
    Status DrawImage(Image* image, REAL x, REAL y, REAL sourceX, REAL sourceY, REAL sourceWidth,
                     REAL sourceHeight, Unit sourceUnit);
    Status DrawImage(Image* image, INT x, INT y, INT sourceX, INT sourceY, INT sourceWidth, INT sourceHeight,
                     Unit sourceUnit) {
        return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(sourceX),
                         static_cast<REAL>(sourceY), static_cast<REAL>(sourceWidth),
                         static_cast<REAL>(sourceHeight), sourceUnit);
    }
    Status DrawImage(Image* image, const RectF& destination, REAL sourceX, REAL sourceY, REAL sourceWidth,
                     REAL sourceHeight, Unit sourceUnit, const ImageAttributes* attributes = nullptr,
                     DrawImageAbort callback = nullptr, void* callbackData = nullptr);
    Status DrawImage(Image* image, const Rect& destination, INT sourceX, INT sourceY, INT sourceWidth,
                     INT sourceHeight, Unit sourceUnit, const ImageAttributes* attributes = nullptr,
                     DrawImageAbort callback = nullptr, void* callbackData = nullptr) {
        return DrawImage(image, RectF(destination), static_cast<REAL>(sourceX), static_cast<REAL>(sourceY),
                         static_cast<REAL>(sourceWidth), static_cast<REAL>(sourceHeight), sourceUnit,
                         attributes, callback, callbackData);
    }

    // ---- Text -----------------------------------------------------------
    Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                      const StringFormat* format, const Brush* brush);
    Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                      const Brush* brush) {
        return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
    }
    Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                      const StringFormat* format, const Brush* brush) {
        return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
    }
    // A kept layout, moved by the offset, with the pixels DrawString gives
    // for the same text in the moved rectangle. With a band (world rows),
    // only the band is drawn into: no glyph outside it is rendered.
    Status DrawStringLayout(const StringLayout* layout, const PointF& offset, const Brush* brush,
                            const RectF* band = nullptr);
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                         const StringFormat* format, RectF* boundingBox, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                         const StringFormat* format, RectF* boundingBox) const {
        return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, boundingBox);
    }
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                         RectF* boundingBox) const {
        return MeasureString(text, length, font, layoutRect, nullptr, boundingBox);
    }
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                         RectF* boundingBox) const {
        return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, boundingBox);
    }
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const SizeF& layoutSize,
                         const StringFormat* format, SizeF* size, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;

    void Flush() {}
    Status GetLastStatus() const;

private:
    struct State {
        cairo_matrix_t world;
        Region clip;  // world-independent: device pixels, infinite when unset
        SmoothingMode smoothing = SmoothingModeNone;
        PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
        CompositingMode compositing = CompositingModeSourceOver;
        CompositingQuality compositingQuality = CompositingQualityDefault;
        InterpolationMode interpolation = InterpolationModeBilinear;
        TextRenderingHint textHint = TextRenderingHintSystemDefault;
        UINT textContrast = 4;
    };

    Status SetStatus(Status status) const {
        if (status != Ok)
            m_lastStatus = status;
        return status;
    }
    void Attach(cairo_surface_t* surface);
    // One drawing operation: the context set up with clip, transform and
    // modes; null when this Graphics has nothing to draw on.
    cairo_t* Begin(bool shape);
    void End();
    // World to device (surface) coordinates.
    cairo_matrix_t DeviceMatrix() const;
    // The part of a world rectangle within `margin` device pixels of the
    // surface; none when the rectangle lies wholly beyond that.
    std::optional<RectF> CutToSurface(const RectF& rect, double margin) const;
    Region WorldRegionToDevice(const Region& region) const;
    Status CombineClip(const Region& deviceRegion, CombineMode mode);
    Status Stroke(const Pen* pen, const GraphicsPath& path);
    Status Fill(const Brush* brush, const GraphicsPath& path);
    // An anti-aliased draw of a path (a fill or a stroke) as a picture cut
    // at the side draws it.
    struct CutDraw {
        // Device pixels past the path the draw may change: 1 for a fill,
        // half the pen with its joins and caps (and 1) for a stroke.
        double reach = 1;
        // Whether the draw strokes the path: its own edges then lie within
        // half the pen of the path's segments, and within `reach` of their
        // ends.
        bool stroke = false;
        // The draw: appends the path in user space, sets the source and
        // fills or strokes it.
        std::function<void(cairo_t*)> draw;
        // For a fill: sets the source and fills the path already set (the
        // outline flattened in device pixels), as a band draws it.
        std::function<void(cairo_t*)> fillOutline;
    };
    // On a DC that holds part of a larger picture: an anti-aliased draw of
    // cr's current path that the clip or the surface cuts across at the
    // side is made, in the rows that show, apart from the target and laid
    // under the clip, so it gives the pixels the whole picture holds there:
    // cairo steps the rows of an edge cut at the side otherwise. Where the
    // source gives each pixel its bytes wherever a run starts (a solid
    // colour), a fill, and a stroke of straight segments with sharp joins
    // and ends, are drawn over the target's pixels in bands only as wide as
    // what shows, each between sides none of the draw's edges crosses there
    // (ChooseShownRowBands); any other such stroke, and any draw over
    // another source, on the rows that show as wide as it reaches across
    // them within the whole picture (a stroke a few rows at a time), of
    // which only the pixels that show are copied apart and laid back. A
    // draw wholly beside what shows draws nothing. False when the draw goes
    // straight onto `cr` (its current path is then kept).
    bool DrawShownRows(cairo_t* cr, const CutDraw& cut);
    // A draw over a source that pixman steps along each run from where the
    // run starts (a gradient, a turned picture): made apart from the target
    // in the picture's own tiles of kColumnTile columns (counted from its
    // left side, the whole picture's where the target holds a part), over
    // the target's pixels, each laid back under the clip. Every run then
    // starts where it starts in a picture of the whole, whatever the target
    // holds or its clip cuts, and only the tiles that show are drawn. False
    // when a tile found no memory; the draw then goes straight onto `cr`.
    bool DrawInColumnTiles(cairo_t* cr, double reach, const std::function<void(cairo_t*)>& draw);
    static constexpr double kColumnTile = 256;
    // Cr's user matrix and clip extents (device pixels) as a draw over rows
    // found them.
    struct RowsPlace {
        cairo_matrix_t user;
        double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    };
    // Cr's user matrix and clip extents in device pixels; `measure` runs
    // with the device's own matrix set, then the user's is put back.
    static RowsPlace PlaceInDevicePixels(cairo_t* cr, const std::function<void()>& measure);
    // Draws on rows [y, y + height) x [x, x + width) of device pixels apart
    // from the target, over the target's pixels there, and lays them back
    // under the clip: `outline` (device pixels) is set as the path first
    // when given; `draw` runs under the user matrix moved by whole pixels.
    // False when no surface could be made for the rows.
    // Memory for rows drawn apart, taken once for all the bands of a draw
    // and used by each in turn: on a wide shape the first touch of its
    // pages costs more than the drawing, so no band pays it again. Never
    // cleared (nothing reads what a draw left outside the clip).
    class RowsMemory {
    public:
        unsigned char* Take(std::size_t bytes);

    private:
        std::unique_ptr<unsigned char[]> m_bytes;
        std::size_t m_size = 0;
    };
    // With `memory`, the rows are drawn over it (else over memory of their own).
    bool DrawRows(cairo_t* cr, const RowsPlace& place, int x, int y, int width, int height,
                  const cairo_path_t* outline, const std::function<void(cairo_t*)>& draw,
                  RowsMemory* memory = nullptr);
    // Where a draw lays the part of a picture it draws (in the source's
    // pixels and the world), and the clip rectangle of that within the
    // surface, in the scaled space.
    struct ImagePlacement {
        double sx1 = 0, sy1 = 0, sw = 0, sh = 0;
        double scaleX = 1, scaleY = 1, dx = 0, dy = 0;
        double clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    };
    std::optional<ImagePlacement> PlaceImage(double imageWidth, double imageHeight, const RectF& destination,
                                             const RectF& source) const;
    Status DrawImagePart(Image* image, const RectF& destination, const RectF& source,
                         const ImageAttributes* attributes);
    // The picture's pixels copied onto the target as they are, where that is
    // what the draw gives; false, nothing drawn, when it must paint them.
    bool CopiesPixels(cairo_surface_t* pixels, const ImagePlacement& place);
    // The draw made from the picture's copy as drawn; none when the picture
    // draws straight from its pixels.
    std::optional<Status> DrawFromDrawnCopy(Image& image, const RectF& destination, const RectF& source,
                                            const ImageAttributes* attributes);
    // A laid-out text drawn only into the surface rows of the band; false
    // when this Graphics cannot (a clip or a transform other than a shift
    // by whole pixels), and the caller draws it whole.
    bool DrawLayoutInRows(const PlacedText& placed, double x, double y, const RectF& band, const RectF* clip,
                          const Brush* brush);
    // A placed text drawn at (x, y), its box and layout rectangle in world
    // coordinates: nothing when it lies beyond the surface, inside its
    // layout rectangle when it clips, only the band's rows when one is given.
    Status ShowPlacedText(const PlacedText& placed, const RectF& box, const RectF& layoutRect, double x,
                          double y, const Brush* brush, const RectF* band);

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    Image* m_image = nullptr;
    std::shared_ptr<platform::gdi::GdiBitmap> m_dcBitmap;  // keeps a DC's surface alive
    POINT m_origin{};                                      // the DC's viewport origin
    std::optional<platform::gdi::RectRegion> m_baseClip;   // the DC's clip
    std::optional<RECT> m_wholePicture;                    // the DC's whole picture, when it holds a part
    State m_state;
    std::vector<State> m_saved;
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
