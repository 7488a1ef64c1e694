// The chat box in a headless dialog, typed into by injected keys and
// composed Chinese text: the counter counts a Chinese character as 1 and a
// letter as 0.5, over the limit the box turns to its error look and will not
// send, Enter sends and Ctrl+Enter breaks the line and grows the box, and
// the hints open and close with the pointer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "ui/controls/DuiEdit.h"
#include "ui/controls/DuiScrollEdit.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/widgets/DuiSearchBox_LineBreak.h"

namespace {

class SendHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString& name, UINT message, WPARAM, LPARAM lParam) override {
        if (message == MSG_SEARCH_SUBMIT && name == L"chat") {
            sent.emplace_back(reinterpret_cast<const wchar_t*>(lParam));
        }
        return 0;
    }
    std::vector<std::wstring> sent;
};

TEST(DuiSearchBox_LineBreakTest, CountsAndFormatsWithoutInterpretingTheFormat) {
    struct Case {
        const wchar_t* text;
        int bytes;
        float count;
    };
    const Case cases[] = {{L"abc", 3, 1.5f},
                          {L"台積", 4, 2.0f},
                          {L"a b\r\nc", 3, 1.5f},
                          {L" \r\n ", 0, 0.0f},
                          {L"台積電2330", 10, 5.0f}};
    for (const Case& c : cases) {
        int bytes = -1;
        EXPECT_FLOAT_EQ(CDuiSearchBox_LineBreak::CountCharacters(c.text, bytes), c.count);
        EXPECT_EQ(bytes, c.bytes);
    }
    EXPECT_EQ(CDuiSearchBox_LineBreak::ApplyCountFormat(L"%s/100", L"1.5"), CString(L"1.5/100"));
    // A format from a layout is a template: printf conversions stay text.
    EXPECT_EQ(CDuiSearchBox_LineBreak::ApplyCountFormat(L"%n%d%s%s", L"2"), CString(L"%n%d2%s"));
    EXPECT_EQ(CDuiSearchBox_LineBreak::ApplyCountFormat(L"字數", L"2"), CString(L"字數"));
}

class DuiSearchBox_LineBreakUiTest : public testsupport::ContainerDialogTest {
protected:
    CDuiSearchBox_LineBreak* Open(const std::wstring& extra = L"", const std::wstring& heightLimit = L"100") {
        const std::wstring layout =
            LR"(<dlg width="360" height="240" crbk="FFFFFF"><body>
  <search_box_linebreak name="chat" pos="10,-60,310,-20" default_txt="說點什麼" line_height="20" height_limit=")" +
            heightLimit +
            LR"("
      charcnts_limit="5" charcnts_fmt="%s/5" crback="1A2125" crframe="596166" crtext="FFFFFF" )" +
            extra +
            LR"(>
    <scrolledit name="chat_box.edit" multiline="true"/>
    <text name="chat_box.chars_cnt" pos="-100,2,-60,14" crtext="FFFFFF" duimsg="mousemove"/>
    <button name="chat_box.error_btn" pos="-75,%38,-61,%63" show="0" duimsg="mousemove"/>
  </search_box_linebreak>
</body></dlg>)";
        if (OpenDialog(layout) == nullptr) {
            return nullptr;
        }
        m_dialog->SetDuiHandler(&handler);
        return FindAs<CDuiSearchBox_LineBreak>(L"chat");
    }
    static std::wstring Text(CDuiSearchBox_LineBreak* box) { return box->GetEdit()->GetTitle().GetString(); }
    static std::wstring Counter(CDuiSearchBox_LineBreak* box) {
        return dynamic_cast<CControlBaseFont*>(box->GetCounter())->GetTitle().GetString();
    }
    void ClickEdit() {
        Display().AdvanceTime(2000);
        Click(60, 200);
        Display().RunUntilIdle();
    }
    SendHandler handler;
};

