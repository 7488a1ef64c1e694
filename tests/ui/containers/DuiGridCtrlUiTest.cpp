// The grid built from layouts in a headless window: its columns, rows and
// cells, the painted sheet (group headers, fixed columns, check boxes, links,
// images), sorting by header clicks, paging with the page picker, keyboard
// and wheel navigation, and rows added and removed while scrolled.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "support/PaintedControlFixture.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/PopupPageNum.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiSystem.h"

using test::PixelCanvas;
using testsupport::Bluish;
using testsupport::Greenish;
using testsupport::kWhite;
using testsupport::Reddish;

namespace {

bool Dark(std::uint32_t p) {
    return ((p >> 16) & 0xFF) < 0x90 && ((p >> 8) & 0xFF) < 0x90 && (p & 0xFF) < 0x90;
}

// A cell control that counts how often it is marked for redraw.
class MarkCountingControl : public CControlBase {
public:
    using CControlBase::CControlBase;
    void SetUpdate(BOOL update, COLORREF unused) override {
        ++marks;
        CControlBase::SetUpdate(update, unused);
    }
    int marks = 0;
};

class DuiGridCtrlUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        // Check strip: six 12 x 12 frames; unchecked frames green, checked red.
        m_folder.Write("skins/check.png", test::AsString(test::MakePng(72, 12, [](int x, int) {
                           const int frame = x / 12;
                           return frame >= 2 ? 0xFFFF0000u : 0xFF00FF00u;
                       })));
        m_folder.Write("skins/flag.png", test::AsString(test::MakeSolidPng(10, 10, 0xFF0000FFu)));
    }

    // At "bk-transparent" 100 nothing of the canvas shows through.
    CDuiGridCtrl* LoadGrid(const std::wstring& attributes, const std::wstring& children,
                           const std::wstring& transparency = L"100") {
        const std::wstring xml = L"<layout><gridctrl name=\"g\" pos=\"10,10,390,290\" bk-transparent=\"" +
                                 transparency + L"\" " + attributes + L">" + children +
                                 L"</gridctrl></layout>";
        return dynamic_cast<CDuiGridCtrl*>(Load(xml.c_str(), L"g"));
    }

    // Rows "r0".."rN-1" with one cell each titled by the function.
    static std::wstring Rows(int count, const std::function<std::wstring(int)>& title) {
        std::wstring rows;
        for (int i = 0; i < count; ++i) {
            rows += L"<row id=\"r" + std::to_wstring(i) + L"\"><item title=\"" + title(i) + L"\"/></row>";
        }
        return rows;
    }

    // A click in dialog coordinates, through the grid's own dispatch.
    void Click(CDuiGridCtrl* grid, int x, int y) {
        grid->OnMouseMove(0, CPoint(x, y));
        grid->OnLButtonDown(MK_LBUTTON, CPoint(x, y));
        grid->OnLButtonUp(0, CPoint(x, y));
    }

    CString IdOf(CDuiGridCtrl* grid, int row) { return grid->GetRowInfo(row)->id; }

    // Where everything of the grid lies: columns, rows, cells, both bars and
    // the pager, one line each.
    static std::vector<std::string> Geometry(CDuiGridCtrl* grid) {
        std::vector<std::string> lines;
        const auto add = [&lines](const std::string& what, const RECT& r, const std::string& more = {}) {
            lines.push_back(what + ": " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                            std::to_string(r.right) + "," + std::to_string(r.bottom) + more);
        };
        for (int c = 0; c < grid->GetColumnCount(); ++c) {
            add("column " + std::to_string(c), grid->GetColumnInfo(c)->rc);
        }
        for (int r = 0; r < grid->GetRowCount(); ++r) {
            const GridRowInfo* row = grid->GetRowInfo(r);
            add("row " + std::to_string(r), row->rc);
            for (std::size_t c = 0; c < row->items.size(); ++c) {
                add("cell " + std::to_string(r) + "," + std::to_string(c), row->items[c].rc);
            }
        }
        for (CDuiScroll* bar : {static_cast<CDuiScroll*>(grid->GetVScrollBar()),
                                static_cast<CDuiScroll*>(grid->GetHScrollBar())}) {
            add(bar == grid->GetVScrollBar() ? "vertical bar" : "horizontal bar", bar->GetRect(),
                " shown " + std::to_string(bar->GetVisible()) + " range " +
                    std::to_string(bar->GetScrollMaxRange()) + " page " +
                    std::to_string(bar->GetScrollPageRange()) + " at " +
                    std::to_string(bar->GetScrollCurrentPos()));
        }
        add("previous page", grid->GetPrevPageRect());
        add("page text", grid->GetPageTextRect());
        add("next page", grid->GetNextPageRect(),
            " page " + std::to_string(grid->GetCurrentPage()) + " of " +
                std::to_string(grid->GetPageCount()));
        return lines;
    }

    PixelCanvas m_canvas{400, 300, kWhite};
};

TEST_F(DuiGridCtrlUiTest, ColumnsRowsAndCellsComeFromTheLayout) {
    auto* grid = LoadGrid(L"header-height=\"30\" row-height=\"20\"",
                          LR"(<column title="Code" width="80"/>
                              <column title="Name"/>
                              <column hdgroup=" A , B ,C"/>
                              <column hdgroup="A,,B" width="40"/>
                              <row id="a" check="1"><item title="2330"/><item title="TSMC" content="semi"/></row>
                              <row id="b"><item/><item/><item/><item/><item title="beyond"><button name="x"/></item></row>)");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetColumnCount(), 4);
    EXPECT_EQ(grid->GetColumnInfo(0)->width, 80);
    EXPECT_GT(grid->GetColumnInfo(1)->width, 25);  // measured title plus 25
    EXPECT_EQ(grid->GetColumnInfo(2)->width, -1);  // no title: takes what is left
    EXPECT_EQ(grid->GetColumnInfo(2)->groupKeys, (std::vector<CString>{L"C,B,A", L"C,B", L"C"}));
    EXPECT_EQ(grid->GetColumnInfo(3)->groupKeys, (std::vector<CString>{L"A"}));
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetRowInfo(0)->check, 1);
    EXPECT_EQ(grid->GetRowInfo(1)->check, -1);
    EXPECT_EQ(grid->GetSubItem(0, 1)->content, L"semi");
    EXPECT_EQ(grid->GetSubItem(0, 2), nullptr);
    // The fifth item lies beyond the last column: no cell, no control.
    EXPECT_EQ(grid->GetRowInfo(1)->items.size(), 4u);
    EXPECT_EQ(grid->GetControl(L"x"), nullptr);
    EXPECT_EQ(grid->GetRowInfo(1)->rc.top, 20);  // rows after the 20-pixel first row
    EXPECT_FALSE(grid->SetSubItem(2, 0, L"x"));
    EXPECT_FALSE(grid->SetSubItem(0, 4, L"x"));
}

