// Stack panels in a headless dialog: children stacked in a row or a column
// by their own lengths, by one shared length or with the last one filling,
// restacked when a child is hidden or shown, the virtual size of a
// scrolling stack, and the item row scrolled item by item with its buttons.

#include <gtest/gtest.h>

#include <string>

#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "ui/widgets/DuiStackItemPanel.h"
#include "ui/widgets/DuiStackPanel.h"

using testsupport::Opaque;

namespace {

class DuiStackPanelUiTest : public testsupport::ContainerDialogTest {
protected:
    // A 400 x 300 dialog with one stack panel of the attributes over the
    // whole of it, holding the children.
    CDuiStackPanel* OpenStack(const std::wstring& attributes, const std::wstring& children,
                              const wchar_t* tag = L"stack_panel") {
        const std::wstring layout = std::wstring(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body><)") +
                                    tag + L" name=\"stack\" pos=\"0,0,-0,-0\" " + attributes + L">" +
                                    children + L"</" + tag + L"></body></dlg>";
        if (OpenDialog(layout) == nullptr) {
            return nullptr;
        }
        return FindAs<CDuiStackPanel>(L"stack");
    }
    void Close() {
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
    CRect RectOf(const wchar_t* name) { return CRect(Find(name)->GetRect()); }
};

const std::wstring kThree =
    LR"(<rect name="a" width="50" color="FF3070C0"/><rect name="b" width="%20" color="FF40A040"/>)"
    LR"(<rect name="c" width="30" color="FFE0B040"/>)";
// The same with a last child that sets no width of its own, to fill.
const std::wstring kThreeFill =
    LR"(<rect name="a" width="50" color="FF3070C0"/><rect name="b" width="%20" color="FF40A040"/>)"
    LR"(<rect name="c" color="FFE0B040"/>)";

TEST_F(DuiStackPanelUiTest, ARowStacksItsChildrenByTheirLengths) {
    struct Case {
        const wchar_t* attributes;
        CRect a, b, c;
        int content;
    };
    const Case cases[] = {
        {L"direction=\"horizontal\" space=\"10\"",
         {0, 0, 50, 300},
         {60, 0, 140, 300},
         {150, 0, 180, 300},
         190},
        // One shared length: (400 - 3 x 10) / 3 = 123.
        {L"direction=\"horizontal\" space=\"10\" fit-item-size=\"true\"",
         {0, 0, 123, 300},
         {133, 0, 256, 300},
         {266, 0, 389, 300},
         399},
        // The last child takes the rest.
        {L"direction=\"horizontal\" space=\"10\" last-fill=\"1\"",
         {0, 0, 50, 300},
         {60, 0, 140, 300},
         {150, 0, 400, 300},
         150},
        {L"space=\"5\"", {0, 0, 400, 50}, {0, 55, 400, 115}, {0, 120, 400, 150}, 155},
    };
    for (const Case& c : cases) {
        std::wstring children =
            std::wstring(c.attributes).find(L"last-fill") != std::wstring::npos ? kThreeFill : kThree;
        if (std::wstring(c.attributes).find(L"horizontal") == std::wstring::npos) {
            children =
                LR"(<rect name="a" height="50" color="FF3070C0"/><rect name="b" height="%20" color="FF40A040"/>)"
                LR"(<rect name="c" height="30" color="FFE0B040"/>)";
        }
        CDuiStackPanel* stack = OpenStack(c.attributes, children);
        ASSERT_NE(stack, nullptr) << c.attributes;
        EXPECT_EQ(RectOf(L"a"), c.a) << c.attributes;
        EXPECT_EQ(RectOf(L"b"), c.b) << c.attributes;
        EXPECT_EQ(RectOf(L"c"), c.c) << c.attributes;
        EXPECT_EQ(stack->GetContentLength(), c.content) << c.attributes;
        Close();
    }
}

TEST_F(DuiStackPanelUiTest, HidingAChildRestacksTheOthers) {
    CDuiStackPanel* stack =
        OpenStack(L"direction=\"horizontal\" space=\"10\" last-fill=\"true\"", kThreeFill);
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(WritePicture("DuiStackPanelRow"));
    Find(L"b")->SetVisible(FALSE);
    stack->OnPositionChange();
    EXPECT_EQ(RectOf(L"c"), CRect(60, 0, 400, 300));
    const platform::Surface picture = Picture();
    EXPECT_EQ(Opaque(picture.Pixel(100, 150)), 0xFFE0B040u);
    EXPECT_TRUE(WritePicture("DuiStackPanelRestacked"));

    // The last child hidden: nobody stretches.
    Find(L"b")->SetVisible(TRUE);
    Find(L"c")->SetVisible(FALSE);
    stack->OnPositionChange();
    EXPECT_EQ(RectOf(L"b"), CRect(60, 0, 140, 300));
    EXPECT_EQ(stack->GetContentLength(), 150);
}

TEST_F(DuiStackPanelUiTest, AScrollingColumnFollowsItsContent) {
    struct Case {
        int each;
        int virtualHeight;
    };
    for (const Case& c : {Case{100, 500}, Case{20, 300}}) {
        std::wstring children;
        for (int i = 0; i < 5; ++i) {
            children += L"<rect name=\"r" + std::to_wstring(i) + L"\" height=\"" + std::to_wstring(c.each) +
                        L"\" color=\"FF3070C0\"/>";
        }
        CDuiStackPanel* stack = OpenStack(L"scroll=\"1\"", children);
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->GetContentLength(), 5 * c.each);
        EXPECT_EQ(stack->GetVirtualHeight(), c.virtualHeight) << c.each;
        Close();
    }
}

// The gap is held within 2^24 either way and so are the offsets the stack
// adds up from it, however many children there are: past the bound the
// children pile up at it instead of overflowing.
TEST_F(DuiStackPanelUiTest, LayoutNumbersTable) {
    constexpr int B = 1 << 24;
    struct Case {
        const wchar_t* tag;
        const wchar_t* attributes;
        CRect a, b, c;
        int content;
    };
    const Case cases[] = {
        {L"stack_panel", L"space=\"16777216\"", {0, 0, 50, 300}, {B, 0, B, 300}, {B, 0, B, 300}, B},
        {L"stack_panel", L"space=\"16777217\"", {0, 0, 50, 300}, {B, 0, B, 300}, {B, 0, B, 300}, B},
        {L"stack_panel", L"space=\"2147483647\"", {0, 0, 50, 300}, {B, 0, B, 300}, {B, 0, B, 300}, B},
        // One shared length: (400 + 3 x 2^24) / 3 held at 2^24, the gap taking it back.
        {L"stack_panel",
         L"space=\"-2147483648\" fit-item-size=\"1\"",
         {0, 0, B, 300},
         {0, 0, B, 300},
         {0, 0, B, 300},
         0},
        {L"stack_panel", L"space=\"abc\"", {0, 0, 50, 300}, {50, 0, 130, 300}, {130, 0, 160, 300}, 160},
        {L"stackitem_panel", L"space=\"2147483647\"", {0, 0, 50, 300}, {B, 0, B, 300}, {B, 0, B, 300}, B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << CString(c.tag).GetString() << " " << CString(c.attributes).GetString());
        CDuiStackPanel* stack =
            OpenStack(std::wstring(L"direction=\"horizontal\" ") + c.attributes, kThree, c.tag);
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(RectOf(L"a"), c.a);
        EXPECT_EQ(RectOf(L"b"), c.b);
        EXPECT_EQ(RectOf(L"c"), c.c);
        EXPECT_EQ(stack->GetContentLength(), c.content);
        Picture();
        Close();
    }
}

TEST_F(DuiStackPanelUiTest, AStackedLayoutLoadsFromItsOwnFile) {
    WriteFile("xml/stacked.xml", R"(<?xml version="1.0"?>
<stack_panel direction="horizontal"><rect name="x" width="40"/><rect name="y" width="60"/></stack_panel>)");
    WriteIndex("<res type=\"xml\" name=\"stacked\" file=\"xml\\stacked.xml\"/>\n");
    CDuiStackPanel* stack = OpenStack(L"xml=\"stacked\"", L"");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetDirection(), 1);
    EXPECT_EQ(RectOf(L"y"), CRect(40, 0, 100, 300));
    EXPECT_EQ(stack->SetAttribute(L"direction", L"diagonal", FALSE), E_FAIL);
    EXPECT_EQ(stack->SetAttribute(L"xml", L"", FALSE), E_FAIL);
}

