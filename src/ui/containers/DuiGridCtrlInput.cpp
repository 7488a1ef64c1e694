// CDuiGridCtrl input: hit tests, mouse, wheel and keys, the messages to the
// owner, column resizing, sorting, paging and the page picker.
//
// Sorting keeps every row record whole and is stable: rows with equal
// values keep their order, and the current row stays on the same record
// wherever it moves.

#include <algorithm>
#include <cwchar>
#include <numeric>

#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/DuiRowLink.h"
#include "ui/containers/DuiRowScroll.h"
#include "ui/containers/PopupPageNum.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Sorting looks past the separators in figures, times and dates: "1,234" becomes "1234", "12:30"
// becomes "1230" and "45%" becomes "45". The cell's own title stays as it is.
CString StripNumberText(const CString& text) {
    CString stripped;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c != L',' && c != L'/' && c != L':' && c != L'\n' && c != L'%') {
            stripped += c;
        }
    }
    return stripped;
}

// Looks at the characters alone, not at their order. Empty text passes, so blank cells do not keep
// a column from sorting as numbers.
bool IsNumberText(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        if (std::wcschr(L" -+.0123456789", text[i]) == nullptr) {
            return false;
        }
    }
    return true;
}

// A row may hold fewer cells than the grid has columns, and a missing cell reads as empty text.
// The static string keeps the returned reference valid after the call. The column must not be
// negative.
const CString& TitleOf(const GridRowInfo& row, int column) {
    static const CString empty;
    return column < static_cast<int>(row.items.size()) ? row.items[column].title : empty;
}

}  // namespace

// ---- Hit tests ---------------------------------------------------------------------------------

BOOL CDuiGridCtrl::HitTestRow(int row, CPoint point) const {
    // Callers may pass a hover or current row of -1 or one past the end; both simply miss.
    if (row < 0 || row >= GetRowCount()) {
        return FALSE;
    }
    // Row rectangles are kept in content coordinates below the header. With m_rc.top 10, a header
    // of 30 and 100 scrolled away, a row top of 150 is tested at 90. On a later page the page's
    // start offset comes off as well. The sideways scroll is left out, so a row is hit wherever
    // the columns stand.
    const int shift = IsPaging() && m_nCurPage > 1 ? GetPageStartOffset() : 0;
    CRect rect = m_vecRowInfo[row].rc;
    rect.OffsetRect(m_rc.left, m_rc.top + m_nHeaderHeight - m_nVirtualTop - shift);
    return rect.PtInRect(point);
}

BOOL CDuiGridCtrl::HitTestCheck(int row, CPoint point) const {
    if (row < 0 || row >= GetRowCount()) {
        return FALSE;
    }
    const GridRowInfo& record = m_vecRowInfo[row];
    CRect rect = record.rcCheck;
    // An empty rectangle has to be refused before it is moved into window coordinates, as there is
    // no box to hit.
    if (rect.IsRectEmpty()) {  // not drawn since the last layout
        return FALSE;
    }
    rect.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top + m_nHeaderHeight - m_nVirtualTop);
    // With fixed columns the check box stays in place while the rest scrolls, so the sideways
    // scroll taken off above is added back.
    if (m_nFixedColumnCount > 0 && m_nVirtualLeft > 0) {
        rect.OffsetRect(m_nVirtualLeft, 0);
    }
    return rect.PtInRect(point);
}

// Answers the index of the cell under the point, or -1 when the row has none there. The mouse
// handlers pass that -1 on to the owner as the column.
int CDuiGridCtrl::HitTestColumn(int row, CPoint point) const {
    if (row < 0 || row >= GetRowCount()) {
        return -1;
    }
    const int shift = IsPaging() && m_nCurPage > 1 ? GetPageStartOffset() : 0;
    const GridRowInfo& record = m_vecRowInfo[row];
    for (int j = 0; j < static_cast<int>(record.items.size()); ++j) {
        CRect rect = record.items[j].rc;
        rect.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top + m_nHeaderHeight - m_nVirtualTop - shift);
        // Fixed cells do not scroll sideways. They also have the lowest indices and are tested
        // first, so where a scrolled cell has slid beneath a fixed one, the fixed one wins.
        if (j < m_nFixedColumnCount) {
            rect.OffsetRect(m_nVirtualLeft, 0);
        }
        // The strip of m_nLeftPos before the first cell's content does not count as column 0: a
        // cell from 0 to 80 with m_nLeftPos 20 answers from 20 on. The limit at the right edge
        // keeps the rectangle from turning inside out when the strip is wider than the cell.
        if (j == 0) {
            rect.left = std::min(rect.left + m_nLeftPos, static_cast<int>(rect.right));
        }
        if (rect.PtInRect(point)) {
            return j;
        }
    }
    return -1;
}