TEST_F(DuiGridCtrlUiTest, SheetShowsGroupsFixedColumnsChecksLinksAndImages) {
    auto* grid = LoadGrid(
        L"header-height=\"40\" row-height=\"24\" img-check=\"skins\\check.png\" crheader-bk=\"FFE0E0E0\" "
        L"header-check=\"0\" crsep=\"FF808080\" header-row-sep=\"1\" fixed-column-count=\"1\" crhover=\"0\" "
        L"crpush=\"0\" crrowhover=\"0\" crrowcurrent=\"0\"",
        LR"(<column title="Code" width="90"/>
            <column title="Bid" width="120" hdgroup="&lt;#0000FF&gt;Quote"/>
            <column title="Ask" width="120" hdgroup="&lt;#0000FF&gt;Quote"/>
            <column title="Note" width="200"/>
            <row id="a" check="0" image="skins\flag.png"><item title="2330"/><item title="580"/><item title="581"/><item link="news" linkaction="link:https://example.com/n"/></row>
            <row id="b" check="1"><item title="2317" image="skins\flag.png"/><item title="100" content="up"/><item title="101"/><item title="plain"/></row>)");
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "GridSheet.png").string();
    ASSERT_TRUE(m_canvas.SavePng(path)) << path;

    // Header background; the group label in its markup colour in the top band.
    EXPECT_TRUE(testsupport::Near(m_canvas.At(12, 12), 0xFFE0E0E0u, 4));
    EXPECT_GT(m_canvas.Count(RECT{100, 10, 340, 30}, Bluish), 5);
    // The header check box (unchecked, green) and the rows' boxes: green, red.
    EXPECT_GT(m_canvas.Count(RECT{10, 10, 24, 50}, Greenish), 50);
    EXPECT_GT(m_canvas.Count(RECT{10, 50, 24, 74}, Greenish), 50);
    EXPECT_GT(m_canvas.Count(RECT{10, 74, 24, 98}, Reddish), 50);
    // The row image after the first check box, the cell image in row two.
    EXPECT_GT(m_canvas.Count(RECT{24, 50, 40, 74}, Bluish), 50);
    EXPECT_GT(m_canvas.Count(RECT{24, 74, 40, 98}, Bluish), 50);
    // Cell text drawn in the data columns.
    EXPECT_GT(m_canvas.Count(RECT{100, 50, 220, 74}, Dark), 5);
    EXPECT_GT(m_canvas.Count(RECT{340, 50, 382, 74}, Dark), 5);  // the link's text

    // Scrolled sideways, the fixed column stays while the others move.
    grid->GetHScrollBar()->SetScrollCurrentPos(grid->GetHScrollBar()->GetScrollMaxRange());
    grid->UpdateControl(TRUE);
    PixelCanvas scrolled(400, 300, kWhite);
    Paint(grid, scrolled);
    EXPECT_GT(grid->GetVirtualLeft(), 0);
    EXPECT_GT(scrolled.Count(RECT{10, 74, 24, 98}, Reddish), 50);  // check box in place
    EXPECT_GT(scrolled.Count(RECT{24, 74, 40, 98}, Bluish), 50);   // fixed cell image in place
}

TEST_F(DuiGridCtrlUiTest, PressWithoutACurrentRowSendsOnlyTheClick) {
    auto* grid = LoadGrid(L"row-height=\"30\"",
                          LR"(<column width="100"/><column width="100"/>
        <row id="a"><item title="x"/><item link="news" linkaction="link:https://example.com/n"/></row>)");
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    // With no current row a press reports no 1; the release reports 2.
    Click(grid, 150, 20);
    EXPECT_TRUE(EventsOf(MSG_BUTTON_DOWN).empty());
    ASSERT_EQ(EventsOf(MSG_BUTTON_UP).size(), 1u);
    EXPECT_EQ(EventsOf(MSG_BUTTON_UP)[0].wParam, 0u);
    EXPECT_EQ(EventsOf(MSG_BUTTON_UP)[0].lParam, 1);
}

