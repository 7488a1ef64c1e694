#pragma once
// Gdiplus::Region: an area of whole pixels (shapes are rasterised at pixel
// centres) or the infinite region. Paths and rectangles combine with it by
// the CombineMode operations.

#include <cairo.h>

#include <optional>

#include "platform/gdi/RectRegion.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Graphics;
class GraphicsPath;
class Matrix;

class Region {
public:
    Region();  // infinite
    explicit Region(const RectF& rect);
    explicit Region(const Rect& rect);
    explicit Region(const GraphicsPath* path);
    explicit Region(HRGN region);
    explicit Region(platform::gdi::RectRegion pixels) : m_pixels(std::move(pixels)) {}
    Region(const Region& other) = default;
    Region& operator=(const Region& other) = default;

    static Region* FromHRGN(HRGN region) { return new Region(region); }
    Region* Clone() const { return new Region(*this); }

    Status MakeInfinite();
    Status MakeEmpty();
    Status Intersect(const RectF& rect) { return Combine(Region(rect), CombineModeIntersect); }
    Status Intersect(const Rect& rect) { return Combine(Region(rect), CombineModeIntersect); }
    Status Intersect(const GraphicsPath* path) { return Combine(Region(path), CombineModeIntersect); }
    Status Intersect(const Region* region) {
        return region ? Combine(*region, CombineModeIntersect) : Invalid();
    }
    Status Union(const RectF& rect) { return Combine(Region(rect), CombineModeUnion); }
    Status Union(const Rect& rect) { return Combine(Region(rect), CombineModeUnion); }
    Status Union(const GraphicsPath* path) { return Combine(Region(path), CombineModeUnion); }
    Status Union(const Region* region) { return region ? Combine(*region, CombineModeUnion) : Invalid(); }
    Status Xor(const RectF& rect) { return Combine(Region(rect), CombineModeXor); }
    Status Xor(const Region* region) { return region ? Combine(*region, CombineModeXor) : Invalid(); }
    Status Exclude(const RectF& rect) { return Combine(Region(rect), CombineModeExclude); }
    Status Exclude(const Rect& rect) { return Combine(Region(rect), CombineModeExclude); }
    Status Exclude(const GraphicsPath* path) { return Combine(Region(path), CombineModeExclude); }
    Status Exclude(const Region* region) { return region ? Combine(*region, CombineModeExclude) : Invalid(); }
    Status Complement(const Region* region) {
        return region ? Combine(*region, CombineModeComplement) : Invalid();
    }
    Status Translate(INT dx, INT dy);
    Status Transform(const Matrix* matrix);

    Status GetBounds(RectF* bounds, const Graphics* graphics = nullptr) const;
    Status GetBounds(Rect* bounds, const Graphics* graphics = nullptr) const;
    // An HRGN copy the caller deletes; null for the infinite region.
    HRGN GetHRGN(const Graphics* graphics = nullptr) const;
    BOOL IsEmpty(const Graphics* graphics = nullptr) const;
    BOOL IsInfinite(const Graphics* graphics = nullptr) const;
    BOOL IsVisible(INT x, INT y, const Graphics* graphics = nullptr) const;
    BOOL IsVisible(const Point& point, const Graphics* graphics = nullptr) const {
        return IsVisible(point.X, point.Y, graphics);
    }
    BOOL IsVisible(REAL x, REAL y, const Graphics* graphics = nullptr) const;
    BOOL Equals(const Region* region, const Graphics* graphics = nullptr) const;
    Status GetLastStatus() const;

    // Combines with another region by mode (replace, intersect, union, xor,
    // exclude, complement).
    Status Combine(const Region& other, CombineMode mode);
    // The pixels; nothing for the infinite region.
    const std::optional<platform::gdi::RectRegion>& Pixels() const { return m_pixels; }
    // Pixels of a rectangle (the pixels whose centres it covers).
    static platform::gdi::RectRegion RasteriseRect(const RectF& rect);
    // Pixels of a path filled by its fill mode, after an optional transform.
    static platform::gdi::RectRegion RasterisePath(const GraphicsPath& path, const cairo_matrix_t* transform);

private:
    Status Invalid() const {
        m_lastStatus = InvalidParameter;
        return InvalidParameter;
    }

    std::optional<platform::gdi::RectRegion> m_pixels;  // nothing: infinite
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
