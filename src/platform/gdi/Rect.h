/*
 * Does integer rectangle arithmetic in two layers. The free functions take pointers, write their
 * result through the first argument and answer FALSE when a pointer they need is null; only
 * IsRectEmpty treats null as a yes. The classes derive from the plain structs and add no data, so
 * an object can be handed straight to those functions. CRect forwards most of its work to them
 * with a leading ::, because its own methods of the same names would otherwise be found first. An
 * inverted rectangle is stored as given and counts as empty until NormalizeRect puts its edges in
 * order.
 */
#pragma once
// The rectangle helpers of user32 (SetRect, OffsetRect, IntersectRect, ...)
// and the MFC value classes CPoint, CSize and CRect built on POINT, SIZE and
// RECT. Rectangles exclude their right and bottom edges.

#include <algorithm>

#include "platform/base/WinDef.h"

inline BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}
inline BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}
inline BOOL CopyRect(LPRECT target, const RECT* source) {
    if (!target || !source)
        return FALSE;
    *target = *source;
    return TRUE;
}
inline BOOL IsRectEmpty(const RECT* rect) {
    // Inverted edges count as empty as well as zero extent: left 10 and right 4 answers TRUE. A
    // null pointer is also empty, which spares callers a separate check.
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}
inline BOOL PtInRect(const RECT* rect, POINT point) {
    // The left and top edges are inside, the right and bottom ones outside: for a rectangle from 0
    // to 10, x = 0 hits and x = 10 misses. Two rectangles sharing an edge therefore never both
    // claim a point, and an empty or inverted one holds none.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}
inline BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}
// Each side moves by the full amount, so the width grows by twice dx. Negative amounts shrink, and
// nothing stops the edges from crossing: 10 to 20 shrunk by 6 gives left 16 and right 14, which
// IsRectEmpty reports as empty.
inline BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}
// An empty intersection leaves the target all zero and answers FALSE.
inline BOOL IntersectRect(LPRECT target, const RECT* a, const RECT* b) {
    if (!target || !a || !b)
        return FALSE;
    // The result is built in a local first, so target may be the same object as a or b; CRect's &=
    // relies on this. Rectangles that only touch, such as 0 to 10 and 10 to 20, give left 10 and
    // right 10 and so count as empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *target = RECT{};
        return FALSE;
    }
    *target = r;
    return TRUE;
}
// Empty rectangles do not count; the union of two empty ones is all zero.
inline BOOL UnionRect(LPRECT target, const RECT* a, const RECT* b) {
    if (!target || !a || !b)
        return FALSE;
    // An empty operand is left out because its coordinates would still stretch the bounds: an
    // empty rectangle at (0, 0) joined with 50 to 60 would otherwise give 0 to 60. Target may
    // alias either operand, since each value is worked out before it is stored.
    if (IsRectEmpty(a)) {
        *target = IsRectEmpty(b) ? RECT{} : *b;
    } else if (IsRectEmpty(b)) {
        *target = *a;
    } else {
        *target = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                       std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(target) ? FALSE : TRUE;
}
inline BOOL EqualRect(const RECT* a, const RECT* b) {
    // Compares the edges exactly, so two empty rectangles at different places are unequal. A null
    // on either side answers FALSE, even when both are null.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE size) : SIZE(size) {}

    bool operator==(const SIZE& other) const { return cx == other.cx && cy == other.cy; }
    bool operator!=(const SIZE& other) const { return !(*this == other); }
    CSize operator+(SIZE other) const { return CSize(cx + other.cx, cy + other.cy); }
    CSize operator-(SIZE other) const { return CSize(cx - other.cx, cy - other.cy); }
};

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT point) : POINT(point) {}
    // A point packed in an LPARAM (low word x, high word y, both signed).
    explicit CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}

    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void SetPoint(int x0, int y0) {
        x = x0;
        y = y0;
    }
    bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
    bool operator!=(const POINT& other) const { return !(*this == other); }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    // The operand's type picks the meaning: taking away a SIZE gives a moved point, while taking
    // away a POINT gives the distance between the two as a CSize.
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator+(POINT other) const { return CPoint(x + other.x, y + other.y); }
    CSize operator-(POINT other) const { return CSize(x - other.x, y - other.y); }
    CPoint& operator+=(SIZE size) {
        Offset(size.cx, size.cy);
        return *this;
    }
    CPoint& operator-=(SIZE size) {
        Offset(-size.cx, -size.cy);
        return *this;
    }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {}
    // A null pointer gives an all-zero rectangle instead of being dereferenced.
    CRect(const RECT* rect) : RECT(rect ? *rect : RECT{}) {}
    // The second argument's type decides how it is read: a SIZE is added to the corner, while a
    // POINT in the next constructor is taken as the exclusive bottom right corner itself.
    CRect(POINT point, SIZE size) : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction toward zero: 0 to 5 gives 2, and -3 to 0 gives -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return ::IsRectEmpty(this) != FALSE; }
    // Stricter than IsRectEmpty: a rectangle with all four edges at 5 is empty but not null.
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(POINT point) const { return ::PtInRect(this, point) != FALSE; }
    bool EqualRect(const RECT* other) const { return ::EqualRect(this, other) != FALSE; }

    // Both conversions return the object's own address, so a function given the LPRECT writes
    // directly into this rectangle.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    void SetRect(int l, int t, int r, int b) { *static_cast<RECT*>(this) = RECT{l, t, r, b}; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* source) { ::CopyRect(this, source); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT point) { ::OffsetRect(this, point.x, point.y); }
    void OffsetRect(SIZE size) { ::OffsetRect(this, size.cx, size.cy); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    // Negates each side and reuses the four-sided InflateRect; as there, sides that move too far
    // cross over and are not clamped.
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }
    // Swaps each axis on its own, so (20, 5, 10, 8) becomes (10, 5, 20, 8). Needed before hit
    // tests or intersections on a rectangle whose corners may come in any order, as those treat
    // inverted edges as empty.
    void NormalizeRect() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    void MoveToX(int x) {
        // The right edge must be set first, because Width() still reads the old left. Moving 10 to
        // 30 to x = 50 gives right 70, then left 50; the other order would change the width.
        // MoveToY depends on the same order.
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

    bool operator==(const RECT& other) const { return EqualRect(&other); }
    bool operator!=(const RECT& other) const { return !EqualRect(&other); }
    CRect& operator+=(POINT point) {
        OffsetRect(point);
        return *this;
    }
    CRect& operator-=(POINT point) {
        OffsetRect(-point.x, -point.y);
        return *this;
    }
    // Leaves this rectangle all zero when the two do not overlap.
    CRect& operator&=(const RECT& other) {
        ::IntersectRect(this, this, &other);
        return *this;
    }
    CRect& operator|=(const RECT& other) {
        ::UnionRect(this, this, &other);
        return *this;
    }
    CRect operator+(POINT point) const {
        CRect moved(*this);
        moved.OffsetRect(point);
        return moved;
    }
    CRect operator-(POINT point) const {
        CRect moved(*this);
        moved.OffsetRect(-point.x, -point.y);
        return moved;
    }
    CRect operator&(const RECT& other) const {
        CRect result;
        ::IntersectRect(&result, this, &other);
        return result;
    }
    CRect operator|(const RECT& other) const {
        CRect result;
        ::UnionRect(&result, this, &other);
        return result;
    }
};