TEST_F(DuiGridCtrlUiTest, HeaderClicksSortAscendingDescendingThenAskForTheDefault) {
    const std::vector<std::wstring> titles = {L"1,200", L"5%", L"", L"30", L"5%"};
    auto* grid = LoadGrid(L"header-height=\"20\" row-height=\"20\" sort-click=\"1\" down-row=\"1\"",
                          L"<column title=\"Qty\" width=\"200\"/>" +
                              Rows(5, [&](int i) { return titles[static_cast<std::size_t>(i)]; }));
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    grid->SetCurrentRow(3);  // "30"
    const auto order = [&] {
        std::vector<CString> ids;
        for (int i = 0; i < grid->GetRowCount(); ++i) {
            ids.push_back(IdOf(grid, i));
        }
        return ids;
    };
    Click(grid, 50, 15);
    // Numeric: the comma and the percent sign are dropped, the empty text is 0;
    // the two "5%" rows keep their order.
    EXPECT_EQ(order(), (std::vector<CString>{L"r2", L"r1", L"r4", L"r3", L"r0"}));
    EXPECT_EQ(IdOf(grid, grid->GetCurrentRow()), L"r3");
    Click(grid, 50, 15);
    EXPECT_EQ(order(), (std::vector<CString>{L"r0", L"r3", L"r1", L"r4", L"r2"}));
    EXPECT_EQ(IdOf(grid, grid->GetCurrentRow()), L"r3");
    EXPECT_EQ(grid->GetSortOrder(), GRID_SORT_DESCENDING);
    Click(grid, 50, 15);
    EXPECT_EQ(grid->GetSortOrder(), GRID_SORT_DEFAULT);
    bool asked = false;
    for (const auto& e : m_handler.events) {
        asked = asked || e.name == L"sort.default.data";
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(order(), (std::vector<CString>{L"r0", L"r3", L"r1", L"r4", L"r2"}));  // left to the owner
}

TEST_F(DuiGridCtrlUiTest, TheHoverRowKeepsItsNumberThroughASort) {
    auto* grid = LoadGrid(
        L"header-height=\"20\" row-height=\"20\"",
        L"<column title=\"Qty\" width=\"200\"/>" + Rows(4, [](int i) { return std::to_wstring(i + 1); }));
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    // Row 2 lies from y 70 to 90 in the dialog (grid top 10, header 20).
    grid->OnMouseMove(0, CPoint(50, 80));
    ASSERT_EQ(grid->GetHoverRow(), 2);
    ASSERT_EQ(IdOf(grid, 2), L"r2");
    grid->SortColumn(0, GRID_SORT_DESCENDING);
    EXPECT_EQ(IdOf(grid, 2), L"r1");
    // The pointer has not moved: the row under it is still number 2.
    EXPECT_EQ(grid->GetHoverRow(), 2);
}

TEST_F(DuiGridCtrlUiTest, ALetterMakesTheColumnSortAsText) {
    const std::vector<std::wstring> titles = {L"10", L"9", L"b", L"A"};
    auto* grid = LoadGrid(L"row-height=\"20\"", L"<column width=\"200\"/>" + Rows(4, [&](int i) {
                                                    return titles[static_cast<std::size_t>(i)];
                                                }));
    ASSERT_NE(grid, nullptr);
    grid->SortColumn(0, GRID_SORT_ASCENDING);
    EXPECT_EQ(IdOf(grid, 0), L"r0");  // "10" < "9" < "A" < "b"
    EXPECT_EQ(IdOf(grid, 1), L"r1");
    EXPECT_EQ(IdOf(grid, 2), L"r3");
    EXPECT_EQ(IdOf(grid, 3), L"r2");
    grid->SortColumn(5, GRID_SORT_ASCENDING);  // no such column: nothing
    EXPECT_EQ(IdOf(grid, 0), L"r0");
}

TEST_F(DuiGridCtrlUiTest, CheckBoxesSingleAndHeader) {
    auto* grid = LoadGrid(
        L"header-height=\"20\" row-height=\"20\" img-check=\"skins\\check.png\" single-check=\"1\" "
        L"header-check=\"0\"",
        LR"(<column width="200"/>
                              <row id="a" check="1"><item title="a"/></row>
                              <row id="b" check="0"><item title="b"/></row>
                              <row id="c"><item title="c"/></row>)");
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    // Checking row b leaves only b checked; clicking it again keeps it.
    Click(grid, 15, 10 + 20 + 20 + 10);
    EXPECT_EQ(grid->GetRowInfo(0)->check, 0);
    EXPECT_EQ(grid->GetRowInfo(1)->check, 1);
    Click(grid, 15, 10 + 20 + 20 + 10);
    EXPECT_EQ(grid->GetRowInfo(1)->check, 1);
    const auto checks = EventsOf(MSG_GRID_CHECK_CHANGE);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].wParam, 1u);
    EXPECT_EQ(checks[1].lParam, 1);
    // The header box sets every row that has a box.
    Click(grid, 15, 10 + 10);
    EXPECT_EQ(grid->GetHeaderCheck(), 1);
    EXPECT_EQ(grid->GetRowInfo(0)->check, 1);
    EXPECT_EQ(grid->GetRowInfo(2)->check, -1);
    EXPECT_EQ(EventsOf(MSG_GRID_CHECK_CHANGE).back().wParam, static_cast<WPARAM>(-1));
}

TEST_F(DuiGridCtrlUiTest, PagingWithButtonsAndThePagePicker) {
    auto* grid = LoadGrid(L"row-height=\"20\" page-row-size=\"20\"",
                          L"<column width=\"200\"/>" + Rows(45, [](int i) { return std::to_wstring(i); }));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsPaging());
    EXPECT_EQ(grid->GetPageCount(), 3);
    // One digit: the bar is raised by two text lines and the two buttons.
    EXPECT_EQ(grid->GetVScrollBar()->GetRect().bottom, 290 - (2 * 15 + 30));
    Paint(grid, m_canvas);
    const CRect next = grid->GetNextPageRect();
    const CRect previous = grid->GetPrevPageRect();
    grid->OnLButtonDown(MK_LBUTTON, next.CenterPoint());
    grid->OnLButtonUp(0, next.CenterPoint());
    EXPECT_EQ(grid->GetCurrentPage(), 2);
    grid->OnLButtonDown(MK_LBUTTON, next.CenterPoint());
    EXPECT_EQ(grid->GetCurrentPage(), 3);
    grid->OnLButtonDown(MK_LBUTTON, next.CenterPoint());  // last page: no further
    EXPECT_EQ(grid->GetCurrentPage(), 3);
    grid->OnLButtonDown(MK_LBUTTON, previous.CenterPoint());
    EXPECT_EQ(grid->GetCurrentPage(), 2);
    const auto changes = EventsOf(MSG_GRID_PAGE_CHANGED);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes.back().wParam, 2u);
    // Page two shows rows 20 to 39.
    Paint(grid, m_canvas);
    EXPECT_EQ(grid->GetFirstViewRow(), 20);

    // The page text opens the picker once; a picked page comes back as 27.
    grid->OnLButtonDown(MK_LBUTTON, grid->GetPageTextRect().CenterPoint());
    CPopupPageNum* picker = grid->GetPagePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetPageCount(), 3);
    EXPECT_EQ(picker->GetCurrentPage(), 2);
    picker->RedrawWindow();
    Display().RunUntilIdle();
    const CPoint end = picker->GetTrackEnd();
    picker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(end.x + 10, end.y));
    picker->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(end.x + 10, end.y));
    EXPECT_EQ(grid->GetCurrentPage(), 3);
    EXPECT_EQ(EventsOf(MSG_GRID_PAGE_CHANGED).back().wParam, 3u);
    // Another press on the page text opens no second picker; the grid's
    // window takes the focus, so the picker closes and is forgotten.
    grid->OnLButtonDown(MK_LBUTTON, grid->GetPageTextRect().CenterPoint());
    EXPECT_EQ(grid->GetPagePicker(), picker);
    Display().RunUntilIdle();
    EXPECT_EQ(grid->GetPagePicker(), nullptr);
}

