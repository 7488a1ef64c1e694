// The drop-down list popup: row layout with and without descriptions, its
// scroll bar, the selection following the mouse and the keys, the chosen-row
// and delete events to its owner, and its guards against empty content.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../support/HeadlessTest.h"
#include "../../support/MadeUpImages.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/containers/PopupList.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The owner object: records the events the list hands it.
class OwnerProbe : public CControlBase {
public:
    OwnerProbe() : CControlBase(nullptr, nullptr) {}
    // The list reports choices and delete requests here. Keeping them in order of arrival lets a
    // test check both the content and the count, so one stray extra event fails a size check.
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override {
        events.push_back({id, message, wParam, lParam});
        return 0;
    }
    struct Event {
        UINT id;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Event> events;
};

// The fixture plays both receivers of a list: m_probe takes its control events, and the window
// m_owner takes its messages. The tests make a list with new and do not delete it; they destroy
// its window, or let the list close itself.
class PopupListUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        // Only the two messages a closing list sends are kept. The empty optional means the
        // handler gives no answer of its own, for these two as for other messages.
        m_owner.SetHandler(
            [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                if (message == MSG_POPUP_VALUE_LIST || message == MSG_POPUP_LIST_DESTROYED) {
                    m_notices.push_back({message, wParam, lParam});
                }
                return std::nullopt;
            });
        m_ownerHwnd = m_owner.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 800, 600});
    }
    void TearDown() override {
        // Runs in the reverse order of SetUp: what was registered with DuiSystem goes while the
        // base fixture is still up.
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    // Creates the list under (100, 100) as the combo box does, adds the rows
    // and shows it.
    CPopupList* Open(CPopupList* list, const std::vector<std::pair<const wchar_t*, const wchar_t*>>& rows,
                     int heightLimit = 0) {
        list->SetParent(&m_probe);
        list->SetWidth(150);
        list->SetHeightLimit(heightLimit);
        // The rectangle is only 30 high, but the list takes its height from its rows: with three
        // of them the window ends at 176, not 130. EXPECT stands here because ASSERT returns
        // without a value, which a function returning a pointer cannot do.
        EXPECT_TRUE(
            list->Create(CWnd::FromHandle(m_ownerHwnd), CRect(100, 100, 250, 130), MSG_POPUP_VALUE_LIST));
        int value = 0;
        for (const auto& [name, desc] : rows) {
            // A row's value is its number as text, "0" for the first, so values are distinct
            // within one list.
            list->AddItem(name, desc, CString(std::to_wstring(value++).c_str()), 0, CString());
        }
        list->ShowWindow(SW_SHOW);
        // Pending messages are handled before the list is returned, so that tests read a settled
        // layout. By then a list with rows has row 0 selected, and an empty one has -1.
        Display().RunUntilIdle();
        return list;
    }
    // SendMessage returns only after the list has handled the key, so the selection can be checked
    // on the next line without running the message loop.
    static void Key(CPopupList* list, UINT key) { ::SendMessage(list->GetSafeHwnd(), WM_KEYDOWN, key, 0); }
    // Takes a point of the window's client area. A row's rectangle is in content coordinates,
    // which agree with client ones only while the scroll offset is 0; in a scrolled list the
    // offset must be subtracted first.
    static POINT ScreenOf(CPopupList* list, CPoint client) {
        POINT point{client.x, client.y};
        ::ClientToScreen(list->GetSafeHwnd(), &point);
        return point;
    }
    static std::vector<int> Heights(CPopupList* list) {
        std::vector<int> heights;
        for (int i = 0; i < list->GetItemCount(); ++i) {
            heights.push_back(list->GetItem(i).rcItem.Height());
        }
        return heights;
    }

    ToolkitProgramFolder m_folder;
    // Declared before m_owner, whose initializer takes its address; members are destroyed in
    // reverse order, so the log also outlives the window that holds the pointer.
    testsupport::MessageLog m_log;
    testsupport::TestWindow m_owner{"owner", &m_log};
    HWND m_ownerHwnd = nullptr;
    OwnerProbe m_probe;
    struct Notice {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Notice> m_notices;
};

TEST_F(PopupListUiTest, RowsStackAndATallListScrolls) {
    CPopupList* list = Open(new CPopupList(), {{L"One", L""}, {L"Two", L""}, {L"Three", L""}});
    // Three rows of 24 plus a padding of 2 above and below: 3 x 24 + 4 = 76. Row 2 therefore
    // starts at 2 + 2 x 24 = 50.
    EXPECT_EQ(list->GetContentHeight(), 76);
    EXPECT_TRUE(list->IsSingleLine());
    EXPECT_EQ(list->GetItem(0).rcItem, CRect(2, 2, 148, 26));
    EXPECT_EQ(list->GetItem(2).rcItem, CRect(2, 50, 148, 74));
    CRect window;
    list->GetWindowRect(&window);
    EXPECT_EQ(window, CRect(100, 100, 250, 176));
    EXPECT_FALSE(list->GetScrollBar()->GetVisible());
    list->DestroyWindow();

    // The same 76 pixels of rows under a limit of 50: the window stops at the limit and the bar
    // appears. The rows give up width for it, ending at 140 instead of 148, just left of the bar
    // at 141.
    list = Open(new CPopupList(), {{L"One", L""}, {L"Two", L""}, {L"Three", L""}}, 50);
    list->GetWindowRect(&window);
    EXPECT_EQ(window.Height(), 50);
    EXPECT_TRUE(list->GetScrollBar()->GetVisible());
    EXPECT_EQ(CRect(list->GetScrollBar()->GetRect()), CRect(141, 1, 149, 49));
    EXPECT_EQ(list->GetItem(0).rcItem.right, 140);
    // The wheel moves the bar by the raw delta, within its range.
    Display().Wheel(POINT{150, 120}, -120);
    // From 0 a delta of -120 asks for position 120, which is held at the end of the range, 76.
    EXPECT_EQ(list->GetScrollBar()->GetScrollCurrentPos(), 76);
    EXPECT_EQ(list->GetScrollOffset(), 26);  // 76 x (76 - 50) / 76
    list->DestroyWindow();
}

// With descriptions the selected row is 44 high, its direct neighbours 33 and the rest 24. Moving
// the selection therefore changes the place of other rows too, not only the look of the selected
// one.
TEST_F(PopupListUiTest, DescriptionRowsGrowAroundTheSelectionThatFollowsTheMouse) {
    CPopupList* list = Open(new CPopupList(),
                            {{L"One", L"first"}, {L"Two", L"second"}, {L"Three", L"third"}, {L"Four", L""}});
    EXPECT_FALSE(list->IsSingleLine());
    // The extra 38 is 20 for the selected row and 9 for each of two neighbours. It is counted in
    // full even now, when row 0 is selected and has one neighbour, so the rows themselves fill
    // only 125 of the 134 pixels between the paddings.
    EXPECT_EQ(list->GetContentHeight(), 4 * 24 + 4 + 38);
    EXPECT_EQ(Heights(list), (std::vector<int>{44, 33, 24, 24}));
    // Copied before the mouse moves, because the move lays the rows out anew. Row 2 goes from
    // 79..103 to 59..103, so the pointer at 91 is still on it afterwards and the selection does
    // not jump on.
    const CRect third = list->GetItem(2).rcItem;
    Display().MoveMouse(ScreenOf(list, third.CenterPoint()));
    EXPECT_EQ(list->GetSelectItem(), 2);
    EXPECT_EQ(Heights(list), (std::vector<int>{24, 33, 44, 33}));
    list->DestroyWindow();
}

TEST_F(PopupListUiTest, KeyboardTable) {
    CPopupList* list = Open(new CPopupList(), {{L"A", L""}, {L"B", L""}, {L"C", L""}});
    struct Step {
        UINT key;
        int selection;
    };
    const Step steps[] = {
        {VK_DOWN, 1},   {VK_DOWN, 2}, {VK_DOWN, 2},  // not past the last row
        {VK_ESCAPE, 2},                              // not a key of the list
        {VK_PRIOR, 0},  {VK_NEXT, 2},                // without a height limit: first and last
        {VK_UP, 1},
    };
    // The steps build on each other: each starts from the selection the one before it left,
    // beginning at row 0. Changing one entry changes what the later ones must expect.
    for (const Step& step : steps) {
        Key(list, step.key);
        EXPECT_EQ(list->GetSelectItem(), step.selection) << "key " << step.key;
    }
    // Return reports the choice but leaves the list open, which is why more keys can follow. The
    // event carries the message number given to Create in wParam and the selected row in lParam.
    Key(list, VK_RETURN);
    ASSERT_EQ(m_probe.events.size(), 1u);
    EXPECT_EQ(m_probe.events[0].message, MSG_POPUPLIST_CHOOSE);
    EXPECT_EQ(m_probe.events[0].wParam, static_cast<WPARAM>(MSG_POPUP_VALUE_LIST));
    EXPECT_EQ(m_probe.events[0].lParam, 1);

    // The handle is read while the window exists; once the list has closed itself, the test checks
    // the handle alone and leaves the list pointer untouched.
    const HWND hwnd = list->GetSafeHwnd();
    Key(list, VK_UP);  // to row 0
    Key(list, VK_UP);  // on row 0: the list closes
    Display().RunUntilIdle();
    EXPECT_FALSE(IsWindow(hwnd));
    // A single notice: a list that closes itself this way sends MSG_POPUP_VALUE_LIST and does not
    // add MSG_POPUP_LIST_DESTROYED.
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].message, static_cast<UINT>(MSG_POPUP_VALUE_LIST));
    EXPECT_EQ(m_notices[0].wParam, 1u);
}

