// The rows, columns and items that grids, lists and select boxes read from
// their layouts count towards the elements of the load, each once: past the
// load's element bound they are left out with the one line the bound logs.
// The tests take a bound of 3,000 elements; filler elements spend most of it
// first, so that the bound falls where each case wants it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ContainerDialogTest.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/DuiListCtrl.h"
#include "ui/controls/SelectBox.h"
#include "ui/toolkit/DuiXmlLoadBound.h"

namespace {

// `count` copies of the text.
std::wstring Times(int count, const std::wstring& text) {
    std::wstring all;
    all.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

class DuiRowLoadBoundUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteIndex(kLogFileEntry);
    }
    // A dialog whose body holds a panel of elements that make nothing, so
    // that `left` elements of the bound remain after it, then the content.
    void OpenAfterFiller(int left, const std::wstring& content) {
        const int filler = kBound - left;
        ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"300\"><body><div pos=\"0,0,1,1\">" +
                             Times(filler, L"<x/>") + L"</div>" + content + L"</body></dlg>"),
                  nullptr);
    }
    int BoundLines() const {
        return CountInLog("one load reads at most " + std::to_string(kBound) + " elements");
    }

    static constexpr int kBound = 3000;
    const CDuiXmlElementBoundForTesting m_bound{kBound};
};

// A grid of one column and 20 rows of 100 items each: the grid, its column
// and its rows are read first, then the items row by row.
std::wstring GridOfRows(int rows, int items) {
    return L"<gridctrl name=\"g\" pos=\"0,0,-0,-0\" row-height=\"20\"><column width=\"100\"/>" +
           Times(rows, L"<row>" + Times(items, L"<item title=\"t\"/>") + L"</row>") + L"</gridctrl>";
}

// The rows whose first cell was read.
int RowsWithCells(CDuiGridCtrl* grid) {
    int rows = 0;
    for (int r = 0; r < grid->GetRowCount(); ++r) {
        const GridItemInfo* cell = grid->GetSubItem(r, 0);
        rows += cell != nullptr && cell->title == L"t" ? 1 : 0;
    }
    return rows;
}

TEST_F(DuiRowLoadBoundUiTest, GridItemsPastTheBoundAreLeftOutWithOneLogLine) {
    // 1,000 elements left: the body's panel, the grid, its column and its
    // 20 rows take a few, the items of the first ten rows the rest.
    OpenAfterFiller(1000, GridOfRows(20, 100));
    auto* grid = FindAs<CDuiGridCtrl>(L"g");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRowCount(), 20);
    EXPECT_EQ(RowsWithCells(grid), 10);
    EXPECT_EQ(BoundLines(), 1);
}

TEST_F(DuiRowLoadBoundUiTest, RowsPastTheBoundAreLeftOutOnceCounted) {
    // 12 elements left: the panel before the content and the control take
    // two, its column (for the grid) another; every row counts once.
    struct Case {
        const char* what;
        std::wstring content;
        const wchar_t* name;
        std::function<int(CControlBase*)> rows;
        int expected;
    };
    const std::vector<Case> cases = {
        {"grid rows", GridOfRows(30, 0), L"g",
         [](CControlBase* control) { return dynamic_cast<CDuiGridCtrl*>(control)->GetRowCount(); }, 9},
        {"list rows",
         L"<listctrl name=\"l\" pos=\"0,0,-0,-0\" row-height=\"20\">" + Times(30, L"<row title=\"r\"/>") +
             L"</listctrl>",
         L"l", [](CControlBase* control) { return dynamic_cast<CDuiListCtrl*>(control)->GetItemCount(); },
         10},
        {"select box items",
         L"<selectbox name=\"s\" pos=\"0,0,100,100\" row=\"10\" col=\"10\">" +
             Times(30, L"<item color=\"FF0000\"/>") + L"</selectbox>",
         L"s", [](CControlBase* control) { return dynamic_cast<CSelectBox*>(control)->GetColorCount(); }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = BoundLines();
        OpenAfterFiller(12, c.content);
        CControlBase* control = Find(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(c.rows(control), c.expected);
        EXPECT_EQ(BoundLines(), before + 1);
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

}  // namespace
