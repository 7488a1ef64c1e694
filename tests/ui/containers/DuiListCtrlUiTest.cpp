// The list control built from layouts in a headless window: rows from XML
// and from code, the painted rows (check boxes, links, separators, the
// blended background), selection by mouse and keys, check boxes, links and
// double clicks, and lists too small to divide by.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "support/PaintedControlFixture.h"
#include "ui/containers/DuiListCtrl.h"
#include "ui/controls/DuiScrollVertical.h"

using test::PixelCanvas;
using testsupport::Bluish;
using testsupport::Greenish;
using testsupport::kWhite;
using testsupport::Reddish;

namespace {

class DuiListCtrlUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        // Check strip: six 12 x 12 frames; unchecked frames green, checked red.
        m_folder.Write("skins/check.png", test::AsString(test::MakePng(72, 12, [](int x, int) {
                           return x / 12 >= 2 ? 0xFFFF0000u : 0xFF00FF00u;
                       })));
        m_folder.Write("skins/flag.png", test::AsString(test::MakeSolidPng(10, 10, 0xFF0000FFu)));
    }

    // The list fills (10,10)-(390,290) of the dialog; rows are 40 high.
    CDuiListCtrl* LoadList(const std::wstring& attributes, const std::wstring& rows) {
        const std::wstring xml =
            L"<layout><listctrl name=\"l\" pos=\"10,10,390,290\" row-height=\"40\" bk-transparent=\"0\" "
            L"img-check=\"skins\\check.png\" " +
            attributes + L">" + rows + L"</listctrl></layout>";
        return dynamic_cast<CDuiListCtrl*>(Load(xml.c_str(), L"l"));
    }

    static std::wstring Rows(int count) {
        std::wstring rows;
        for (int i = 0; i < count; ++i) {
            rows += L"<row id=\"r" + std::to_wstring(i) + L"\" title=\"row " + std::to_wstring(i) + L"\"/>";
        }
        return rows;
    }

    std::vector<testsupport::RecordedEvent> EventsOf(UINT message) const {
        return ControlWindowTest::EventsOf(message, L"l");
    }

    void Press(CDuiListCtrl* list, int x, int y) {
        list->OnMouseMove(0, CPoint(x, y));
        list->OnLButtonDown(MK_LBUTTON, CPoint(x, y));
        list->OnLButtonUp(0, CPoint(x, y));
    }

    // The middle of a stored content rectangle, in dialog coordinates.
    static CPoint Middle(CDuiListCtrl* list, const CRect& rect) {
        return CPoint(10 + (rect.left + rect.right) / 2,
                      10 - list->GetVirtualTop() + (rect.top + rect.bottom) / 2);
    }

    PixelCanvas m_canvas{400, 300, kWhite};
};

TEST_F(DuiListCtrlUiTest, RowsComeFromTheLayoutAndFromCode) {
    auto* list = LoadList(L"",
                          LR"(<row id="a" title="TSMC" time="09:00" check="1" image="skins\flag.png"/>
                                   <row id="b" title="Hon Hai" check="0" image="3" crtext="FF00FF00"/>
                                   <row id="c" title="plain" link2="more" linkaction2="link:https://example.com"/>)");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemInfo(0)->nCheck, 1);
    EXPECT_EQ(list->GetItemInfo(1)->nCheck, 0);
    EXPECT_EQ(list->GetItemInfo(2)->nCheck, -1);  // no "check": no box
    EXPECT_EQ(list->GetItemInfo(0)->sizeImage.cx, 10);
    EXPECT_EQ(list->GetItemInfo(1)->nImageIndex, 3);
    EXPECT_EQ(list->GetItemInfo(1)->sizeImage.cx, 0);  // no strip loaded: no size
    EXPECT_TRUE(list->GetItemInfo(1)->bRowColor);
    EXPECT_EQ(list->GetItemInfo(2)->strLinkAction2, L"link:https://example.com");
    EXPECT_EQ(list->GetItemInfo(2)->rcRow, CRect(0, 80, 372, 120));
    EXPECT_TRUE(list->IsTitleOnly());
    EXPECT_EQ(list->GetCheckFrameWidth(), 12);

    // From code: before an index, or appended; one content ends title-only.
    EXPECT_EQ(list->InsertItem(1, L"x", L"inserted", L"second line"), 1);
    EXPECT_EQ(list->InsertItem(99, L"y", L"appended"), 4);
    EXPECT_EQ(list->GetItemInfo(1)->strId, L"x");
    EXPECT_EQ(list->GetItemInfo(2)->strId, L"b");
    EXPECT_EQ(list->GetItemInfo(4)->rcRow.top, 160);
    EXPECT_FALSE(list->IsTitleOnly());
    EXPECT_EQ(list->GetItemInfo(5), nullptr);
}

