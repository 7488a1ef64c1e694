/*
 * Wraps a Cairo region as a value type that owns its handle. Rectangles enter through ToCairo,
 * which turns edges into origin and extent, and come back out as edges by adding the extent to the
 * origin. Rounded shapes are first cut into rows one pixel high and then gathered by FromRects.
 * Each object holds a region of its own at all times, even after being moved from or cleared, so
 * the methods use m_region without checking it for null.
 */
#include "platform/gdi/RectRegion.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gdi/WinGdi.h"

namespace platform::gdi {
namespace {

cairo_rectangle_int_t ToCairo(const RECT& rect) {
    cairo_rectangle_int_t r;
    r.x = rect.left;
    r.y = rect.top;
    // Clamping turns an inverted rectangle into one of zero extent, so Cairo is never given a
    // negative width or height.
    r.width = std::max<int>(0, rect.right - rect.left);
    r.height = std::max<int>(0, rect.bottom - rect.top);
    return r;
}

// Row spans of a shape with elliptical corners: for each row, how far the
// corner ellipse pushes the left and right edges in.
RectRegion RoundedRows(int left, int top, int right, int bottom, double rx, double ry) {
    // Corners may come in either order. The swaps must precede the reserve below, where a negative
    // height would turn into a huge unsigned size.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    std::vector<RECT> rows;
    rows.reserve(static_cast<std::size_t>(bottom - top));
    const double width = right - left;
    const double height = bottom - top;
    // Corner radii stop at half the shape, so opposite corners meet in the middle and do not
    // overlap.
    rx = std::min(rx, width / 2);
    ry = std::min(ry, height / 2);
    for (int y = top; y < bottom; ++y) {
        // Each row is sampled at its pixel centre. dy is how far that centre lies into a corner
        // band, and stays 0 in the straight middle part, where the row keeps its full width.
        double centre = y + 0.5;
        double dy = 0;
        if (centre < top + ry) {
            dy = top + ry - centre;
        } else if (centre > bottom - ry) {
            dy = centre - (bottom - ry);
        }
        double inset = 0;
        if (dy > 0 && ry > 0) {
            double t = std::min(1.0, dy / ry);
            // Solves the ellipse equation for the row. For a 4 by 4 ellipse both radii are 2: row
            // 0 has dy 1.5 and t 0.75, so the inset is about 0.68, rounds to 1 and leaves columns
            // 1 to 3. Row 1 has t 0.25, an inset of about 0.06, and keeps 0 to 4.
            inset = rx - rx * std::sqrt(1 - t * t);
        }
        int l = left + static_cast<int>(std::lround(inset));
        int r = right - static_cast<int>(std::lround(inset));
        // Rounding can use up a narrow row: at the tip of a tall ellipse 2 pixels wide both sides
        // move in by 1, leaving nothing to add.
        if (r > l)
            rows.push_back(RECT{l, y, r, y + 1});
    }
    return RectRegion::FromRects(rows);
}

}  // namespace

RectRegion::RectRegion() : m_region(cairo_region_create()) {}

RectRegion::RectRegion(const RECT& rect) {
    cairo_rectangle_int_t r = ToCairo(rect);
    m_region = cairo_region_create_rectangle(&r);
}

RectRegion::RectRegion(const RectRegion& other) : m_region(cairo_region_copy(other.m_region)) {}

RectRegion::RectRegion(RectRegion&& other) noexcept : m_region(other.m_region) {
    // The source gets a fresh empty region, so it stays usable and its destructor does not release
    // the handle taken here.
    other.m_region = cairo_region_create();
}

RectRegion& RectRegion::operator=(const RectRegion& other) {
    if (this != &other) {
        cairo_region_t* copy = cairo_region_copy(other.m_region);
        cairo_region_destroy(m_region);
        m_region = copy;
    }
    return *this;
}

RectRegion& RectRegion::operator=(RectRegion&& other) noexcept {
    // Swapping hands the old region to other, whose destructor releases it later; until then other
    // holds this object's former contents. Moving an object onto itself changes nothing.
    std::swap(m_region, other.m_region);
    return *this;
}

RectRegion::~RectRegion() {
    cairo_region_destroy(m_region);
}

RectRegion RectRegion::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                                 int ellipseHeight) {
    // The arguments are full ellipse diameters, so they are halved into radii; the sign is
    // ignored. A zero height leaves square corners, because no row then falls into a corner band.
    return RoundedRows(left, top, right, bottom, std::abs(ellipseWidth) / 2.0, std::abs(ellipseHeight) / 2.0);
}

