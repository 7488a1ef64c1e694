// Scroll bar geometry and range arithmetic: page, thumb and active flag for
// bar sizes and ranges, position clamping of row steps and thumb moves, the
// attributes, arrow images and arrow placement, and the factory tags.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Exercises the two scroll bars without a window, by calling their setters and step methods
// directly and comparing plain numbers. A bar is built under an owner that stands in for the
// parent: notifications land in one list and pushed scroll offsets in another, so a test can tell
// which of the two a call caused. Most tests run a table of cases with a fresh owner and bar per
// row, so no position or notification carries over. Size has to be set before the range, because
// the automatic page depends on both.
struct Reported {
    UINT id;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The parent of a bar: records the events and the offsets the bar pushes.
class ScrollOwner : public CControlBase {
public:
    ScrollOwner() : CControlBase(nullptr, nullptr) {}
    LRESULT OnMessage(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override {
        reported.push_back({id, message, wParam, lParam});
        return 0;
    }
    // Offsets arrive here separately from the notifications in reported. The tests clear only
    // reported, so after a first position has been set this list has a last element to read.
    void SyncScrollOffset(int position) override { offsets.push_back(position); }
    std::vector<UINT> Messages() const {
        std::vector<UINT> list;
        for (const Reported& r : reported) {
            list.push_back(r.message);
        }
        return list;
    }

    std::vector<Reported> reported;
    std::vector<int> offsets;
};

// A vertical bar of the given height under an owner, its maximum set the
// way owners set it.
CDuiScrollVertical* MakeBar(ScrollOwner& owner, int height, int maximum, int arrow = 0) {
    // The bar starts with no height and gets its real size below. It is handed to the owner as a
    // raw pointer, and the tests never delete it.
    auto* bar = new CDuiScrollVertical(nullptr, &owner, 1, CRect(0, 0, 12, 0));
    owner.AddControl(bar);
    bar->SetArrowLength(arrow);
    bar->SetRect(0, 0, 12, height);
    // The range comes last because this setter computes the automatic page from the height as it
    // is now. Called before SetRect, it would work with a height of 0.
    bar->SetScrollMaxRange(maximum);
    return bar;
}

// Controls read the toolkit object (their default font); each test leaves
// none behind.
class DuiScrollTest : public ::testing::Test {
protected:
    // Runs after the test body has ended, so owners and bars held as locals there are already
    // destroyed when the toolkit object goes.
    void TearDown() override { DuiSystem::Release(); }
};

// The automatic page is the larger of bar height and a tenth of the maximum, and a bar is active
// only while its page is below the maximum. The thumb length is track x page / maximum, raised to
// a minimum of 100 where the track leaves room for that.
TEST_F(DuiScrollTest, PageThumbAndActiveFlagFollowBarSizeAndRange) {
    struct Case {
        int height, maximum, arrow;
        int page;
        bool active;
        int thumbTop, thumbLength;
    };
    // Row 300/400 gives 300 x 300 / 400 = 225. With 14-pixel arrows the track is 300 - 28 = 272,
    // so the thumb is 272 x 300 / 400 = 204 and starts below the first arrow. Row 300/10000 would
    // give 30 and is raised to 100.
    const Case cases[] = {
        {300, 400, 0, 300, true, 0, 225},   // page = bar height
        {400, 400, 0, 400, false, 0, 400},  // page not below the maximum: inactive
        {600, 400, 0, 600, false, 0, 900},
        {300, 10000, 0, 1000, true, 0, 100},  // page = maximum / 10; thumb held at the minimum
        {90, 10000, 0, 1000, true, 0, 40},    // minimum cut to track - 50
        {60, 10000, 0, 1000, true, 0, 15},    // and never below 15
        {300, 400, 14, 300, true, 14, 204},   // arrows shorten the track
        {300, 0, 0, 300, false, 0, 300},      // no range: inactive, thumb fills the track
    };
    for (const Case& c : cases) {
        ScrollOwner owner;
        CDuiScrollVertical* bar = MakeBar(owner, c.height, c.maximum, c.arrow);
        const std::string label = std::to_string(c.height) + "/" + std::to_string(c.maximum);
        EXPECT_EQ(bar->GetScrollPageRange(), c.page) << label;
        EXPECT_EQ(bar->IsScrollActive() != FALSE, c.active) << label;
        EXPECT_EQ(bar->GetThumbRect(), CRect(0, c.thumbTop, 12, c.thumbTop + c.thumbLength)) << label;
    }
}

// The thumb top is arrow length + travel x position / maximum, with the fraction dropped: position
// 333 gives 10 + 180 x 333 / 1000 = 10 + 59 = 69. A negative position leaves the thumb at the
// start of the track.
TEST_F(DuiScrollTest, ThumbFollowsThePositionInsideTheTrack) {
    // 300 high, arrows 10, maximum 1000: thumb 100 (the minimum), travel 180.
    struct Case {
        int position, thumbTop;
    };
    const Case cases[] = {
        {0, 10},   {500, 100},  {1000, 190},
        {333, 69}, {2000, 285},  // set unclamped: the thumb stops A / 2 short of the far arrow
        {-100, 10}};
    for (const Case& c : cases) {
        ScrollOwner owner;
        CDuiScrollVertical* bar = MakeBar(owner, 300, 1000, 10);
        // The setter stores the position as given, even outside the range; only the thumb's place
        // is limited. Callers that need a position within the range get it from ScrollRows or
        // MoveScrollThumb, which clamp.
        EXPECT_EQ(bar->SetScrollCurrentPos(c.position), 1);
        EXPECT_EQ(bar->GetScrollCurrentPos(), c.position);
        EXPECT_EQ(bar->GetThumbRect().top, c.thumbTop) << c.position;
        EXPECT_EQ(bar->GetThumbRect().Height(), 100) << c.position;
        ASSERT_FALSE(owner.offsets.empty());
        EXPECT_EQ(owner.offsets.back(), c.position) << "the parent follows the position";
    }
}

TEST_F(DuiScrollTest, HorizontalBarLaysTheThumbAlongXWithoutInset) {
    ScrollOwner owner;
    auto* bar = new CDuiScrollHorizontal(nullptr, &owner, 2, CRect(20, 100, 320, 112));
    owner.AddControl(bar);
    bar->SetScrollMaxRange(1000);
    bar->SetScrollCurrentPos(500);
    // The thumb is 100 long, which leaves 200 of the 300 pixels as travel. Position 500 of 1000
    // puts it 100 pixels in, at x 20 + 100 = 120, and it keeps the full height of the bar.
    EXPECT_EQ(bar->GetThumbRect(), CRect(120, 100, 220, 112));

    auto* vertical = MakeBar(owner, 300, 400);
    vertical->SetTrackInset(4);
    vertical->SetMinThumbLength(20);
    vertical->SetScrollMaxRange(10000);
    // The inset is taken off both sides, so a width of 12 leaves x 4 to 8. The page is 1000, and
    // 300 x 1000 / 10000 = 30 is above the lowered minimum of 20, so the proportional length
    // stands.
    EXPECT_EQ(vertical->GetThumbRect(), CRect(4, 0, 8, 30));
}

// A row is 40 units unless set otherwise. The result tells whether the position changed, while the
// end notification tells that the step wanted to go further: from 380 one row aims at 420, stops
// at 400 and reports 2; from 20 one row back aims at -20, stops at 0 and reports 1.
TEST_F(DuiScrollTest, RowStepsClampToTheRangeAndReportOvershoot) {
    struct Case {
        int start, count;
        int position;
        bool changed;
        LPARAM end;  // lParam of MSG_SCROLL_END, 0 for none
    };
    const Case cases[] = {
        {0, 1, 40, true, 0},    {360, 1, 400, true, 0},  // landing exactly on the end reports nothing
        {380, 1, 400, true, 2}, {400, 1, 400, false, 2}, {20, -1, 0, true, 1},   {40, -1, 0, true, 0},
        {0, -1, 0, false, 1},   {50, 3, 170, true, 0},   {400, -12, 0, true, 1},
    };
    for (const Case& c : cases) {
        ScrollOwner owner;
        CDuiScrollVertical* bar = MakeBar(owner, 300, 400);
        bar->SetScrollCurrentPos(c.start);
        // Drops whatever the setup reported, so that the counts below belong to the row step
        // alone.
        owner.reported.clear();
        const std::string label = std::to_string(c.start) + "+" + std::to_string(c.count);
        EXPECT_EQ(bar->ScrollRows(c.count), c.changed) << label;
        EXPECT_EQ(bar->GetScrollCurrentPos(), c.position) << label;
        // This holds for steps that change nothing too, because the offset pushed for the start
        // position is still the last one in the list.
        EXPECT_EQ(owner.offsets.back(), c.position) << label;
        if (c.end == 0) {
            // Row steps that stay inside the range send no notification, not even when the
            // position changed. That differs from thumb moves, which report the new position.
            EXPECT_TRUE(owner.reported.empty()) << label;
        } else {
            ASSERT_EQ(owner.reported.size(), 1u) << label;
            EXPECT_EQ(owner.reported[0].message, MSG_SCROLL_END);
            EXPECT_EQ(owner.reported[0].lParam, c.end) << label;
        }
    }
}

// MoveScrollThumb takes pixels and returns the pixels really moved after clamping to the track.
// The position is then offset x maximum / travel: 50 pixels give 50 x 1000 / 200 = 250.
TEST_F(DuiScrollTest, ThumbMovesStayInTheTrackAndReportTheNewPosition) {
    // 300 high, no arrows, maximum 1000: thumb 100, travel 200.
    struct Case {
        int start, pixels;
        int moved, position;
    };
    // From 500 the thumb is 100 pixels in; 30 back leaves 70, which is position 350. From 0 a move
    // of 1000 is cut to the travel of 200, and at the end a further 10 gives 0.
    const Case cases[] = {{0, 50, 50, 250},      {0, 1000, 200, 1000}, {1000, 10, 0, 1000},
                          {1000, -400, -200, 0}, {500, -30, -30, 350}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        ScrollOwner owner;
        CDuiScrollVertical* bar = MakeBar(owner, 300, 1000);
        bar->SetScrollCurrentPos(c.start);
        owner.reported.clear();
        const std::string label = std::to_string(c.start) + "," + std::to_string(c.pixels);
        EXPECT_EQ(bar->MoveScrollThumb(c.pixels), c.moved) << label;
        EXPECT_EQ(bar->GetScrollCurrentPos(), c.position) << label;
        if (c.moved == 0) {
            EXPECT_TRUE(owner.reported.empty()) << label;
        } else {
            // Comparing the whole list also proves that reaching either end through a thumb move
            // adds no MSG_SCROLL_END.
            ASSERT_EQ(owner.Messages(), std::vector<UINT>{MSG_SCROLL_CHANGE}) << label;
            EXPECT_EQ(owner.reported[0].wParam, static_cast<WPARAM>(c.position)) << label;
        }
    }
}

TEST_F(DuiScrollTest, APageFarBeyondTheRangeFillsAVeryLongTrack) {
    ScrollOwner owner;
    // The product does not fit a 32-bit integer, and its low 32 bits are all zero, so a truncated
    // result would lose the thumb. The expected length is that of the track itself.
    CDuiScrollVertical* bar = MakeBar(owner, 1 << 24, 1);  // page / range * track = 2^48
    EXPECT_EQ(bar->GetThumbRect(), CRect(0, 0, 12, 1 << 24));
}

// Covers travel that is negative and a range of zero, the two cases where converting between
// pixels and position has no usable divisor.
TEST_F(DuiScrollTest, BarsWithNoRoomOrNoRangeDoNotMove) {
    ScrollOwner owner;
    CDuiScrollVertical* tiny = MakeBar(owner, 10, 10000);  // the 15-pixel thumb is longer than the track
    tiny->SetScrollCurrentPos(0);
    // Track 10 minus thumb 15 leaves a travel of -5, so neither direction may move the thumb or
    // change the position.
    EXPECT_EQ(tiny->MoveScrollThumb(5), 0);
    EXPECT_EQ(tiny->MoveScrollThumb(-5), 0);
    EXPECT_EQ(tiny->GetScrollCurrentPos(), 0);

    CDuiScrollVertical* empty = MakeBar(owner, 300, 0);
    EXPECT_FALSE(empty->IsScrollActive());
    EXPECT_EQ(empty->MoveScrollThumb(40), 0);
    // With no range the press is refused and the thumb does not enter its pressed state.
    EXPECT_FALSE(empty->OnControlLButtonDown(0, CPoint(5, 100)));
    EXPECT_EQ(empty->GetThumbState(), 0);
    EXPECT_TRUE(owner.reported.empty());
}

// The steps build on each other: whether the page is automatic or given depends on the calls
// before it, so their order matters.
TEST_F(DuiScrollTest, RangeAttributesAndTheAutomaticPage) {
    ScrollOwner owner;
    CDuiScrollVertical* bar = MakeBar(owner, 300, 400);
    // For the range attributes the last argument shows in the result: success gives 1 with TRUE
    // and 0 with FALSE.
    EXPECT_EQ(bar->SetAttribute(L"maxrange", L"10000", TRUE), 1);
    EXPECT_EQ(bar->GetScrollMaxRange(), 10000);
    EXPECT_EQ(bar->GetScrollPageRange(), 300) << "the attribute keeps the page";
    bar->SetScrollMaxRange(10000);
    EXPECT_EQ(bar->GetScrollPageRange(), 1000) << "the setter computes it again";

    EXPECT_EQ(bar->SetAttribute(L"curpos", L"250", FALSE), 0);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 250);
    EXPECT_EQ(owner.offsets.back(), 250);
    EXPECT_EQ(bar->SetAttribute(L"rowrange", L"15", TRUE), 1);
    bar->ScrollRows(2);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 280);
    EXPECT_EQ(bar->SetAttribute(L"pagerange", L"50", TRUE), 1);
    bar->SetScrollMaxRange(20000);
    EXPECT_EQ(bar->GetScrollPageRange(), 50) << "a page that was given stays";
    // A page of 0 returns the bar to the automatic page, here 20000 / 10 = 2000, which is more
    // than the height of 300. The row range is not touched.
    bar->SetScrollPageRange(0, 0);
    EXPECT_EQ(bar->GetScrollPageRange(), 2000);
    EXPECT_EQ(bar->GetScrollRowRange(), 15);