TEST_F(DuiListCtrlUiTest, CheckStripFrameWidthIsASixth) {
    const struct {
        int width;
        int frame;
    } cases[] = {{120, 20}, {125, 20}, {72, 12}};
    for (const auto& c : cases) {
        m_folder.Write("skins/strip.png", test::AsString(test::MakeSolidPng(c.width, 10, 0xFF00FF00u)));
        ClearLayout();
        auto* list = LoadList(L"", L"");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->SetCheckImage(L"skins\\strip.png", TRUE), 1);
        EXPECT_EQ(list->GetCheckFrameWidth(), c.frame) << c.width;
    }
    ClearLayout();
    auto* list = LoadList(L"", L"");
    EXPECT_EQ(list->SetCheckImage(L"", TRUE), E_FAIL);
    EXPECT_EQ(list->SetCheckImage(L"skins\\missing.png", TRUE), E_FAIL);
    EXPECT_EQ(list->GetCheckFrameWidth(), 0);  // a failed load leaves none
}

TEST_F(DuiListCtrlUiTest, PaintedRowsShowChecksImagesLinksAndSeparators) {
    auto* list = LoadList(L"crsep=\"FF0000FF\" crhover=\"FFFF0000\"",
                          LR"(<row id="a" title="2330 TSMC" content="semiconductors" time="09:00" check="1"
                                   image="skins\flag.png" link1="buy" linkaction1="link:https://example.com/b"
                                   link2="news" linkaction2="link:https://example.com/n"/>
                              <row id="b" title="2317" check="0" crback="FFC0FFC0"/>
                              <row id="c" title="no box"/>)");
    ASSERT_NE(list, nullptr);
    Paint(list, m_canvas);
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "ListRows.png").string();
    ASSERT_TRUE(m_canvas.SavePng(path)) << path;

    // Row 0: checked (red) box at its left, then the blue flag.
    EXPECT_TRUE(Reddish(m_canvas.At(16, 10 + 3 + 6)));
    EXPECT_TRUE(Bluish(m_canvas.At(10 + 15 + 5, 10 + 3 + 5)));
    // Row 1: unchecked (green) box over its own back colour.
    EXPECT_TRUE(Greenish(m_canvas.At(16, 50 + 3 + 6)));
    EXPECT_TRUE(testsupport::Near(m_canvas.At(200, 50 + 30), 0xFFC0FFC0u, 4));
    // Row 2: no box.
    EXPECT_FALSE(Greenish(m_canvas.At(16, 90 + 3 + 6)) || Reddish(m_canvas.At(16, 90 + 3 + 6)));
    // The separator lies on the first line below a row (the next row's own
    // back colour covers it, as under row 0).
    EXPECT_TRUE(Bluish(m_canvas.At(200, 90)));
    EXPECT_FALSE(Bluish(m_canvas.At(200, 89)));
    // Links: link 1 left of link 2, both at the right end of row 0.
    const ListRowInfo* row = list->GetItemInfo(0);
    EXPECT_FALSE(row->rcLink1.IsRectEmpty());
    EXPECT_LT(row->rcLink1.right, row->rcLink2.left);
    EXPECT_GT(row->rcLink2.right, 300);
    EXPECT_EQ(row->rcCheck, CRect(0, 3, 12, 15));
    // Texts were drawn in the title area.
    EXPECT_GT(m_canvas.CountNot(RECT{40, 11, 200, 30}, kWhite), 10);
}

TEST_F(DuiListCtrlUiTest, BackgroundTransparencyBlendsTheWindowUnder) {
    const struct {
        const wchar_t* percent;
        std::uint32_t expected;
    } cases[] = {{L"0", 0xFF202080u}, {L"100", kWhite}};
    for (const auto& c : cases) {
        ClearLayout();
        const std::wstring xml =
            L"<layout><listctrl name=\"l\" pos=\"10,10,390,290\" row-height=\"40\" "
            L"bk-transparent=\"" +
            std::wstring(c.percent) + L"\"><row title=\"\"/></listctrl></layout>";
        auto* list = dynamic_cast<CDuiListCtrl*>(Load(xml.c_str(), L"l"));
        ASSERT_NE(list, nullptr);
        PixelCanvas canvas{400, 300, 0xFF202080u};
        Paint(list, canvas);
        EXPECT_TRUE(testsupport::Near(canvas.At(200, 30), c.expected, 3)) << c.percent;
    }
}

