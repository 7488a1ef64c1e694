/*
 * Keeps a region as a set of whole pixels, or as no set at all when it is infinite. Rectangles,
 * paths and handles are turned into pixels on construction, so combining, moving and hit testing
 * work on pixels alone. An unset m_pixels means everything and a set but empty one means nothing;
 * each method has to keep the two apart.
 */
#include "platform/gdiplus/Region.h"

#include <cairo.h>

#include <climits>
#include <cmath>
#include <vector>

#include "platform/gdi/GdiRegion.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Matrix.h"

using platform::gdi::RectRegion;

namespace Gdiplus {
namespace {

// Far enough to stand for "everything" when an infinite region has to be
// combined as pixels.
constexpr LONG kFar = 1 << 28;
// The sides lie 2^29 apart, so a width or height taken from this box still fits a LONG.
const RECT kEverything{-kFar, -kFar, kFar, kFar};

}  // namespace

Region::Region() = default;

Region::Region(const RectF& rect) : m_pixels(RasteriseRect(rect)) {}

Region::Region(const Rect& rect)
    : m_pixels(RectRegion(RECT{rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height})) {}

Region::Region(const GraphicsPath* path) {
    if (!path) {
        // Leaving m_pixels unset would make the failed region infinite, so it is set to empty.
        m_pixels = RectRegion();
        m_lastStatus = InvalidParameter;
        return;
    }
    m_pixels = RasterisePath(*path, nullptr);
}

Region::Region(HRGN region) {
    std::optional<RectRegion> pixels = platform::gdi::RegionFromHandle(region);
    if (!pixels) {
        m_pixels = RectRegion();
        m_lastStatus = InvalidParameter;
        return;
    }
    m_pixels = std::move(*pixels);
}

// Pixel i has its centre at i + 0.5, so the first one covered is ceil(edge - 0.5). Sides 0.5 and
// 2.5 give 0 and 2, that is columns 0 and 1: a centre on the left side counts, one on the right
// does not, and rectangles that share a side share no pixel. Clamping keeps the casts in range.
RectRegion Region::RasteriseRect(const RectF& rect) {
    double left = std::ceil(rect.X - 0.5);
    double top = std::ceil(rect.Y - 0.5);
    double right = std::ceil(rect.GetRight() - 0.5);
    double bottom = std::ceil(rect.GetBottom() - 0.5);
    auto clamp = [](double v) { return static_cast<LONG>(std::clamp<double>(v, -kFar, kFar)); };
    return RectRegion(RECT{clamp(left), clamp(top), clamp(right), clamp(bottom)});
}

RectRegion Region::RasterisePath(const GraphicsPath& path, const cairo_matrix_t* transform) {
    // Fill the path without anti-aliasing into a mask over its bounds, then
    // collect each row's runs as rectangles.
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(probe);
    if (transform)
        cairo_set_matrix(cr, transform);
    path.AppendTo(cr);
    // Cairo holds the path in device space and reports extents in user space; with the matrix
    // reset, the extents are those of the transformed path.
    cairo_identity_matrix(cr);
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
    // A path without area, such as a level line or no path at all, covers no pixels.
    if (x2 <= x1 || y2 <= y1)
        return RectRegion();
    int left = static_cast<int>(std::floor(std::max<double>(x1, -kFar)));
    int top = static_cast<int>(std::floor(std::max<double>(y1, -kFar)));
    // Extents from 0.2 to 3.6 give left 0 and width 5, one spare column included.
    int width = static_cast<int>(std::ceil(std::min<double>(x2, kFar))) - left + 1;
    int height = static_cast<int>(std::ceil(std::min<double>(y2, kFar))) - top + 1;
    // The mask takes a byte per pixel and may hold up to 2^26 of them, such as 8192 by 8192;
    // anything larger yields the empty region. The product is taken in 64 bits because it can
    // overflow an int.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1LL << 26))
        return RectRegion();

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // The shift is set before the transform so that it applies after it, moving the transformed
    // path's corner to the mask's origin.
    cairo_translate(cr, -left, -top);
    if (transform)
        cairo_transform(cr, transform);
    path.AppendTo(cr);
    cairo_set_fill_rule(
        cr, path.GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the surface's bytes are read directly.
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    std::vector<RECT> runs;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        int x = 0;
        // Bytes 0, 0, 255, 255, 0 give one run, from left + 2 up to but not including left + 4.
        // Trailing zeros leave start equal to x, and nothing is added.
        while (x < width) {
            while (x < width && row[x] == 0)
                ++x;
            int start = x;
            while (x < width && row[x] != 0)
                ++x;
            if (x > start)
                runs.push_back(RECT{left + start, top + y, left + x, top + y + 1});
        }
    }
    // The row pointers point into the mask, so it is released only after the scan.
    cairo_surface_destroy(mask);
    return RectRegion::FromRects(runs);
}

Status Region::MakeInfinite() {
    m_pixels.reset();
    return Ok;
}

Status Region::MakeEmpty() {
    m_pixels = RectRegion();
    return Ok;
}

// Works on copies of both operands, so other stays unchanged and a region can be combined with
// itself. An infinite operand is replaced by the kEverything box, except where the exact answer is
// known. Excluding a rectangle from the infinite region therefore leaves a finite one, for which
// IsInfinite is FALSE.
Status Region::Combine(const Region& other, CombineMode mode) {
    if (mode == CombineModeReplace) {
        m_pixels = other.m_pixels;
        return Ok;
    }
    RectRegion mine = m_pixels ? *m_pixels : RectRegion(kEverything);
    RectRegion theirs = other.m_pixels ? *other.m_pixels : RectRegion(kEverything);
    switch (mode) {
        case CombineModeIntersect:
            // Intersecting with everything changes nothing, and returning here keeps an infinite
            // region infinite.
            if (!other.m_pixels)
                return Ok;
            mine.Combine(theirs, RGN_AND);
            break;
        case CombineModeUnion:
            if (!m_pixels || !other.m_pixels) {
                m_pixels.reset();
                return Ok;
            }
            mine.Combine(theirs, RGN_OR);
            break;
        case CombineModeXor:
            mine.Combine(theirs, RGN_XOR);
            break;
        case CombineModeExclude:
            mine.Combine(theirs, RGN_DIFF);
            break;
        case CombineModeComplement:
            // Complement is the other region minus this one, hence the swapped operands.
            theirs.Combine(mine, RGN_DIFF);
            mine = std::move(theirs);
            break;
        default:
            return Invalid();
    }
    m_pixels = std::move(mine);
    return Ok;
}

Status Region::Translate(INT dx, INT dy) {
    if (m_pixels)
        m_pixels->Offset(dx, dy);
    return Ok;
}

// The pixels become rectangles in a path, which is transformed and rasterised again. Each call
// rounds to whole pixels, so a transform followed by its inverse need not restore the region.
Status Region::Transform(const Matrix* matrix) {
    if (!matrix || !m_pixels)
        return Ok;
    GraphicsPath outline;
    for (const RECT& r : m_pixels->Rectangles()) {
        outline.AddRectangle(RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top),
                                   static_cast<REAL>(r.right - r.left), static_cast<REAL>(r.bottom - r.top)));
    }
    // With even-odd filling, a spot covered twice would drop out.
    outline.SetFillMode(FillModeWinding);
    m_pixels = RasterisePath(outline, &matrix->Native());
    return Ok;
}