TEST_F(DuiSearchBox_LineBreakUiTest, TheCounterCountsAndTheLimitBlocksSending) {
    CDuiSearchBox_LineBreak* box = Open();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetCounter(), nullptr);
    ASSERT_NE(dynamic_cast<CDuiScrollEdit*>(box->GetEdit()), nullptr);
    EXPECT_EQ(box->GetControls().size(), 7u);
    ClickEdit();
    EXPECT_EQ(Text(box), L"");
    ASSERT_NE(box->GetEdit()->GetEditWnd(), nullptr);

    Display().TypeText(L"abc");
    EXPECT_EQ(Counter(box), L"1.5/5");
    Display().CommitComposition(L"台積電");
    EXPECT_EQ(Counter(box), L"4.5/5");
    EXPECT_FALSE(box->IsError());
    Display().TypeText(L"d");
    EXPECT_EQ(Counter(box), L"5/5");  // at the limit: still within it
    EXPECT_FALSE(box->IsError());
    Display().TypeText(L"e");
    EXPECT_EQ(Counter(box), L"5.5/5");
    EXPECT_TRUE(box->IsError());
    EXPECT_EQ(box->GetOutlineState(), 3);
    EXPECT_TRUE(box->GetSearchButton()->GetDisable());
    EXPECT_TRUE(box->GetErrorButton()->GetVisible());
    WritePicture("ChatBoxOverLimit");

    // Sending is refused over the limit, by Enter and by the button alike.
    Display().PressKey(VK_RETURN);
    EXPECT_TRUE(handler.sent.empty());
    EXPECT_EQ(Text(box), L"abc台積電de");

    Display().PressKey(VK_BACK);
    EXPECT_FALSE(box->IsError());
    EXPECT_FALSE(box->GetSearchButton()->GetDisable());
    EXPECT_FALSE(box->GetErrorButton()->GetVisible());
    Display().PressKey(VK_RETURN);
    ASSERT_EQ(handler.sent.size(), 1u);
    EXPECT_EQ(handler.sent[0], L"abc台積電d");
    EXPECT_EQ(Text(box), L"");
    EXPECT_EQ(Counter(box), L"0/5");
    WritePicture("ChatBoxSent");
}

TEST_F(DuiSearchBox_LineBreakUiTest, BlankTextIsNotSentButSpacesInsideAre) {
    CDuiSearchBox_LineBreak* box = Open();
    ASSERT_NE(box, nullptr);
    ClickEdit();
    Display().TypeText(L"   ");
    EXPECT_EQ(Counter(box), L"0/5");
    Display().PressKey(VK_RETURN);
    EXPECT_TRUE(handler.sent.empty());
    Display().TypeText(L"a b");
    Display().PressKey(VK_RETURN);
    ASSERT_EQ(handler.sent.size(), 1u);
    EXPECT_EQ(handler.sent[0], L"   a b");
}

TEST_F(DuiSearchBox_LineBreakUiTest, CtrlEnterBreaksTheLineAndTheBoxGrowsUpwards) {
    CDuiSearchBox_LineBreak* box = Open(L"charcnts_limit=\"100\"");
    ASSERT_NE(box, nullptr);
    const CRect before(box->GetRect());
    ClickEdit();
    Display().TypeText(L"ab");
    Display().KeyDown(VK_CONTROL);
    Display().PressKey(VK_RETURN);
    Display().KeyUp(VK_CONTROL);
    Display().TypeText(L"cd");
    EXPECT_EQ(Text(box), L"ab\r\ncd");
    EXPECT_TRUE(handler.sent.empty());
    const CRect grown(box->GetRect());
    EXPECT_EQ(grown.bottom, before.bottom);
    EXPECT_EQ(grown.top, before.top - 20);
    Display().PressKey(VK_RETURN);
    ASSERT_EQ(handler.sent.size(), 1u);
    EXPECT_EQ(handler.sent[0], L"ab\r\ncd");
    EXPECT_EQ(CRect(box->GetRect()), before);  // back at its first place
}

