/*
 * Checks how position text such as "10,20,-10,-20" is parsed into items, how those items become
 * coordinates inside a parent, and how DPI scaling rounds. The parsing tests look at the items
 * alone, while the position test sends each text through Resolve, which parses it and places the
 * four results. The DPI set by InitDpi outlives the call, so the tests that change it depend on
 * the fixture to put it back.
 */
#include "ui/toolkit/DuiPosItem.h"

#include <gtest/gtest.h>

#include <array>

#include "ui/toolkit/Dpi.h"

namespace {

class DuiPosItemTest : public ::testing::Test {
protected:
    // A DPI of 144 left behind would turn a plain 10 into 15 for the next test.
    void TearDown() override { InitDpi(96, 96); }

    // Resolves a four-item text in (0, 0, 400, 300) as a control does.
    static std::array<int, 4> Resolve(const wchar_t* text) {
        // Items 0 and 2 are measured along the width of 400, items 1 and 3 along the height of
        // 300.
        DuiPosItem items[4];
        EXPECT_EQ(ParsePosText(text, items, 4), 4);
        return {ResolvePosItem(items[0], 0, 400), ResolvePosItem(items[1], 0, 300),
                ResolvePosItem(items[2], 0, 400), ResolvePosItem(items[3], 0, 300)};
    }
};

TEST_F(DuiPosItemTest, ItemsAreReadWithTheirMarks) {
    struct Case {
        const wchar_t* text;
        int kind;
        BOOL far;
        float value;
        bool more;
    };
    // A leading minus goes into fromFarEdge and not into the value, so "-0" can still name the far
    // edge itself.
    const Case cases[] = {
        {L"10,20", DuiPosItem::Plain, FALSE, 10.0f, true},
        {L"-0", DuiPosItem::Plain, TRUE, 0.0f, false},
        {L"  -15.5,", DuiPosItem::Plain, TRUE, 15.5f, true},
        {L"|-50", DuiPosItem::Centre, TRUE, 50.0f, false},
        {L"%25,1", DuiPosItem::Percent, FALSE, 25.0f, true},
        {L"%-25", DuiPosItem::Percent, TRUE, 25.0f, false},
        {L"abc", DuiPosItem::Plain, FALSE, 0.0f, false},
        {L"123456789,5", DuiPosItem::Plain, FALSE, 123456789.0f, true},
        {L"1234567891", DuiPosItem::Plain, FALSE, 1234567891.0f, false},
        {L"007", DuiPosItem::Plain, FALSE, 7.0f, false},
        {L"5e2,", DuiPosItem::Plain, FALSE, 500.0f, true},
        {L"0x10", DuiPosItem::Plain, FALSE, 16.0f, false},
        {L"12 ,3", DuiPosItem::Plain, FALSE, 12.0f, true},
        {L"4.,3", DuiPosItem::Plain, FALSE, 4.0f, true},
        {L"", DuiPosItem::Plain, FALSE, 0.0f, false},
    };
    for (const Case& c : cases) {
        DuiPosItem item;
        LPCWSTR rest = ParsePosItem(c.text, item);
        EXPECT_EQ(item.kind, c.kind) << CString(c.text).GetString();
        EXPECT_EQ(item.fromFarEdge, c.far) << CString(c.text).GetString();
        EXPECT_FLOAT_EQ(item.value, c.value) << CString(c.text).GetString();
        // A non-null rest means a comma followed the item, even with nothing after it, as in
        // "5e2,".
        EXPECT_EQ(rest != nullptr, c.more) << CString(c.text).GetString();
    }
}

TEST_F(DuiPosItemTest, ItemCountStopsAtFour) {
    DuiPosItem items[4];
    EXPECT_EQ(ParsePosText(L"1,2,3,4,5,6", items, 4), 4);
    EXPECT_EQ(ParsePosText(L"10,10,20", items, 4), 3);
    // The empty text after the last comma counts as an item, so two numbers give 3.
    EXPECT_EQ(ParsePosText(L"10,10,", items, 4), 3);
    EXPECT_EQ(ParsePosText(L"7", items, 4), 1);
}

TEST_F(DuiPosItemTest, PositionsWithinTheParent) {
    struct Case {
        const wchar_t* text;
        int dpi;
        std::array<int, 4> rect;
    };
    // Only plain items scale with the DPI: at 144 a 10 becomes 15 and -10 becomes 400 - 15 = 385.
    // Percents and centre offsets do not, so "|-50" is 200 - 50 = 150 at 144 too.
    const Case cases[] = {
        {L"10,20,-10,-20", 96, {10, 20, 390, 280}},
        {L"10,20,-10,-20", 144, {15, 30, 385, 270}},
        {L"%25,%50,%75,%100", 96, {100, 150, 300, 300}},
        {L"%25,%50,%75,%100", 144, {100, 150, 300, 300}},
        {L"|-50,|-20,|50,|20", 144, {150, 130, 250, 170}},
        {L"%50,0,%25,-0", 96, {200, 0, 100, 300}},  // a negative width; the control empties it
        {L"%150,0,-0,-0", 96, {400, 0, 400, 300}},  // percents never pass the far edge
        {L"%-10,0,0,0", 96, {40, 0, 0, 0}},         // the "-" of a percent is ignored
        {L"%--10,0,0,0", 96, {-40, 0, 0, 0}},       // and there is no lower bound
        {L"10.9,0,0,0", 96, {10, 0, 0, 0}},         // plain values are truncated
    };
    for (const Case& c : cases) {
        InitDpi(c.dpi, c.dpi);
        EXPECT_EQ(Resolve(c.text), c.rect) << CString(c.text).GetString() << " at " << c.dpi;
    }
}

TEST_F(DuiPosItemTest, DpiScaleRounds) {
    // Different factors per axis, 1.5 across and 1.25 down, show which one each call uses.
    InitDpi(144, 120);
    int value = 10;
    EXPECT_EQ(DpiScale(value), 15);
    EXPECT_EQ(value, 15);
    // DpiScale has overwritten its argument with 15, so the next case needs a new value.
    value = 1;
    EXPECT_EQ(DpiScale(value), 2);  // 1.5 rounds up
    int x = 10;
    int y = 10;
    DpiScaleXY(x, y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 13);  // 12.5 rounds up
    InitDpi(0, 0);     // zeros take the display's values
    int dpiX = 0;
    int dpiY = 0;
    GetDpi(dpiX, dpiY);
    EXPECT_EQ(dpiX, 96);
    EXPECT_EQ(dpiY, 96);
}

}  // namespace