TEST_F(DuiGridCtrlUiTest, PagePickerMapsXToPagesAndTicks) {
    auto* grid = LoadGrid(L"row-height=\"20\" page-row-size=\"1\"",
                          L"<column width=\"200\"/>" + Rows(300, [](int i) { return std::to_wstring(i); }));
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    // Three digits: the bar is 15 pixels shorter than with two.
    grid->SetCurrentPage(99);
    EXPECT_EQ(grid->GetVScrollBar()->GetRect().bottom, 290 - (3 * 15 + 30));
    grid->SetCurrentPage(100);
    EXPECT_EQ(grid->GetVScrollBar()->GetRect().bottom, 290 - (4 * 15 + 30));
    grid->SetCurrentPage(1);
    grid->OnLButtonDown(MK_LBUTTON, grid->GetPageTextRect().CenterPoint());
    CPopupPageNum* picker = grid->GetPagePicker();
    ASSERT_NE(picker, nullptr);
    picker->RedrawWindow();
    Display().RunUntilIdle();
    const CPoint start = picker->GetTrackStart();
    const CPoint end = picker->GetTrackEnd();
    EXPECT_EQ(picker->PageFromX(start.x - 5), 1);
    EXPECT_EQ(picker->PageFromX(end.x + 5), 300);
    EXPECT_EQ(picker->PageFromX((start.x + end.x) / 2), 151);  // 299 / 2 rounded, plus 1
    // The page labels stand under the track in a real face: ink other than
    // the picker's background in the label band.
    const auto shot = Display().Capture(picker->GetSafeHwnd());
    CRect client;
    picker->GetClientRect(&client);
    int labelInk = 0;
    for (int y = client.bottom - 16; y < client.bottom - 2; ++y) {
        for (int x = start.x - 10; x < end.x + 10; ++x) {
            labelInk += (shot.Pixel(x, y) & 0xFFFFFFu) != 0x1F1F1Fu ? 1 : 0;
        }
    }
    EXPECT_GT(labelInk, 20);
    // On page 1 a wheel turn back stays and reports nothing.
    const std::size_t before = EventsOf(MSG_GRID_PAGE_CHANGED).size();
    picker->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(grid->GetCurrentPage(), 1);
    EXPECT_EQ(EventsOf(MSG_GRID_PAGE_CHANGED).size(), before);
    picker->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(grid->GetCurrentPage(), 2);
    picker->DestroyWindow();
    Display().RunUntilIdle();
}

TEST_F(DuiGridCtrlUiTest, KeysMoveTheCurrentRowIntoViewAndTheWheelScrolls) {
    auto* grid = LoadGrid(L"header-height=\"20\" row-height=\"20\" down-row=\"1\"",
                          L"<column width=\"200\"/>" + Rows(100, [](int i) { return std::to_wstring(i); }));
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    EXPECT_EQ(grid->GetFirstViewRow(), 0);
    // Keys work only while the grid has the focus.
    grid->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(grid->GetCurrentRow(), -1);
    m_dialog->SetFocusControl(grid);
    for (int i = 0; i < 30; ++i) {
        grid->OnKeyDown(VK_DOWN, 1, 0);
    }
    EXPECT_EQ(grid->GetCurrentRow(), 29);
    Paint(grid, m_canvas);
    EXPECT_LE(grid->GetFirstViewRow(), 29);
    EXPECT_GE(grid->GetLastViewRow(), 29);
    grid->OnKeyDown(VK_UP, 1, 0);
    EXPECT_EQ(grid->GetCurrentRow(), 28);

    // The wheel, one step at a time, moves the rows in view.
    grid->GetVScrollBar()->SetScrollCurrentPos(0);
    Paint(grid, m_canvas);
    const int top = grid->GetVirtualTop();
    grid->OnScroll(TRUE, 1, CPoint(100, 100), 1);
    Paint(grid, m_canvas);
    EXPECT_GT(grid->GetVirtualTop(), top);
    grid->OnScroll(TRUE, 0, CPoint(100, 100), 1);
    Paint(grid, m_canvas);
    EXPECT_EQ(grid->GetVirtualTop(), top);
}

TEST_F(DuiGridCtrlUiTest, ARowTheKeysReachIsShownWhole) {
    // A 280-pixel grid under a 20-pixel header: 260 pixels of rows. Down
    // walks every row and Up walks back; each row reached lies wholly
    // inside the view, whatever the heights of the rows around it.
    struct Case {
        const wchar_t* name;
        int rowHeight;
        std::vector<int> heights;  // the rows' own heights, repeated; 0 = "row-height"
    };
    const Case cases[] = {
        {L"rows that fill the view exactly", 20, {0}},
        {L"a view that ends inside a row", 30, {0}},
        {L"rows over twice the row height", 20, {0, 50, 0, 0, 45, 0, 0, 0, 70}},
        {L"rows of every height", 20, {35, 0, 120, 0, 50, 25, 0, 90, 0, 0, 60}},
        {L"a row that nearly fills the view", 20, {0, 0, 250, 0, 0, 0}},
    };
    const int view = 280 - 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        ClearLayout();
        auto* grid = LoadGrid(
            L"header-height=\"20\" row-height=\"" + std::to_wstring(c.rowHeight) + L"\" down-row=\"1\"",
            L"<column width=\"200\"/>");
        ASSERT_NE(grid, nullptr);
        std::vector<int> tops;
        int y = 0;
        for (int i = 0; i < 40; ++i) {
            GridRowInfo row;
            row.id = (L"r" + std::to_wstring(i)).c_str();
            row.height = c.heights[static_cast<std::size_t>(i) % c.heights.size()];
            grid->InsertRowRecord(-1, row);
            tops.push_back(y);
            y += row.height > 0 ? row.height : c.rowHeight;
        }
        tops.push_back(y);
        m_dialog->SetFocusControl(grid);
        Paint(grid, m_canvas);
        const auto expectShownWhole = [&](int row) {
            Paint(grid, m_canvas);
            const int top = tops[static_cast<std::size_t>(row)] - grid->GetVirtualTop();
            const int bottom = tops[static_cast<std::size_t>(row) + 1] - grid->GetVirtualTop();
            EXPECT_TRUE(top >= 0 && bottom <= view)
                << "row " << row << " from " << top << " to " << bottom << " in a view of " << view;
        };
        for (int row = 0; row < 40; ++row) {
            grid->OnKeyDown(VK_DOWN, 1, 0);
            ASSERT_EQ(grid->GetCurrentRow(), row);
            expectShownWhole(row);
        }
        for (int row = 38; row >= 0; --row) {
            grid->OnKeyDown(VK_UP, 1, 0);
            ASSERT_EQ(grid->GetCurrentRow(), row);
            expectShownWhole(row);
        }
    }
}

