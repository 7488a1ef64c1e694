/*
 * Turns brush objects into Cairo sources: setters and constructors store colours, stops and
 * geometry, and Apply builds a source from them and installs it on the context about to paint.
 * Gradient patterns are rebuilt on each Apply, so a setter's change shows from the next Apply on.
 * Cairo ties a pattern to the user space in force when it becomes the source, so the context's
 * transform must be in place before Apply. Rejected arguments go through SetStatus, and
 * GetLastStatus reads the stored status and resets it.
 */
#include "platform/gdiplus/Brush.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/TextureBrush.h"

namespace Gdiplus {
namespace {

// Takes the colour with alpha in the top byte and passes the channels unmultiplied, as Cairo
// expects for stops. For example 0x80FF0000 becomes red 1.0 with alpha 128/255, about 0.5.
void AddStop(cairo_pattern_t* pattern, double offset, ARGB color) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, ((color >> 16) & 0xFF) / 255.0,
                                      ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                                      (color >> 24) / 255.0);
}

// Interpolates the four bytes separately, alpha included. Clamping t keeps each value within 0 to
// 255, so no channel can spill into its neighbour when shifted back. Halfway between 0x00 and 0xFF
// is 127.5, which rounds to 0x80.
ARGB Mix(ARGB a, ARGB b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    ARGB result = 0;
    for (int shift : {0, 8, 16, 24}) {
        double value = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        result |= static_cast<ARGB>(std::lround(value)) << shift;
    }
    return result;
}

// Modes other than clamp and tile all become a mirrored repeat.
cairo_extend_t ExtendFor(WrapMode mode) {
    switch (mode) {
        case WrapModeClamp:
            return CAIRO_EXTEND_PAD;
        case WrapModeTile:
            return CAIRO_EXTEND_REPEAT;
        default:
            return CAIRO_EXTEND_REFLECT;
    }
}

}  // namespace

// Reading clears the stored status, so a second call in a row returns Ok. A constructor cannot
// return a status, so this is how its caller learns that the arguments were refused.
Status Brush::GetLastStatus() const {
    Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

Status SolidBrush::GetColor(Color* color) const {
    if (!color)
        return SetStatus(InvalidParameter);
    *color = m_color;
    return Ok;
}

Status SolidBrush::SetColor(const Color& color) {
    m_color = color;
    return Ok;
}

void SolidBrush::Apply(cairo_t* cr) const {
    cairo_set_source_rgba(cr, m_color.GetR() / 255.0, m_color.GetG() / 255.0, m_color.GetB() / 255.0,
                          m_color.GetA() / 255.0);
}

LinearGradientBrush::LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1,
                                         const Color& color2)
    : Brush(BrushTypeLinearGradient), m_start(point1), m_end(point2), m_colors{color1, color2} {}

LinearGradientBrush::LinearGradientBrush(const Point& point1, const Point& point2, const Color& color1,
                                         const Color& color2)
    : LinearGradientBrush(PointF(point1), PointF(point2), color1, color2) {}

// Translates the mode into an angle for InitFromRect. With y growing downwards, 45 runs from upper
// left to lower right and 135 from upper right to lower left; the default, 0, runs left to right.
LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2,
                                         LinearGradientMode mode)
    : Brush(BrushTypeLinearGradient), m_colors{color1, color2} {
    double angle = 0;
    switch (mode) {
        case LinearGradientModeVertical:
            angle = 90;
            break;
        case LinearGradientModeForwardDiagonal:
            angle = 45;
            break;
        case LinearGradientModeBackwardDiagonal:
            angle = 135;
            break;
        default:
            break;
    }
    InitFromRect(rect, angle);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2,
                                         LinearGradientMode mode)
    : LinearGradientBrush(RectF(rect), color1, color2, mode) {}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2,
                                         REAL angle, BOOL)
    : Brush(BrushTypeLinearGradient), m_colors{color1, color2} {
    InitFromRect(rect, angle);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2,
                                         REAL angle, BOOL isAngleScalable)
    : LinearGradientBrush(RectF(rect), color1, color2, angle, isAngleScalable) {}