TEST_F(PopupListUiTest, PageKeysStepByThePageWithAHeightLimit) {
    std::vector<std::pair<const wchar_t*, const wchar_t*>> rows(10, {L"Row", L""});
    CPopupList* list = Open(new CPopupList(), rows, 100);  // content 244, page 98: 2 pages of 5 rows
    // A page key moves by four rows, one fewer than the five of a page: 0, 4, 8 and back to 4.
    Key(list, VK_NEXT);
    EXPECT_EQ(list->GetSelectItem(), 4);
    Key(list, VK_NEXT);
    EXPECT_EQ(list->GetSelectItem(), 8);
    Key(list, VK_PRIOR);
    EXPECT_EQ(list->GetSelectItem(), 4);
    // The selected row is scrolled into view.
    const CRect row = list->GetItem(list->GetSelectItem()).rcItem;
    const int offset = list->GetScrollOffset();
    // Row 4 spans 98 to 122, so under the limit of 100 an offset from 22 to 98 shows it whole. The
    // two checks accept that span rather than one exact offset.
    EXPECT_LE(offset, row.top);
    EXPECT_GE(offset + 100, row.bottom);
    list->DestroyWindow();
}

TEST_F(PopupListUiTest, EmptyListAndZeroSizedRowsNeverDivideByZero) {
    auto* empty = new CPopupList();
    // Without the padding an empty list has a content height of exactly 0, the value by which the
    // scroll offset would be divided. It is set before Open so that the first layout already uses
    // it.
    empty->SetPadding(0);
    Open(empty, {});
    EXPECT_EQ(empty->GetContentHeight(), 0);
    EXPECT_EQ(empty->GetScrollOffset(), 0);
    Key(empty, VK_RETURN);  // no rows: the chosen row is -1
    ASSERT_EQ(m_probe.events.size(), 1u);
    EXPECT_EQ(m_probe.events[0].lParam, -1);
    Key(empty, VK_NEXT);
    // Up closes the list when row 0 is selected, but not at -1: the list is still there to be
    // asked for its selection.
    Key(empty, VK_UP);  // no selection: nothing
    EXPECT_EQ(empty->GetSelectItem(), -1);
    empty->DestroyWindow();

    auto* flat = new CPopupList();
    // Rows without height leave no row size to divide a page by. The page keys must still reach
    // the last row and the first.
    flat->SetItemHeight(0);
    flat->GetScrollBar()->SetScrollPageRange(1000);  // a page larger than the content
    Open(flat, {{L"A", L""}, {L"B", L""}, {L"C", L""}}, 2);
    Key(flat, VK_NEXT);
    EXPECT_EQ(flat->GetSelectItem(), 2);
    Key(flat, VK_PRIOR);
    EXPECT_EQ(flat->GetSelectItem(), 0);
    // The picture is not looked at; the call is here to make the list paint rows of height 0.
    Display().Capture(flat->GetSafeHwnd());
    flat->DestroyWindow();
}