RectRegion RectRegion::Ellipse(int left, int top, int right, int bottom) {
    return RoundedRows(left, top, right, bottom, std::abs(right - left) / 2.0, std::abs(bottom - top) / 2.0);
}

RectRegion RectRegion::FromRects(const std::vector<RECT>& rects) {
    std::vector<cairo_rectangle_int_t> converted;
    converted.reserve(rects.size());
    for (const RECT& rect : rects) {
        // Empty and inverted rectangles are dropped here. The others may overlap, as Cairo builds
        // their union.
        if (rect.right > rect.left && rect.bottom > rect.top)
            converted.push_back(ToCairo(rect));
    }
    RectRegion region;
    // The default constructor has already created a region, which must be released before its
    // handle is overwritten or it would leak.
    cairo_region_destroy(region.m_region);
    region.m_region = cairo_region_create_rectangles(converted.data(), static_cast<int>(converted.size()));
    return region;
}

bool RectRegion::IsEmpty() const {
    return cairo_region_is_empty(m_region);
}

RECT RectRegion::Bounds() const {
    // An empty region answers an all-zero rectangle, wherever its area used to be.
    if (IsEmpty())
        return RECT{};
    cairo_rectangle_int_t r;
    cairo_region_get_extents(m_region, &r);
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

bool RectRegion::Contains(int x, int y) const {
    return cairo_region_contains_point(m_region, x, y);
}

bool RectRegion::Intersects(const RECT& rect) const {
    cairo_rectangle_int_t r = ToCairo(rect);
    // A rectangle without area touches nothing, so it is answered before Cairo is asked. Below,
    // partial and full overlap both count as a hit.
    if (r.width == 0 || r.height == 0)
        return false;
    return cairo_region_contains_rectangle(m_region, &r) != CAIRO_REGION_OVERLAP_OUT;
}

bool RectRegion::operator==(const RectRegion& other) const {
    return cairo_region_equal(m_region, other.m_region);
}

std::vector<RECT> RectRegion::Rectangles() const {
    int count = cairo_region_num_rectangles(m_region);
    std::vector<RECT> rects;
    rects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(m_region, i, &r);
        rects.push_back(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
    }
    return rects;
}

int RectRegion::RectangleCount() const {
    return cairo_region_num_rectangles(m_region);
}

// The index must lie from 0 to RectangleCount() - 1, and any change to the region can renumber the
// rectangles.
RECT RectRegion::RectangleAt(int index) const {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(m_region, index, &r);
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

int RectRegion::Complexity() const {
    int count = cairo_region_num_rectangles(m_region);
    // Counts rectangles, not separate areas: an L shape is one connected area but needs two
    // rectangles, so it is COMPLEXREGION.
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The result replaces this region and other is left as it is. RGN_DIFF keeps what is here but not
// in other, so the order of operands matters there. An unknown mode changes nothing.
void RectRegion::Combine(const RectRegion& other, int mode) {
    switch (mode) {
        case RGN_AND:
            cairo_region_intersect(m_region, other.m_region);
            break;
        case RGN_OR:
            cairo_region_union(m_region, other.m_region);
            break;
        case RGN_XOR:
            cairo_region_xor(m_region, other.m_region);
            break;
        case RGN_DIFF:
            cairo_region_subtract(m_region, other.m_region);
            break;
        case RGN_COPY:
            *this = other;
            break;
        default:
            break;
    }
}

void RectRegion::Intersect(const RECT& rect) {
    cairo_rectangle_int_t r = ToCairo(rect);
    cairo_region_intersect_rectangle(m_region, &r);
}

void RectRegion::Subtract(const RECT& rect) {
    cairo_rectangle_int_t r = ToCairo(rect);
    cairo_region_subtract_rectangle(m_region, &r);
}

void RectRegion::Offset(int dx, int dy) {
    cairo_region_translate(m_region, dx, dy);
}

void RectRegion::Clear() {
    // The old region is released and an empty one takes its place at once, keeping m_region valid
    // for every later call.
    cairo_region_destroy(m_region);
    m_region = cairo_region_create();
}

void RectRegion::AppendToPath(cairo_t* cr) const {
    int count = cairo_region_num_rectangles(m_region);
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(m_region, i, &r);
        // Each rectangle is added to whatever path cr already holds, in its current user space, so
        // a transform set on cr applies to the region too. An empty region adds nothing.
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
}

}  // namespace platform::gdi
