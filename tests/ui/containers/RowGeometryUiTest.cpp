// Hostile geometry in the grid, list and tree layouts: column widths, row
// and header heights near INT_MAX are held within the bounds of a position
// so that rows and columns stay in order, and a paint blends only what the
// target can show, however tall the rows or the header.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/DrawCounts.h"
#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/DuiListCtrl.h"
#include "ui/containers/DuiTreeCtrl.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"

namespace {

// 16,777,216. An edge beyond it fails the checks below. It is far under INT_MAX, so sums of a few
// positions still fit an int.
constexpr int kPositionBound = 1 << 24;

std::wstring Repeat(int count, const std::wstring& element) {
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        text += element;
    }
    return text;
}

// Edges in order, each within the bounds of a position.
void ExpectOrdered(const std::vector<std::pair<int, int>>& spans, const char* what) {
    int previous = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto [from, to] = spans[i];
        EXPECT_LE(from, to) << what << " " << i;
        EXPECT_GE(from, previous) << what << " " << i;
        EXPECT_LE(to, kPositionBound) << what << " " << i;
        previous = from;
    }
}

class RowGeometryUiTest : public testsupport::ControlWindowTest {
protected:
    CControlBase* LoadControl(const wchar_t* tag, const std::wstring& attributes,
                              const std::wstring& children) {
        // The previous case's control goes with its layout, so a pointer from an earlier call must
        // not be used after this one. The new control takes 380 x 280 of the 400 x 300 canvas.
        ClearLayout();
        const std::wstring xml = std::wstring(L"<layout><") + tag + L" name=\"c\" pos=\"10,10,390,290\" " +
                                 attributes + L">" + children + L"</" + tag + L"></layout>";
        return Load(xml.c_str(), L"c");
    }
    // The AlphaBlend calls of one paint of the control into the canvas.
    std::uint64_t BlendsOfPaint(CControlBase* control) {
        // The counter runs on across paints, so the cost of one paint is the difference between
        // two readings.
        const std::uint64_t before = platform::gdi::AlphaBlendCallCount();
        Paint(control, m_canvas);
        return platform::gdi::AlphaBlendCallCount() - before;
    }

    test::PixelCanvas m_canvas{400, 300, testsupport::kWhite};
};

