// Colour scaling, rectangle placement and the small text helpers.

#include <gtest/gtest.h>

#include <climits>

#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "ui/toolkit/DuiDrawUtil.h"

namespace {

// Each channel is multiplied, cut to a whole number and reduced to its low eight bits, not clamped
// at 255. In the first case 0xC8, 0x64 and 0x32 become 300, 150 and 75, stored as 0x2C, 0x96 and
// 0x4B.
TEST(DuiDrawUtilTest, ScaleColorWrapsChannelsAndKeepsAlpha) {
    const struct {
        Gdiplus::ARGB color;
        double factor;
        Gdiplus::ARGB expected;
    } cases[] = {
        {0xFFC86432u, 1.5, 0xFF2C964Bu},                                     // 300 wraps to 44
        {0x80C86432u, 0.5, 0x80643219u},                                     // 50 * 0.5 = 25 truncated
        {0x12FFFFFFu, 0.0, 0x12000000u},  {0xFF010203u, 1e30, 0xFF000000u},  // no meaningful low bits
        {0xFF0A0A0Au, -1.0, 0xFFF6F6F6u},                                    // -10 in eight bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaleColor(c.color, c.factor), c.expected) << std::hex << c.color << " x " << c.factor;
    }
}

// Only one correction is made per axis. With bounds 0 to 100, a top of -10 and bottom of 190 move
// down by 10 and still end at 200, while 10 to 210 moves up by 110 and starts at -100.
TEST(DuiDrawUtilTest, MoveRectInsideKeepsTheSizeAndTestsTopAndLeftFirst) {
    const struct {
        RECT rect, bounds, expected;
    } cases[] = {
        {{10, 10, 60, 60}, {20, 0, 100, 100}, {20, 10, 70, 60}},
        {{50, 80, 90, 120}, {0, 0, 100, 100}, {50, 60, 90, 100}},
        {{-5, -5, 5, 5}, {0, 0, 100, 100}, {0, 0, 10, 10}},
        {{20, 20, 30, 30}, {0, 0, 100, 100}, {20, 20, 30, 30}},
        // Taller than the bounds: aligned with the top when above them,
        // with the bottom otherwise.
        {{0, -10, 10, 190}, {0, 0, 100, 100}, {0, 0, 10, 200}},
        {{0, 10, 10, 210}, {0, 0, 100, 100}, {0, -100, 10, 100}},
    };
    for (const auto& c : cases) {
        RECT rect = c.rect;
        RECT& result = MoveRectInside(rect, c.bounds);
        // The result must be the caller's own rectangle, changed in place, not a copy.
        EXPECT_EQ(&result, &rect);
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
}

TEST(DuiDrawUtilTest, PlaceAtBottomRightInsetsFromTheBoundsCorner) {
    RECT rect{5, 5, 305, 205};
    // Only the size, 300 x 200, survives from the old position. The right edge is 1920 - 24 = 1896
    // and the left 1896 - 300 = 1596; the bottom is 1040 - 50 = 990 and the top 990 - 200 = 790.
    PlaceAtBottomRight(rect, RECT{0, 0, 1920, 1040}, 24, 50);
    EXPECT_EQ(rect.left, 1596);
    EXPECT_EQ(rect.top, 790);
    EXPECT_EQ(rect.right, 1896);
    EXPECT_EQ(rect.bottom, 990);
}

TEST(DuiDrawUtilTest, FlagsNumbersAndTheUserFontFace) {
    EXPECT_TRUE(HasFlag(0x12, 0x02));
    EXPECT_FALSE(HasFlag(0x12, 0x0C));
    EXPECT_FALSE(HasFlag(0, 0xFFFFFFFFu));
    // INT_MIN has no positive counterpart in an int, so a conversion that negates first would
    // overflow here.
    EXPECT_EQ(IntToCString(INT_MIN), CString(L"-2147483648"));
    EXPECT_EQ(IntToCString(0), CString(L"0"));
    EXPECT_EQ(IntToCString(42), CString(L"42"));

    auto settings = CSingletonManager::GetInstance<CUserSetting>();
    // The settings object is shared, so the font face is kept here and put back at the end for
    // later tests.
    const CString kept = settings->m_strGeneralFont;
    EXPECT_EQ(GetUserFontFace(), kept);
    settings->m_strGeneralFont = L"標楷體";
    EXPECT_EQ(GetUserFontFace(), CString(L"標楷體"));
    settings->m_strGeneralFont = kept;
}

}  // namespace