    // An empty value is refused for each of the four, and the maximum checked at the end shows
    // that the refusal did not overwrite it.
    for (const wchar_t* name : {L"maxrange", L"curpos", L"pagerange", L"rowrange"}) {
        EXPECT_EQ(bar->SetAttribute(name, L"", TRUE), E_FAIL) << CString(name).GetString();
    }
    // The left arrow belongs to the horizontal bar, so a vertical one rejects the name.
    EXPECT_EQ(bar->SetAttribute(L"leftimg", L"x.png", TRUE), E_FAIL);
    EXPECT_EQ(bar->GetScrollMaxRange(), 20000);
}

TEST_F(DuiScrollTest, ArrowsArePlacedAtTheEndsAndShownOnlyWhileActive) {
    ScrollOwner owner;
    auto* vertical = new CDuiScrollVertical(nullptr, &owner, 1, CRect());
    owner.AddControl(vertical);
    vertical->SetArrowLength(14);
    vertical->SetRect(100, 20, 112, 320);
    auto* horizontal = new CDuiScrollHorizontal(nullptr, &owner, 2, CRect());
    owner.AddControl(horizontal);
    horizontal->SetArrowLength(14);
    horizontal->SetRect(20, 100, 320, 112);

    struct Case {
        CDuiScroll* bar;
        UINT id;
        CRect rect;
    };
    const Case cases[] = {{vertical, SCROLL_ARROW_UP, CRect(100, 20, 112, 34)},
                          {vertical, SCROLL_ARROW_DOWN, CRect(100, 306, 112, 320)},
                          {horizontal, SCROLL_ARROW_LEFT, CRect(20, 100, 34, 112)},
                          {horizontal, SCROLL_ARROW_RIGHT, CRect(306, 100, 320, 112)}};
    for (const Case& c : cases) {
        CControlBase* arrow = c.bar->GetControlById(c.id);
        ASSERT_NE(arrow, nullptr) << c.id;
        EXPECT_EQ(CRect(arrow->GetRect()), c.rect) << c.id;
        EXPECT_TRUE(arrow->GetVisible()) << c.id;
        EXPECT_FALSE(arrow->IsTabStop()) << c.id;
    }
    // The automatic page is 300, the bar height, and that is not below 100. A maximum of 1000
    // makes the bar active again and brings the arrows back.
    vertical->SetScrollMaxRange(100);  // the whole range fits: inactive
    EXPECT_FALSE(vertical->GetArrowUp()->GetVisible());
    EXPECT_FALSE(vertical->GetArrowDown()->GetVisible());
    vertical->SetScrollMaxRange(1000);
    EXPECT_TRUE(vertical->GetArrowDown()->GetVisible());
}