TEST_F(DuiListCtrlUiTest, PressesSelectRowsAndReportThem) {
    const struct {
        const wchar_t* downRow;
        int currentAfter;
    } cases[] = {{L"0", -1}, {L"1", 1}};
    for (const auto& c : cases) {
        ClearLayout();
        m_handler.events.clear();
        auto* list = LoadList(L"down-row=\"" + std::wstring(c.downRow) + L"\"", Rows(3));
        ASSERT_NE(list, nullptr);
        Paint(list, m_canvas);
        EXPECT_EQ(list->GetHoverRow(), -1);  // nothing hovered before the pointer came
        Press(list, 200, 70);
        EXPECT_EQ(list->GetCurrentRow(), c.currentAfter) << c.downRow;
        auto presses = EventsOf(MSG_BUTTON_DOWN);
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0].wParam, 1u);
        EXPECT_EQ(static_cast<int>(presses[0].lParam), -1);
        if (c.currentAfter == 1) {
            // The current row is never the hover row; pressed again it
            // reports itself again.
            EXPECT_EQ(list->GetHoverRow(), -1);
            Press(list, 200, 75);
            presses = EventsOf(MSG_BUTTON_DOWN);
            ASSERT_EQ(presses.size(), 2u);
            EXPECT_EQ(presses[1].wParam, 1u);
        }
    }
}

TEST_F(DuiListCtrlUiTest, CheckBoxesToggleOnReleaseAndSingleCheckKeepsOne) {
    const struct {
        const wchar_t* single;
        const wchar_t* rows;
        int clickedRow;
        std::vector<int> checksAfter;
    } cases[] = {
        {L"0", LR"(<row check="1"/><row check="0"/><row/>)", 0, {0, 0, -1}},
        {L"0", LR"(<row check="2"/><row check="0"/>)", 0, {1, 0}},
        {L"true", LR"(<row check="1"/><row check="0"/><row/>)", 1, {0, 1, -1}},
        {L"1", LR"(<row check="1"/><row check="0"/>)", 0, {1, 0}},
    };
    for (const auto& c : cases) {
        ClearLayout();
        m_handler.events.clear();
        auto* list = LoadList(L"single-check=\"" + std::wstring(c.single) + L"\"", c.rows);
        ASSERT_NE(list, nullptr);
        Paint(list, m_canvas);
        Press(list, 16, 10 + c.clickedRow * 40 + 9);
        for (std::size_t i = 0; i < c.checksAfter.size(); ++i) {
            EXPECT_EQ(list->GetItemInfo(static_cast<int>(i))->nCheck, c.checksAfter[i])
                << c.single << " " << i;
        }
        // A box acts on release only: no press goes out, one change does.
        EXPECT_TRUE(EventsOf(MSG_BUTTON_DOWN).empty());
        const auto changes = EventsOf(kMsgRowCheckChange);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].wParam, static_cast<WPARAM>(c.clickedRow));
        EXPECT_EQ(static_cast<int>(changes[0].lParam), c.checksAfter[c.clickedRow]);
    }
}

TEST_F(DuiListCtrlUiTest, LinksReportTheirIndexAndDoubleClicksTheRow) {
    auto* list = LoadList(L"",
                          LR"(<row title="a" link1="buy" linkaction1="link:https://example.com/b"
                                        link2="news" linkaction2="link:https://example.com/n"/>
                                   <row title="b"/>)");
    ASSERT_NE(list, nullptr);
    Paint(list, m_canvas);
    const CPoint link2 = Middle(list, list->GetItemInfo(0)->rcLink2);
    const CPoint link1 = Middle(list, list->GetItemInfo(0)->rcLink1);
    Press(list, link2.x, link2.y);
    list->OnMouseMove(0, CPoint(200, 70));  // leave row 0 for row 1 between presses
    Press(list, link1.x, link1.y);
    list->OnMouseMove(0, CPoint(200, 70));
    Press(list, 40, 30);
    const auto presses = EventsOf(MSG_BUTTON_DOWN);
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(static_cast<int>(presses[0].lParam), 1);
    EXPECT_EQ(static_cast<int>(presses[1].lParam), 0);
    EXPECT_EQ(static_cast<int>(presses[2].lParam), -1);

    list->OnLButtonDblClk(MK_LBUTTON, CPoint(200, 70));
    const auto doubles = EventsOf(MSG_BUTTON_DBLCLK);
    ASSERT_EQ(doubles.size(), 1u);
    EXPECT_EQ(doubles[0].wParam, 1u);
    EXPECT_EQ(static_cast<int>(doubles[0].lParam), -1);
}

