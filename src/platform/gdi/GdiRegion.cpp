// Regions and the DC's clip region.

#include "platform/gdi/GdiRegion.h"

#include <cairo.h>

#include "platform/gdi/DeviceContext.h"

using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::GdiBrush;
using platform::gdi::GdiRegion;
using platform::gdi::ObjectKind;
using platform::gdi::RectRegion;

namespace platform::gdi {

namespace {
// Passes the kind along with the type, so a handle to a pen or brush is not taken for a region.
// Callers test the result for null before using it.
GdiRegion* RegionObject(HRGN region) {
    return Lookup<GdiRegion>(region, ObjectKind::Region);
}
}  // namespace

std::optional<RectRegion> RegionFromHandle(HRGN region) {
    GdiRegion* object = RegionObject(region);
    if (!object)
        return std::nullopt;
    // Returned by value, so the caller's copy stays usable after the handle is deleted or its
    // region changed.
    return object->Region();
}

HRGN CreateRegionHandle(const RectRegion& region) {
    return static_cast<HRGN>(RegisterHandle(std::make_shared<GdiRegion>(region)));
}

bool RegionBounds(HRGN region, RECT* bounds) {
    GdiRegion* object = RegionObject(region);
    if (!object || !bounds)
        return false;
    *bounds = object->Region().Bounds();
    return true;
}

// An invalid handle answers false, the same as a point outside the region.
bool RegionContains(HRGN region, int x, int y) {
    GdiRegion* object = RegionObject(region);
    return object && object->Region().Contains(x, y);
}

std::vector<RECT> RegionRectangles(HRGN region) {
    GdiRegion* object = RegionObject(region);
    return object ? object->Region().Rectangles() : std::vector<RECT>{};
}

}  // namespace platform::gdi

