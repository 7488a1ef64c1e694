/*
 * Holds a pen's settings and turns them into cairo stroke state. The setters only check and store;
 * nothing reaches cairo until Apply, which reads the stored values afresh on each call. The paint
 * is either an owned brush or a plain colour, and the brush wins while there is one. A rejected
 * argument leaves its code in m_lastStatus, which later successes do not clear; GetLastStatus
 * does.
 */
#include "platform/gdiplus/Pen.h"

#include <cairo.h>

#include <cmath>

namespace Gdiplus {

// A negative width is reported but still stored; Apply treats it like zero.
Pen::Pen(const Color& color, REAL width) : m_color(color), m_width(width) {
    if (width < 0)
        SetStatus(InvalidParameter);
}

Pen::Pen(const Brush* brush, REAL width) : m_width(width) {
    if (!brush) {
        SetStatus(InvalidParameter);
        return;
    }
    m_brush.reset(brush->Clone());
    // A solid brush also hands over its colour, so GetColor can answer for a pen made from it.
    if (const auto* solid = dynamic_cast<const SolidBrush*>(brush))
        solid->GetColor(&m_color);
}

// The brush is cloned because each pen owns its own. The last status is not copied: a copy starts
// at Ok.
Pen::Pen(const Pen& other)
    : m_color(other.m_color),
      m_brush(other.m_brush ? other.m_brush->Clone() : nullptr),
      m_width(other.m_width),
      m_dashStyle(other.m_dashStyle),
      m_dashPattern(other.m_dashPattern),
      m_dashOffset(other.m_dashOffset),
      m_startCap(other.m_startCap),
      m_endCap(other.m_endCap),
      m_lineJoin(other.m_lineJoin),
      m_miterLimit(other.m_miterLimit),
      m_alignment(other.m_alignment) {}

Pen::~Pen() = default;

Status Pen::SetWidth(REAL width) {
    if (width < 0)
        return SetStatus(InvalidParameter);
    m_width = width;
    return Ok;
}

Status Pen::SetColor(const Color& color) {
    m_color = color;
    // Apply prefers a brush to m_color, so the old brush has to go for the new colour to show.
    m_brush.reset();
    return Ok;
}

Status Pen::GetColor(Color* color) const {
    if (!color)
        return SetStatus(InvalidParameter);
    *color = m_color;
    return Ok;
}

Status Pen::SetBrush(const Brush* brush) {
    if (!brush)
        return SetStatus(InvalidParameter);
    m_brush.reset(brush->Clone());
    return Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
    // The range test relies on solid being the first dash style and custom the last.
    if (style < DashStyleSolid || style > DashStyleCustom)
        return SetStatus(InvalidParameter);
    m_dashStyle = style;
    return Ok;
}

Status Pen::SetDashPattern(const REAL* pattern, INT count) {
    if (!pattern || count <= 0)
        return SetStatus(InvalidParameter);
    // All lengths are checked before any is stored, so a rejected pattern leaves the old one and
    // the style as they were.
    for (INT i = 0; i < count; ++i) {
        if (pattern[i] <= 0)
            return SetStatus(InvalidParameter);
    }
    m_dashPattern.assign(pattern, pattern + count);
    m_dashStyle = DashStyleCustom;
    return Ok;
}

Status Pen::SetDashOffset(REAL offset) {
    m_dashOffset = offset;
    return Ok;
}

Status Pen::SetDashCap(DashCap) {
    return Ok;
}

Status Pen::SetStartCap(LineCap cap) {
    m_startCap = cap;
    return Ok;
}

Status Pen::SetEndCap(LineCap cap) {
    m_endCap = cap;
    return Ok;
}

Status Pen::SetLineCap(LineCap startCap, LineCap endCap, DashCap) {
    m_startCap = startCap;
    m_endCap = endCap;
    return Ok;
}

Status Pen::SetLineJoin(LineJoin join) {
    m_lineJoin = join;
    return Ok;
}

Status Pen::SetMiterLimit(REAL limit) {
    // Limits below 1 are raised rather than rejected: 0.5 is stored as 1.
    m_miterLimit = limit < 1 ? 1 : limit;
    return Ok;
}

Status Pen::SetAlignment(PenAlignment alignment) {
    m_alignment = alignment;
    return Ok;
}

// Reading resets the status, so a second call in a row returns Ok.
Status Pen::GetLastStatus() const {
    Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

// The transform must already be set on cr, since the width of a thin pen is worked out from it.
void Pen::Apply(cairo_t* cr) const {
    if (m_brush) {
        m_brush->Apply(cr);
    } else {
        cairo_set_source_rgba(cr, m_color.GetR() / 255.0, m_color.GetG() / 255.0, m_color.GetB() / 255.0,
                              m_color.GetA() / 255.0);
    }
    double width = m_width;
    if (width <= 0) {
        // A zero-width pen is one device pixel wide whatever the transform.
        double dx = 1;
        double dy = 0;
        // Turns one device pixel along x into user units. At a scale of 2 it becomes (0.5, 0), so
        // the width is 0.5; hypot keeps the length right under rotation.
        cairo_device_to_user_distance(cr, &dx, &dy);
        width = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr, width);

    // Cairo has one cap for both ends; a round end wins, then a square one.
    auto capOf = [](LineCap cap) {
        switch (cap) {
            case LineCapRound:
            case LineCapRoundAnchor:
                return CAIRO_LINE_CAP_ROUND;
            case LineCapSquare:
            case LineCapSquareAnchor:
                return CAIRO_LINE_CAP_SQUARE;
            default:
                return CAIRO_LINE_CAP_BUTT;
        }
    };
    cairo_line_cap_t start = capOf(m_startCap);
    cairo_line_cap_t end = capOf(m_endCap);
    // A flat start with a square end gives square caps at both ends.
    cairo_line_cap_t cap =
        (start == CAIRO_LINE_CAP_ROUND || end == CAIRO_LINE_CAP_ROUND)     ? CAIRO_LINE_CAP_ROUND
        : (start == CAIRO_LINE_CAP_SQUARE || end == CAIRO_LINE_CAP_SQUARE) ? CAIRO_LINE_CAP_SQUARE
                                                                           : CAIRO_LINE_CAP_BUTT;
    cairo_set_line_cap(cr, cap);
    switch (m_lineJoin) {
        case LineJoinBevel:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
            break;
        case LineJoinRound:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            break;
        default:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            break;
    }
    cairo_set_miter_limit(cr, m_miterLimit);

    std::vector<double> dashes;
    switch (m_dashStyle) {
        case DashStyleDash:
            dashes = {3, 1};
            break;
        case DashStyleDot:
            dashes = {1, 1};
            break;
        case DashStyleDashDot:
            dashes = {3, 1, 1, 1};
            break;
        case DashStyleDashDotDot:
            dashes = {3, 1, 1, 1, 1, 1};
            break;
        case DashStyleCustom:
            dashes.assign(m_dashPattern.begin(), m_dashPattern.end());
            break;
        default:
            break;
    }
    // Dash lengths count pen widths while cairo wants user units: at width 2, {3, 1, 1, 1} becomes
    // {6, 2, 2, 2}. Using the adjusted width keeps a zero-width pen's dashes from shrinking to
    // nothing.
    for (double& dash : dashes)
        dash *= width;
    // For a solid pen the list is empty, and a count of 0 turns off any dashing left on cr.
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), m_dashOffset * width);
}

}  // namespace Gdiplus