class DuiStackItemPanelUiTest : public DuiStackPanelUiTest {
protected:
    void SetUp() override {
        DuiStackPanelUiTest::SetUp();
        WriteFile("move.png", test::AsString(test::MakeSolidPng(44, 20, 0xFF202020u)));
        WriteIndex(
            "<res type=\"img\" name=\"IDB_MOVE_PREVIOUS\" file=\"move.png\"/>\n"
            "<res type=\"img\" name=\"IDB_MOVE_BEHIND\" file=\"move.png\"/>\n");
    }
    // Items 100 px wide: coloured rectangles, with a text button as the third.
    CDuiStackItemPanel* OpenRow(int items) {
        std::wstring children;
        const wchar_t* colours[] = {L"FF3070C0", L"FF40A040", L"FFE0B040"};
        for (int i = 0; i < items; ++i) {
            const std::wstring name = L"i" + std::to_wstring(i);
            if (i == 2) {
                children += L"<textbtn name=\"" + name + L"\" width=\"100\" title=\"2\"/>";
            } else {
                children += L"<rect name=\"" + name + L"\" width=\"100\" color=\"" + colours[i % 3] + L"\"/>";
            }
        }
        return dynamic_cast<CDuiStackItemPanel*>(
            OpenStack(L"leftright=\"true\"", children, L"stackitem_panel"));
    }
};