TEST_F(DuiGridCtrlUiTest, TheWindowUnderShowsThroughAtBkTransparent) {
    // A blue window under a red grid background, probed in a row right of its one cell:
    // 0 shows the window, 100 the background, 30 the window at alpha 178.
    struct Case {
        const wchar_t* transparency;
        std::uint32_t expected;
    };
    const std::uint32_t mixed = (((0xFFu * 77) / 255) << 16) | ((0xFFu * 178 + 127) / 255);
    for (const Case c : {Case{L"0", 0x0000FFu}, Case{L"100", 0xFF0000u}, Case{L"30", mixed}}) {
        SCOPED_TRACE(c.transparency);
        ClearLayout();
        auto* grid = LoadGrid(L"header-height=\"20\" row-height=\"20\" bk-color=\"FFFF0000\"",
                              L"<column width=\"200\"/>" + Rows(2, [](int i) { return std::to_wstring(i); }),
                              c.transparency);
        ASSERT_NE(grid, nullptr);
        PixelCanvas canvas(400, 300, 0xFF0000FFu);
        Paint(grid, canvas);
        const std::uint32_t pixel = canvas.At(300, 40) & 0xFFFFFFu;
        for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF),
                        static_cast<int>((c.expected >> shift) & 0xFF), 3)
                << std::hex << pixel;
        }
    }
}

TEST_F(DuiGridCtrlUiTest, RowsAddedAndRemovedWhileScrolled) {
    auto* grid = LoadGrid(L"header-height=\"20\" row-height=\"20\" down-row=\"1\"",
                          L"<column width=\"200\"/>" + Rows(60, [](int i) { return std::to_wstring(i); }));
    ASSERT_NE(grid, nullptr);
    grid->GetVScrollBar()->SetScrollCurrentPos(grid->GetVScrollBar()->GetScrollMaxRange() / 2);
    Paint(grid, m_canvas);
    ASSERT_GT(grid->GetFirstViewRow(), 10);
    grid->SetCurrentRow(40);
    // Rows removed above the view: the selection stays on its row.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(grid->DeleteRow(0));
        Paint(grid, m_canvas);
    }
    EXPECT_EQ(IdOf(grid, grid->GetCurrentRow()), L"r40");
    EXPECT_FALSE(grid->DeleteRow(50));
    // Rows inserted above it move it down.
    grid->InsertRow(0, L"new");
    EXPECT_EQ(IdOf(grid, grid->GetCurrentRow()), L"r40");
    Paint(grid, m_canvas);
    // The selected row removed: no selection.
    ASSERT_TRUE(grid->DeleteRow(grid->GetCurrentRow()));
    EXPECT_EQ(grid->GetCurrentRow(), -1);
    // Emptied while scrolled: paints and takes input without rows.
    grid->DeleteAllRows();
    Paint(grid, m_canvas);
    Click(grid, 100, 100);
    grid->OnScroll(TRUE, 1, CPoint(100, 100), 1);
    EXPECT_EQ(grid->GetRowCount(), 0);
    grid->InsertRow(-1, L"again");
    grid->SetSubItem(0, 0, L"back");
    Paint(grid, m_canvas);
    EXPECT_EQ(grid->GetFirstViewRow(), 0);
}

TEST_F(DuiGridCtrlUiTest, DeletedRowsReleaseTheirImagesAndControls) {
    auto* grid = LoadGrid(L"row-height=\"20\"",
                          LR"(<column width="200"/>
        <row id="a" image="skins\flag.png"><item title="a" image="skins\flag.png"><button name="inner" pos="0,0,10,10"/></item></row>)");
    ASSERT_NE(grid, nullptr);
    std::weak_ptr<Gdiplus::Image> rowImage = grid->GetRowInfo(0)->leftImage;
    std::weak_ptr<Gdiplus::Image> cellImage = grid->GetSubItem(0, 0)->image;
    ASSERT_FALSE(rowImage.expired());
    ASSERT_FALSE(cellImage.expired());
    ASSERT_NE(grid->GetControl(L"inner"), nullptr);
    grid->DeleteRow(0);
    EXPECT_TRUE(rowImage.expired());
    EXPECT_TRUE(cellImage.expired());
    EXPECT_EQ(grid->GetControl(L"inner"), nullptr);
}

TEST_F(DuiGridCtrlUiTest, ZeroSizesAndEmptyGridsPaintWithoutDividing) {
    auto* grid = LoadGrid(L"row-height=\"0\" page-row-size=\"0\"", L"");
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    grid->SetControlRect(10, 10, 10, 10);
    Paint(grid, m_canvas);
    grid->InsertColumn(-1, L"");
    grid->InsertRow(-1, L"a");
    grid->EnsureVisible(0);
    grid->OnScroll(TRUE, 1, CPoint(10, 10), 1);
    Paint(grid, m_canvas);
    EXPECT_EQ(grid->GetRowCount(), 1);
}

TEST_F(DuiGridCtrlUiTest, CutCellTextShowsItsTooltip) {
    auto* grid = LoadGrid(L"row-height=\"20\"",
                          LR"(<column width="40"/><column width="200"/>
        <row id="a"><item title="Taiwan Semiconductor Manufacturing"/><item title="short"/></row>)");
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    grid->OnMouseMove(0, CPoint(20, 20));  // the row becomes the hover row
    grid->OnMouseMove(0, CPoint(21, 20));  // its cell's tip
    ASSERT_EQ(m_dialog->tooltips.size(), 1u);
    EXPECT_EQ(m_dialog->tooltips[0].text, L"Taiwan Semiconductor Manufacturing");
    grid->OnMouseMove(0, CPoint(100, 20));  // a cell that fits: no tip
    EXPECT_EQ(m_dialog->tooltips.size(), 1u);
}

TEST_F(DuiGridCtrlUiTest, DraggingAHandleResizesTheColumn) {
    auto* grid = LoadGrid(L"header-height=\"20\" row-height=\"20\" modify-column-width=\"1\"",
                          LR"(<column title="A" width="100"/><column title="B" width="100"/>)");
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    grid->OnMouseMove(0, CPoint(110, 15));
    grid->OnLButtonDown(MK_LBUTTON, CPoint(110, 15));
    grid->OnMouseMove(MK_LBUTTON, CPoint(140, 15));
    grid->OnLButtonUp(0, CPoint(150, 15));
    EXPECT_EQ(grid->GetColumnInfo(0)->width, 140);
    EXPECT_EQ(grid->GetColumnInfo(1)->rc.left, 140);
}