TEST_F(DuiScrollTest, ArrowImagesLoadFromSkinsAndFilesAndSetTheArrowLength) {
    ToolkitProgramFolder folder;
    folder.MakeFolder("Log");
    // The picture is 56 x 14, which is four frames of 14 x 14 side by side.
    folder.Write("skins/arrow.png", test::AsString(test::MakeSolidPng(56, 14, 0xFF3060C0u)));
    folder.Write("xml/resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root>
<res type="img" name="IDB_ARROW" file="skins\arrow.png"/>
<res type="img" name="IDB_GONE" file="skins\gone.png"/>
</root>
)");
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");

    ScrollOwner owner;
    auto* bar = new CDuiScrollVertical(nullptr, &owner, 1, CRect(0, 0, 12, 300));
    owner.AddControl(bar);
    struct Case {
        const wchar_t* value;
        HRESULT result;
    };
    // IDB_NONE is not in the index at all, while IDB_GONE is listed but its file does not exist.
    // Each failure must leave the arrow length at 0.
    const Case failing[] = {{L"", E_FAIL},
                            {L"skin:IDB_NONE", E_FAIL},
                            {L"skin:IDB_GONE", E_FAIL},
                            {L"skins\\missing.png", E_FAIL},
                            {L"777", E_FAIL}};  // no such built-in resource
    for (const Case& c : failing) {
        EXPECT_EQ(bar->SetArrowUpImage(c.value, TRUE), c.result) << CString(c.value).GetString();
        EXPECT_EQ(bar->GetArrowLength(), 0) << CString(c.value).GetString();
    }
    EXPECT_EQ(bar->SetArrowUpImage(L"skin:IDB_ARROW", FALSE), 0);
    EXPECT_EQ(bar->GetArrowLength(), 14);
    EXPECT_EQ(bar->SetAttribute(L"downimg", L"skins\\arrow.png", TRUE), 1);
    ASSERT_NE(bar->GetArrowDown()->GetImage(), nullptr);
    EXPECT_EQ(bar->GetArrowDown()->GetFrameWidth(), 14) << "four state frames";

    auto* horizontal = new CDuiScrollHorizontal(nullptr, &owner, 2, CRect(0, 0, 300, 12));
    owner.AddControl(horizontal);
    // The horizontal bar accepts only its own arrow names; a refused image is followed by one that
    // loads and sets the length.
    EXPECT_EQ(horizontal->SetAttribute(L"upimg", L"skin:IDB_ARROW", TRUE), E_FAIL);
    EXPECT_EQ(horizontal->SetAttribute(L"rightimg", L"skin:IDB_ARROW", TRUE), 1);
    EXPECT_EQ(horizontal->GetArrowLength(), 14);
}

