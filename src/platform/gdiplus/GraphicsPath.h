#pragma once
// Gdiplus::GraphicsPath: figures of lines and Bézier curves kept as points
// with point types, as GDI+ keeps them. Lines, arcs and curves added to an
// open figure join it; rectangles, ellipses, polygons, pies and strings
// make closed figures of their own.

#include <cstdint>
#include <vector>

#include "platform/gdiplus/GdiplusTypes.h"

typedef struct _cairo cairo_t;
typedef struct cairo_path cairo_path_t;

namespace Gdiplus {

class FontFamily;
class Graphics;
class Matrix;
class Pen;
class StringFormat;
class StringLayout;

enum PathPointType {
    PathPointTypeStart = 0,
    PathPointTypeLine = 1,
    PathPointTypeBezier = 3,
    PathPointTypePathTypeMask = 0x07,
    PathPointTypeCloseSubpath = 0x80,
};

class GraphicsPath {
public:
    explicit GraphicsPath(FillMode fillMode = FillModeAlternate);
    GraphicsPath(const GraphicsPath& other) = default;
    GraphicsPath& operator=(const GraphicsPath& other) = default;
    GraphicsPath* Clone() const { return new GraphicsPath(*this); }

    Status Reset();
    Status SetFillMode(FillMode mode);
    FillMode GetFillMode() const { return m_fillMode; }
    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();

    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(const PointF& point1, const PointF& point2) {
        return AddLine(point1.X, point1.Y, point2.X, point2.Y);
    }
    Status AddLine(INT x1, INT y1, INT x2, INT y2) {
        return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2),
                       static_cast<REAL>(y2));
    }
    Status AddLines(const PointF* points, INT count);
    Status AddLines(const Point* points, INT count);
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle) {
        return AddArc(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
    }
    Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
        return AddArc(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                      static_cast<REAL>(height), startAngle, sweepAngle);
    }
    Status AddBezier(const PointF& point1, const PointF& point2, const PointF& point3, const PointF& point4);
    Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
        return AddBezier(PointF(x1, y1), PointF(x2, y2), PointF(x3, y3), PointF(x4, y4));
    }
    Status AddBeziers(const PointF* points, INT count);
    Status AddRectangle(const RectF& rect);
    Status AddRectangle(const Rect& rect) { return AddRectangle(RectF(rect)); }
    Status AddRectangles(const RectF* rects, INT count);
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
    Status AddEllipse(const RectF& rect) { return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height); }
    Status AddEllipse(INT x, INT y, INT width, INT height) {
        return AddEllipse(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                          static_cast<REAL>(height));
    }
    Status AddPolygon(const PointF* points, INT count);
    Status AddPolygon(const Point* points, INT count);
    Status AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddPath(const GraphicsPath* path, BOOL connect);
    // The outlines of a string, emSize in world units (pixels), laid out
    // from the origin or in the rectangle as the format says.
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                     const PointF& origin, const StringFormat* format);
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                     const RectF& layoutRect, const StringFormat* format);
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                     const Point& origin, const StringFormat* format) {
        return AddString(text, length, family, style, emSize, PointF(origin), format);
    }
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                     const Rect& layoutRect, const StringFormat* format) {
        return AddString(text, length, family, style, emSize, RectF(layoutRect), format);
    }

    Status Transform(const Matrix* matrix);
    Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    Status GetBounds(Rect* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    INT GetPointCount() const { return static_cast<INT>(m_points.size()); }
    Status GetPathPoints(PointF* points, INT count) const;
    Status GetPathTypes(BYTE* types, INT count) const;
    Status GetLastPoint(PointF* point) const;
    BOOL IsVisible(REAL x, REAL y, const Graphics* graphics = nullptr) const;
    BOOL IsVisible(const PointF& point, const Graphics* graphics = nullptr) const {
        return IsVisible(point.X, point.Y, graphics);
    }
    Status GetLastStatus() const;

    // The outline of a kept layout where DrawStringLayout draws it: the path
    // AddString makes of the layout's text, rectangle and format, without
    // laying the text out again.
    Status AddStringLayout(const StringLayout& layout);
    // Of that outline, the figures that can hold its topmost or bottommost
    // point, with the same points: the path's top and height are those of
    // AddStringLayout (its left and width need not be), while a long text
    // is outlined in a line or two.
    Status AddStringLayoutTopAndBottom(const StringLayout& layout);

    // Adds the figures to cr's current path (in its user space).
    void AppendTo(cairo_t* cr) const;

private:
    Status SetStatus(Status status) const {
        if (status != Ok)
            m_lastStatus = status;
        return status;
    }
    bool FigureOpen() const;
    // Starts the next segment at point: joins an open figure with a line,
    // or starts a new figure.
    void MoveOrJoin(const PointF& point);
    void AppendArc(double x, double y, double width, double height, double startAngle, double sweepAngle);
    Status AddStringAt(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                       const RectF& layoutRect, const StringFormat* format);
    // Adds the figures of a text outline made by Cairo.
    void AddOutline(const cairo_path_t& outline);

    std::vector<PointF> m_points;
    std::vector<BYTE> m_types;
    FillMode m_fillMode;
    bool m_startNewFigure = true;
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
