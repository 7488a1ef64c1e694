// Where a dialog goes by its gravity, its "func" flags, the window limits
// checked when it is shown, the cascade, and an open dialog asked for again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/ControlTestDoubles.h"
#include "support/DialogTestKit.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::RoutedDialog;

namespace {

// The owner and anchor sizes feed the expected points below: 800 by 600, with the control at left
// 10, top 20, right 110, bottom 50 inside it.
const wchar_t kOwnerLayout[] =
    L"<?xml version=\"1.0\"?><dlg name=\"owner\" width=\"800\" height=\"600\"><base/>"
    L"<body><button name=\"anchor\" pos=\"10,20,110,50\"/></body></dlg>";
// The opening control lies in a panel whose content scrolls both ways.
const wchar_t kScrolledOwnerLayout[] =
    L"<?xml version=\"1.0\"?><dlg name=\"owner\" width=\"800\" height=\"600\"><base/><body>"
    L"<div name=\"list\" pos=\"0,0,400,300\" virtual-width=\"1200\" virtual-height=\"900\" scroll=\"1\">"
    L"<button name=\"anchor\" pos=\"510,320,610,350\"/></div></body></dlg>";
// Place() checks this 300 by 200 size after each move, and the expected points are worked out from
// it, so a new size here means new numbers throughout.
const wchar_t kChildLayout[] =
    L"<?xml version=\"1.0\"?><dlg name=\"child\" width=\"300\" height=\"200\"><base/><body/></dlg>";

// Each dialog built here has the name "limited", so only the title and the func flags tell them
// apart. Both arguments go into XML attributes unescaped and must hold no quotes, ampersands or
// angle brackets.
CString LimitedLayout(const wchar_t* title, const wchar_t* func) {
    CString xml;
    xml.Format(
        L"<?xml version=\"1.0\"?><dlg name=\"limited\" title=\"%s\" width=\"200\" height=\"100\" "
        L"func=\"%s\"><base/><body/></dlg>",
        title, func);
    return xml;
}

// The amount limit shows this text alone, while the per-title limit puts the dialog's title in
// front of it.
const wchar_t kAmountText[] = L"外開視窗數量已到達上限，請減少外開視窗數量。";

class DlgBasePlacementUiTest : public testsupport::DialogUiTest {
protected:
    // The layout may be XML text, as here, or a file name. The parent decides what the gravities
    // measure from: a control, a whole dialog, or nothing.
    CDlgBase* Modeless(const CString& layout, CDuiObject* parent = nullptr) {
        return DuiSystem::CreateDuiDialog(layout, parent, CString(), FALSE);
    }
    // The owner at its place and the control inside it that opens the child.
    CDlgBase* MakeOwner(int left, int top) {
        CDlgBase* owner = Modeless(kOwnerLayout);
        if (owner != nullptr) {
            // SWP_NOSIZE makes the two zero sizes ignored, so the owner keeps its 800 by 600 and
            // only moves.
            owner->SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return owner;
    }
    // Places the dialog from (40, 60) by the gravity; its new top-left.
    static CPoint Place(CDlgBase* dialog, int gravity) {
        dialog->SetGravity(gravity);
        // The reset to (40, 60) matters because some gravities start from the dialog's own
        // position: gravity 4 gives x = 40 + 10 = 50 whatever the owner's left is. Without it each
        // result would depend on the previous call.
        dialog->SetWindowPos(nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        dialog->ApplyGravity();
        CRect rect;
        dialog->GetWindowRect(&rect);
        // Placement may move the dialog but must not resize it.
        EXPECT_EQ(rect.Size(), CSize(300, 200));
        return rect.TopLeft();
    }
};

// The child's parent is the control, not the owner dialog, so one setup covers both the gravities
// measured from the owner (0, 1, 2) and those measured from the control (3 to 6).
TEST_F(DlgBasePlacementUiTest, GravityNextToTheParentControl) {
    // Owner (100, 200, 900, 800); the opening control (10, 20, 110, 50) in it.
    CDlgBase* owner = MakeOwner(100, 200);
    ASSERT_NE(owner, nullptr);
    CDlgBase* child = Modeless(kChildLayout, owner->GetControl(L"anchor"));
    ASSERT_NE(child, nullptr);
    struct Case {
        int gravity;
        CPoint expected;
    };
    // Gravity 1 gives x = 100 + (800 - 300) / 2 = 350 and y = 800 - 200 = 600, so the child's
    // bottom edge meets the owner's. Gravity 5 lines up the right edges: 40 + 110 - 300 = -150.
    // Gravity 6 gives y = 200 + 50 - 200 = 50. The negative x shows that these control gravities
    // are not pulled back onto the work area.
    const Case cases[] = {
        {1, {350, 600}},   // centred below the owner's bottom edge
        {2, {350, 0}},     // above its top
        {3, {50, 150}},    // beside the control
        {4, {50, 20}},     // above it
        {5, {-150, 20}},   // above it, right-aligned
        {6, {50, 50}},     // below it
        {0, {350, 400}},   // centred over the owner
        {42, {350, 400}},  // out of range: centred
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Place(child, c.gravity), c.expected) << "gravity " << c.gravity;
    }
    // The cascade offset is added on top of the control's position: x = 40 + 10 + 25 = 75.
    child->SetCascadeOffset(25);
    EXPECT_EQ(Place(child, 7), CPoint(75, 160));

    // An owner at the screen's origin: the control's rectangle alone.
    owner->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The control's middle is at y = 35, and half the child's height is 100, hence -65.
    EXPECT_EQ(Place(child, 3), CPoint(50, -65));
    EXPECT_EQ(Place(child, 4), CPoint(50, -180));
    EXPECT_EQ(Place(child, 5), CPoint(-150, -180));
    // Too low for the work area: against the owner's bottom.
    owner->SetWindowPos(nullptr, 100, 1000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The owner now ends at 1000 + 600 = 1600, so the child's top is 1600 - 200 = 1400.
    EXPECT_EQ(Place(child, 3), CPoint(50, 1400));
}

// A control's layout position is not where it appears once its panel has scrolled, so the
// placement has to subtract the panel's scroll offsets on both axes.
TEST_F(DlgBasePlacementUiTest, AboveTheParentFollowsTheScrolledPanel) {
    CDlgBase* owner = Modeless(kScrolledOwnerLayout);
    ASSERT_NE(owner, nullptr);
    owner->SetWindowPos(nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    auto* panel = dynamic_cast<CDuiPanel*>(owner->GetControl(L"list"));
    ASSERT_NE(panel, nullptr);
    CDlgBase* child = Modeless(kChildLayout, owner->GetControl(L"anchor"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Place(child, 4), CPoint(40 + 510, 200 + 320 - 200));  // not scrolled yet

    // Half the range keeps both offsets away from zero and from each other's axis. The offsets are
    // then read back from the panel, so the test does not depend on how the scroll range is
    // computed.
    panel->GetVScrollBar()->SetScrollCurrentPos(panel->GetVScrollBar()->GetScrollMaxRange() / 2);
    panel->GetHScrollBar()->SetScrollCurrentPos(panel->GetHScrollBar()->GetScrollMaxRange() / 2);
    const int down = panel->GetScrollOffsetY();
    const int across = panel->GetScrollOffsetX();
    // With a zero offset the last check would repeat the unscrolled one and prove nothing.
    ASSERT_GT(down, 0);
    ASSERT_GT(across, 0);
    EXPECT_EQ(Place(child, 4), CPoint(40 + 510 - across, 200 + 320 - down - 200));
}

// Here the parent is the owner dialog itself. The child is centred on the owner first and then
// pulled back so that it lies within the work area.
TEST_F(DlgBasePlacementUiTest, OwnerGravitiesStayOnTheWorkArea) {
    struct Case {
        int gravity;
        CPoint owner;
        CPoint expected;
    };
    // For the owner at -700, centring gives -700 + 250 = -450, which becomes 0. At 1500 it gives
    // 1750, whose right edge of 2050 passes 1920, so x becomes 1920 - 300 = 1620. At top 100,
    // gravity 2 gives 100 - 200 = -100, which becomes 0.
    const Case cases[] = {
        {1, {-700, 200}, {0, 600}},     // would leave on the left
        {1, {1500, 200}, {1620, 600}},  // would leave on the right
        {2, {100, 100}, {350, 0}},      // would go above the work area
        {2, {-700, 50}, {0, 0}},
    };
    for (const Case& c : cases) {
        CDlgBase* owner = MakeOwner(c.owner.x, c.owner.y);
        ASSERT_NE(owner, nullptr);
        CDlgBase* child = Modeless(kChildLayout, owner);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Place(child, c.gravity), c.expected) << c.owner.x << "," << c.owner.y;
        // The child goes before the owner it was opened from, and each case starts with neither of
        // them left.
        DuiSystem::RemoveDuiDialog(child);
        DuiSystem::RemoveDuiDialog(owner);
    }
}

TEST_F(DlgBasePlacementUiTest, WithoutOwnerOrParent) {
    CDlgBase* dialog = Modeless(kChildLayout);
    ASSERT_NE(dialog, nullptr);
    // The work area (0, 0, 1920, 1040) is the reference.
    EXPECT_EQ(Place(dialog, 1), CPoint(810, 840));
    // Centred across: (1920 - 300) / 2 = 810. The fully centred y below is (1040 - 200) / 2 = 420.
    EXPECT_EQ(Place(dialog, 2), CPoint(810, 0));
    // The gravities beside a parent control have none to go by: centred.
    for (int gravity = 3; gravity <= 6; ++gravity) {
        EXPECT_EQ(Place(dialog, gravity), CPoint(810, 420)) << gravity;
    }
    dialog->SetCascadeOffset(25);
    // Without a parent the cascade starts from the dialog's own place: 40 + 25 and 60 + 25.
    EXPECT_EQ(Place(dialog, 7), CPoint(65, 85));
    EXPECT_EQ(Place(dialog, 8), CPoint(810, 420));  // no callback: centred
    int calls = 0;
    // Gravity 8 leaves the position to the callback. What the callback sets is final, and it runs
    // once per ApplyGravity.
    dialog->SetPlacementCallback([&] {
        ++calls;
        dialog->SetWindowPos(nullptr, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    });
    EXPECT_EQ(Place(dialog, 8), CPoint(7, 9));
    EXPECT_EQ(calls, 1);
}

// Names are split at "|" and their bits are combined. An unknown name, an empty piece or a name in
// the wrong case adds no bit and does not make the parse fail.
TEST_F(DlgBasePlacementUiTest, FuncNamesOrTheirBits) {
    struct Case {
        const wchar_t* value;
        int flags;
    };
    // function_dlg stands for several bits at once: together with only_one (2) it gives 15, which
    // covers auto_offset (1) and the 12 of custom_save and amount_limit, but not each_amount_limit
    // (16).
    const Case cases[] = {
        {L"function_dlg|only_one", 15},
        {L"auto_offset", 1},
        {L"custom_save|amount_limit", 12},
        {L"each_amount_limit|bogus", 16},
        {L"", 0},
        {L"only_one||only_one", 2},
        {L"Only_One", 0},
    };
    for (const Case& c : cases) {
        CDlgBase dialog(102);
        EXPECT_EQ(dialog.ParseFuncFlags(c.value, TRUE), 1);
        EXPECT_EQ(dialog.GetFuncFlags(), c.flags) << platform::ToUtf8(c.value);
    }
    CDlgBase dialog(102);
    EXPECT_EQ(dialog.ParseFuncFlags(L"auto_offset", FALSE), 0);

    // From the layout.
    CDlgBase* fromLayout = Modeless(LimitedLayout(L"t", L"function_dlg|only_one"));
    ASSERT_NE(fromLayout, nullptr);
    EXPECT_EQ(fromLayout->GetFuncFlags(), 15);
}

// The offset grows by 25 for each dialog already open and returns to 0 at the seventh. The dialogs
// stay open through the loop, because the offset depends on how many there are.
TEST_F(DlgBasePlacementUiTest, CascadeRestartsAfterSixDialogs) {
    std::vector<int> offsets;
    for (int i = 0; i < 7; ++i) {
        CDlgBase* dialog = Modeless(LimitedLayout(L"t", L"auto_offset"));
        ASSERT_NE(dialog, nullptr);
        offsets.push_back(dialog->GetCascadeOffset());
    }
    EXPECT_EQ(offsets, (std::vector<int>{0, 25, 50, 75, 100, 125, 0}));
    EXPECT_EQ(DuiSystem::GetAutoOffsetWindows().size(), 7u);
    // A hidden one leaves the count.
    DuiSystem::GetDuiDialog(0)->ShowWindow(SW_HIDE);
    EXPECT_EQ(DuiSystem::GetAutoOffsetWindows().size(), 6u);
}

// The limit is checked when a dialog is shown, so creating one too many still returns a pointer.
// The refusal appears as a message box and as counts that stay at 8.
TEST_F(DlgBasePlacementUiTest, AmountLimitRefusesTheNinthDialog) {
    const CString layout = LimitedLayout(L"報價", L"amount_limit");
    std::vector<CDlgBase*> open;
    for (int i = 0; i < kDialogAmountLimit; ++i) {
        open.push_back(Modeless(layout));
        ASSERT_NE(open.back(), nullptr);
    }
    EXPECT_EQ(DuiSystem::GetAmountLimitCount(), 8);
    EXPECT_TRUE(boxes.empty());

    // The pointer is only compared with null and not kept, since the refused dialog is gone once
    // the queue has run.
    ASSERT_NE(Modeless(layout), nullptr);
    Display().RunUntilIdle();  // the refused dialog ends and goes
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kAmountText);
    EXPECT_EQ(boxes[0].caption, L"訊息通知");
    EXPECT_EQ(boxes[0].icon, L"skin:IDB_ICON_WARN");
    EXPECT_EQ(boxes[0].shownRows, std::vector<int>{0});
    EXPECT_EQ(boxes[0].width, L"450");
    EXPECT_EQ(boxes[0].height, L"");
    EXPECT_EQ(DuiSystem::GetAmountLimitCount(), 8);
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 8);

    // A modal caller sees the cancel code.
    EXPECT_EQ(DuiSystem::ShowDuiDialog(layout, nullptr), IDCANCEL);
    EXPECT_EQ(boxes.size(), 2u);

    // Closing one lets the next one open.
    open[3]->DoCancel();
    Display().RunUntilIdle();
    EXPECT_EQ(DuiSystem::GetAmountLimitCount(), 7);
    ASSERT_NE(Modeless(layout), nullptr);
    Display().RunUntilIdle();
    EXPECT_EQ(DuiSystem::GetAmountLimitCount(), 8);
    EXPECT_EQ(boxes.size(), 2u);
}

// The count is kept per title, so a full title blocks only dialogs with that same title.
TEST_F(DlgBasePlacementUiTest, TitleLimitCountsEachTitleApart) {
    for (int i = 0; i < kDialogAmountLimit; ++i) {
        ASSERT_NE(Modeless(LimitedLayout(L"報價", L"each_amount_limit")), nullptr);
    }
    EXPECT_EQ(DuiSystem::GetNamedDialogCount(L"報價"), 8);
    ASSERT_NE(Modeless(LimitedLayout(L"報價", L"each_amount_limit")), nullptr);
    Display().RunUntilIdle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::wstring(L"報價") + kAmountText);
    EXPECT_EQ(boxes[0].caption, L"訊息通知");
    EXPECT_EQ(DuiSystem::GetNamedDialogCount(L"報價"), 8);
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 8);