TEST_F(DuiStackItemPanelUiTest, FittingItemsLeaveBothButtonsDisabled) {
    CDuiStackItemPanel* row = OpenRow(3);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->IsScrolling());
    EXPECT_TRUE(row->GetMovePreviousButton()->GetDisable());
    EXPECT_TRUE(row->GetMoveBehindButton()->GetDisable());
    EXPECT_EQ(RectOf(L"i2"), CRect(200, 0, 300, 300));
    EXPECT_EQ(CRect(row->GetMoveBehindButton()->GetRect()), CRect(389, 0, 400, 300));
}

TEST_F(DuiStackItemPanelUiTest, OverflowingItemsScrollOneItemAtATime) {
    CDuiStackItemPanel* row = OpenRow(6);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->IsScrolling());
    EXPECT_TRUE(row->GetMovePreviousButton()->GetDisable());
    EXPECT_FALSE(row->GetMoveBehindButton()->GetDisable());

    Click(394, 150);  // move behind
    EXPECT_EQ(row->GetScrollOffset(), 100);
    EXPECT_FALSE(row->GetMovePreviousButton()->GetDisable());
    // The row shows shifted: item 1 at the left edge.
    EXPECT_EQ(Opaque(Picture().Pixel(50, 150)), 0xFF40A040u);
    EXPECT_TRUE(WritePicture("DuiStackItemPanelScrolled"));

    // A press in the items area reaches the item under x + offset.
    testsupport::RecordingHandler handler;
    m_dialog->SetDuiHandler(&handler);
    Move(150, 150);
    Click(150, 150);
    bool itemTwoClicked = false;
    for (const auto& event : handler.events) {
        itemTwoClicked = itemTwoClicked || (event.name == L"i2" && event.message == 2);
    }
    EXPECT_TRUE(itemTwoClicked);

    Click(382, 150);  // move previous
    EXPECT_EQ(row->GetScrollOffset(), 0);
    EXPECT_TRUE(row->GetMovePreviousButton()->GetDisable());
    EXPECT_FALSE(row->GetMoveBehindButton()->GetDisable());
    m_dialog->SetDuiHandler(nullptr);
}

}  // namespace