TEST_F(PopupListUiTest, ClickChoosesAndTheDeleteButtonAsksToDelete) {
    // A strip of four 16 x 16 squares: grey, light red, then red twice. It is written before
    // SetDeleteImage, which has to find it by name.
    m_folder.Write("delete.png", test::AsString(test::MakePng(64, 16, [](int x, int) {
                       return x < 16 ? 0xFFCCCCCCu : (x < 32 ? 0xFFFF8080u : 0xFFFF0000u);
                   })));
    auto* list = new CPopupList();
    ASSERT_TRUE(list->SetDeleteImage(L"delete.png"));
    Open(list, {{L"A", L""}, {L"B", L""}, {L"C", L""}});
    const CRect b = list->GetItem(1).rcItem;
    Display().MoveMouse(ScreenOf(list, CPoint(b.left + 10, b.CenterPoint().y)));
    EXPECT_EQ(list->GetSelectItem(), 1);
    // Read only after row 1 is selected, since the button lies in the selected row. Row 1 starts
    // at 26, so the button is the 16 x 16 square from (125, 31) to (141, 47).
    const CRect del = list->GetDeleteRect();
    EXPECT_EQ(del, CRect(150 - 2 - 16 - 7, b.top + 5, 150 - 2 - 7, b.top + 21));

    // Pressed on the delete button and released elsewhere: nothing.
    Display().MoveMouse(ScreenOf(list, del.CenterPoint()));
    EXPECT_EQ(list->GetDeleteState(), POPUPLIST_DELETE_HOVER);
    Display().PressButton(ScreenOf(list, del.CenterPoint()));
    EXPECT_EQ(list->GetDeleteState(), POPUPLIST_DELETE_PRESSED);
    // The release is still inside row 1, yet the row is not chosen either: a press that began on
    // the button does not turn into a click on the row.
    Display().ReleaseButton(ScreenOf(list, CPoint(b.left + 10, b.CenterPoint().y)));
    EXPECT_TRUE(m_probe.events.empty());
    EXPECT_EQ(list->GetDeleteState(), POPUPLIST_DELETE_NORMAL);

    // A click on it asks to delete the row, and does not choose it.
    Display().AdvanceTime(2000);  // not a double click
    Display().MoveMouse(ScreenOf(list, del.CenterPoint()));
    Display().Click(ScreenOf(list, del.CenterPoint()));
    ASSERT_EQ(m_probe.events.size(), 1u);
    EXPECT_EQ(m_probe.events[0].message, MSG_POPUPLIST_DELETE);
    EXPECT_EQ(m_probe.events[0].lParam, 1);
    // The event only asks; the row goes when DeleteItem is called. The count falls from 3 to 2,
    // which it would not if the list had already removed the row itself. An index past the end is
    // refused.
    EXPECT_TRUE(list->DeleteItem(list->GetSelectItem()));
    EXPECT_FALSE(list->DeleteItem(5));
    EXPECT_EQ(list->GetItemCount(), 2);

    // A click on the selected row chooses it.
    Display().AdvanceTime(2000);
    // The rectangle is read again after the deletion: C has moved up into row 1, and the row
    // numbers now end there, so asking for the value of row 2 fails.
    const CRect c = list->GetItem(1).rcItem;
    Display().Click(ScreenOf(list, CPoint(c.left + 10, c.CenterPoint().y)));
    ASSERT_EQ(m_probe.events.size(), 2u);
    EXPECT_EQ(m_probe.events[1].message, MSG_POPUPLIST_CHOOSE);
    EXPECT_EQ(m_probe.events[1].lParam, 1);
    CString name;
    EXPECT_TRUE(list->GetItemName(1, name));
    EXPECT_EQ(name, CString(L"C"));
    EXPECT_FALSE(list->GetItemValue(2, name));
    list->DestroyWindow();
}

