/*
 * Turns a rectangle and a direction, layout, sign or state code into points or a path in float
 * coordinates, and hands these to GDI+. Filled shapes with an outline end in two local helpers,
 * one for paths and one for polygons. Larger glyphs build on simpler ones: the split glyph lays
 * its dividing lines over a rounded frame, and the sort mark takes its upper triangle from
 * DrawTriangle. Nothing puts the drawing state back, so a caller that needs its old smoothing mode
 * or pen width must restore it. Only the two default colours of DrawGridMark live on between
 * calls.
 */
#include "ui/toolkit/DuiDrawShape.h"

#include "core/color/Color.h"
#include "platform/gdiplus/Gdiplus.h"

using Gdiplus::PointF;
using Gdiplus::REAL;
using Gdiplus::RectF;

namespace {

// Fills, then outlines, each when given.
void FillAndOutline(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path,
                    const Gdiplus::Brush* brush, const Gdiplus::Pen* pen) {
    if (brush) {
        graphics.FillPath(brush, &path);
    }
    // The outline comes second because a pen is centred on the path: a later fill would cover the
    // inner half of the line.
    if (pen) {
        graphics.DrawPath(pen, &path);
    }
}

// GDI+ joins the last point to the first, so callers pass each corner once. With three corners the
// fill mode makes no difference.
void FillAndOutlinePolygon(Gdiplus::Graphics& graphics, const PointF* points, int count,
                           const Gdiplus::Brush* brush, const Gdiplus::Pen* pen) {
    if (brush) {
        graphics.FillPolygon(brush, points, count, Gdiplus::FillModeWinding);
    }
    if (pen) {
        graphics.DrawPolygon(pen, points, count);
    }
}

// A line between two points, each coordinate truncated to a whole pixel.
void DrawPixelLine(Gdiplus::Graphics& graphics, const Gdiplus::Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    // The casts cut towards zero, so 10.67 and 10.2 both land on pixel 10. Thirds and quarters of
    // a small glyph thus fall on whole pixels instead of blurring over two.
    graphics.DrawLine(pen, static_cast<INT>(x1), static_cast<INT>(y1), static_cast<INT>(x2),
                      static_cast<INT>(y2));
}

// The dividing lines of one window layout.
void DrawSplitLines(Gdiplus::Graphics& graphics, const RectF& rect, const Gdiplus::Pen* pen, int layout) {
    const REAL x = rect.X;
    const REAL y = rect.Y;
    const REAL w = rect.Width;
    const REAL h = rect.Height;
    // These two take an offset from the rectangle's left or top edge and span it fully, while
    // segment takes absolute coordinates for lines that stop part of the way.
    const auto vertical = [&](REAL a) { DrawPixelLine(graphics, pen, x + a, y, x + a, y + h); };
    const auto horizontal = [&](REAL b) { DrawPixelLine(graphics, pen, x, y + b, x + w, y + b); };
    const auto segment = [&](REAL x1, REAL y1, REAL x2, REAL y2) {
        DrawPixelLine(graphics, pen, x1, y1, x2, y2);
    };
    switch (layout) {
        case 1:
            vertical(2 * w / 3);
            horizontal(h / 2);
            // Divides the lower half only. In a 30 by 20 rectangle the full-height line is at 20,
            // the middle line at 10 and this one at 10 across, giving two cells above and three
            // below.
            segment(x + w / 3, y + h / 2, x + w / 3, y + h);
            break;
        case 2:
            vertical(w / 2);
            segment(x + w / 2, y + h / 2, x + w, y + h / 2);
            break;
        case 3:
            vertical(w / 3);
            vertical(2 * w / 3);
            break;
        case 4:
            vertical(w / 3);
            vertical(2 * w / 3);
            // Starts at the first third, so the left column stays whole while the other two are
            // halved.
            segment(x + w / 3, y + h / 2, x + w, y + h / 2);
            break;
        case 5:
            vertical(w / 3);
            vertical(2 * w / 3);
            horizontal(h / 2);
            break;
        case 6:
            vertical(w / 2);
            break;
        case 7:
            segment(x, y + h / 2, x + w / 2, y + h / 2);
            vertical(w / 2);
            break;
        case 8:
            horizontal(h / 2);
            vertical(w / 2);
            break;
        case 9:
            horizontal(h / 2);
            vertical(w / 2);
            // The quarter lines run through the lower half only: two cells above, four below.
            segment(x + w / 4, y + h / 2, x + w / 4, y + h);
            segment(x + 3 * w / 4, y + h / 2, x + 3 * w / 4, y + h);
            break;
        case 10:
            vertical(w / 2);
            horizontal(h / 3);
            horizontal(2 * h / 3);
            break;
        default:
            break;
    }
}

// The colour of one triangle of the sort mark, as a brush and a 1-pixel pen.
struct MarkPaint {
    explicit MarkPaint(Gdiplus::ARGB argb) : brush(Gdiplus::Color(argb)), pen(Gdiplus::Color(argb), 1.0f) {}
    Gdiplus::SolidBrush brush;
    Gdiplus::Pen pen;
};

}  // namespace