TEST_F(DuiGridCtrlUiTest, RightAndDoubleClicksReportRowAndColumn) {
    auto* grid =
        LoadGrid(L"row-height=\"20\" down-row=\"1\"", L"<column width=\"100\"/><column width=\"100\"/>" +
                                                          Rows(3, [](int i) { return std::to_wstring(i); }));
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    const CPoint cell(10 + 150, 10 + 20 + 10);  // row 1, column 1 (no second cell: column -1)
    grid->OnMouseMove(0, cell);
    grid->OnRButtonDown(MK_RBUTTON, cell);
    grid->OnRButtonUp(0, cell);
    grid->OnLButtonDblClk(MK_LBUTTON, CPoint(20, 10 + 20 + 10));
    struct Expected {
        UINT message;
        WPARAM row;
        LPARAM column;
    };
    for (const Expected& e : {Expected{MSG_MOUSE_RDOWN, 1, -1}, Expected{MSG_MOUSE_RUP, 1, -1},
                              Expected{MSG_BUTTON_DBLCLK, 1, 0}}) {
        const auto events = EventsOf(e.message);
        ASSERT_EQ(events.size(), 1u) << e.message;
        EXPECT_EQ(events[0].wParam, e.row) << e.message;
        EXPECT_EQ(events[0].lParam, e.column) << e.message;
    }
    EXPECT_EQ(grid->GetCurrentRow(), 1);  // "down-row": the right press moved it
}

TEST_F(DuiGridCtrlUiTest, LeftPosPlacesTheFirstCellTextWhateverTheRowCarries) {
    auto* grid =
        LoadGrid(L"row-height=\"24\" img-check=\"skins\\check.png\" left-pos=\"80\" left-padding=\"6\"",
                 LR"(<column width="200"/><column width="150"/>
                              <row id="a" check="0" image="skins\flag.png"><item title="WWW"/><item title="MMM"/></row>
                              <row id="b"><item title="WWW"/><item title="MMM"/></row>)");
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    const auto firstDark = [this](int top) {
        for (int x = 10; x < 210; ++x) {
            for (int y = top; y < top + 24; ++y) {
                if (Dark(m_canvas.At(x, y))) {
                    return x;
                }
            }
        }
        return -1;
    };
    // Both rows' first text starts at left-pos plus the padding.
    EXPECT_GE(firstDark(10 + 24), 10 + 80 + 6);
    EXPECT_LE(firstDark(10 + 24), 10 + 80 + 6 + 3);
    EXPECT_EQ(firstDark(10), firstDark(10 + 24));
    // The second cell keeps its own start.
    EXPECT_GT(m_canvas.Count(RECT{210 + 6, 10, 240, 34}, Dark), 5);
}

TEST_F(DuiGridCtrlUiTest, NestedGroupLabelsSpanTheirColumnsInBands) {
    // Two levels: "Quote" over "Bid side" (two columns) and "Ask" (one).
    auto* grid = LoadGrid(
        L"header-height=\"60\" row-height=\"24\" crheader-bk=\"FFFFFFFF\" crsep=\"FF808080\" "
        L"header-row-sep=\"1\"",
        LR"(<column title="Code" width="80"/>
                              <column title="Price" width="100" hdgroup="&lt;#FF0000&gt;Bid side,&lt;#0000FF&gt;Quote"/>
                              <column title="Size" width="100" hdgroup="&lt;#FF0000&gt;Bid side,&lt;#0000FF&gt;Quote"/>
                              <column title="Ask" width="90" hdgroup="&lt;#0000FF&gt;Quote"/>
                              <row id="a"><item title="2330"/><item title="580"/><item title="12"/><item title="581"/></row>)");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumnInfo(1)->groupKeys,
              (std::vector<CString>{L"<#0000FF>Quote,<#FF0000>Bid side", L"<#0000FF>Quote"}));
    Paint(grid, m_canvas);
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "GridGroups.png").string();
    ASSERT_TRUE(m_canvas.SavePng(path)) << path;
    // Band height 60 / 3: "Quote" in blue across the three grouped columns,
    // "Bid side" in red across the first two, the titles below.
    EXPECT_GT(m_canvas.Count(RECT{90, 10, 380, 30}, Bluish), 5);
    EXPECT_EQ(m_canvas.Count(RECT{90, 10, 380, 30}, Reddish), 0);
    EXPECT_GT(m_canvas.Count(RECT{90, 30, 290, 50}, Reddish), 5);
    EXPECT_EQ(m_canvas.Count(RECT{290, 30, 380, 70}, Reddish), 0);
    EXPECT_GT(m_canvas.Count(RECT{90, 50, 290, 70}, Dark), 5);
}

TEST_F(DuiGridCtrlUiTest, ARowAddedAtTheEndLaysOutOnlyItself) {
    // Laying out a row puts its rectangle where the layout says: rows whose
    // marked rectangle survives the additions were not laid out again (the
    // last row stays as it is, as the next row starts where it ends).
    const CRect markedRow(1, 1, 2, 2);
    for (const wchar_t* paging : {L"page-row-size=\"20\"", L"page-row-size=\"0\""}) {
        SCOPED_TRACE(paging);
        ClearLayout();
        auto* grid =
            LoadGrid(std::wstring(L"row-height=\"20\" ") + paging,
                     L"<column width=\"200\"/>" + Rows(45, [](int i) { return std::to_wstring(i); }));
        ASSERT_NE(grid, nullptr);
        for (int r = 0; r < 44; ++r) {
            grid->GetRowInfo(r)->rc = markedRow;
        }
        for (int i = 0; i < 30; ++i) {
            const int row = grid->InsertRow(-1, L"added");
            ASSERT_TRUE(grid->SetSubItem(row, 0, L"added"));
        }
        int laidOutAgain = 0;
        for (int r = 0; r < 44; ++r) {
            laidOutAgain += grid->GetRowInfo(r)->rc == markedRow ? 0 : 1;
        }
        EXPECT_EQ(laidOutAgain, 0);
        EXPECT_EQ(grid->GetRowCount(), 75);
        EXPECT_EQ(grid->GetRowInfo(74)->rc.top, 74 * 20);
    }
}

