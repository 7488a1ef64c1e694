/*
 * Stores figures as two parallel arrays, points and type bytes, and measures them by replaying the
 * arrays into a throwaway Cairo context. Segment adders go through MoveOrJoin, which extends the
 * open figure or begins another depending on m_startNewFigure and the last type byte; closed
 * shapes wrap the same helpers between StartFigure and CloseFigure. Text travels the other way: it
 * is placed, outlined by Cairo, then turned into points by AddOutline. Bounds and hit tests read
 * the arrays back through AppendTo. Failures passed to SetStatus stay in m_lastStatus until
 * GetLastStatus collects them.
 */
#include "platform/gdiplus/GraphicsPath.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "platform/gdi/TextLayout.h"
#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/StringFormat.h"
#include "platform/gdiplus/StringLayout.h"
#include "platform/gdiplus/TextPlacement.h"

namespace Gdiplus {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A scratch context for path geometry (extents, hit tests, outlines).
struct ScratchContext {
    // Unbounded: the text renderer leaves out glyphs that fall outside a
    // bounded target, which would cut long texts short.
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(surface);
    // cairo_create took its own reference on the surface, so both the context and the creation
    // reference have to be released.
    ~ScratchContext() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// The parametric angle of the point of an ellipse that lies at the given
// geometric angle from its centre (GDI+ arcs give geometric angles).
double ParametricAngle(double degrees, double rx, double ry) {
    double radians = degrees * kPi / 180.0;
    if (rx == ry)
        return radians;
    // A point at parameter t is (rx cos t, ry sin t), so the tangent of its geometric angle is ry
    // sin t / (rx cos t). Solving for t gives this atan2. With rx 20, ry 10 and 45 degrees it is
    // atan2(2, 1), about 63.4 degrees.
    double t = std::atan2(rx * std::sin(radians), ry * std::cos(radians));
    // Keep the same turn as the geometric angle.
    double turns = std::floor(radians / (2 * kPi));
    t += turns * 2 * kPi;
    // atan2 answers within half a turn of zero, so t is moved by whole turns until it lies within
    // half a turn of the input. For 270 degrees atan2 gives about -90, which becomes 270 here;
    // without this, sweeps across that seam would come out with the wrong length.
    while (t < radians - kPi)
        t += 2 * kPi;
    while (t > radians + kPi)
        t -= 2 * kPi;
    return t;
}

// The outline of laid-out text where its placing puts it.
std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)> OutlineOfPlacedText(const PlacedText& placed) {
    ScratchContext scratch;
    placed.layout->AppendPath(scratch.cr, placed.x, placed.y);
    // The copied path is independent of the context, so it outlives scratch; the deleter is needed
    // because Cairo allocated it.
    return {cairo_copy_path(scratch.cr), &cairo_path_destroy};
}

}  // namespace

GraphicsPath::GraphicsPath(FillMode fillMode) : m_fillMode(fillMode) {}

// Also puts the fill mode back to alternate, whatever the constructor was given. A stored error
// status is left as it is.
Status GraphicsPath::Reset() {
    m_points.clear();
    m_types.clear();
    m_startNewFigure = true;
    m_fillMode = FillModeAlternate;
    return Ok;
}

Status GraphicsPath::SetFillMode(FillMode mode) {
    m_fillMode = mode;
    return Ok;
}

// Writes no point: the next segment reads the flag and begins the figure, so repeated calls leave
// no empty figures behind.
Status GraphicsPath::StartFigure() {
    m_startNewFigure = true;
    return Ok;
}

// The close bit is OR-ed into the last point's type, so the segment kind stays readable through
// the mask. On an empty path just the flag changes.
Status GraphicsPath::CloseFigure() {
    if (!m_types.empty())
        m_types.back() |= PathPointTypeCloseSubpath;
    m_startNewFigure = true;
    return Ok;
}

Status GraphicsPath::CloseAllFigures() {
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        // A figure ends at the last point or just before a point whose masked type is Start
        // (zero). For types 0, 1, 1, 0, 1 the points at index 2 and 4 receive the close bit.
        bool lastOfFigure = i + 1 == m_types.size() || (m_types[i + 1] & PathPointTypePathTypeMask) == 0;
        if (lastOfFigure)
            m_types[i] |= PathPointTypeCloseSubpath;
    }
    m_startNewFigure = true;
    return Ok;
}