TEST_F(DuiScrollTest, FactoryMakesBothBarsByTagButNoPlainBar) {
    ASSERT_NE(DuiSystem::Instance(), nullptr);
    testsupport::TestDialog dialog;
    // The controls are owned here, not by the dialog they get as parent. They are declared after
    // it and so are destroyed first, while the parent still exists.
    std::unique_ptr<CControlBase> vertical(DuiSystem::CreateControlByName(L"scrollv", nullptr, &dialog));
    std::unique_ptr<CControlBase> horizontal(DuiSystem::CreateControlByName(L"scrollh", nullptr, &dialog));
    ASSERT_NE(dynamic_cast<CDuiScrollVertical*>(vertical.get()), nullptr);
    ASSERT_NE(dynamic_cast<CDuiScrollHorizontal*>(horizontal.get()), nullptr);
    // The shared base class has a name for IsClassName but cannot be created by its tag.
    EXPECT_EQ(DuiSystem::CreateControlByName(L"scroll", nullptr, &dialog), nullptr);

    struct Case {
        CControlBase* control;
        const wchar_t* className;
        const wchar_t* baseName;
        const wchar_t* names[4];
    };
    const Case cases[] = {
        {vertical.get(), L"scrollv", L"scroll", {L"scrollv", L"scroll", L"controlfont", L"control"}},
        {horizontal.get(), L"scrollh", L"scroll", {L"scrollh", L"scroll", L"controlfont", L"control"}}};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.control->GetClassName(), c.className);
        EXPECT_STREQ(c.control->GetBaseClassName(), c.baseName);
        for (const wchar_t* name : c.names) {
            EXPECT_TRUE(c.control->IsClassName(name)) << CString(name).GetString();
        }
        EXPECT_FALSE(
            c.control->IsClassName(std::wstring(c.className) == L"scrollv" ? L"scrollh" : L"scrollv"));
        EXPECT_EQ(c.control->GetControls().size(), 2u) << "two arrow buttons";
    }
    // A bar from the layout: "pos" comes last, and an automatic page follows it.
    dialog.LoadLayout(
        LR"(<layout><scrollv name="bar" maxrange="1000" rowrange="20" pos="0,0,12,300"/></layout>)");
    auto* bar = dynamic_cast<CDuiScrollVertical*>(dialog.Find(L"bar"));
    ASSERT_NE(bar, nullptr);
    // The page is 300, the height from "pos", rather than 1000 / 10 = 100. The maxrange attribute
    // alone would not compute a page, as the attribute keeps the one it finds.
    EXPECT_EQ(bar->GetScrollPageRange(), 300);
    EXPECT_EQ(bar->GetScrollRowRange(), 20);
    EXPECT_TRUE(bar->IsScrollActive());
}

}  // namespace
