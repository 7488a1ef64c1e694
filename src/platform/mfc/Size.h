/*
 * Adds construction, comparison and per-component arithmetic to SIZE; the operators take a plain
 * SIZE, so a SIZE or a CSize can stand on the right.
 */
#pragma once
// MFC's CSize: a SIZE with arithmetic.

#include "platform/base/WinDef.h"

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    CSize(SIZE size) : SIZE(size) {}
    // Takes x as the width and y as the height: the offset (3, 5) becomes cx 3, cy 5.
    CSize(POINT point) : SIZE{point.x, point.y} {}

    void SetSize(int cx0, int cy0) {
        cx = cx0;
        cy = cy0;
    }
    bool operator==(SIZE other) const { return cx == other.cx && cy == other.cy; }
    bool operator!=(SIZE other) const { return !(*this == other); }
    CSize& operator+=(SIZE other) {
        cx += other.cx;
        cy += other.cy;
        return *this;
    }
    CSize& operator-=(SIZE other) {
        cx -= other.cx;
        cy -= other.cy;
        return *this;
    }
    CSize operator+(SIZE other) const { return CSize(cx + other.cx, cy + other.cy); }
    CSize operator-(SIZE other) const { return CSize(cx - other.cx, cy - other.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};