void DrawRoundRect(Gdiplus::Graphics& graphics, const RectF& rect, REAL radius, const Gdiplus::Brush* brush,
                   const Gdiplus::Pen* pen, int cornerMask) {
    const REAL x = rect.X;
    const REAL y = rect.Y;
    const REAL w = rect.Width;
    const REAL h = rect.Height;
    const REAL d = 2 * radius;

    // Clockwise from the top-left corner.
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    // GDI+ angles run clockwise from the right, so 180 with a sweep of 90 goes from the left edge
    // to the top. AddArc also joins its start to the previous end with a straight line, which is
    // what draws the sides. With width 20 and radius 3, this arc ends at 3, the next one starts at
    // 17, and the top side appears between them.
    if (cornerMask & kCornerTopLeft) {
        path.AddArc(x, y, d, d, 180, 90);
    } else {
        path.AddLine(x, y, x + radius, y);
    }
    if (cornerMask & kCornerTopRight) {
        path.AddArc(x + w - d, y, d, d, 270, 90);
    } else {
        path.AddLine(x + w - radius, y, x + w, y);
    }
    if (cornerMask & kCornerBottomRight) {
        path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    } else {
        // Starts where a round top-right corner ends, so the right side continues straight down to
        // the square corner.
        path.AddLine(x + w, y + radius, x + w, y + h);
    }
    if (cornerMask & kCornerBottomLeft) {
        path.AddArc(x, y + h - d, d, d, 90, 90);
    } else {
        path.AddLine(x + radius, y + h, x, y + h);
    }
    // Adds the left side, from the last corner back to the first; without it the outline would
    // stay open there.
    path.CloseFigure();

    // Source-over blends translucent brushes and pens with what is already drawn, whatever mode
    // the caller had set.
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    FillAndOutline(graphics, path, brush, pen);
}

void DrawCapsule(Gdiplus::Graphics& graphics, const RectF& rect, const Gdiplus::Brush* brush,
                 const Gdiplus::Pen* pen) {
    const REAL x = rect.X;
    const REAL y = rect.Y;
    const REAL w = rect.Width;
    const REAL h = rect.Height;
    const REAL r = h / 2;

    Gdiplus::GraphicsPath path;
    // The box of each arc is as wide as it is high. For 40 by 10, the left half circle ends at x =
    // 5 on the top edge, the line runs to 35, and the right half circle has its box at 30. When
    // width equals height the lines shrink to points and a circle remains.
    path.AddArc(x, y, h, h, 90, 180);
    path.AddLine(x + r, y, x + w - r, y);
    path.AddArc(x + w - h, y, h, h, 270, 180);
    path.AddLine(x + w - r, y + h, x + r, y + h);
    path.CloseFigure();

    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    FillAndOutline(graphics, path, brush, pen);
}

