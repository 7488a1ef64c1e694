#pragma once
// A set of pixels described as non-overlapping rectangles (right and bottom
// edges exclusive): the value type behind HRGN, device-context clips and
// GDI+ regions.

#include <vector>

#include "platform/base/WinDef.h"

typedef struct _cairo_region cairo_region_t;
typedef struct _cairo cairo_t;

namespace platform::gdi {

class RectRegion {
public:
    RectRegion();
    explicit RectRegion(const RECT& rect);
    RectRegion(const RectRegion& other);
    RectRegion(RectRegion&& other) noexcept;
    RectRegion& operator=(const RectRegion& other);
    RectRegion& operator=(RectRegion&& other) noexcept;
    ~RectRegion();

    // The rounded rectangle of CreateRoundRectRgn (corner ellipses of the
    // given width and height) and the ellipse of CreateEllipticRgn.
    static RectRegion RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                                int ellipseHeight);
    static RectRegion Ellipse(int left, int top, int right, int bottom);
    static RectRegion FromRects(const std::vector<RECT>& rects);

    bool IsEmpty() const;
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& rect) const;
    bool operator==(const RectRegion& other) const;
    std::vector<RECT> Rectangles() const;
    // The rectangles one by one, without a copy of the list.
    int RectangleCount() const;
    RECT RectangleAt(int index) const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Complexity() const;

    // mode: RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY.
    void Combine(const RectRegion& other, int mode);
    void Intersect(const RECT& rect);
    void Subtract(const RECT& rect);
    void Offset(int dx, int dy);
    void Clear();

    // Adds the rectangles to the current Cairo path (for clipping or filling).
    void AppendToPath(cairo_t* cr) const;

private:
    cairo_region_t* m_region;
};

}  // namespace platform::gdi