// The box may grow by its height limit less the edit's own height (100 - 40
// here): at a content height of three lines (60) Ctrl+Enter breaks no more.
TEST_F(DuiSearchBox_LineBreakUiTest, LineBreaksStopAtTheHeightLimitLessTheEditHeight) {
    CDuiSearchBox_LineBreak* box = Open(L"charcnts_limit=\"100\"");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetHeightLimit(), 60);
    const CRect before(box->GetRect());
    ClickEdit();
    Display().TypeText(L"ab");
    Display().KeyDown(VK_CONTROL);
    for (int i = 0; i < 3; ++i) {
        Display().PressKey(VK_RETURN);
    }
    Display().KeyUp(VK_CONTROL);
    Display().TypeText(L"c");
    EXPECT_EQ(Text(box), L"ab\r\nc");
    EXPECT_EQ(CRect(box->GetRect()).top, before.top - 20);
    EXPECT_TRUE(handler.sent.empty());
}

// A height limit below the edit's own height (30 - 40) leaves the box no
// room to grow: a text of two lines keeps it where it is.
TEST_F(DuiSearchBox_LineBreakUiTest, AHeightLimitBelowTheEditHeightKeepsTheBoxInPlace) {
    CDuiSearchBox_LineBreak* box = Open(L"charcnts_limit=\"100\"", L"30");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetHeightLimit(), -10);
    const CRect before(box->GetRect());
    ClickEdit();
    Display().CommitComposition(L"ab\r\ncd");
    ASSERT_EQ(Text(box), L"ab\r\ncd");
    EXPECT_EQ(CRect(box->GetRect()), before);
    EXPECT_TRUE(handler.sent.empty());
}

// Each count sets the outline again: typing while the pointer hovers the
// box shows the focus outline, not the hover one.
TEST_F(DuiSearchBox_LineBreakUiTest, EachCountSetsTheOutlineAgain) {
    CDuiSearchBox_LineBreak* box = Open();
    ASSERT_NE(box, nullptr);
    ClickEdit();
    box->OnControlEvent(static_cast<UINT>(box->GetID()), MSG_MOUSE_MOVE, 0, 0);
    EXPECT_EQ(box->GetOutlineState(), 1);
    Display().TypeText(L"a");
    EXPECT_EQ(box->GetOutlineState(), 2);
    Display().TypeText(L"bcdefghijk");
    EXPECT_EQ(box->GetOutlineState(), 3);
    box->OnControlEvent(static_cast<UINT>(box->GetID()), MSG_MOUSE_LEAVE, 0, 0);
    Display().TypeText(L"l");
    EXPECT_EQ(box->GetOutlineState(), 3);  // still over the limit
}

TEST_F(DuiSearchBox_LineBreakUiTest, HintsOpenAndCloseWithThePointer) {
    CDuiSearchBox_LineBreak* box = Open();
    ASSERT_NE(box, nullptr);
    const UINT counter = static_cast<UINT>(box->GetCounter()->GetID());
    box->OnControlEvent(counter, MSG_MOUSE_MOVE, 0, 0);
    ASSERT_NE(box->GetCountHint(), nullptr);
    const HWND hint = box->GetCountHint()->GetSafeHwnd();
    EXPECT_TRUE(::IsWindow(hint));
    // Below the counter (there is room), right edges aligned, its own size.
    CRect placed;
    ::GetWindowRect(hint, &placed);
    CRect anchor(box->GetCounter()->GetRect());
    m_dialog->ClientToScreen(&anchor);
    EXPECT_EQ(placed.right, anchor.right);
    EXPECT_EQ(placed.top, anchor.bottom);
    EXPECT_EQ(placed.Width(), 260);
    box->OnControlEvent(counter, MSG_MOUSE_MOVE, 0, 0);  // one at a time
    EXPECT_EQ(box->GetCountHint()->GetSafeHwnd(), hint);
    box->OnControlEvent(counter, MSG_MOUSE_LEAVE, 0, 0);
    Display().RunUntilIdle();
    EXPECT_EQ(box->GetCountHint(), nullptr);
    EXPECT_FALSE(::IsWindow(hint));
    EXPECT_NE(box->GetErrorHintXml().Find(L"字元過長"), -1);
}

}  // namespace
