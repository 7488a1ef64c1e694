/*
 * Extends POINT with construction, comparison and per-coordinate arithmetic but no data of its
 * own, so converting back to POINT loses nothing.
 */
#pragma once
// MFC's CPoint: a POINT with arithmetic.

#include "platform/base/WinDef.h"

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT point) : POINT(point) {}
    // Implicit, like the POINT constructor, so a SIZE can be given where a CPoint is expected: cx
    // becomes x and cy becomes y.
    CPoint(SIZE size) : POINT{size.cx, size.cy} {}
    // A point packed in an LPARAM (x low, y high, signed).
    explicit CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}

    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void SetPoint(int x0, int y0) {
        x = x0;
        y = y0;
    }

    bool operator==(POINT other) const { return x == other.x && y == other.y; }
    bool operator!=(POINT other) const { return !(*this == other); }
    CPoint& operator+=(POINT other) {
        Offset(other);
        return *this;
    }
    // Subtracts by offsetting with the negated point: (5, 5) minus (2, 7) is (3, -2).
    CPoint& operator-=(POINT other) {
        Offset(-other.x, -other.y);
        return *this;
    }
    CPoint operator+(POINT other) const { return CPoint(x + other.x, y + other.y); }
    CPoint operator-(POINT other) const { return CPoint(x - other.x, y - other.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};