void LinearGradientBrush::InitFromRect(const RectF& rect, double angle) {
    // The gradient runs along the angle (clockwise from the x axis) and
    // spans the rectangle: the first colour at the corner that comes first
    // in that direction, the second at the corner that comes last.
    double radians = angle * std::numbers::pi / 180.0;
    double dx = std::cos(radians);
    double dy = std::sin(radians);
    double cx = rect.X + rect.Width / 2.0;
    double cy = rect.Y + rect.Height / 2.0;
    // Half the rectangle's length measured along the gradient direction; the absolute values keep
    // it positive when dx is negative, as at 135 degrees. For a 100 by 50 rectangle at the origin
    // and 45 degrees it is about 53, which puts the start at (12.5, -12.5) and the end at (87.5,
    // 62.5). The colour line through the start then passes exactly through the corner (0, 0).
    double extent = std::abs(rect.Width / 2.0 * dx) + std::abs(rect.Height / 2.0 * dy);
    m_start = PointF(static_cast<REAL>(cx - dx * extent), static_cast<REAL>(cy - dy * extent));
    m_end = PointF(static_cast<REAL>(cx + dx * extent), static_cast<REAL>(cy + dy * extent));
}

Status LinearGradientBrush::SetLinearColors(const Color& color1, const Color& color2) {
    m_colors[0] = color1;
    m_colors[1] = color2;
    return Ok;
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const {
    if (!colors)
        return SetStatus(InvalidParameter);
    colors[0] = m_colors[0];
    colors[1] = m_colors[1];
    return Ok;
}

// Factor 0 gives the first colour and 1 the second. Arguments are checked before the old stops are
// cleared, so a refused call leaves the current blend in place.
Status LinearGradientBrush::SetBlend(const REAL* factors, const REAL* positions, INT count) {
    if (!factors || !positions || count < 2)
        return SetStatus(InvalidParameter);
    m_stops.clear();
    for (INT i = 0; i < count; ++i) {
        // The stop holds a finished colour, mixed from the two end colours as they are at this
        // moment, not the factor.
        m_stops.push_back({std::clamp<double>(positions[i], 0, 1),
                           Mix(m_colors[0].GetValue(), m_colors[1].GetValue(), factors[i])});
    }
    return Ok;
}

Status LinearGradientBrush::SetBlendBellShape(REAL focus, REAL scale) {
    if (focus < 0 || focus > 1 || scale < 0 || scale > 1)
        return SetStatus(InvalidParameter);
    // A smooth rise to the focus and fall after it, sampled finely.
    constexpr int kSamples = 33;
    // Dividing by kSamples - 1 below gives steps of 1/32, so both 0 and 1 are sampled exactly.
    REAL factors[kSamples];
    REAL positions[kSamples];
    for (int i = 0; i < kSamples; ++i) {
        double p = static_cast<double>(i) / (kSamples - 1);
        // t climbs from 0 to 1 at the focus and falls back to 0, and the cosine below rounds that
        // ramp. With focus 0.5 and scale 1, p = 0.25 gives t = 0.5 and factor 0.5, and p = 0.5
        // gives factor 1. At focus 1 the last sample lands in the falling branch, where 1 - focus
        // would divide by zero, so t is set to 1.
        double t = p < focus ? (focus > 0 ? p / focus : 1) : (focus < 1 ? (1 - p) / (1 - focus) : 1);
        positions[i] = static_cast<REAL>(p);
        factors[i] = static_cast<REAL>(scale * (0.5 - 0.5 * std::cos(std::numbers::pi * t)));
    }
    return SetBlend(factors, positions, kSamples);
}

Status LinearGradientBrush::SetBlendTriangularShape(REAL focus, REAL scale) {
    if (focus < 0 || focus > 1 || scale < 0 || scale > 1)
        return SetStatus(InvalidParameter);
    REAL factors[3] = {0, scale, 0};
    REAL positions[3] = {0, focus, 1};
    // A focus at either end puts two stops at the same position. Giving both the peak factor
    // avoids a jump there, and keeps the area padded beyond that end at the peak colour.
    if (focus == 0)
        factors[0] = scale;
    if (focus == 1)
        factors[2] = scale;
    return SetBlend(factors, positions, 3);
}

// Shares m_stops with SetBlend, so the later call of the two wins. While stops exist, Apply paints
// from them and does not read the two end colours.
Status LinearGradientBrush::SetInterpolationColors(const Color* colors, const REAL* positions, INT count) {
    if (!colors || !positions || count < 2)
        return SetStatus(InvalidParameter);
    m_stops.clear();
    for (INT i = 0; i < count; ++i)
        m_stops.push_back({std::clamp<double>(positions[i], 0, 1), colors[i].GetValue()});
    return Ok;
}

Status LinearGradientBrush::SetWrapMode(WrapMode mode) {
    m_wrapMode = mode;
    return Ok;
}

void LinearGradientBrush::Apply(cairo_t* cr) const {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(m_start.X, m_start.Y, m_end.X, m_end.Y);
    // No stops means that neither a blend nor interpolation colours were set, so the plain
    // two-colour gradient is used.
    if (m_stops.empty()) {
        AddStop(pattern, 0, m_colors[0].GetValue());
        AddStop(pattern, 1, m_colors[1].GetValue());
    } else {
        for (const Stop& stop : m_stops)
            AddStop(pattern, stop.position, stop.color);
    }
    cairo_pattern_set_extend(pattern, ExtendFor(m_wrapMode));
    cairo_set_source(cr, pattern);
    // The context holds its own reference after cairo_set_source; this releases only the one from
    // creation.
    cairo_pattern_destroy(pattern);
}

// Only the bounding box of the path is kept, so the path need not outlive the constructor, and
// outlines with equal bounds give the same gradient. The centre starts in the middle of the box
// until SetCenterPoint moves it.
PathGradientBrush::PathGradientBrush(const GraphicsPath* path) : Brush(BrushTypePathGradient) {
    if (!path) {
        SetStatus(InvalidParameter);
        return;
    }
    path->GetBounds(&m_bounds);
    m_center = PointF(m_bounds.X + m_bounds.Width / 2, m_bounds.Y + m_bounds.Height / 2);
}

PathGradientBrush::PathGradientBrush(const PointF* points, INT count, WrapMode)
    : Brush(BrushTypePathGradient) {
    if (!points || count < 2) {
        SetStatus(InvalidParameter);
        return;
    }
    // A temporary path, needed only to measure the points.
    GraphicsPath path;
    path.AddPolygon(points, count);
    path.GetBounds(&m_bounds);
    m_center = PointF(m_bounds.X + m_bounds.Width / 2, m_bounds.Y + m_bounds.Height / 2);
}

Status PathGradientBrush::SetCenterColor(const Color& color) {
    m_centerColor = color;
    return Ok;
}

Status PathGradientBrush::GetCenterColor(Color* color) const {
    if (!color)
        return SetStatus(InvalidParameter);
    *color = m_centerColor;
    return Ok;
}

Status PathGradientBrush::SetSurroundColors(const Color* colors, INT* count) {
    // At least one colour is required because Apply reads the first element of the list.
    if (!colors || !count || *count < 1)
        return SetStatus(InvalidParameter);
    m_surround.assign(colors, colors + *count);
    return Ok;
}

Status PathGradientBrush::SetCenterPoint(const PointF& point) {
    m_center = point;
    return Ok;
}

Status PathGradientBrush::GetCenterPoint(PointF* point) const {
    if (!point)
        return SetStatus(InvalidParameter);
    *point = m_center;
    return Ok;
}

void PathGradientBrush::Apply(cairo_t* cr) const {
    // The floor keeps flat or empty bounds from dividing by zero in the scales below.
    double rx = std::max(m_bounds.Width / 2.0, 1e-3);
    double ry = std::max(m_bounds.Height / 2.0, 1e-3);
    double cx = m_bounds.X + rx;
    double cy = m_bounds.Y + ry;
    // In a space where the bounds' ellipse is a circle as wide as its
    // larger axis: steps of about a pixel, so the transform keeps its
    // precision on pixman's grid (PlaceSourceOnPixelGrid).
    const double r = std::max(rx, ry);
    // Moves the centre point into the circle's space. For bounds of 200 by 100 at the origin, rx
    // is 100, ry is 50 and r is 100, so a centre at (150, 50) becomes (50, 0).
    double fx = (m_center.X - cx) / rx * r;
    double fy = (m_center.Y - cy) / ry * r;
    cairo_pattern_t* pattern = cairo_pattern_create_radial(fx, fy, 0, 0, 0, r);
    AddStop(pattern, 0, m_centerColor.GetValue());
    AddStop(pattern, 1, m_surround.front().GetValue());
    // Beyond the ellipse, painting continues in the surround colour.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, r / rx, r / ry);
    // A pattern matrix maps user space to pattern space, and Cairo applies this translation before
    // the scale set above. In the 200 by 100 example the bottom middle (100, 100) first becomes
    // (0, 50), then (0, 100), which lies on the circle.
    cairo_matrix_translate(&matrix, -cx, -cy);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

// ---- TextureBrush ------------------------------------------------------------

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode, INT x, INT y, INT width, INT height)
    : Brush(BrushTypeTextureFill), m_wrapMode(wrapMode) {
    cairo_surface_t* pixels = image != nullptr ? image->Surface() : nullptr;
    // The null test comes first because the size queries need a surface. The sums are done in 64
    // bits so that a large x or y plus the size cannot overflow and slip past the bounds check.
    if (pixels == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        std::int64_t{x} + width > cairo_image_surface_get_width(pixels) ||
        std::int64_t{y} + height > cairo_image_surface_get_height(pixels)) {
        SetStatus(InvalidParameter);
        return;
    }
    // The tile is a view onto the image's surface, not a copy, and holds a reference to that
    // surface.
    m_tile = cairo_surface_create_for_rectangle(pixels, x, y, width, height);
}

// Copies share one tile through Cairo's reference count; each destructor gives back its own
// reference.
TextureBrush::TextureBrush(const TextureBrush& other)
    : Brush(other),
      m_tile(other.m_tile != nullptr ? cairo_surface_reference(other.m_tile) : nullptr),
      m_wrapMode(other.m_wrapMode) {}

TextureBrush::~TextureBrush() {
    if (m_tile != nullptr) {
        cairo_surface_destroy(m_tile);
    }
}

void TextureBrush::Apply(cairo_t* cr) const {
    if (m_tile == nullptr) {
        // A brush whose constructor refused its arguments paints fully transparent.
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(m_tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Nearest sampling keeps texels from blending with their neighbours.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Texels on whole device pixels from the pixel that holds the origin,
    // whatever half-pixel offset the user space has: pixel i shows texel i.
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    double originX = 0;
    double originY = 0;
    cairo_user_to_device(cr, &originX, &originY);
    cairo_matrix_t fromOrigin;
    cairo_matrix_init_translate(&fromOrigin, -std::floor(originX), -std::floor(originY));
    cairo_matrix_t toPattern;
    // Applies the user-to-device transform first, then the shift. This cancels the context's own
    // transform, so the texture is neither scaled nor rotated with the drawing. With the origin at
    // device x 10.5 the shift is -10, so the centre of pixel 10 maps to 0.5, the middle of texel
    // 0.
    cairo_matrix_multiply(&toPattern, &toDevice, &fromOrigin);
    cairo_pattern_set_matrix(pattern, &toPattern);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

}  // namespace Gdiplus