// True implies that m_points is not empty, which MoveOrJoin and AddOutline rely on before they
// read its last element.
bool GraphicsPath::FigureOpen() const {
    return !m_startNewFigure && !m_types.empty() && !(m_types.back() & PathPointTypeCloseSubpath);
}

void GraphicsPath::MoveOrJoin(const PointF& point) {
    if (FigureOpen()) {
        const PointF& last = m_points.back();
        // A start equal to the current point is dropped: lines (0,0)-(5,0) and (5,0)-(5,5) store
        // three points, not four. The comparison is exact, so a tiny gap still gets a connecting
        // line. The reference last must not be used after push_back, which may move the points.
        if (last.X != point.X || last.Y != point.Y) {
            m_points.push_back(point);
            m_types.push_back(PathPointTypeLine);
        }
    } else {
        m_points.push_back(point);
        m_types.push_back(PathPointTypeStart);
        m_startNewFigure = false;
    }
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
    MoveOrJoin(PointF(x1, y1));
    m_points.emplace_back(x2, y2);
    m_types.push_back(PathPointTypeLine);
    return Ok;
}

// A count of 1 is accepted and merely starts a figure at that point or draws a line to it.
Status GraphicsPath::AddLines(const PointF* points, INT count) {
    if (!points || count < 1)
        return SetStatus(InvalidParameter);
    MoveOrJoin(points[0]);
    for (INT i = 1; i < count; ++i) {
        m_points.push_back(points[i]);
        m_types.push_back(PathPointTypeLine);
    }
    return Ok;
}

Status GraphicsPath::AddLines(const Point* points, INT count) {
    if (!points || count < 1)
        return SetStatus(InvalidParameter);
    std::vector<PointF> converted(points, points + count);
    return AddLines(converted.data(), count);
}

// Appends an arc of the ellipse inscribed in the rectangle as cubic curves of at most about a
// quarter turn each. Angles are in degrees and grow from +x towards +y. Width and height must be
// positive, which the three callers check first.
void GraphicsPath::AppendArc(double x, double y, double width, double height, double startAngle,
                             double sweepAngle) {
    double rx = width / 2;
    double ry = height / 2;
    double cx = x + rx;
    double cy = y + ry;
    double t0 = ParametricAngle(startAngle, rx, ry);
    double delta;
    // Sweeps of a full turn or more are cut to exactly one turn, keeping the direction: 720 draws
    // the ellipse once.
    if (std::abs(sweepAngle) >= 360) {
        delta = sweepAngle > 0 ? 2 * kPi : -2 * kPi;
    } else {
        delta = ParametricAngle(startAngle + sweepAngle, rx, ry) - t0;
        // The parametric difference has to run the same way as the sweep, so one with the opposite
        // sign is shifted by whole turns.
        if (sweepAngle > 0) {
            while (delta < 0)
                delta += 2 * kPi;
        } else if (sweepAngle < 0) {
            while (delta > 0)
                delta -= 2 * kPi;
        } else {
            delta = 0;
        }
    }
    auto pointAt = [&](double t) {
        return PointF(static_cast<REAL>(cx + rx * std::cos(t)), static_cast<REAL>(cy + ry * std::sin(t)));
    };
    MoveOrJoin(pointAt(t0));
    // The small tolerance keeps a 90 degree arc in one piece when rounding puts the ratio slightly
    // above 1. A sweep of 100 degrees gives two pieces of 50. A zero sweep still gives one piece,
    // whose points all coincide, so the division below is defined.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (kPi / 2) - 1e-9)));
    double step = delta / segments;
    // Distance of the control points along the tangents, as a fraction of the radii, that makes a
    // cubic follow the arc; about 0.5523 for a quarter turn. It takes the sign of step, so
    // negative sweeps need no separate case.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
        double a = t0 + i * step;
        double b = a + step;
        m_points.emplace_back(static_cast<REAL>(cx + rx * (std::cos(a) - k * std::sin(a))),
                              static_cast<REAL>(cy + ry * (std::sin(a) + k * std::cos(a))));
        m_points.emplace_back(static_cast<REAL>(cx + rx * (std::cos(b) + k * std::sin(b))),
                              static_cast<REAL>(cy + ry * (std::sin(b) - k * std::cos(b))));
        m_points.push_back(pointAt(b));
        // Three type bytes match the two control points and the end point just pushed. The curve's
        // start is the point already at the end of the array.
        m_types.insert(m_types.end(), 3, PathPointTypeBezier);
    }
}