void DrawTriangle(Gdiplus::Graphics& graphics, const RectF& rect, const Gdiplus::Brush* brush,
                  const Gdiplus::Pen* pen, int direction) {
    const REAL x = rect.X;
    const REAL y = rect.Y;
    const REAL w = rect.Width;
    const REAL h = rect.Height;
    PointF corners[3];
    switch (direction) {
        case kDirectionLeft:
            corners[0] = PointF(x + w, y);
            corners[1] = PointF(x + w, y + h);
            corners[2] = PointF(x, y + h / 2);
            break;
        case kDirectionRight:
            corners[0] = PointF(x, y);
            corners[1] = PointF(x, y + h);
            corners[2] = PointF(x + w, y + h / 2);
            break;
        case kDirectionUp:
            corners[0] = PointF(x + w / 2, y);
            corners[1] = PointF(x, y + h);
            corners[2] = PointF(x + w, y + h);
            break;
        case kDirectionDown:
            corners[0] = PointF(x, y);
            corners[1] = PointF(x + w, y);
            corners[2] = PointF(x + w / 2, y + h);
            break;
        // Leaves before the smoothing mode is touched, so an unknown direction changes nothing on
        // the Graphics object.
        default:
            return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    FillAndOutlinePolygon(graphics, corners, 3, brush, pen);
}

void DrawArrowGlyph(Gdiplus::Graphics& graphics, const RectF& rect, const Gdiplus::Brush* brush,
                    const Gdiplus::Pen* pen, int direction) {
    if (direction == 0) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);

    const REAL w = rect.Width;
    const REAL h = rect.Height;
    const REAL u = w / 25;
    const REAL c = w / 2;
    const REAL m = h / 2;
    // Half the distance from the arrow's base to its tip. It is positive only while the height is
    // more than 0.6 of the width; below that the tip would fall on the opposite side. At 25 by 25
    // the unit is 1 and s is 5, so a left arrow has its tip at (7.5, 12.5) and its ends at (17.5,
    // 6) and (17.5, 19).
    const REAL s = (h - 15 * u) / 2;
    // The insets across the arrow grow with the square of the unit; on the
    // 25-unit design size they are 6 and 7.5.
    const REAL across = 6 * u * u;
    const REAL along = 7.5f * u * u;
    PointF points[3];
    switch (direction) {
        case kDirectionLeft:
            points[0] = PointF(c + s, across);
            points[1] = PointF(c - s, m);
            points[2] = PointF(c + s, h - across);
            break;
        case kDirectionRight:
            points[0] = PointF(c - s, across);
            points[1] = PointF(c + s, m);
            points[2] = PointF(c - s, h - across);
            break;
        case kDirectionUp:
            points[0] = PointF(along, m + s);
            points[1] = PointF(c, m - s);
            points[2] = PointF(w - along, m + s);
            break;
        case kDirectionDown:
            points[0] = PointF(along, m - s);
            points[1] = PointF(c, m + s);
            points[2] = PointF(w - along, m - s);
            break;
        default:
            return;
    }
    // The points were worked out from a zero origin, so they are moved to the rectangle's place
    // only here.
    for (PointF& point : points) {
        point.X += rect.X;
        point.Y += rect.Y;
    }
    if (brush) {
        FillAndOutlinePolygon(graphics, points, 3, brush, pen);
    } else if (pen) {
        graphics.DrawLines(pen, points, 3);
    }
}

void DrawSplitGlyph(Gdiplus::Graphics& graphics, const RectF& rect, const Gdiplus::Brush* brush,
                    const Gdiplus::Pen* pen, int layout) {
    if (layout == 0 || !pen) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // The frame goes first because its fill would otherwise cover the dividing lines.
    DrawRoundRect(graphics, rect, 1, brush, pen, DefaultRoundCorners());
    DrawSplitLines(graphics, rect, pen, layout);
}