// Answers the column whose right edge can be dragged at the point, or -1. The lowest index wins
// where handles overlap.
int CDuiGridCtrl::HitTestResizeHandle(CPoint point) const {
    const int sepWidth = m_images[ImgColSep].image != nullptr ? m_images[ImgColSep].frameWidth : 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        const int right = m_vecColumnInfo[i].rc.right;
        const bool fixed = i < m_nFixedColumnCount;
        // A scrolled column whose right edge has gone under the fixed part of the header cannot be
        // grabbed there; otherwise it would compete with the handles of the fixed columns.
        if (!fixed && m_nFixedHeaderRight > 0 && right - m_nVirtualLeft <= m_nFixedHeaderRight) {
            continue;
        }
        // The handle reaches 2 pixels to either side of the separator image. An edge at 100 with a
        // separator 3 wide gives 98 up to but not including 105. Without a header the rectangle is
        // empty and nothing is hit.
        CRect handle(right - 2, 0, right + sepWidth + 2, m_nHeaderHeight);
        handle.OffsetRect(fixed ? m_rc.left : m_rc.left - m_nVirtualLeft, m_rc.top);
        if (handle.PtInRect(point)) {
            return i;
        }
    }
    return -1;
}

// ---- Mouse -------------------------------------------------------------------------------------