Status GraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    if (width <= 0 || height <= 0)
        return SetStatus(InvalidParameter);
    AppendArc(x, y, width, height, startAngle, sweepAngle);
    return Ok;
}

Status GraphicsPath::AddBezier(const PointF& point1, const PointF& point2, const PointF& point3,
                               const PointF& point4) {
    MoveOrJoin(point1);
    m_points.push_back(point2);
    m_points.push_back(point3);
    m_points.push_back(point4);
    m_types.insert(m_types.end(), 3, PathPointTypeBezier);
    return Ok;
}

Status GraphicsPath::AddBeziers(const PointF* points, INT count) {
    // One start point plus three per curve: 4, 7 and 10 are valid, while 6 leaves a remainder of 2
    // and is refused before anything is added.
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return SetStatus(InvalidParameter);
    MoveOrJoin(points[0]);
    for (INT i = 1; i < count; ++i) {
        m_points.push_back(points[i]);
        m_types.push_back(PathPointTypeBezier);
    }
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& rect) {
    // An empty rectangle adds nothing and still returns Ok, unlike an empty ellipse or pie, so
    // AddRectangles passes over such entries.
    if (rect.Width <= 0 || rect.Height <= 0)
        return Ok;
    StartFigure();
    PointF corners[4] = {PointF(rect.X, rect.Y), PointF(rect.GetRight(), rect.Y),
                         PointF(rect.GetRight(), rect.GetBottom()), PointF(rect.X, rect.GetBottom())};
    // Four corners make three lines; the close bit set by CloseFigure supplies the fourth side.
    AddLines(corners, 4);
    return CloseFigure();
}

Status GraphicsPath::AddRectangles(const RectF* rects, INT count) {
    if (!rects || count < 0)
        return SetStatus(InvalidParameter);
    for (INT i = 0; i < count; ++i)
        AddRectangle(rects[i]);
    return Ok;
}

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL width, REAL height) {
    if (width <= 0 || height <= 0)
        return SetStatus(InvalidParameter);
    StartFigure();
    // A full turn becomes four curves, so an ellipse takes 13 points: the start and three per
    // curve.
    AppendArc(x, y, width, height, 0, 360);
    return CloseFigure();
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count) {
    if (!points || count < 3)
        return SetStatus(InvalidParameter);
    StartFigure();
    AddLines(points, count);
    return CloseFigure();
}

Status GraphicsPath::AddPolygon(const Point* points, INT count) {
    if (!points || count < 3)
        return SetStatus(InvalidParameter);
    std::vector<PointF> converted(points, points + count);
    return AddPolygon(converted.data(), count);
}

Status GraphicsPath::AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    if (width <= 0 || height <= 0)
        return SetStatus(InvalidParameter);
    StartFigure();
    // With the centre as the figure's start, MoveOrJoin inside AppendArc draws the first radius to
    // the arc, and closing the figure draws the second one back.
    MoveOrJoin(PointF(x + width / 2, y + height / 2));
    AppendArc(x, y, width, height, startAngle, sweepAngle);
    return CloseFigure();
}

Status GraphicsPath::AddPath(const GraphicsPath* path, BOOL connect) {
    if (!path)
        return SetStatus(InvalidParameter);
    if (path->m_points.empty())
        return Ok;
    // Decided before the loop, because pushing points changes what FigureOpen would answer. When
    // joining, the first point turns from a start into a line end and keeps its flag bits; an
    // equal point is kept here, unlike in MoveOrJoin.
    bool join = connect && FigureOpen();
    for (std::size_t i = 0; i < path->m_points.size(); ++i) {
        BYTE type = path->m_types[i];
        if (i == 0 && join)
            type = static_cast<BYTE>((type & ~PathPointTypePathTypeMask) | PathPointTypeLine);
        m_points.push_back(path->m_points[i]);
        m_types.push_back(type);
    }
    // Takes over the added path's state, so a following segment continues its last figure if that
    // was left open.
    m_startNewFigure = path->m_startNewFigure;
    return Ok;
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style,
                               REAL emSize, const PointF& origin, const StringFormat* format) {
    return AddStringAt(text, length, family, style, emSize, RectF(origin.X, origin.Y, 0, 0), format);
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style,
                               REAL emSize, const RectF& layoutRect, const StringFormat* format) {
    return AddStringAt(text, length, family, style, emSize, layoutRect, format);
}