// The records of rows held across a row added at the end read as a layout
// of every row leaves them: their check rectangles empty at once, not only
// when the rows are next asked for, paged or not.
TEST_F(DuiGridCtrlUiTest, RowsHeldAcrossAnAdditionReadTheirCheckRectanglesEmptied) {
    for (const wchar_t* paging : {L"page-row-size=\"0\"", L"page-row-size=\"2\""}) {
        SCOPED_TRACE(paging[15] == L'2' ? "paged" : "not paged");
        ClearLayout();
        auto* grid = LoadGrid(std::wstring(L"header-height=\"20\" row-height=\"20\" "
                                           L"img-check=\"skins\\check.png\" ") +
                                  paging,
                              LR"(<column width="200"/>
                                  <row id="a" check="0"><item title="a"/></row>
                                  <row id="b" check="1"><item title="b"/></row>
                                  <row id="c" check="0"><item title="c"/></row>)");
        ASSERT_NE(grid, nullptr);
        Paint(grid, m_canvas);
        GridRowInfo* const held[] = {grid->GetRowInfo(0), grid->GetRowInfo(1)};
        for (const GridRowInfo* row : held) {
            EXPECT_FALSE(row->rcCheck.IsRectEmpty());
        }
        grid->InsertRow(-1, L"d", -1, 0, CString(), -1, CString(), 0);
        // The three records made room for a fourth where they were.
        ASSERT_EQ(grid->GetRowInfo(2), held[0] + 2);
        for (const GridRowInfo* row : held) {
            EXPECT_TRUE(row->rcCheck.IsRectEmpty());
        }
    }
}

// A row added at the end is laid out by itself; the rows before it still
// read and answer as a layout of every row leaves them: their check
// rectangles empty until the next paint, so a click on a check box drawn
// before the addition clicks the row instead of changing its check.
TEST_F(DuiGridCtrlUiTest, RowsAddedAtTheEndLeaveEarlierRowsAsAWholeLayoutDoes) {
    struct Outcome {
        std::vector<CRect> checkRects;
        std::vector<int> checks;
        std::vector<std::pair<UINT, WPARAM>> events;
        bool operator==(const Outcome&) const = default;
    };
    // Row 0's box as painted: 12 x 12, 4 down in the 20-pixel row, under a
    // 20-pixel header.
    const CPoint box(10 + 6, 10 + 20 + 4 + 6);
    const auto run = [&](const wchar_t* paging, bool wholeLayout, bool paintFirst) {
        ClearLayout();
        m_handler.events.clear();
        auto* grid = LoadGrid(std::wstring(L"header-height=\"20\" row-height=\"20\" "
                                           L"img-check=\"skins\\check.png\" ") +
                                  paging,
                              LR"(<column width="200"/>
                                  <row id="a" check="0"><item title="a"/></row>
                                  <row id="b" check="1"><item title="b"/></row>)");
        Paint(grid, m_canvas);
        EXPECT_FALSE(grid->GetRowInfo(0)->rcCheck.IsRectEmpty());
        const int row = grid->InsertRow(-1, L"c", -1, 0, CString(), -1, CString(), 0);
        grid->SetSubItem(row, 0, L"c");
        if (wholeLayout) {
            grid->CalcPages();
        }
        if (paintFirst) {
            Paint(grid, m_canvas);
        }
        Outcome outcome;
        for (int r = 0; r < grid->GetRowCount(); ++r) {
            outcome.checkRects.push_back(grid->GetRowInfo(r)->rcCheck);
        }
        Click(grid, box.x, box.y);
        for (int r = 0; r < grid->GetRowCount(); ++r) {
            outcome.checks.push_back(grid->GetRowInfo(r)->check);
        }
        for (const auto& event : m_handler.events) {
            if (event.name == L"g" &&
                (event.message == MSG_BUTTON_UP || event.message == MSG_GRID_CHECK_CHANGE)) {
                outcome.events.emplace_back(event.message, event.wParam);
            }
        }
        return outcome;
    };
    for (const wchar_t* paging : {L"page-row-size=\"0\"", L"page-row-size=\"20\""}) {
        for (const bool paintFirst : {false, true}) {
            SCOPED_TRACE(std::string(paintFirst ? "painted after the addition" : "pressed before the paint") +
                         (paging[15] == L'2' ? ", paged" : ""));
            const Outcome appended = run(paging, false, paintFirst);
            const Outcome whole = run(paging, true, paintFirst);
            EXPECT_EQ(appended.checkRects, whole.checkRects);
            EXPECT_EQ(appended.checks, whole.checks);
            EXPECT_EQ(appended.events, whole.events);
            if (paintFirst) {
                EXPECT_EQ(appended.checks, (std::vector<int>{1, 1, 0}));
                EXPECT_EQ(appended.events,
                          (std::vector<std::pair<UINT, WPARAM>>{{MSG_GRID_CHECK_CHANGE, 0}}));
            } else {
                for (const CRect& rect : appended.checkRects) {
                    EXPECT_TRUE(rect.IsRectEmpty());
                }
                EXPECT_EQ(appended.checks, (std::vector<int>{0, 1, 0}));
                EXPECT_EQ(appended.events, (std::vector<std::pair<UINT, WPARAM>>{{MSG_BUTTON_UP, 0}}));
            }
        }
    }
}