BOOL CDuiGridCtrl::OnControlLButtonDown(UINT, CPoint point) {
    // A press is offered to the resize handles first, then to the rows, then to the pager; the
    // first taker ends the search.
    SetWindowFocus();
    if (!m_bIsDisable && m_bModifyColumnWidth) {
        const int column = HitTestResizeHandle(point);
        if (column >= 0) {
            // m_nColumnDragState is 2 while a column edge is dragged, 1 after a release over a
            // handle and 0 otherwise. The press is used up here only when it starts the drag.
            const bool changed = m_nColumnDragState != 2;
            m_nColumnDragState = 2;
            m_nDragColumn = column;
            if (changed) {
                UpdateControl(TRUE);
                return TRUE;
            }
        }
    }
    if (!m_vecRowInfo.empty()) {
        // While the mouse is over the current row there is no hover row: a press that selects a
        // row clears the hover row, and so does a move onto the current row. A press without a
        // hover row is therefore tried on the current row.
        if (m_nHoverRow == -1) {
            if (m_nDownRow != -1 && HitTestRow(m_nDownRow, point) && !HitTestCheck(m_nDownRow, point)) {
                const int column = HitTestColumn(m_nDownRow, point);
                m_vecRowInfo[m_nDownRow].hoverItem = column;
                SendMessage(MSG_BUTTON_DOWN, static_cast<WPARAM>(m_nDownRow), static_cast<LPARAM>(column));
                return TRUE;
            }
        } else if (HitTestRow(m_nHoverRow, point) && !HitTestCheck(m_nHoverRow, point)) {
            const int column = HitTestColumn(m_nHoverRow, point);
            m_vecRowInfo[m_nHoverRow].hoverItem = column;
            // Kept apart from m_nHoverRow, which is cleared below when the row becomes the current
            // one, before the message is sent.
            int reported = m_nHoverRow;
            if (m_nHoverRow != m_nDownRow) {
                if (m_bEnableDownRow) {
                    m_nDownRow = m_nHoverRow;
                    m_nHoverRow = -1;
                    reported = m_nDownRow;
                }
                // Without m_bEnableDownRow the press selects nothing, and it is reported only
                // while some row is current. A press on a hover row that is also the current row
                // is not reported here.
                if (m_nDownRow != -1) {
                    SendMessage(MSG_BUTTON_DOWN, static_cast<WPARAM>(reported), static_cast<LPARAM>(column));
                }
            }
            UpdateControl(TRUE);
            return TRUE;
        }
    }
    if (IsPaging()) {
        if (m_rcPageButtons[0].PtInRect(point) && m_nCurPage > 1) {
            SetCurrentPage(m_nCurPage - 1);
            return TRUE;
        }
        // There is a next page when rows remain after this one. With 25 rows and 10 to a page,
        // page 2 leaves 25 - 20 = 5 and may advance; page 3 gives -5 and may not.
        if (m_rcPageButtons[2].PtInRect(point) && GetRowCount() - m_nCurPage * m_nPageRowSize > 0) {
            SetCurrentPage(m_nCurPage + 1);
            return TRUE;
        }
        // The pointer is set while a picker exists, so a second click on the page text does not
        // open another.
        if (m_rcPageButtons[1].PtInRect(point) && m_pPagePicker == nullptr) {
            OpenPagePicker();
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDuiGridCtrl::OnControlLButtonUp(UINT, CPoint point) {
    const BOOL inside = PtInRect(point);
    if (!m_bIsDisable && m_bModifyColumnWidth) {
        // The release ends the drag, but the state stays 1 while the mouse still rests on a
        // handle.
        m_nColumnDragState = HitTestResizeHandle(point) >= 0 ? 1 : 0;
        if (m_nDragColumn >= 0) {
            const bool fixed = m_nDragColumn < m_nFixedColumnCount;
            // ResizeColumn expects the edge in content coordinates. With m_rc.left 10 and 50
            // scrolled away, a mouse x of 210 means 250 for a scrolled column and 200 for a fixed
            // one.
            ResizeColumn(m_nDragColumn, fixed ? point.x - m_rc.left : point.x + m_nVirtualLeft - m_rc.left);
        }
        m_nDragColumn = -1;
    }
    // A header check of -1 means the header has no box. A click turns 1 into 0 and 0 into 1 and
    // gives that value to the rows that have a box; rows with -1 stay without one. The owner gets
    // one message with row -1 instead of one for each row.
    if (m_nHeaderCheck != -1 && m_nHeaderHeight > 0 && inside) {
        CRect check = m_rcHeaderCheck;
        check.OffsetRect(m_rc.left, m_rc.top);
        if (check.PtInRect(point)) {
            m_nHeaderCheck = m_nHeaderCheck == 1 ? 0 : 1;
            for (GridRowInfo& row : m_vecRowInfo) {
                if (row.check != -1) {
                    row.check = m_nHeaderCheck;
                }
            }
            UpdateControl(TRUE);
            SendMessage(MSG_GRID_CHECK_CHANGE, static_cast<WPARAM>(-1), static_cast<LPARAM>(m_nHeaderCheck));
            return TRUE;
        }
    }
    if (!m_bIsDisable && m_bSortClick) {
        m_bHeaderClicked = FALSE;
        for (int i = 0; i < GetColumnCount(); ++i) {
            CRect header = m_vecColumnInfo[i].rc;
            header.OffsetRect(m_rc.left - (i >= m_nFixedColumnCount ? m_nVirtualLeft : 0), m_rc.top);
            if (!header.PtInRect(point)) {
                continue;
            }
            m_bHeaderClicked = TRUE;
            // With an owner's comparison a header click alternates between two orders: a new
            // column starts ascending, the next click makes it descending, the one after that
            // ascending again. The excluded columns and the check for controls do not apply on
            // this path.
            if (m_sortCallback) {
                const int order = (i == m_nSortColumn && m_nSortOrder == GRID_SORT_DESCENDING)
                                      ? GRID_SORT_ASCENDING
                                  : i == m_nSortColumn ? GRID_SORT_DESCENDING
                                                       : GRID_SORT_ASCENDING;
                m_nSortColumn = i;
                m_nSortOrder = order;
                SortRowsByCallback(m_sortCallback, i, order == GRID_SORT_ASCENDING);
                // The sorted records carried their old rectangles along, so the rows must be laid
                // out again before they are painted or hit tested.
                CalcPages();
                UpdateControl(TRUE);
            } else {
                // The built-in sort cycles through three orders on the same column: ascending,
                // descending, default, then ascending again. A different column starts ascending.
                int order = GRID_SORT_ASCENDING;
                if (i == m_nSortColumn) {
                    order = m_nSortOrder == GRID_SORT_ASCENDING    ? GRID_SORT_DESCENDING
                            : m_nSortOrder == GRID_SORT_DESCENDING ? GRID_SORT_DEFAULT
                                                                   : GRID_SORT_ASCENDING;
                }
                const bool excluded = std::find(m_vecSortExcluded.begin(), m_vecSortExcluded.end(), i) !=
                                      m_vecSortExcluded.end();
                // A column with controls in its cells sorts only when it is marked sortable. A
                // refused click leaves the sort column and order as they were but still counts as
                // a header click.
                if (!excluded && (!ColumnHoldsControls(i) || m_vecColumnInfo[i].sortable)) {
                    SortColumn(i, order);
                }
            }
            break;
        }
    }
    // A press may have turned the hover row into the current row and cleared the hover row, so the
    // release falls back to the current one.
    const int tested = m_nHoverRow != -1 ? m_nHoverRow : m_nDownRow;
    if (tested != -1 && HitTestRow(tested, point) && HitTestCheck(tested, point)) {
        GridRowInfo& row = m_vecRowInfo[tested];
        // With single check the clicked row always ends up checked, so a second click does not
        // clear it. The loop also resets this row, which is why its 1 is set afterwards.
        if (m_bSingleCheck) {
            for (GridRowInfo& other : m_vecRowInfo) {
                if (other.check != -1) {
                    other.check = 0;
                }
            }
            row.check = 1;
        } else {
            row.check = row.check == 1 ? 0 : 1;
        }
        UpdateControl(TRUE);
        SendMessage(MSG_GRID_CHECK_CHANGE, static_cast<WPARAM>(tested), static_cast<LPARAM>(row.check));
        return TRUE;
    }
    // After a header click the hover row is passed over: sorting leaves it its number, but another
    // record may now stand there. The current row has followed its record.
    const int clicked = (m_nHoverRow == -1 || m_bHeaderClicked) ? m_nDownRow : m_nHoverRow;
    if (clicked != -1 && HitTestRow(clicked, point) && !HitTestCheck(clicked, point)) {
        const int column = HitTestColumn(clicked, point);
        m_vecRowInfo[clicked].hoverItem = column;
        SendMessage(MSG_BUTTON_UP, static_cast<WPARAM>(clicked), static_cast<LPARAM>(column));
        return TRUE;
    }
    // A release on a column header counts as handled even when no row was hit.
    return m_bHeaderClicked;
}

BOOL CDuiGridCtrl::OnControlMouseMove(UINT flags, CPoint point) {
    if (m_vecRowInfo.empty() && !m_bModifyColumnWidth) {
        return FALSE;
    }
    // The state before the move is kept, so that the grid repaints only when something visible has
    // changed.
    const int oldHover = m_nHoverRow;
    const int oldHoverItem =
        oldHover >= 0 && oldHover < GetRowCount() ? m_vecRowInfo[oldHover].hoverItem : -1;
    const BOOL oldHeaderHover = m_bHeaderCheckHover;
    const int oldDrag = m_nColumnDragState;
    const BOOL oldHandle = m_bOverHandle;
    bool itemChanged = false;
    const BOOL inside = PtInRect(point);
    if (!m_vecRowInfo.empty()) {
        if (inside) {
            // Shortcut for a mouse that stays on the hover row: only the column under it and the
            // tip can change, so the page's rows are not searched again.
            if (m_nHoverRow != -1 && HitTestRow(m_nHoverRow, point)) {
                GridRowInfo& row = m_vecRowInfo[m_nHoverRow];
                const int column = HitTestColumn(m_nHoverRow, point);
                if (column != row.hoverItem) {
                    row.hoverItem = column;
                    UpdateControl(TRUE);
                }
                UpdateCellTip(m_nHoverRow);
                return TRUE;
            }
            m_nHoverRow = -1;
            // The current row is tried before the search and never becomes the hover row here;
            // only its hoverItem follows the mouse.
            if (m_nDownRow != -1 && HitTestRow(m_nDownRow, point)) {
                GridRowInfo& row = m_vecRowInfo[m_nDownRow];
                const int column = HitTestColumn(m_nDownRow, point);
                itemChanged = column != row.hoverItem;
                row.hoverItem = column;
                UpdateCellTip(m_nDownRow);
            } else {
                // Only the rows of the current page are searched; PageEndRow is one past the last
                // of them.
                for (int i = PageFirstRow(); i < PageEndRow(); ++i) {
                    if (HitTestRow(i, point)) {
                        m_nHoverRow = i;
                        m_vecRowInfo[i].hoverItem = HitTestColumn(i, point);
                        break;
                    }
                }
            }
        } else {
            m_nHoverRow = -1;
        }
    }
    CRect check = m_rcHeaderCheck;
    check.OffsetRect(m_rc.left, m_rc.top);
    m_bHeaderCheckHover =
        (m_nHeaderCheck != -1 && m_nHeaderHeight > 0 && check.PtInRect(point)) ? TRUE : FALSE;
    if (!m_bIsDisable && m_bModifyColumnWidth && inside) {
        // The column follows the mouse during the drag, not just at the release.
        if (m_nColumnDragState == 2 && m_nDragColumn >= 0) {
            const bool fixed = m_nDragColumn < m_nFixedColumnCount;
            ResizeColumn(m_nDragColumn, fixed ? point.x - m_rc.left : point.x + m_nVirtualLeft - m_rc.left);
            return TRUE;
        }
        // With the left button down the cursor and the drag state are left alone, so a press that
        // began elsewhere does not turn into a resize on its way over a handle.
        if ((flags & MK_LBUTTON) == 0) {
            m_bOverHandle = HitTestResizeHandle(point) >= 0 ? TRUE : FALSE;
            m_hCursor = ::LoadCursor(nullptr, m_bOverHandle ? IDC_SIZEWE : IDC_ARROW);
            m_nColumnDragState = 0;
        }
    }
    const int newHoverItem = m_nHoverRow >= 0 ? m_vecRowInfo[m_nHoverRow].hoverItem : -1;
    // itemChanged stands for the current row: a new column under the mouse there does not show in
    // the comparisons of the hover row.
    if (oldHover != m_nHoverRow || oldHoverItem != newHoverItem || itemChanged ||
        oldHeaderHover != m_bHeaderCheckHover || oldDrag != m_nColumnDragState ||
        oldHandle != m_bOverHandle) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiGridCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    if (!PtInRect(point)) {
        return FALSE;
    }
    // Looks through the page's rows instead of using the hover row, which the first press of the
    // double click may have cleared.
    for (int i = PageFirstRow(); i < PageEndRow(); ++i) {
        if (HitTestRow(i, point)) {
            // A double click on a check box is not reported to the owner as one on the row.
            if (HitTestCheck(i, point)) {
                return FALSE;
            }
            SendMessage(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(i),
                        static_cast<LPARAM>(HitTestColumn(i, point)));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDuiGridCtrl::OnControlRButtonDown(UINT, CPoint point) {
    SetWindowFocus();
    if (m_vecRowInfo.empty()) {
        return FALSE;
    }
    // As with the left button, no hover row means that the mouse may be on the current row. That
    // row is reported without changing the selection.
    if (m_nHoverRow == -1) {
        if (m_nDownRow != -1 && HitTestRow(m_nDownRow, point) && !HitTestCheck(m_nDownRow, point)) {
            SendMessage(MSG_MOUSE_RDOWN, static_cast<WPARAM>(m_nDownRow),
                        static_cast<LPARAM>(HitTestColumn(m_nDownRow, point)));
            return TRUE;
        }
        return FALSE;
    }
    if (m_nHoverRow != m_nDownRow && HitTestRow(m_nHoverRow, point) && !HitTestCheck(m_nHoverRow, point)) {
        const int column = HitTestColumn(m_nHoverRow, point);
        m_vecRowInfo[m_nHoverRow].hoverItem = column;
        int reported = m_nHoverRow;
        // The right button selects the row too when m_bEnableDownRow is set. Unlike the left
        // button, it reports the press even when no row is current.
        if (m_bEnableDownRow) {
            m_nDownRow = m_nHoverRow;
            m_nHoverRow = -1;
            reported = m_nDownRow;
        }
        SendMessage(MSG_MOUSE_RDOWN, static_cast<WPARAM>(reported), static_cast<LPARAM>(column));
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiGridCtrl::OnControlRButtonUp(UINT, CPoint point) {
    // The press may have moved the hover row into the current row, so both are tried, the hover
    // row first.
    int row = -1;
    if (m_nHoverRow != -1 && HitTestRow(m_nHoverRow, point) && !HitTestCheck(m_nHoverRow, point)) {
        row = m_nHoverRow;
    } else if (m_nDownRow != -1 && HitTestRow(m_nDownRow, point) && !HitTestCheck(m_nDownRow, point)) {
        row = m_nDownRow;
    }
    if (row == -1) {
        return FALSE;
    }
    const int column = HitTestColumn(row, point);
    m_vecRowInfo[row].hoverItem = column;
    SendMessage(MSG_MOUSE_RUP, static_cast<WPARAM>(row), static_cast<LPARAM>(column));
    UpdateControl(TRUE);
    return TRUE;
}

// ---- Wheel and keys ----------------------------------------------------------------------------

BOOL CDuiGridCtrl::OnControlScroll(BOOL, UINT direction, CPoint, UINT steps) {
    int total = m_nHeaderHeight;
    for (const GridRowInfo& row : m_vecRowInfo) {
        total += GetRowHeight(row);
    }
    // When the header and the rows fit into the control there is nothing to scroll, and the wheel
    // is left unhandled.
    if (total <= m_rc.bottom - m_rc.top) {
        return FALSE;
    }
    // A step count of zero still scrolls by one row. Direction 1 passes a positive count to the
    // bar, any other direction a negative one.
    const int delta = std::max(1, static_cast<int>(steps));
    if (m_pVScroll->ScrollRows(direction == 1 ? delta : -delta)) {
        UpdateControl(TRUE);
    }
    // The wheel counts as handled even when the bar did not move, for instance at the end of its
    // range.
    return TRUE;
}

BOOL CDuiGridCtrl::OnControlScrollStep(UINT, UINT flags, CPoint point) {
    // The direction arrives in flags here; the code is not used.
    return OnControlScroll(TRUE, flags, point, 1);
}

BOOL CDuiGridCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
    IDuiDialog* dialog = GetParentDialog(TRUE);
    const bool focused = dialog != nullptr && dialog->GetFocusControl() == this;
    if (focused && m_bEnableDownRow && modifier == 0 && (key == VK_UP || key == VK_DOWN)) {
        if (key == VK_UP) {
            // Up on the first row, or with no current row, is swallowed without effect. Down with
            // no current row goes from -1 to row 0; in an empty grid the test below holds (-1 >=
            // -1) and nothing moves.
            if (m_nDownRow <= 0) {
                return TRUE;
            }
            --m_nDownRow;
        } else {
            if (m_nDownRow >= GetRowCount() - 1) {
                return TRUE;
            }
            ++m_nDownRow;
        }
        EnsureVisible(m_nDownRow);
        UpdateControl(TRUE);
        return TRUE;
    }
    return CDuiPanel::OnControlKeyDown(key, repeat, modifier);
}

// Scrolls the vertical bar just far enough to show the row and leaves it alone when the row is in
// view already. A row outside the current page is ignored.
void CDuiGridCtrl::EnsureVisible(int row) {
    const int rowHeight = m_nRowHeight;
    if (rowHeight <= 0 || row < PageFirstRow() || row >= PageEndRow()) {
        return;
    }
    // The offsets and the first and last rows in view, compared below, have to match the bar as it
    // stands now, which may have moved since the last paint.
    ComputeOffsets();
    // The row's place among the rows considered, as the paint stacks them.
    int rowTop = 0;
    for (int i = PageFirstRow(); i < row; ++i) {
        // Summed in 64 bits and then clamped, so that very many or very tall rows cannot overflow
        // the int.
        rowTop = ClampPosCoordinate(std::int64_t{rowTop} + GetRowHeight(m_vecRowInfo[i]));
    }
    const int rowBottom = ClampPosCoordinate(std::int64_t{rowTop} + GetRowHeight(m_vecRowInfo[row]));
    const int hb = m_pHScroll->GetVisible() ? m_pHScroll->GetRect().bottom - m_pHScroll->GetRect().top : 0;
    const int viewHeight = m_rc.bottom - m_rc.top - m_nHeaderHeight - hb;
    // Stays -1 when the row is in view. Otherwise it takes the content y at which the view should
    // start.
    int position = -1;
    if (row < m_nFirstViewRow || rowTop < m_nVirtualTop) {
        position = rowTop;
    } else if (row > m_nLastViewRow || std::int64_t{rowBottom} > std::int64_t{m_nVirtualTop} + viewHeight) {
        // The last row counted in view may start at the bottom edge or run
        // past it: a row must end inside the view to count as shown. The
        // view starts at the top of the earliest row from which the rows
        // down to this one, with one row's room below it, still fit; a row
        // too tall for the room starts the view itself.
        const std::int64_t rowsRoom = m_rc.bottom - m_rc.top - m_nHeaderHeight;
        position = rowTop;
        // With rows of 50 and room for 200, row 6 spans 300 to 350. Row 5 (150 needed) and row 4
        // (200 needed) still fit above it, row 3 (250 needed) does not. The view starts at 200,
        // and row 6 ends inside it with one row's room to spare.
        for (int i = row - 1; i >= PageFirstRow(); --i) {
            const std::int64_t above = std::int64_t{position} - GetRowHeight(m_vecRowInfo[i]);
            if (rowBottom + std::int64_t{rowHeight} - above > rowsRoom || rowBottom - above > viewHeight) {
                break;
            }
            position = static_cast<int>(above);
        }
    }
    if (position < 0) {
        return;
    }
    // The bar's position maps its range onto the scrollable height, not onto
    // pixels: convert, so that the row really comes into view.
    const int range = m_pVScroll->GetScrollMaxRange();
    int summed = 0;
    for (int i = PageFirstRow(); i < PageEndRow(); ++i) {
        summed = ClampPosCoordinate(std::int64_t{summed} + GetRowHeight(m_vecRowInfo[i]));
    }
    // As the paint reads the bar back: the horizontal bar's height counts
    // except while paging.
    const int barHeight = IsPaging() && range > 0 ? 0 : hb;
    // The height that lies outside the view: 20 rows of 50 in a row area of 200, with no
    // horizontal bar, leave 800 to scroll.
    const int scrollable = summed + barHeight - (m_rc.bottom - m_rc.top - m_nHeaderHeight);
    position = ScaleToScrollRange(position, range, scrollable);
    m_pVScroll->SetScrollCurrentPos(position);
    UpdateControl(TRUE);
}

// ---- Tooltips ----------------------------------------------------------------------------------

void CDuiGridCtrl::UpdateCellTip(int row) {
    if (!m_bGridTooltip) {
        return;
    }
    // Works from the row's hoverItem, so callers store the column under the mouse before they call
    // this.
    const int column = m_vecRowInfo[row].hoverItem;
    const GridItemInfo* item = GetSubItem(row, column);
    if (item != nullptr && (item->titleCut || item->contentCut)) {
        // When both lines are cut, the tip shows the title.
        ShowCellTip(row, column, item->titleCut ? item->title : item->content);
    } else {
        HideCellTip();
    }
}

void CDuiGridCtrl::ShowCellTip(int row, int column, const CString& text) {
    // Mouse moves within one cell come here again and again, and the tip should not be shown anew
    // each time. The scroll offset belongs to the comparison because scrolling moves the cell away
    // from its tip.
    if (row == m_nTipRow && column == m_nTipColumn && m_nVirtualTop == m_nTipVirtualTop) {
        return;
    }
    const GridItemInfo* item = GetSubItem(row, column);
    if (item != nullptr && (item->titleCut || item->contentCut)) {
        const int shift = IsPaging() && m_nCurPage > 1 ? GetPageStartOffset() : 0;
        CRect rect = item->rc;
        rect.OffsetRect(m_rc.left - (column < m_nFixedColumnCount ? 0 : m_nVirtualLeft),
                        m_rc.top + m_nHeaderHeight - m_nVirtualTop - shift);
        ShowTooltip(this, text, rect, FALSE, 0);
    } else {
        ClearTooltip();
    }
    // Remembered also when no tip was shown, so that the next call for the same cell returns at
    // once.
    m_nTipRow = row;
    m_nTipColumn = column;
    m_nTipVirtualTop = m_nVirtualTop;
}

void CDuiGridCtrl::HideCellTip() {
    // With no remembered cell the window's tip is not touched, as it may belong to another
    // control.
    if (m_nTipRow == -1 && m_nTipColumn == -1) {
        return;
    }
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        dialog->ClearTooltip();
    } else if (IDuiHostWnd* host = GetHostWnd()) {
        host->ClearTooltip();
    }
    m_nTipRow = -1;
    m_nTipColumn = -1;
    m_nTipVirtualTop = -1;
}

// ---- Resizing ----------------------------------------------------------------------------------

void CDuiGridCtrl::ResizeColumn(int column, int contentX) {
    // contentX is where the column's right edge should go, in content coordinates.
    if (column < 0 || column >= GetColumnCount()) {
        return;
    }
    const GridColumnInfo& info = m_vecColumnInfo[column];
    int current = info.width;
    // A width of -1 stands for a column without a width of its own. It is measured from its left
    // edge to the control's right side, or taken as 100 when it starts beyond that side.
    if (current == -1) {
        current = (m_rc.right - m_rc.left) - info.rc.left;
        if (current < 0) {
            current = 100;
        }
    }
    // The width changes by the distance from the laid out edge. Width 120 with its edge at 300
    // becomes 150 for a mouse at 330; a mouse at 170 gives -10, which is ignored, so the column
    // keeps its last width.
    const int width = current + (contentX - info.rc.right);
    if (width < 0) {
        return;
    }
    // -1 when there is no next column; a next column without its own width passes the same value.
    const int next = column + 1 < GetColumnCount() ? m_vecColumnInfo[column + 1].width : -1;
    SetColumnWidth(column, width, next);
}

// ---- Sorting -----------------------------------------------------------------------------------

BOOL CDuiGridCtrl::ColumnHoldsControls(int column) const {
    for (const GridRowInfo& row : m_vecRowInfo) {
        if (column < static_cast<int>(row.items.size()) && !row.items[column].controls.empty()) {
            return TRUE;
        }
    }
    return FALSE;
}

void CDuiGridCtrl::SortColumn(int column, int order) {
    // Stored before any sorting, also for the default order, because the next header click works
    // out its order from these two.
    m_nSortColumn = column;
    m_nSortOrder = order;
    // The default order belongs to the owner: the rows are not moved here, the owner is only told
    // that it is wanted.
    if (order == GRID_SORT_DEFAULT) {
        SendSortDefault();
        UpdateControl(TRUE);
        return;
    }
    if (column < 0 || column >= GetColumnCount()) {
        return;
    }
    // The column sorts as numbers only when every title in it passes. "1,200", "45%" and a blank
    // sort as 1200, 45 and 0; a single "abc" makes the whole column sort as text.
    bool numeric = true;
    for (const GridRowInfo& row : m_vecRowInfo) {
        if (!IsNumberText(StripNumberText(TitleOf(row, column)))) {
            numeric = false;
            break;
        }
    }
    if (numeric) {
        SortRowsNumeric(column, order);
    } else {
        SortRowsText(column, order);
    }
    CalcPages();
    UpdateControl(TRUE);
}

void CDuiGridCtrl::SendSortDefault() {
    // The nearest parent handler gets the message; only without one does it go to the toolkit's
    // general handler.
    if (CDuiHandler* handler = FindParentHandler()) {
        handler->OnDuiMessage(static_cast<UINT>(GetID()), L"sort.default.data", 0, 0, 0);
        return;
    }
    DuiSystem::CallDuiHandler(static_cast<UINT>(GetID()), L"sort.default.data", 0, 0, 0);
}

void CDuiGridCtrl::SortRowsNumeric(int column, int order, int first, int last) {
    SortRowsStable(column, order, first, last, [column](const GridRowInfo& a, const GridRowInfo& b) {
        // Blank or missing cells read as 0 and so stand among the numbers. wcstod stops at the
        // first character that does not continue the number.
        const double x = std::wcstod(StripNumberText(TitleOf(a, column)).GetString(), nullptr);
        const double y = std::wcstod(StripNumberText(TitleOf(b, column)).GetString(), nullptr);
        return x < y ? -1 : (x > y ? 1 : 0);
    });
}

void CDuiGridCtrl::SortRowsText(int column, int order, int first, int last) {
    SortRowsStable(column, order, first, last, [column](const GridRowInfo& a, const GridRowInfo& b) {
        // Compare is case sensitive, so "Zebra" comes before "apple" in ascending order.
        return TitleOf(a, column).Compare(TitleOf(b, column));
    });
}

void CDuiGridCtrl::SortRowsByCallback(const GridSortCallback& callback, int column, BOOL ascending, int first,
                                      int last) {
    if (!callback) {
        return;
    }
    SortRowsStable(
        column, ascending ? GRID_SORT_ASCENDING : GRID_SORT_DESCENDING, first, last,
        [&callback, column](const GridRowInfo& a, const GridRowInfo& b) {
            // The callback gets null for a cell that the row does not have. The pointers aim into
            // the records, which stay put while only indices are sorted.
            const GridItemInfo* x = column < static_cast<int>(a.items.size()) ? &a.items[column] : nullptr;
            const GridItemInfo* y = column < static_cast<int>(b.items.size()) ? &b.items[column] : nullptr;
            return callback(x, y);
        });
}

void CDuiGridCtrl::SortRowsStable(int column, int order, int first, int last,
                                  const std::function<int(const GridRowInfo&, const GridRowInfo&)>& compare) {
    // Both ends of the range are inclusive, and -1 stands for the last row. A range of fewer than
    // two rows is refused below, which also covers an empty grid.
    if (last == -1) {
        last = GetRowCount() - 1;
    }
    if (column < 0 || column >= GetColumnCount() || first < 0 || first >= last || last >= GetRowCount()) {
        return;
    }
    // Sort the indices, so that the rows that move can be followed.
    std::vector<int> indices(static_cast<std::size_t>(GetRowCount()));
    std::iota(indices.begin(), indices.end(), 0);
    const bool descending = order == GRID_SORT_DESCENDING;
    // Descending turns the comparison round instead of reversing the result, so equal rows keep
    // their order both ways: 5, 7, 5 in rows 0, 1, 2 gives 1, 0, 2 descending and 0, 2, 1
    // ascending. Indices outside the range keep their places.
    std::stable_sort(indices.begin() + first, indices.begin() + last + 1, [&](int a, int b) {
        const int result = compare(m_vecRowInfo[a], m_vecRowInfo[b]);
        return descending ? result > 0 : result < 0;
    });
    FollowRowsAfterReorder(indices);
}

// newOrder[i] is the old index of the row that now stands at i. It must name each row exactly
// once, because the records are moved out of the old list: a repeated index would give an emptied
// record, a missing one would lose its row.
void CDuiGridCtrl::FollowRowsAfterReorder(const std::vector<int>& newOrder) {
    std::vector<GridRowInfo> rows;
    rows.reserve(m_vecRowInfo.size());
    int downRow = -1;
    for (std::size_t i = 0; i < newOrder.size(); ++i) {
        rows.push_back(std::move(m_vecRowInfo[newOrder[i]]));
        // With the order 2, 0, 1 a current row of 0 is found at i = 1 and becomes row 1. With no
        // current row it stays -1.
        if (newOrder[i] == m_nDownRow) {
            downRow = static_cast<int>(i);
        }
    }
    m_vecRowInfo = std::move(rows);
    // The rows holding check rectangles moved with their records.
    m_vecRowsWithCheckRect.clear();
    for (std::size_t i = 0; i < m_vecRowInfo.size(); ++i) {
        if (m_vecRowInfo[i].checkListed) {
            m_vecRowsWithCheckRect.push_back(static_cast<int>(i));
        }
    }
    // The selection stays on its record; the hover row keeps its number,
    // the row now under the mouse. A tip over a moved cell would be stale.
    m_nDownRow = downRow;
    HideCellTip();
}

// ---- Paging ------------------------------------------------------------------------------------

BOOL CDuiGridCtrl::SetCurrentPage(int page) {
    // std::clamp needs a page count of at least 1.
    page = std::clamp(page, 1, GetPageCount());
    if (page == m_nCurPage) {
        return FALSE;
    }
    m_nCurPage = page;
    // The hover row belongs to the page being left; the next mouse move finds the new one. The
    // current row is kept.
    m_nHoverRow = -1;
    // Comes after the page is stored, as the layout is made for the current page, and before the
    // message, so that handlers find the new page laid out.
    CalcPages();
    UpdateControl(TRUE);
    SendMessage(MSG_GRID_PAGE_CHANGED, static_cast<WPARAM>(m_nCurPage), 0);
    return TRUE;
}

void CDuiGridCtrl::OpenPagePicker() {
    auto* picker = new CPopupPageNum();
    picker->SetParent(this);
    picker->SetPageCount(GetPageCount());
    picker->SetCurrentPage(m_nCurPage);
    const int right = m_rcPageButtons[2].left;
    // The popup is 400 wide and 70 high, and ends at the left edge of the next-page button and at
    // the bottom of the grid.
    const CRect rect(right - 400, m_rc.bottom - 70, right, m_rc.bottom);
    // Has to be stored before the popup is opened: a failed opening deletes the picker and clears
    // this pointer, and storing it afterwards would leave it dangling.
    m_pPagePicker = picker;
    IDuiDialog* dialog = GetParentDialog(TRUE);
    if (auto* dlg = dynamic_cast<CDlgBase*>(dialog)) {
        dlg->OpenDlgPopup(picker, rect, MSG_POPUP_PAGE_PICKER);
    } else {
        OpenDlgPopup(picker, rect, MSG_POPUP_PAGE_PICKER, TRUE);
    }
    // When the window could not be made the opener deleted it, and its
    // destructor already cleared the pointer.
}

// ---- Events ------------------------------------------------------------------------------------

LRESULT CDuiGridCtrl::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((id == kVerticalBarId || id == kHorizontalBarId) && message == MSG_SCROLL_CHANGE) {
        UpdateControl(TRUE);
    } else if (id == static_cast<UINT>(GetID()) && message == MSG_BUTTON_DOWN &&
               static_cast<int>(lParam) != -1) {
        // The grid's own button-down message comes back here, and a press on a cell passes on that
        // cell's link action. Presses outside the cells carry column -1 and are kept out by the
        // condition.
        const GridItemInfo* item = GetSubItem(static_cast<int>(wParam), static_cast<int>(lParam));
        if (item != nullptr) {
            QueueRowLinkAction(*this, wParam, lParam, item->linkAction);
        }
    } else if (message == MSG_GRID_PAGE_PICKED) {
        // Does the same as SetCurrentPage but without its test for an unchanged page, so picking
        // the current page again still lays out, repaints and reports.
        const int page = std::clamp(static_cast<int>(wParam), 1, GetPageCount());
        m_nCurPage = page;
        m_nHoverRow = -1;
        CalcPages();
        UpdateControl(TRUE);
        SendMessage(MSG_GRID_PAGE_CHANGED, static_cast<WPARAM>(m_nCurPage), 0);
    }
    // The base class gets every event, including those handled above.
    return CDuiPanel::OnControlEvent(id, message, wParam, lParam);
}
