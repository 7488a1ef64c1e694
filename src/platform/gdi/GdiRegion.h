#pragma once
// The object behind an HRGN, and the questions the window layer asks of a
// region (a window's shape): its bounding box, whether it holds a point,
// and its rectangles.

#include <optional>
#include <vector>

#include "platform/gdi/HandleObject.h"
#include "platform/gdi/RectRegion.h"
#include "platform/gdi/WinGdi.h"

namespace platform::gdi {

class GdiRegion : public HandleObject {
public:
    GdiRegion() : HandleObject(ObjectKind::Region) {}
    explicit GdiRegion(RectRegion region) : HandleObject(ObjectKind::Region), m_region(std::move(region)) {}

    RectRegion& Region() { return m_region; }
    const RectRegion& Region() const { return m_region; }

private:
    RectRegion m_region;
};

// A copy of the region behind the handle; nothing for an invalid handle.
std::optional<RectRegion> RegionFromHandle(HRGN region);
// A new HRGN holding a copy of the region (the caller deletes it).
HRGN CreateRegionHandle(const RectRegion& region);

// Bounding box; false for an invalid handle (an empty region gives an
// empty box and true).
bool RegionBounds(HRGN region, RECT* bounds);
bool RegionContains(HRGN region, int x, int y);
// The region's rectangles, top to bottom and left to right.
std::vector<RECT> RegionRectangles(HRGN region);

}  // namespace platform::gdi