TEST_F(DuiListCtrlUiTest, ArrowKeysMoveTheCurrentRowIntoView) {
    auto* list = LoadList(L"down-row=\"1\"", Rows(40));
    ASSERT_NE(list, nullptr);
    Paint(list, m_canvas);
    EXPECT_TRUE(list->GetVScrollBar()->GetVisible());
    // Keys work only while the list has the focus.
    EXPECT_TRUE(list->OnKeyDown(VK_DOWN, 1, 0) == FALSE || list->GetCurrentRow() == -1);
    EXPECT_EQ(list->GetCurrentRow(), -1);
    m_dialog->SetFocusControl(list);
    for (int i = 0; i < 20; ++i) {
        list->OnKeyDown(VK_DOWN, 1, 0);
    }
    EXPECT_EQ(list->GetCurrentRow(), 19);
    Paint(list, m_canvas);
    EXPECT_LE(list->GetFirstViewRow(), 19);
    EXPECT_GE(list->GetLastViewRow(), 19);
    // The whole row is in view, not just part of it.
    EXPECT_LE(19 * 40 + 40 - list->GetVirtualTop(), 280);
    for (int i = 0; i < 30; ++i) {
        list->OnKeyDown(VK_DOWN, 1, 0);
    }
    EXPECT_EQ(list->GetCurrentRow(), 39);
    Paint(list, m_canvas);
    EXPECT_EQ(list->GetLastViewRow(), 39);
    for (int i = 0; i < 45; ++i) {
        list->OnKeyDown(VK_UP, 1, 0);
    }
    EXPECT_EQ(list->GetCurrentRow(), 0);
    Paint(list, m_canvas);
    EXPECT_EQ(list->GetFirstViewRow(), 0);
    // No row messages from keys.
    EXPECT_TRUE(EventsOf(MSG_BUTTON_DOWN).empty());

    // A scroll step moves by one row.
    const int top = list->GetVirtualTop();
    EXPECT_TRUE(list->OnControlScrollStep(0, 1, CPoint(100, 100)));
    Paint(list, m_canvas);
    EXPECT_GT(list->GetVirtualTop(), top);
}

TEST_F(DuiListCtrlUiTest, CutTitlesAndContentsShowAsTooltips) {
    const std::wstring longText =
        L"Taiwan Semiconductor Manufacturing Company Limited, Hsinchu Science Park, Taiwan 2330";
    const struct {
        const wchar_t* rowTip;
        std::wstring title;
        std::wstring content;
        std::wstring expected;  // empty: no tooltip
    } cases[] = {
        {L"1", longText, L"", longText},
        {L"1", L"short", longText, longText},
        {L"1", L"short", L"", L""},
        {L"0", longText, L"", L""},
    };
    for (const auto& c : cases) {
        ClearLayout();
        m_dialog->tooltips.clear();
        // A narrow list: 140 wide, its title box 112.
        const std::wstring xml =
            L"<layout><listctrl name=\"l\" pos=\"10,10,150,290\" row-height=\"40\" row-tip=\"" +
            std::wstring(c.rowTip) + L"\"><row title=\"" + c.title + L"\" content=\"" + c.content +
            L"\"/><row title=\"b\"/></listctrl></layout>";
        auto* list = dynamic_cast<CDuiListCtrl*>(Load(xml.c_str(), L"l"));
        ASSERT_NE(list, nullptr);
        Paint(list, m_canvas);
        list->OnMouseMove(0, CPoint(100, 20));
        list->OnMouseMove(0, CPoint(110, 25));  // the same row: shown once
        if (c.expected.empty()) {
            EXPECT_TRUE(m_dialog->tooltips.empty()) << c.rowTip;
        } else {
            ASSERT_EQ(m_dialog->tooltips.size(), 1u);
            EXPECT_EQ(m_dialog->tooltips[0].text, c.expected);
            EXPECT_EQ(m_dialog->tooltips[0].rect, CRect(10, 10, 142, 50));  // the row, in the window
        }
    }
}