TEST_F(PopupListUiTest, LayoutRowsAndNotifyOnDestruction) {
    m_folder.Write("xml/list.xml", R"(<?xml version="1.0"?><popup scroll-width="6">
        <item name="Alpha" value="a"/><item name="Beta" desc="second" value="b"/></popup>)");
    auto* list = new CPopupList();
    // The list is given the address of this variable, not the handle itself, so the variable stays
    // in scope until the window has been destroyed.
    HWND notify = m_ownerHwnd;
    list->SetNotifyWindow(&notify);
    list->SetParent(&m_probe);
    ASSERT_TRUE(list->Create(CWnd::FromHandle(m_ownerHwnd), CRect(100, 100, 250, 130), MSG_POPUP_VALUE_LIST));
    list->LoadXmlFile(L"list.xml");
    ASSERT_EQ(list->GetItemCount(), 2);
    // The layout names no colour for this row, so this is the text colour a row has by default.
    EXPECT_EQ(list->GetItem(0).clrText, 0xFF001423u);
    EXPECT_EQ(list->GetItem(1).strDesc, CString(L"second"));
    // The text is matched against a row's value, not its name: "b" finds the row named Beta.
    list->SetSelectItem(L"b");
    EXPECT_EQ(list->GetSelectItem(), 1);
    list->SetSelectItem(L"zzz");  // no such value: unchanged
    EXPECT_EQ(list->GetSelectItem(), 1);
    list->DestroyWindow();
    ASSERT_EQ(m_notices.size(), 1u);  // destroyed without a close request
    EXPECT_EQ(m_notices[0].message, static_cast<UINT>(MSG_POPUP_LIST_DESTROYED));
    EXPECT_EQ(m_notices[0].wParam, 1u);
    EXPECT_EQ(m_notices[0].lParam, 1);
}