    // The ninth dialog overall opens without a message, because this flag sets no limit on the
    // total.
    ASSERT_NE(Modeless(LimitedLayout(L"下單", L"each_amount_limit")), nullptr);
    Display().RunUntilIdle();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(DuiSystem::GetNamedDialogCount(L"下單"), 1);
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 9);
}

TEST_F(DlgBasePlacementUiTest, OpenDialogAskedAgainShowsItsMessage) {
    m_folder.Write(
        "single.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"single\" width=\"200\" height=\"100\" "
        "func=\"only_one\" single-message=\"此視窗已開啟\"><base/><body/></dlg>");
    // Success is 0 here and also for the second request below, so the return value does not tell a
    // new dialog from one already open.
    EXPECT_EQ(DuiSystem::ShowDuiDialog(L"single.xml", nullptr, CString(), FALSE), 0);
    CDlgBase* dialog = DuiSystem::GetDuiDialogByName(L"single");
    ASSERT_NE(dialog, nullptr);
    // Hidden first, so that the visibility check at the end proves the second request shows the
    // existing window again.
    dialog->ShowWindow(SW_HIDE);
    const int count = DuiSystem::GetDuiDialogCount();

    EXPECT_EQ(DuiSystem::ShowDuiDialog(L"single.xml", nullptr, CString(), FALSE), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"此視窗已開啟");
    EXPECT_EQ(boxes[0].caption, L"訊息通知");
    EXPECT_EQ(boxes[0].icon, L"skin:IDB_ICON_WARN");
    EXPECT_EQ(boxes[0].width, L"450");
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), count);
}

}  // namespace
