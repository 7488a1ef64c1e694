// The scroll edit on a headless dialog window: its bar follows the native
// edit's lines, keys and wheel, dragging the bar scrolls the text, and its
// native edit stays up while it holds text.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/EditControl.h"
#include "platform/window/Window.h"
#include "support/ControlWindowTest.h"
#include "ui/controls/DuiScrollEdit.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/VornelEdit4Dui.h"
#include "ui/toolkit/DuiControlFactory.h"

using testsupport::ControlWindowTest;

namespace {

// Loads one scroll edit into a headless dialog, fills it with numbered lines and checks that its
// scroll bar and its native edit agree. Text goes in through the title or typed keys, and
// scrolling comes from bar messages, from window messages sent to the native edit, or from direct
// calls. The tests focus the control before they use the native edit. Positions follow from a 20
// pixel line and an 80 pixel limit, so four lines show at once.
class DuiScrollEditUiTest : public ControlWindowTest {
protected:
    // The extra attributes are spliced into the tag as they stand, so they must be written as
    // name="value" pairs. The controls are registered before the layout is loaded, because the
    // layout names one of them.
    CDuiScrollEdit* LoadScrollEdit(const std::wstring& attributes = L"") {
        DuiRegisterApplicationControls();
        const std::wstring xml =
            L"<layout><scrolledit name=\"s\" pos=\"10,10,210,110\" multiline=\"true\" line-height=\"20\" "
            L"limit-height=\"80\" " +
            attributes + L"/></layout>";
        auto* edit = dynamic_cast<CDuiScrollEdit*>(Load(xml.c_str(), L"s"));
        EXPECT_NE(edit, nullptr);
        return edit;
    }
    // Draining the display queue at the end lets work posted by the focus change finish before a
    // test looks at the result.
    void Focus(CDuiEdit* edit) {
        m_dialog->SetFocusControl(edit);
        edit->SetControlFocus(TRUE);
        Display().RunUntilIdle();
    }
    // No line break follows the last line, so the edit holds exactly `count` lines; a trailing one
    // would add an empty line and change the expected heights.
    static std::wstring Lines(int count) {
        std::wstring text;
        for (int i = 1; i <= count; ++i) {
            text += L"第" + std::to_wstring(i) + L"行";
            if (i < count) {
                text += L"\r\n";
            }
        }
        return text;
    }
    // Counts over the whole event list, which no test here empties, so expected numbers add up
    // through a test.
    int Count(UINT message) const {
        int count = 0;
        for (const auto& event : m_handler.events) {
            count += event.message == message;
        }
        return count;
    }
};

TEST_F(DuiScrollEditUiTest, TheBarShowsForContentTallerThanTheLimitWithTheContentAsItsRange) {
    CDuiScrollEdit* edit = LoadScrollEdit();
    // Three lines take 3 * 20 = 60 pixels, under the limit of 80, so the bar stays hidden; the ten
    // lines below take 200.
    edit->SetTitle(Lines(3).c_str());
    Focus(edit);
    EXPECT_FALSE(edit->GetScrollBar()->GetVisible());
    EXPECT_EQ(edit->GetEditWnd()->GetLimitText(), 2000u);

    edit->SetTitle(Lines(10).c_str());
    EXPECT_EQ(edit->GetScrollRange(), 200);
    EXPECT_TRUE(edit->GetScrollBar()->GetVisible());
    EXPECT_EQ(edit->GetScrollBar()->GetScrollMaxRange(), 200);
    const CRect bar = edit->GetScrollBar()->GetRect();
    EXPECT_EQ(bar.left, 210 - 8);
    EXPECT_EQ(bar.right, 210);
}

TEST_F(DuiScrollEditUiTest, DraggingTheBarScrollsByWholeLinesAndTheEndsJump) {
    CDuiScrollEdit* edit = LoadScrollEdit();
    edit->SetTitle(Lines(10).c_str());
    Focus(edit);
    CVornelEdit4Dui* native = edit->GetEditWnd();
    ASSERT_NE(native, nullptr);
    // Scrolling up by more lines than there are stops at the first line, wherever setting the text
    // left the view.
    native->LineScroll(-100);
    ASSERT_EQ(native->GetFirstVisibleLine(), 0);

    // 10 lines, 4 visible: 6 hidden, 200 / 6 = 33 pixels of bar per line.
    edit->GetScrollBar()->SetPressPosition(0);
    edit->OnControlEvent(1, MSG_SCROLL_CHANGE, 70, 0);
    EXPECT_EQ(native->GetFirstVisibleLine(), 2);
    EXPECT_EQ(edit->GetScrollBar()->GetScrollCurrentPos(), 70);
    // Plain division would give 195 / 33 = 5, but the end of the range has to reveal the last
    // line, so all 6 hidden lines are scrolled past.
    edit->OnControlEvent(1, MSG_SCROLL_CHANGE, 195, 0);
    EXPECT_EQ(native->GetFirstVisibleLine(), 6);
    edit->OnControlEvent(1, MSG_SCROLL_CHANGE, 10, 0);
    EXPECT_EQ(native->GetFirstVisibleLine(), 0);
}

TEST_F(DuiScrollEditUiTest, ScrollMessagesMoveTheTextAndTheBarTogether) {
    CDuiScrollEdit* edit = LoadScrollEdit(L"crback=\"FFFFFFFF\"");
    edit->SetTitle(Lines(10).c_str());
    Focus(edit);
    HWND native = edit->GetEditWnd()->GetSafeHwnd();
    edit->GetEditWnd()->LineScroll(-100);
    // The bar is put at 0 by hand so that it and the text start from the same place.
    edit->GetScrollBar()->SetScrollCurrentPos(0);
    SendMessageW(native, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(edit->GetEditWnd()->GetFirstVisibleLine(), 1);
    EXPECT_EQ(edit->GetScrollBar()->GetScrollCurrentPos(), 33);
    SendMessageW(native, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(edit->GetScrollBar()->GetScrollCurrentPos(), 0);

    // Enter never reaches the text.
    const std::wstring before = edit->GetTitle().GetString();
    Display().PressKey(VK_RETURN);
    EXPECT_EQ(std::wstring(edit->GetTitle().GetString()), before);
}

TEST_F(DuiScrollEditUiTest, TheNativeEditStaysWhileItHoldsTextAndEveryHideIsReported) {
    CDuiScrollEdit* edit = LoadScrollEdit();
    Focus(edit);
    EXPECT_EQ(Count(MSG_EDIT_SHOWN), 1);
    Display().TypeText(L"備註");
    // Losing the focus is reported as a hide even though the window stays visible because of its
    // text.
    edit->SetControlFocus(FALSE);
    EXPECT_TRUE(IsWindowVisible(edit->GetEditWnd()->GetSafeHwnd()));
    EXPECT_EQ(Count(MSG_EDIT_HIDDEN), 1);

    // With the default text equal to what was typed, the edit no longer counts as filled, so the
    // next hide really takes the window down.
    edit->SetDefaultText(L"備註");
    edit->HideEditWnd();
    EXPECT_FALSE(IsWindowVisible(edit->GetEditWnd()->GetSafeHwnd()));
    EXPECT_EQ(Count(MSG_EDIT_HIDDEN), 2);
}

TEST_F(DuiScrollEditUiTest, NothingDividesByZeroWithoutLineHeights) {
    DuiRegisterApplicationControls();
    auto* edit = dynamic_cast<CDuiScrollEdit*>(
        Load(L"<layout><scrolledit name=\"z\" pos=\"10,10,210,110\" multiline=\"true\"/></layout>", L"z"));
    ASSERT_NE(edit, nullptr);
    edit->SetTitle(Lines(10).c_str());
    Focus(edit);
    // No expectation follows these three calls; getting past them without a division by zero is
    // the check.
    edit->OnControlEvent(1, MSG_SCROLL_CHANGE, 50, 0);
    edit->OnControlScroll(TRUE, 1, CPoint(0, 0), 0);
    edit->OnControlKeyDown(VK_DOWN, 1, 0);
    edit->SetContentHeight(300);
    EXPECT_EQ(edit->GetScrollRange(), 300);
}

}  // namespace