TEST_F(PopupListUiTest, CapturedDropDown) {
    auto* list = new CPopupList();
    list->SetParent(&m_probe);
    list->SetWidth(180);
    list->SetHeightLimit(120);
    list->SetFont(L"DejaVu Sans", 14, 0);
    ASSERT_TRUE(list->Create(CWnd::FromHandle(m_ownerHwnd), CRect(40, 40, 220, 70), MSG_POPUP_VALUE_LIST));
    list->AddItemWithRightDesc(L"2330", L"", L"TSMC", L"2330", 0, CString());
    list->AddItemWithRightDesc(L"2317", L"", L"Hon Hai", L"2317", 0, CString());
    list->AddItemWithRightDesc(L"2454", L"", L"MediaTek", L"2454", 0, CString());
    list->AddItemWithRightDesc(L"2412", L"", L"Chunghwa", L"2412", 0, CString());
    list->AddItemWithRightDesc(L"2882", L"", L"Cathay", L"2882", 0, CString());
    list->AddItemWithRightDesc(L"0050", L"", L"ETF 50", L"0050", 0, CString());
    list->SetSelectItem(L"2454");
    list->ShowWindow(SW_SHOW);
    Display().RunUntilIdle();
    const auto picture = Display().Capture(list->GetSafeHwnd());
    const CRect selected = list->GetItem(2).rcItem;
    // The row's rectangle is in content coordinates, so the scroll offset is taken off to find it
    // in the picture. One pixel in and two down keeps the probe near the row's corner.
    const int y = selected.top - list->GetScrollOffset() + 2;
    const std::uint32_t fill = picture.Pixel(selected.left + 1, y);  // the hover fill, 0093D1 over white
    // Compares blue, the low byte, with red, bits 16 to 23. The fill gives 0xD1 = 209 against 0,
    // while bare white has both at 255 and fails. The margin of 100 leaves room for blending.
    EXPECT_GT(fill & 0xFF, ((fill >> 16) & 0xFF) + 100);
    const std::string dir = std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string();
    EXPECT_TRUE(Display().CaptureToPng(list->GetSafeHwnd(), dir + "/DropDown.png"));
    list->DestroyWindow();
}

// Every row's rectangle, the content height and the delete rectangle.
std::vector<CRect> Places(CPopupList* list) {
    std::vector<CRect> places;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        places.push_back(list->GetItem(i).rcItem);
    }
    // The content height travels as the bottom edge of a rectangle, so that one comparison of two
    // vectors covers the rows, the height and the delete button.
    places.push_back(CRect(0, 0, 0, list->GetContentHeight()));
    places.push_back(list->GetDeleteRect());
    return places;
}