TEST_F(DuiListCtrlUiTest, EmptyAndZeroHeightListsPaintAndIgnoreTheMouse) {
    const wchar_t* layouts[] = {
        L"<layout><listctrl name=\"l\" pos=\"10,10,390,290\"/></layout>",
        L"<layout><listctrl name=\"l\" pos=\"10,10,390,290\" row-height=\"0\"><row title=\"a\"/>"
        L"<row title=\"b\"/></listctrl></layout>",
    };
    for (const wchar_t* layout : layouts) {
        ClearLayout();
        auto* list = dynamic_cast<CDuiListCtrl*>(Load(layout, L"l"));
        ASSERT_NE(list, nullptr);
        Paint(list, m_canvas);
        list->OnMouseMove(0, CPoint(100, 20));
        list->OnLButtonDown(MK_LBUTTON, CPoint(100, 20));
        list->OnLButtonUp(0, CPoint(100, 20));
        list->OnControlScrollStep(0, 1, CPoint(100, 20));
        m_dialog->SetFocusControl(list);
        list->OnKeyDown(VK_DOWN, 1, 0);
        list->EnsureVisible(1);
        Paint(list, m_canvas);
    }
    ClearLayout();
    auto* list = dynamic_cast<CDuiListCtrl*>(Load(layouts[0], L"l"));
    EXPECT_FALSE(list->OnControlMouseMove(0, CPoint(100, 20)));
    EXPECT_FALSE(list->OnControlLButtonDown(0, CPoint(100, 20)));
}

TEST_F(DuiListCtrlUiTest, RowsAddedAtTheEndLayOutOnlyThemselvesWhereAWholeLayoutPutsThem) {
    // Laying out a row puts its rectangle where the layout says: rows whose
    // marked rectangle survives the additions were not laid out again.
    auto* list = LoadList(L"", Rows(5));
    ASSERT_NE(list, nullptr);
    const CRect markedRow(1, 1, 2, 2);
    const auto mark = [list, markedRow](int rows) {
        for (int r = 0; r < rows; ++r) {
            const_cast<ListRowInfo*>(list->GetItemInfo(r))->rcRow = markedRow;
        }
    };
    const auto marked = [list, markedRow](int rows) {
        int count = 0;
        for (int r = 0; r < rows; ++r) {
            count += list->GetItemInfo(r)->rcRow == markedRow ? 1 : 0;
        }
        return count;
    };
    std::vector<CRect> laidOut;
    for (int r = 0; r < 5; ++r) {
        laidOut.push_back(list->GetItemInfo(r)->rcRow);
    }
    mark(5);
    for (int i = 0; i < 30; ++i) {
        list->InsertItem(-1, L"added", L"added");
    }
    EXPECT_EQ(marked(5), 5);
    for (int r = 0; r < 5; ++r) {
        const_cast<ListRowInfo*>(list->GetItemInfo(r))->rcRow = laidOut[static_cast<std::size_t>(r)];
    }
    std::vector<CRect> added;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        added.push_back(list->GetItemInfo(r)->rcRow);
    }
    const int range = list->GetVScrollBar()->GetScrollMaxRange();
    EXPECT_TRUE(list->GetVScrollBar()->GetVisible());
    const CRect rc(list->GetRect());
    list->SetControlRect(rc.left, rc.top, rc.right, rc.bottom);
    for (int r = 0; r < list->GetItemCount(); ++r) {
        EXPECT_EQ(list->GetItemInfo(r)->rcRow, added[static_cast<std::size_t>(r)]) << r;
    }
    EXPECT_EQ(list->GetVScrollBar()->GetScrollMaxRange(), range);
    // A row put in between, or a new row height, lays every row out again.
    mark(5);
    list->InsertItem(2, L"between", L"between");
    EXPECT_EQ(marked(5), 0);
    mark(5);
    list->SetAttribute(L"row-height", L"30", FALSE);
    list->InsertItem(-1, L"added", L"added");
    EXPECT_EQ(marked(5), 0);
    EXPECT_EQ(list->GetItemInfo(list->GetItemCount() - 1)->rcRow.top, 30 * (list->GetItemCount() - 1));
}