namespace {

// The same lookup again for the global functions below: the helper inside platform::gdi is not
// among the names this file imports with using.
GdiRegion* RegionObject(HRGN region) {
    return platform::gdi::Lookup<GdiRegion>(region, ObjectKind::Region);
}

// A DC without a target gives an all-zero rectangle, so EffectiveClip then yields an empty region
// instead of an unbounded one.
RECT SurfaceBounds(const DeviceContext& dc) {
    if (!dc.Target())
        return RECT{};
    return RECT{0, 0, dc.Target()->Width(), dc.Target()->Height()};
}

// The DC's clip, or its whole surface when it has none.
RectRegion EffectiveClip(const DeviceContext& dc) {
    return dc.Current().clip ? *dc.Current().clip : RectRegion(SurfaceBounds(dc));
}

// Clip regions are kept in device coordinates, while callers pass rectangles relative to the
// viewport origin. With the origin at (10, 20), the rectangle (0, 0, 5, 5) becomes (10, 20, 15,
// 25).
RECT ToDevice(const DeviceContext& dc, int left, int top, int right, int bottom) {
    POINT origin = dc.Current().viewportOrigin;
    return RECT{left + origin.x, top + origin.y, right + origin.x, bottom + origin.y};
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Corners may come in either order: (10, 10, 0, 0) gives the same region as (0, 0, 10, 10).
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return platform::gdi::CreateRegionHandle(RectRegion(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    return platform::gdi::CreateRegionHandle(
        RectRegion::RoundRect(left, top, right, bottom, ellipseWidth, ellipseHeight));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    return platform::gdi::CreateRegionHandle(RectRegion::Ellipse(left, top, right, bottom));
}

// Replaces dest's contents and returns their complexity. Dest must already be a valid region,
// because no handle is created here. On ERROR it keeps its old contents.
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode) {
    GdiRegion* target = RegionObject(dest);
    GdiRegion* first = RegionObject(source1);
    if (!target || !first || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // RGN_COPY looks at source1 alone, so source2 is resolved only after this branch and may be
    // null here.
    if (mode == RGN_COPY) {
        target->Region() = first->Region();
        return target->Region().Complexity();
    }
    GdiRegion* second = RegionObject(source2);
    if (!second)
        return ERROR;
    // The result is built in a separate copy, so dest may be the same handle as source1 or
    // source2. Assigning to dest first would overwrite an operand that Combine still has to read.
    RectRegion result = first->Region();
    result.Combine(second->Region(), mode);
    target->Region() = std::move(result);
    return target->Region().Complexity();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    GdiRegion* object = RegionObject(region);
    if (!object)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // The object stays registered and only its contents change, so the handle remains valid.
    object->Region() = RectRegion(RECT{left, top, right, bottom});
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    GdiRegion* object = RegionObject(region);
    if (!object)
        return ERROR;
    object->Region().Offset(dx, dy);
    return object->Region().Complexity();
}

int GetRgnBox(HRGN region, LPRECT rect) {
    GdiRegion* object = RegionObject(region);
    if (!object || !rect)
        return ERROR;
    *rect = object->Region().Bounds();
    return object->Region().Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y) {
    GdiRegion* object = RegionObject(region);
    return object && object->Region().Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    GdiRegion* object = RegionObject(region);
    return object && rect && object->Region().Intersects(*rect) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    GdiRegion* first = RegionObject(a);
    GdiRegion* second = RegionObject(b);
    // ERROR is 0 in GDI, so a caller that only tests for truth reads an invalid handle as "not
    // equal".
    if (!first || !second)
        return ERROR;
    return first->Region() == second->Region() ? TRUE : FALSE;
}

namespace {

// Shared by FillRgn and FrameRgn. The region is taken in the coordinates of the DC's cairo
// context, and the handles are checked before BeginDraw, so a bad one never starts a draw.
BOOL PaintRegion(HDC hdc, const RectRegion& region, HBRUSH handle) {
    DeviceContext* dc = DcFromHandle(hdc);
    GdiBrush* brush = platform::gdi::Lookup<GdiBrush>(handle, ObjectKind::Brush);
    if (!dc || !brush)
        return FALSE;
    // A null brush is a success that draws nothing. Other brush styles are all painted as a solid
    // fill of Color().
    if (brush->IsNull())
        return TRUE;
    cairo_t* cr = dc->BeginDraw();
    if (!cr)
        return FALSE;
    region.AppendToPath(cr);
    COLORREF color = brush->Color();
    // Cairo wants channels from 0 to 1, so a byte of 51 becomes 0.2.
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
    cairo_fill(cr);
    dc->EndDraw();
    return TRUE;
}

}  // namespace

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    GdiRegion* object = RegionObject(region);
    return object ? PaintRegion(hdc, object->Region(), brush) : FALSE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    GdiRegion* object = RegionObject(region);
    if (!object || width < 0 || height < 0)
        return FALSE;
    // The frame is what the region loses when it shrinks by the frame size.
    const RectRegion& outer = object->Region();
    RectRegion inner = outer;
    // Intersecting the region with itself shifted by the frame size in four directions keeps only
    // points that far from the left, right, top and bottom edges. For a 10 by 10 square with width
    // 2 and height 1, inner is x 2 to 8 and y 1 to 9, and the difference is the border. Zero width
    // and height leave inner equal to outer, so the frame is empty.
    for (auto [dx, dy] :
         {std::pair{width, 0}, std::pair{-width, 0}, std::pair{0, height}, std::pair{0, -height}}) {
        RectRegion shifted = outer;
        shifted.Offset(dx, dy);
        inner.Combine(shifted, RGN_AND);
    }
    RectRegion frame = outer;
    frame.Combine(inner, RGN_DIFF);
    return PaintRegion(hdc, frame, brush);
}

int SelectClipRgn(HDC hdc, HRGN region) {
    return ExtSelectClipRgn(hdc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return ERROR;
    // A null region removes the clip, which makes sense for RGN_COPY only; the other modes need a
    // second operand.
    if (!region) {
        if (mode != RGN_COPY)
            return ERROR;
        dc->Current().clip.reset();
        return SIMPLEREGION;
    }
    GdiRegion* object = RegionObject(region);
    if (!object || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // The DC gets its own copy, so later changes to the region do not reach the clip. The region
    // is used in device coordinates, without the viewport shift that IntersectClipRect applies.
    // The combining modes start from the whole surface when no clip is set.
    RectRegion clip = mode == RGN_COPY ? object->Region() : EffectiveClip(*dc);
    if (mode != RGN_COPY)
        clip.Combine(object->Region(), mode);
    dc->Current().clip = std::move(clip);
    return dc->Current().clip->Complexity();
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return ERROR;
    // Even a DC without a clip ends up with an explicit one here: its surface rectangle cut down
    // to the given one.
    RectRegion clip = EffectiveClip(*dc);
    clip.Intersect(ToDevice(*dc, left, top, right, bottom));
    dc->Current().clip = std::move(clip);
    return dc->Current().clip->Complexity();
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return ERROR;
    // Starting from the surface rectangle gives Subtract something to cut from when no clip is
    // set.
    RectRegion clip = EffectiveClip(*dc);
    clip.Subtract(ToDevice(*dc, left, top, right, bottom));
    dc->Current().clip = std::move(clip);
    return dc->Current().clip->Complexity();
}

int GetClipBox(HDC hdc, LPRECT rect) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !rect)
        return ERROR;
    RectRegion visible = EffectiveClip(*dc);
    // A selected clip may reach past the surface, so it is trimmed before its bounds are taken.
    visible.Intersect(SurfaceBounds(*dc));
    RECT box = visible.Bounds();
    // Undoes ToDevice for the caller. An unclipped 200 by 100 surface with the viewport origin at
    // (10, 5) reports (-10, -5, 190, 95).
    POINT origin = dc->Current().viewportOrigin;
    *rect = RECT{box.left - origin.x, box.top - origin.y, box.right - origin.x, box.bottom - origin.y};
    return visible.Complexity();
}

// Returns 1 when the clip was copied into the region, 0 when the DC has none and the region is
// left alone, and -1 for an invalid handle. The copy stays in device coordinates, unlike the box
// from GetClipBox.
int GetClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = DcFromHandle(hdc);
    GdiRegion* object = RegionObject(region);
    if (!dc || !object)
        return -1;
    if (!dc->Current().clip)
        return 0;
    object->Region() = *dc->Current().clip;
    return 1;
}