Status GraphicsPath::AddStringAt(const WCHAR* text, INT length, const FontFamily* family, INT style,
                                 REAL emSize, const RectF& layoutRect, const StringFormat* format) {
    if (!text || !family || emSize <= 0)
        return SetStatus(InvalidParameter);
    if (!family->IsAvailable())
        return SetStatus(FontFamilyNotFound);
    // A negative length means the text is null-terminated; otherwise exactly length characters are
    // read, and the buffer must hold that many.
    std::wstring_view content =
        length < 0 ? std::wstring_view(text) : std::wstring_view(text, static_cast<std::size_t>(length));
    Font font(family, emSize, style, UnitPixel);
    if (!font.Text())
        return SetStatus(InvalidParameter);
    // The temporary outline lives until the end of this full expression, so AddOutline has
    // finished reading before it is freed.
    AddOutline(*OutlineOfPlacedText(PlaceText(*font.Text(), content, layoutRect, format)));
    return Ok;
}

Status GraphicsPath::AddStringLayout(const StringLayout& layout) {
    if (layout.GetLastStatus() != Ok || !layout.Placed().layout)
        return SetStatus(InvalidParameter);
    AddOutline(*OutlineOfPlacedText(layout.Placed()));
    return Ok;
}

Status GraphicsPath::AddStringLayoutTopAndBottom(const StringLayout& layout) {
    if (layout.GetLastStatus() != Ok || !layout.Placed().layout)
        return SetStatus(InvalidParameter);
    const PlacedText& placed = layout.Placed();
    ScratchContext scratch;
    placed.layout->AppendTopAndBottomPath(scratch.cr, placed.x, placed.y);
    std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)> outline(cairo_copy_path(scratch.cr),
                                                                         &cairo_path_destroy);
    AddOutline(*outline);
    return Ok;
}

void GraphicsPath::AddOutline(const cairo_path_t& outline) {
    m_startNewFigure = true;
    // Each element is a header followed by its points, and header.length counts the header too: 2
    // for a move, 4 for a curve, 1 for a close. Hence the points start at index 1 in the lambda
    // below.
    for (int i = 0; i < outline.num_data; i += outline.data[i].header.length) {
        const cairo_path_data_t* data = &outline.data[i];
        auto point = [data](int k) {
            return PointF(static_cast<REAL>(data[k].point.x), static_cast<REAL>(data[k].point.y));
        };
        switch (data->header.type) {
            case CAIRO_PATH_MOVE_TO:
                m_startNewFigure = true;
                MoveOrJoin(point(1));
                break;
            case CAIRO_PATH_LINE_TO:
                MoveOrJoin(point(1));
                break;
            case CAIRO_PATH_CURVE_TO:
                // Cairo's curve leaves out its start, which is the current point; with no open
                // figure the first control point serves, as in Cairo itself. The conditional
                // yields a copy, so no reference into m_points is held while AddBezier grows it.
                AddBezier(FigureOpen() ? m_points.back() : point(1), point(1), point(2), point(3));
                break;
            case CAIRO_PATH_CLOSE_PATH:
                CloseFigure();
                break;
        }
    }
    // Keeps a segment added after the text from joining the last glyph's figure.
    m_startNewFigure = true;
}

