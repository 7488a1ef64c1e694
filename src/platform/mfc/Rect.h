/*
 * Extends RECT with measuring, moving, resizing and set operations, without adding data. Right and
 * bottom are exclusive, so width is right minus left. Edges are stored as given and may be
 * inverted until NormalizeRect is called; such a rectangle counts as empty. The operators are thin
 * layers over OffsetRect, IntersectRect, UnionRect and EqualRect, so a change there changes them
 * too.
 */
#pragma once
// MFC's CRect: a RECT with the geometry the shell uses.

#include <algorithm>

#include "platform/base/WinDef.h"
#include "platform/mfc/Point.h"
#include "platform/mfc/Size.h"

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {}
    // A null pointer gives (0, 0, 0, 0), which UnionRect relies on to treat a null input as empty.
    CRect(const RECT* rect) : RECT(rect ? *rect : RECT{}) {}
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds toward zero: (0, 0, 5, 3) has its centre at (2, 1).
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Inverted rectangles count as empty too. (5, 5, 5, 9) is empty but not null, as its edges are
    // not all zero.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // (0, 0, 10, 10) contains (9, 9) but not (10, 10), so rectangles sharing an edge never both
    // claim a point.
    bool PtInRect(POINT point) const {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    bool EqualRect(const RECT& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }

    void SetRect(int l, int t, int r, int b) { *static_cast<RECT*>(this) = RECT{l, t, r, b}; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* source) { *static_cast<RECT*>(this) = *source; }
    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // Each amount moves its edge outward and a negative one moves it inward. The DeflateRect
    // overloads end up here with negated amounts.
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void InflateRect(const RECT* by) { InflateRect(by->left, by->top, by->right, by->bottom); }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    // Nothing is clamped: deflating a width of 10 by 6 on both sides turns left 0, right 10 into
    // left 6, right 4, which is empty.
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(const RECT* by) { InflateRect(-by->left, -by->top, -by->right, -by->bottom); }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    void MoveToX(int x) {
        // Must come before left changes, because Width() reads the old left. Moving left 10, right
        // 30 to 5 gives right 25, then left 5.
        right = x + Width();
        left = x;
    }
    void MoveToY(int y) {
        bottom = y + Height();
        top = y;
    }
    void MoveToXY(int x, int y) {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
    void NormalizeRect() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Empty results become (0, 0, 0, 0).
    bool IntersectRect(const RECT* a, const RECT* b) {
        // The arguments are computed before anything is stored, so a or b may be this rectangle,
        // as in operator&=. Neither may be null.
        SetRect(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom));
        // Disjoint inputs give crossed edges: spans 0 to 10 and 20 to 30 yield left 20, right 10.
        // Spans that merely touch are empty as well.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    // An empty input is ignored rather than merged, so (0, 0, 0, 0) joined with (50, 50, 60, 60)
    // stays (50, 50, 60, 60) and is not stretched to the origin. False means both inputs were
    // empty.
    bool UnionRect(const RECT* a, const RECT* b) {
        const CRect first(a);
        const CRect second(b);
        if (first.IsRectEmpty()) {
            *this = second.IsRectEmpty() ? CRect() : second;
        } else if (second.IsRectEmpty()) {
            *this = first;
        } else {
            SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom));
        }
        return !IsRectEmpty();
    }

    // The pointer refers to this object, so it is valid only as long as the rectangle lives.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& other) const { return EqualRect(other); }
    bool operator!=(const RECT& other) const { return !EqualRect(other); }
    CRect& operator+=(POINT point) {
        OffsetRect(point);
        return *this;
    }
    CRect& operator-=(POINT point) {
        OffsetRect(-point.x, -point.y);
        return *this;
    }
    // The result flag is dropped; without overlap the rectangle becomes (0, 0, 0, 0).
    CRect& operator&=(const RECT& other) {
        IntersectRect(this, &other);
        return *this;
    }
    CRect& operator|=(const RECT& other) {
        UnionRect(this, &other);
        return *this;
    }
    CRect operator+(POINT point) const {
        CRect r(*this);
        r.OffsetRect(point);
        return r;
    }
    CRect operator-(POINT point) const {
        CRect r(*this);
        r.OffsetRect(-point.x, -point.y);
        return r;
    }
    CRect operator&(const RECT& other) const {
        CRect r;
        r.IntersectRect(this, &other);
        return r;
    }
    CRect operator|(const RECT& other) const {
        CRect r;
        r.UnionRect(this, &other);
        return r;
    }
};