Status Region::GetBounds(RectF* bounds, const Graphics*) const {
    if (!bounds)
        return Invalid();
    RECT box = m_pixels ? m_pixels->Bounds() : kEverything;
    *bounds = RectF(static_cast<REAL>(box.left), static_cast<REAL>(box.top),
                    static_cast<REAL>(box.right - box.left), static_cast<REAL>(box.bottom - box.top));
    return Ok;
}

Status Region::GetBounds(Rect* bounds, const Graphics*) const {
    if (!bounds)
        return Invalid();
    RECT box = m_pixels ? m_pixels->Bounds() : kEverything;
    *bounds = Rect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    return Ok;
}

HRGN Region::GetHRGN(const Graphics*) const {
    if (!m_pixels)
        return nullptr;
    return platform::gdi::CreateRegionHandle(*m_pixels);
}

BOOL Region::IsEmpty(const Graphics*) const {
    return m_pixels && m_pixels->IsEmpty() ? TRUE : FALSE;
}

BOOL Region::IsInfinite(const Graphics*) const {
    return m_pixels ? FALSE : TRUE;
}

BOOL Region::IsVisible(INT x, INT y, const Graphics*) const {
    return !m_pixels || m_pixels->Contains(x, y) ? TRUE : FALSE;
}

BOOL Region::IsVisible(REAL x, REAL y, const Graphics* graphics) const {
    // Floor rather than a plain cast, which would round towards zero: -0.5 belongs to pixel -1,
    // not 0.
    return IsVisible(static_cast<INT>(std::floor(x)), static_cast<INT>(std::floor(y)), graphics);
}

BOOL Region::Equals(const Region* region, const Graphics*) const {
    if (!region)
        return FALSE;
    // Infinite equals only infinite, never a finite region as large as kEverything.
    if (!m_pixels || !region->m_pixels)
        return !m_pixels && !region->m_pixels ? TRUE : FALSE;
    return *m_pixels == *region->m_pixels ? TRUE : FALSE;
}

Status Region::GetLastStatus() const {
    Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

}  // namespace Gdiplus