// Lays every row out again: a change of the item height and back.
void LayOutWhole(CPopupList* list, int itemHeight) {
    list->SetItemHeight(itemHeight + 1);
    list->LayoutItems(FALSE);
    list->SetItemHeight(itemHeight);
    list->LayoutItems(FALSE);
}

// Adding a row may place just that row, while LayoutItems places the whole list. Both must agree,
// whatever happened to the list before the rows were added; each case sets up a different past.
TEST_F(PopupListUiTest, RowsAddedOneByOneLieWhereAWholeLayoutPutsThem) {
    const struct {
        const char* what;
        int heightLimit;
        std::function<void(CPopupList*)> change;
    } cases[] = {
        {"single line, no limit", 0, [](CPopupList*) {}},
        {"scrolling starts while rows are added", 100, [](CPopupList*) {}},
        {"a description turns the list into two lines", 0,
         [](CPopupList* list) { list->AddItem(L"D", L"described", L"d", 0, CString()); }},
        {"rows after the selection moved", 100,
         [](CPopupList* list) {
             list->AddItem(L"D", L"described", L"d", 0, CString());
             list->SetSelectItem(L"3");
         }},
        {"rows after one was deleted", 0,
         [](CPopupList* list) {
             list->AddItem(L"D", L"described", L"d", 0, CString());
             list->DeleteItem(2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPopupList* list = Open(new CPopupList(), {{L"A", L""}, {L"B", L""}, {L"C", L""}}, c.heightLimit);
        c.change(list);
        // In the case limited to 100 pixels, three rows take 76 and five take 124, so the bar
        // appears during this loop and rows placed earlier have to become narrower as well.
        for (int i = 0; i < 12; ++i) {
            list->AddItem(L"R", L"", CString(std::to_wstring(10 + i).c_str()), 0, CString());
        }
        const std::vector<CRect> added = Places(list);
        LayOutWhole(list, 24);
        EXPECT_EQ(added, Places(list));
        list->DestroyWindow();
    }
}

TEST_F(PopupListUiTest, ARowAddedAtTheEndLaysOutOnlyItself) {
    // A mark left in the first row's rectangle survives the rows added
    // after it (scrolling from the twelfth row on, which lays every row out
    // once): they did not lay it out again.
    CPopupList* list = Open(new CPopupList(), {{L"A", L"first"}, {L"B", L""}}, 300);
    for (int i = 0; i < 10; ++i) {
        list->AddItem(L"R", L"", L"r", 0, CString());
    }
    ASSERT_TRUE(list->GetScrollBar()->GetVisible());
    const CRect mark(1, 1, 2, 2);
    // GetItem returns a const reference into the list, so the cast writes to the list's own row.
    // No layout gives this rectangle, as rows start at x = 2; were row 0 placed again, the mark
    // would be lost.
    const_cast<PopupListItem&>(list->GetItem(0)).rcItem = mark;
    for (int i = 0; i < 30; ++i) {
        list->AddItem(L"R", L"", L"r", 0, CString());
    }
    EXPECT_EQ(list->GetItem(0).rcItem, mark);
    EXPECT_EQ(list->GetItemCount(), 42);
    list->DestroyWindow();
}

TEST_F(PopupListUiTest, ALongScrolledListPicksTheRowUnderTheMouse) {
    // 3,000 rows under a limit of 200, scrolled half way: the mouse picks
    // the row under it.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> rows(3000, {L"Row", L""});
    CPopupList* list = Open(new CPopupList(), rows, 200);
    list->GetScrollBar()->SetScrollCurrentPos(list->GetScrollBar()->GetScrollMaxRange() / 2);
    const int offset = list->GetScrollOffset();
    ASSERT_GT(offset, 0);
    // The inverse of the layout: content position less the top padding, divided by the row height.
    // Half of the 72,004 pixel range gives an offset of 35,902, and (35,902 + 100 - 2) / 24 =
    // 1500.
    const int row = (offset + 100 - 2) / 24;
    Display().MoveMouse(ScreenOf(list, CPoint(20, 100)));
    EXPECT_EQ(list->GetSelectItem(), row);
    list->DestroyWindow();
}

}  // namespace
