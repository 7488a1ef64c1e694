// CRect, CPoint and CSize arithmetic, and the Win32 rectangle helpers.
#include <gtest/gtest.h>

#include "platform/mfc/Rect.h"
#include "platform/window/WinRect.h"

namespace {

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(RectTest, SizesCornersAndContainment) {
    const CRect rect(10, 20, 110, 70);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 50);
    EXPECT_EQ(rect.CenterPoint(), CPoint(60, 45));
    EXPECT_EQ(rect.Size(), CSize(100, 50));
    EXPECT_TRUE(rect.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(rect.PtInRect(CPoint(110, 20)));  // right and bottom edges are outside
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_TRUE(CRect().IsRectNull());
}

TEST(RectTest, IntersectionUnionAndOffsets) {
    struct Case {
        RECT a;
        RECT b;
        RECT intersection;
        RECT unionRect;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, {0, 0, 30, 30}},
        {{0, 0, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 10, 10}},  // an empty side adds nothing
    };
    for (const Case& c : cases) {
        CRect both;
        both.IntersectRect(&c.a, &c.b);
        EXPECT_TRUE(Same(both, c.intersection));
        EXPECT_TRUE(Same(CRect(c.a) | c.b, c.unionRect));
        RECT viaWin32;
        IntersectRect(&viaWin32, &c.a, &c.b);
        EXPECT_TRUE(Same(viaWin32, c.intersection));
        UnionRect(&viaWin32, &c.a, &c.b);
        EXPECT_TRUE(Same(viaWin32, c.unionRect));
    }
    CRect moved(0, 0, 10, 10);
    moved.OffsetRect(5, -5);
    moved.InflateRect(1, 2);
    EXPECT_TRUE(Same(moved, RECT{4, -7, 16, 7}));
    moved.DeflateRect(1, 2, 3, 4);
    EXPECT_TRUE(Same(moved, RECT{5, -5, 13, 3}));
    moved.MoveToXY(0, 0);
    EXPECT_TRUE(Same(moved, RECT{0, 0, 8, 8}));
    CRect flipped(10, 10, 0, 0);
    flipped.NormalizeRect();
    EXPECT_TRUE(Same(flipped, RECT{0, 0, 10, 10}));
    EXPECT_EQ(CPoint(1, 2) + CPoint(3, 4), CPoint(4, 6));
    EXPECT_EQ(-CSize(2, 3), CSize(-2, -3));
    EXPECT_EQ(CPoint(MAKELPARAM(static_cast<WORD>(-5), 7)), CPoint(-5, 7));
}

}  // namespace