Status GraphicsPath::Transform(const Matrix* matrix) {
    if (!matrix)
        return Ok;
    // Types stay untouched: an affine map turns lines into lines and Bézier curves into Bézier
    // curves. A null matrix counts as the identity.
    return matrix->TransformPoints(m_points.data(), static_cast<INT>(m_points.size()));
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const {
    if (!bounds)
        return SetStatus(InvalidParameter);
    if (m_points.empty()) {
        *bounds = RectF();
        return Ok;
    }
    ScratchContext scratch;
    if (matrix)
        cairo_set_matrix(scratch.cr, &matrix->Native());
    // Cairo transforms points as they are added, so the matrix must be set before this call. Going
    // back to the identity afterwards makes the extents come out in transformed coordinates and
    // leaves the pen width unscaled by the matrix.
    AppendTo(scratch.cr);
    cairo_identity_matrix(scratch.cr);
    double x1, y1, x2, y2;
    if (pen) {
        pen->Apply(scratch.cr);
        cairo_stroke_extents(scratch.cr, &x1, &y1, &x2, &y2);
    } else {
        cairo_path_extents(scratch.cr, &x1, &y1, &x2, &y2);
    }
    *bounds = RectF(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2 - x1),
                    static_cast<REAL>(y2 - y1));
    return Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const Matrix* matrix, const Pen* pen) const {
    if (!bounds)
        return SetStatus(InvalidParameter);
    RectF exact;
    Status status = GetBounds(&exact, matrix, pen);
    if (status != Ok)
        return status;
    // Rounds outwards so the integer rectangle contains the exact one: edges 1.2 and 4.3 become 1
    // and 5, a width of 4.
    INT left = static_cast<INT>(std::floor(exact.X));
    INT top = static_cast<INT>(std::floor(exact.Y));
    INT right = static_cast<INT>(std::ceil(exact.GetRight()));
    INT bottom = static_cast<INT>(std::ceil(exact.GetBottom()));
    *bounds = Rect(left, top, right - left, bottom - top);
    return Ok;
}

Status GraphicsPath::GetPathPoints(PointF* points, INT count) const {
    if (!points || count < GetPointCount())
        return SetStatus(InsufficientBuffer);
    std::copy(m_points.begin(), m_points.end(), points);
    return Ok;
}

Status GraphicsPath::GetPathTypes(BYTE* types, INT count) const {
    if (!types || count < GetPointCount())
        return SetStatus(InsufficientBuffer);
    std::copy(m_types.begin(), m_types.end(), types);
    return Ok;
}

Status GraphicsPath::GetLastPoint(PointF* point) const {
    if (!point || m_points.empty())
        return SetStatus(InvalidParameter);
    *point = m_points.back();
    return Ok;
}

// Tests the filled area in the path's own coordinates; the Graphics argument is ignored. Cairo
// treats open figures as closed when filling.
BOOL GraphicsPath::IsVisible(REAL x, REAL y, const Graphics*) const {
    ScratchContext scratch;
    AppendTo(scratch.cr);
    cairo_set_fill_rule(scratch.cr,
                        m_fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    return cairo_in_fill(scratch.cr, x, y) ? TRUE : FALSE;
}

// Reading resets the stored status, so a second call returns Ok; the member is mutable to allow
// this in a const method.
Status GraphicsPath::GetLastStatus() const {
    Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

void GraphicsPath::AppendTo(cairo_t* cr) const {
    std::size_t i = 0;
    const std::size_t count = m_points.size();
    while (i < count) {
        BYTE type = m_types[i] & PathPointTypePathTypeMask;
        const PointF& p = m_points[i];
        if (type == PathPointTypeStart) {
            cairo_move_to(cr, p.X, p.Y);
            // A curve takes three entries at once. The bound keeps the reads inside the arrays,
            // and a curve entry without two followers is drawn as a line.
            ++i;
        } else if (type == PathPointTypeBezier && i + 2 < count) {
            cairo_curve_to(cr, p.X, p.Y, m_points[i + 1].X, m_points[i + 1].Y, m_points[i + 2].X,
                           m_points[i + 2].Y);
            // Moves to the curve's end point, whose type byte carries the close bit. The continue
            // then skips the shared check below, which would close the figure a second time.
            i += 2;
            if (m_types[i] & PathPointTypeCloseSubpath)
                cairo_close_path(cr);
            ++i;
            continue;
        } else {
            cairo_line_to(cr, p.X, p.Y);
            ++i;
        }
        if (m_types[i - 1] & PathPointTypeCloseSubpath)
            cairo_close_path(cr);
    }
}

}  // namespace Gdiplus