// The records of rows held across a row added at the end read as a layout
// of every row leaves them: their check and link rectangles empty at once,
// not only when the rows are next asked for.
TEST_F(DuiListCtrlUiTest, RowsHeldAcrossAnAdditionReadTheirRectanglesEmptied) {
    auto* list = LoadList(L"",
                          LR"(<row id="a" title="a" check="0"/>
        <row id="b" title="b" check="1" link1="one" link2="two"/>
        <row id="c" title="c" check="0" link1="one"/>)");
    ASSERT_NE(list, nullptr);
    Paint(list, m_canvas);
    const ListRowInfo* const held[] = {list->GetItemInfo(1), list->GetItemInfo(2)};
    for (const ListRowInfo* row : held) {
        EXPECT_FALSE(row->rcCheck.IsRectEmpty());
        EXPECT_FALSE(row->rcLink1.IsRectEmpty());
    }
    EXPECT_FALSE(held[0]->rcLink2.IsRectEmpty());
    list->InsertItem(-1, L"d", L"d");
    // The three records made room for a fourth where they were.
    ASSERT_EQ(list->GetItemInfo(0) + 1, held[0]);
    for (const ListRowInfo* row : held) {
        EXPECT_TRUE(row->rcCheck.IsRectEmpty());
        EXPECT_TRUE(row->rcLink1.IsRectEmpty());
        EXPECT_TRUE(row->rcLink2.IsRectEmpty());
    }
}

// A row added at the end is laid out by itself; the rows before it still
// read and answer as a layout of every row leaves them: their check and link
// rectangles empty until the next paint, so a press on a check box drawn
// before the addition selects the row instead of changing its check.
TEST_F(DuiListCtrlUiTest, RowsAddedAtTheEndLeaveEarlierRowsAsAWholeLayoutDoes) {
    const wchar_t* const rows =
        LR"(<row id="a" title="a" check="0" link1="one" link2="two"/><row id="b" title="b" check="1"/>)";
    struct Outcome {
        std::vector<CRect> hitRects;  // check, link 1, link 2 of each row
        std::vector<int> checks;
        std::vector<std::pair<UINT, WPARAM>> events;
        bool operator==(const Outcome&) const = default;
    };
    const auto hitRects = [](CDuiListCtrl* list) {
        std::vector<CRect> rects;
        for (int r = 0; r < list->GetItemCount(); ++r) {
            const ListRowInfo* row = list->GetItemInfo(r);
            rects.insert(rects.end(), {row->rcCheck, row->rcLink1, row->rcLink2});
        }
        return rects;
    };
    // The box of row 0 as painted: 12 x 12 at (0, 3).
    const CPoint box(10 + 6, 10 + 3 + 6);
    const auto run = [&](bool wholeLayout, bool paintFirst) {
        ClearLayout();
        m_handler.events.clear();
        auto* list = LoadList(L"", rows);
        Paint(list, m_canvas);
        EXPECT_FALSE(list->GetItemInfo(0)->rcCheck.IsRectEmpty());
        list->InsertItem(-1, L"c", L"c", CString(), CString(), -1, 0, CString(), -1, CString(), L"link",
                         CString(), CString(), CString(), 0);
        if (wholeLayout) {
            list->LayoutRows();
        }
        if (paintFirst) {
            Paint(list, m_canvas);
        }
        Outcome outcome;
        outcome.hitRects = hitRects(list);
        Press(list, box.x, box.y);
        for (int r = 0; r < list->GetItemCount(); ++r) {
            outcome.checks.push_back(list->GetItemInfo(r)->nCheck);
        }
        for (const auto& event : m_handler.events) {
            if (event.name == L"l" &&
                (event.message == MSG_BUTTON_DOWN || event.message == kMsgRowCheckChange)) {
                outcome.events.emplace_back(event.message, event.wParam);
            }
        }
        return outcome;
    };
    for (const bool paintFirst : {false, true}) {
        SCOPED_TRACE(paintFirst ? "painted after the addition" : "pressed before the next paint");
        const Outcome appended = run(false, paintFirst);
        const Outcome whole = run(true, paintFirst);
        EXPECT_EQ(appended.hitRects, whole.hitRects);
        EXPECT_EQ(appended.checks, whole.checks);
        EXPECT_EQ(appended.events, whole.events);
        if (paintFirst) {
            // Painted again, the box changes its check.
            EXPECT_EQ(appended.checks, (std::vector<int>{1, 1, 0}));
            EXPECT_EQ(appended.events, (std::vector<std::pair<UINT, WPARAM>>{{kMsgRowCheckChange, 0}}));
        } else {
            // Before that, every rectangle is empty and the press selects
            // row 0.
            for (const CRect& rect : appended.hitRects) {
                EXPECT_TRUE(rect.IsRectEmpty());
            }
            EXPECT_EQ(appended.checks, (std::vector<int>{0, 1, 0}));
            EXPECT_EQ(appended.events, (std::vector<std::pair<UINT, WPARAM>>{{MSG_BUTTON_DOWN, 0}}));
        }
    }
}

}  // namespace