TEST_F(DuiGridCtrlUiTest, RowsAndColumnsAddedOneByOneLieWhereAWholeLayoutPutsThem) {
    const auto addRows = [](CDuiGridCtrl* grid, int count, int height = -1) {
        for (int i = 0; i < count; ++i) {
            GridRowInfo record;
            record.id = L"added";
            record.height = height;
            const int row = grid->InsertRowRecord(-1, record);
            grid->SetSubItem(row, 0, std::to_wstring(row).c_str());
        }
    };
    const struct {
        const char* name;
        const wchar_t* attributes;
        int rows;  // from the layout
        std::function<void(CDuiGridCtrl*)> add;
    } cases[] = {
        {"paging starts while rows are added", L"page-row-size=\"20\"", 15,
         [&](CDuiGridCtrl* grid) { addRows(grid, 40); }},
        {"rows join the current last page, then a new page", L"page-row-size=\"20\"", 45,
         [&](CDuiGridCtrl* grid) {
             ASSERT_TRUE(grid->SetCurrentPage(3));
             addRows(grid, 4, 90);
             grid->GetVScrollBar()->SetScrollCurrentPos(200);
             addRows(grid, 16);
         }},
        {"rows join later pages only", L"page-row-size=\"20\"", 45,
         [&](CDuiGridCtrl* grid) {
             ASSERT_TRUE(grid->SetCurrentPage(2));
             addRows(grid, 30, 35);
         }},
        {"a three-digit current page", L"page-row-size=\"1\"", 120,
         [&](CDuiGridCtrl* grid) {
             ASSERT_TRUE(grid->SetCurrentPage(120));
             addRows(grid, 3);
         }},
        {"rows after the layout lock is released", L"", 5,
         [&](CDuiGridCtrl* grid) {
             grid->SetLayoutLock(TRUE);
             addRows(grid, 5);
             grid->SetLayoutLock(FALSE);
             addRows(grid, 1);
         }},
        {"rows after a column went in before the others", L"", 6,
         [&](CDuiGridCtrl* grid) {
             grid->InsertColumn(0, L"", 50);
             addRows(grid, 2);
         }},
        {"rows after the row height changed", L"page-row-size=\"4\"", 6,
         [&](CDuiGridCtrl* grid) {
             grid->SetAttribute(L"row-height", L"33", FALSE);
             addRows(grid, 2);
         }},
        {"columns after one that takes the rest", L"", 3,
         [&](CDuiGridCtrl* grid) {
             grid->InsertColumn(-1, L"");
             for (int i = 0; i < 8; ++i) {
                 grid->InsertColumn(-1, L"wide", 70);
             }
             addRows(grid, 1);
         }},
        {"columns after the header height changed", L"", 3,
         [&](CDuiGridCtrl* grid) {
             grid->SetAttribute(L"header-height", L"30", FALSE);
             grid->InsertColumn(-1, L"Price");
             // Columns leave the rows and the bar beside them where they are.
             addRows(grid, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLayout();
        auto* grid = LoadGrid(std::wstring(L"row-height=\"20\" header-height=\"24\" ") + c.attributes,
                              L"<column title=\"Code\" width=\"120\"/>" +
                                  Rows(c.rows, [](int i) { return std::to_wstring(i); }));
        ASSERT_NE(grid, nullptr);
        c.add(grid);
        const std::vector<std::string> added = Geometry(grid);
        PixelCanvas addedPicture{400, 300, kWhite};
        grid->UpdateControl(TRUE);
        Paint(grid, addedPicture);
        // The whole layout again, as a new place for the grid gives it.
        const CRect place = grid->GetRect();
        grid->SetControlRect(place.left, place.top, place.right, place.bottom);
        EXPECT_EQ(added, Geometry(grid));
        PixelCanvas laidOutPicture{400, 300, kWhite};
        grid->UpdateControl(TRUE);
        Paint(grid, laidOutPicture);
        int differing = 0;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                differing += addedPicture.At(x, y) != laidOutPicture.At(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(DuiGridCtrlUiTest, RowsAddedMarkTheCellControlsOncePerDraw) {
    // Each row added marks the grid for redraw. Its cell controls, marked
    // once, stay marked until the grid draws them: a control is marked a
    // fixed number of times however many rows follow it, and once drawn the
    // next row marks it again.
    std::wstring rows = L"<column width=\"200\"/>";
    for (int i = 0; i < 3; ++i) {
        rows += L"<row><item title=\"c\"><rect name=\"cell" + std::to_wstring(i) +
                L"\" pos=\"0,0,10,10\"/></item></row>";
    }
    auto* grid = LoadGrid(L"row-height=\"20\"", rows);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetSubItem(2, 0)->controls.size(), 1u);
    auto* probe = new MarkCountingControl(nullptr, grid);
    grid->AddControl(probe);
    grid->GetSubItem(0, 0)->controls.push_back(probe);
    const auto addRows = [grid](int count) {
        for (int i = 0; i < count; ++i) {
            grid->SetSubItem(grid->InsertRow(-1, L"added"), 0, L"added");
        }
    };
    addRows(1);
    const int marked = probe->marks;
    addRows(200);
    EXPECT_EQ(probe->marks, marked);
    EXPECT_FALSE(probe->GetUpdate());
    Paint(grid, m_canvas);
    // Drawn where the first row's cell lies, as before.
    EXPECT_TRUE(probe->GetVisible());
    EXPECT_EQ(CRect(probe->GetRect()).top, CRect(grid->GetControl(L"cell0")->GetRect()).top);
    const int drawn = probe->marks;
    addRows(50);
    EXPECT_EQ(probe->marks, drawn + 1);
    EXPECT_FALSE(grid->GetControl(L"cell2")->GetUpdate());
    // All rows go with their cell controls, the bars stay.
    grid->DeleteAllRows();
    EXPECT_EQ(grid->GetControl(L"cell0"), nullptr);
    EXPECT_EQ(grid->GetControl(L"cell2"), nullptr);
    EXPECT_EQ(grid->GetControls().size(), 2u);
}

// Cell controls deleted with all rows leave nothing of themselves behind:
// a control made later at the address of one (the heap gives a freed block
// of a size back first) is no cell control, and the program moving it asks
// no new picture of the grid.
TEST_F(DuiGridCtrlUiTest, ControlsMadeWhereDeletedCellsWereAreNotTakenForThem) {
    std::wstring rows = L"<column width=\"200\"/>";
    for (int i = 0; i < 8; ++i) {
        rows += L"<row><item title=\"c\"><rect name=\"cell" + std::to_wstring(i) +
                L"\" pos=\"0,0,10,10\"/></item></row>";
    }
    auto* grid = LoadGrid(L"row-height=\"20\"", rows);
    ASSERT_NE(grid, nullptr);
    Paint(grid, m_canvas);
    std::vector<const void*> freed;
    for (int i = 0; i < 8; ++i) {
        freed.push_back(grid->GetControl((L"cell" + std::to_wstring(i)).c_str()));
    }
    grid->DeleteAllRows();
    Paint(grid, m_canvas);
    // Rectangles made until one takes a freed block.
    std::vector<CControlBase*> made;
    CControlBase* reused = nullptr;
    for (int i = 0; i < 64 && reused == nullptr; ++i) {
        CControlBase* control = DuiSystem::CreateControlByName(L"rect", nullptr, grid);
        ASSERT_NE(control, nullptr);
        grid->AddControl(control);
        control->SetRect(300, 200, 310, 210);
        made.push_back(control);
        if (std::find(freed.begin(), freed.end(), control) != freed.end()) {
            reused = control;
        }
    }
    if (reused == nullptr) {
        // A heap that keeps freed blocks apart (the address sanitizer's).
        GTEST_SKIP() << "no freed block given back";
    }
    Paint(grid, m_canvas);
    ASSERT_TRUE(grid->GetUpdate());
    reused->SetRect(320, 200, 330, 210);
    EXPECT_TRUE(grid->GetUpdate());
}

}  // namespace