TEST_F(RowGeometryUiTest, GridColumnsRowsAndHeaderStayInOrderAndPaintWhatShows) {
    struct Case {
        const char* what;
        std::wstring attributes;
        std::wstring columns;
    };
    // Two widths near INT_MAX overflow an int when added, so the columns must be held while they
    // are summed, not afterwards. The header of 100000 alone is far taller than the control.
    const Case cases[] = {
        {"tall rows", L"row-height=\"2147483647\" header-height=\"24\"", L"<column width=\"80\"/>"},
        {"wide columns", L"row-height=\"20\"",
         L"<column width=\"2147483647\"/><column width=\"2147483000\"/><column width=\"80\"/>"},
        {"tall header", L"row-height=\"20\" header-height=\"100000\"", L"<column width=\"80\"/>"},
        {"all at once", L"row-height=\"2147483647\" header-height=\"100000000\"",
         L"<column width=\"2147483647\"/><column width=\"2147483647\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has two items, also in the cases with a single column, so rows with more items
        // than columns are laid out and painted too.
        auto* grid = dynamic_cast<CDuiGridCtrl*>(
            LoadControl(L"gridctrl", c.attributes + L" bk-transparent=\"30\"",
                        c.columns + Repeat(200, L"<row><item title=\"x\"/><item title=\"y\"/></row>")));
        ASSERT_NE(grid, nullptr);
        std::vector<std::pair<int, int>> columns;
        for (int i = 0; i < grid->GetColumnCount(); ++i) {
            const CRect& rc = grid->GetColumnInfo(i)->rc;
            // A column whose right edge lies left of its start counts as an empty span at its
            // start.
            columns.emplace_back(rc.left, std::max(rc.left, static_cast<int>(rc.right)));
            if (i > 0) {
                EXPECT_EQ(rc.left, grid->GetColumnInfo(i - 1)->rc.right) << i;
            }
        }
        ExpectOrdered(columns, "column");
        std::vector<std::pair<int, int>> rows;
        for (int i = 0; i < grid->GetRowCount(); ++i) {
            rows.emplace_back(grid->GetRowInfo(i)->rc.top, grid->GetRowInfo(i)->rc.bottom);
        }
        ExpectOrdered(rows, "row");
        // At most three blends for each of the canvas's 300 lines. Work that grew with the height
        // of a row or header, in the millions here, would pass this at once.
        EXPECT_LE(BlendsOfPaint(grid), 3u * 300u);
    }
}

TEST_F(RowGeometryUiTest, ListRowsStayInOrderAndPaintWhatShows) {
    // The first two heights pass the bound with a single row. At 100000 the early rows fit and the
    // later ones do not: 168 rows make 16,800,000, so the list crosses the bound part of the way
    // down.
    for (const wchar_t* height : {L"2147483647", L"30000000", L"100000"}) {
        SCOPED_TRACE(platform::ToUtf8(height));
        auto* list = dynamic_cast<CDuiListCtrl*>(LoadControl(L"listctrl",
                                                             std::wstring(L"row-height=\"") + height + L"\"",
                                                             Repeat(200, L"<row title=\"x\"/>")));
        ASSERT_NE(list, nullptr);
        std::vector<std::pair<int, int>> rows;
        for (int i = 0; i < list->GetItemCount(); ++i) {
            rows.emplace_back(list->GetItemInfo(i)->rcRow.top, list->GetItemInfo(i)->rcRow.bottom);
        }
        ExpectOrdered(rows, "row");
        EXPECT_LE(BlendsOfPaint(list), 3u * 300u);
    }
}

TEST_F(RowGeometryUiTest, TreeRowsStayInOrderAndPaintWhatShows) {
    struct Case {
        const char* what;
        std::wstring attributes;
    };
    const Case cases[] = {
        {"tall rows", L"row-height=\"2147483647\""},
        {"rows of 3e7", L"row-height=\"30000000\""},
        {"tall item rows", L"row-height=\"20\" header-height=\"2147483647\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tree = dynamic_cast<CDuiTreeCtrl*>(
            LoadControl(L"treectrl", c.attributes,
                        L"<column width=\"2147483647\"/><column width=\"2147483647\"/>" +
                            Repeat(100, L"<node/><node><item title=\"x\"/></node>")));
        ASSERT_NE(tree, nullptr);
        std::vector<std::pair<int, int>> rows;
        for (int i = 0; i < tree->GetNodeCount(); ++i) {
            rows.emplace_back(tree->GetNodeAt(i)->rcRow.top, tree->GetNodeAt(i)->rcRow.bottom);
        }
        ExpectOrdered(rows, "row");
        EXPECT_LE(BlendsOfPaint(tree), 3u * 300u);
    }
}

// Rows far taller (and, in the tree, columns far wider) than the view are
// painted where the view shows them: the first row's colour at the top, the
// last row's once the bars are moved to their ends.
TEST_F(RowGeometryUiTest, RowsFarLargerThanTheViewArePaintedWhereTheyShow) {
    struct Case {
        const char* what;
        const wchar_t* tag;
        std::wstring content;
    };
    const Case cases[] = {
        {"list", L"listctrl", L"<row id=\"a\" crback=\"FFFF0000\"/><row id=\"b\" crback=\"FF00FF00\"/>"},
        {"tree", L"treectrl",
         L"<column width=\"2147483647\"/><node crback=\"FFFF0000\"/><node crback=\"FF00FF00\"/>"},
    };
    // Lies 50 pixels inside the control on each side, to keep bars and borders out of the count.
    // It holds 280 x 180 = 50,400 pixels, and the count must equal that exactly, so one unpainted
    // pixel fails.
    const RECT inside{60, 60, 340, 240};
    const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One row of 16,000,000 stays under the bound and two pass it, so the second row meets the
        // bound. The cast goes to the panel class because both kinds of control are used only
        // through their bars and their painting.
        auto* panel = dynamic_cast<CDuiPanel*>(LoadControl(c.tag, L"row-height=\"16000000\"", c.content));
        ASSERT_NE(panel, nullptr);
        m_canvas.Fill(testsupport::kWhite);
        Paint(panel, m_canvas);
        EXPECT_EQ(m_canvas.Count(inside, testsupport::Reddish), area);

        CDuiScrollVertical* vertical = panel->GetVScrollBar();
        ASSERT_NE(vertical, nullptr);
        vertical->SetScrollCurrentPos(vertical->GetScrollMaxRange());
        // Half way across puts the view in the middle of the very wide column, far from both its
        // edges. A control without a horizontal bar skips this step.
        if (CDuiScrollHorizontal* horizontal = panel->GetHScrollBar(); horizontal != nullptr) {
            horizontal->SetScrollCurrentPos(horizontal->GetScrollMaxRange() / 2);
        }
        // White again before the second paint, so that nothing left from the first one can be
        // counted.
        m_canvas.Fill(testsupport::kWhite);
        Paint(panel, m_canvas);
        EXPECT_EQ(m_canvas.Count(inside, testsupport::Greenish), area);
    }
}

}  // namespace