void DrawMathGlyph(Gdiplus::Graphics& graphics, const RectF& rect, Gdiplus::Pen* pen, int sign) {
    if (sign == 0 || !pen) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // The caller's own pen is changed, even for a sign that draws nothing. Round caps reach half
    // the width, 0.8, beyond the end points, so strokes slightly overrun the rectangle.
    pen->SetWidth(1.6f);
    pen->SetStartCap(Gdiplus::LineCapRound);
    pen->SetEndCap(Gdiplus::LineCapRound);

    const REAL x = rect.X;
    const REAL y = rect.Y;
    const REAL w = rect.Width;
    const REAL h = rect.Height;
    switch (sign) {
        case kSignPlus:
            graphics.DrawLine(pen, x + w / 2, y, x + w / 2, y + h);
            graphics.DrawLine(pen, x, y + h / 2, x + w, y + h / 2);
            break;
        case kSignMinus:
            graphics.DrawLine(pen, x, y + h / 2, x + w, y + h / 2);
            break;
        case kSignCross:
            graphics.DrawLine(pen, x, y, x + w, y + h);
            graphics.DrawLine(pen, x, y + h, x + w, y);
            break;
        default:
            break;
    }
}

void DrawCheckMark(Gdiplus::Graphics& graphics, const RectF& rect, Gdiplus::Pen* pen) {
    if (!pen) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    pen->SetWidth(2.0f);
    pen->SetStartCap(Gdiplus::LineCapRound);
    pen->SetEndCap(Gdiplus::LineCapRound);

    const REAL x = rect.X;
    const REAL y = rect.Y;
    const REAL w = rect.Width;
    const REAL h = rect.Height;
    // The first point's height follows the width and the middle point's
    // position the height: the same in the square boxes of check buttons.
    const PointF points[3] = {PointF(x + 1, y + 4 * w / 13), PointF(x + 5 * h / 9, y + h - 1),
                              PointF(x + w - 1, y + 1)};
    Gdiplus::GraphicsPath path;
    // One path keeps both strokes connected, so the elbow is a line join and not two overlapping
    // caps. In a 13 by 13 box the points are (1, 4), about (7.2, 12) and (12, 1).
    path.AddLines(points, 3);
    graphics.DrawPath(pen, &path);
}

void DrawGridMark(Gdiplus::Graphics& graphics, REAL x, REAL y, REAL side, int state, CColor* highlightColor,
                  CColor* otherColor) {
    // Created once, on the first sort mark painted.
    static CColor s_riseFallFlat(CString(L"漲跌 Rise&Fall/Flat_1"));
    static CColor s_iconDisabled(CString(L"標誌 Icon/Disabled"));

    CColor& highlight = highlightColor ? *highlightColor : s_riseFallFlat;
    CColor& other = otherColor ? *otherColor : s_iconDisabled;
    // Must come before the paints are built, since brush and pen take the colour value at
    // construction. Colours passed in by the caller are updated in place as well.
    highlight.Update(true);
    other.Update(true);
    const MarkPaint highlightPaint(highlight.GetColor());
    const MarkPaint otherPaint(other.GetColor());

    const MarkPaint* up = nullptr;
    const MarkPaint* down = nullptr;
    switch (state) {
        case 0:
            up = &otherPaint;
            down = &otherPaint;
            break;
        case 1:
            up = &highlightPaint;
            down = &otherPaint;
            break;
        case 2:
            up = &otherPaint;
            down = &highlightPaint;
            break;
        // Returning here guarantees that both pointers are set below.
        default:
            return;
    }

    const REAL s = side;
    // For a side of 16 this triangle spans x 4 to 12 and y 2 to 7, and the lower one y 9 to 14, so
    // the pair is centred with a gap of 2.
    DrawTriangle(graphics, RectF(x + s / 4, y + s / 8, s / 2, 0.3125f * s), &up->brush, &up->pen,
                 kDirectionUp);
    const PointF lower[3] = {PointF(x + s / 4, y + 0.5625f * s), PointF(x + 0.75f * s, y + 0.5625f * s),
                             PointF(x + s / 2, y + 0.875f * s)};
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    FillAndOutlinePolygon(graphics, lower, 3, &down->brush, &down->pen);
}

Gdiplus::Status FillCircle(Gdiplus::Graphics& graphics, const PointF& centre, REAL radius,
                           const Gdiplus::Brush* brush) {
    // GDI+ takes the bounding box: centre (5, 5) with radius 3 gives a box at (2, 2) of size 6.
    // The smoothing mode stays as the caller set it.
    return graphics.FillEllipse(brush, centre.X - radius, centre.Y - radius, 2 * radius, 2 * radius);
}
