/*
 * Finds the controls whose rectangles may meet a given area, using a uniform grid that holds
 * places, which are positions in the drawing order over all the lists. Query first rebuilds the
 * index if needed, then gathers candidates and checks them against the live lists, rebuilding once
 * more if one no longer matches. A rebuild copies pointers and rectangles into m_entries, and the
 * place map, the stamps and the grid all depend on that copy. Places are therefore good only until
 * the next build.
 */
#include "ui/toolkit/DuiPaintIndex.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/toolkit/ControlBase.h"

namespace {

// The drawing test of a control: its rectangle against the update
// rectangle, as the control's Draw makes it (an empty or reversed rectangle
// may pass).
bool PaintIndexPassesDrawTest(const RECT& rect, const RECT& area) {
    // The comparisons are strict, so touching edges do not meet. A reversed rectangle can pass:
    // left 10 and right 5 against an area from 0 to 20 gives 10 < 20 and 0 < 5.
    return rect.left < area.right && area.left < rect.right && rect.top < area.bottom &&
           area.top < rect.bottom;
}

// Rounds toward minus infinity where C++ division truncates toward zero: -9 by 8 gives quotient -1
// with a remainder, so the result is -2. The step must be positive.
std::int64_t PaintIndexFloorDiv(std::int64_t value, std::int64_t step) {
    const std::int64_t quotient = value / step;
    return (value % step != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

CDuiPaintIndex::CDuiPaintIndex(std::vector<const ControlList*> lists,
                               std::function<bool(CControlBase*)> drawnAlways)
    : m_lists(std::move(lists)), m_drawnAlways(std::move(drawnAlways)) {}

// Compares with the rectangle copied at the last build, so storing the same rectangle again costs
// no rebuild. A stale index skips the lookup, since it will be built again anyway.
void CDuiPaintIndex::MarkMoved(CControlBase* control) {
    if (m_stale || control == nullptr) {
        return;
    }
    const auto found = m_places.find(control);
    if (found == m_places.end()) {
        return;
    }
    const RECT now = control->GetRect();
    const RECT& listed = m_entries[found->second].rect;
    if (!::EqualRect(&now, &listed)) {
        m_stale = true;
    }
}

std::int64_t CDuiPaintIndex::PlaceOf(CControlBase* control) const {
    const auto found = m_places.find(control);
    return found == m_places.end() ? -1 : static_cast<std::int64_t>(found->second);
}

std::size_t CDuiPaintIndex::ListedCount() const {
    std::size_t count = 0;
    for (const ControlList* list : m_lists) {
        count += list->size();
    }
    return count;
}

void CDuiPaintIndex::Prepare(const RECT& client) {
    // m_stale starts out true, so the first call builds. The count catches a list that grew or
    // shrank without a mark, but not a replacement that keeps the total the same.
    if (m_stale || ListedCount() != m_entries.size()) {
        Rebuild(client);
    }
}

void CDuiPaintIndex::Query(const RECT& area, const RECT& client, std::vector<std::uint32_t>& places) {
    Prepare(client);
    Collect(area, places);
    if (!Holds(places)) {
        // A list was changed in place, or a control moved without its
        // placement being seen: build again from what the lists hold now.
        Rebuild(client);
        // This result needs no second check: the entries were copied from the lists just before.
        Collect(area, places);
    }
}

bool CDuiPaintIndex::Holds(const std::vector<std::uint32_t>& places) const {
    for (const std::uint32_t place : places) {
        const Entry& entry = m_entries[place];
        // The order matters: the list must still hold this pointer at this index before GetRect is
        // called through it below, so a control that has left its slot is not touched.
        if (entry.index >= entry.list->size() || (*entry.list)[entry.index] != entry.control) {
            return false;
        }
        const RECT now = entry.control->GetRect();
        if (!::EqualRect(&now, &entry.rect)) {
            return false;
        }
    }
    return true;
}

void CDuiPaintIndex::Rebuild(const RECT& client) {
    m_stale = false;
    ++m_builds;
    m_entries.clear();
    m_places.clear();
    m_everyQuery.clear();
    m_cells.clear();
    for (const ControlList* list : m_lists) {
        for (std::uint32_t i = 0; i < list->size(); ++i) {
            CControlBase* control = (*list)[i];
            const bool always = m_drawnAlways && m_drawnAlways(control);
            m_entries.push_back(Entry{control, control->GetRect(), list, i, always});
        }
    }
    // Stamps of 0 mean not yet taken, because Collect raises m_query to 1 before it compares.
    m_stamps.assign(m_entries.size(), 0);
    m_query = 0;
    m_places.reserve(m_entries.size());
    for (std::uint32_t place = 0; place < m_entries.size(); ++place) {
        // A control listed twice keeps its first place, as emplace does not overwrite.
        m_places.emplace(m_entries[place].control, place);
    }

    // The grid: about one cell per control over the client area and the
    // controls' bounds (cut far out, where a hostile size may reach: what
    // lies beyond falls in the edge cells).
    constexpr std::int64_t kReach = std::int64_t{1} << 16;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 1;
    std::int64_t bottom = 1;
    if (client.right > client.left && client.bottom > client.top) {
        left = client.left;
        top = client.top;
        right = client.right;
        bottom = client.bottom;
    }
    for (const Entry& entry : m_entries) {
        left = std::min<std::int64_t>(left, std::min(entry.rect.left, entry.rect.right));
        top = std::min<std::int64_t>(top, std::min(entry.rect.top, entry.rect.bottom));
        right = std::max<std::int64_t>(right, std::max(entry.rect.left, entry.rect.right));
        bottom = std::max<std::int64_t>(bottom, std::max(entry.rect.top, entry.rect.bottom));
    }
    left = std::max(left, -kReach);
    top = std::max(top, -kReach);
    // At least one pixel is kept each way, so the grid never has zero width or height.
    right = std::max(left + 1, std::min(right, kReach));
    bottom = std::max(top + 1, std::min(bottom, kReach));
    const std::int64_t width = right - left;
    const std::int64_t height = bottom - top;
    const double perCell = static_cast<double>(width) * static_cast<double>(height) /
                           static_cast<double>(std::max<std::size_t>(m_entries.size(), 1));
    // For example, 50 controls over 1000 by 800 give 16000 pixels each, a root of about 126.5 and
    // cells of 127, so 8 columns and 7 rows.
    m_cellSize = std::max<std::int64_t>(8, static_cast<std::int64_t>(std::ceil(std::sqrt(perCell))));
    m_originX = left;
    m_originY = top;
    m_columns = static_cast<int>(std::max<std::int64_t>(1, (width + m_cellSize - 1) / m_cellSize));
    m_rows = static_cast<int>(std::max<std::int64_t>(1, (height + m_cellSize - 1) / m_cellSize));
    m_cells.resize(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows));

    // Places are filed in rising order, which keeps each cell and m_everyQuery ascending.
    for (std::uint32_t place = 0; place < m_entries.size(); ++place) {
        const Entry& entry = m_entries[place];
        if (entry.drawnAlways) {
            m_everyQuery.push_back(place);
            continue;
        }
        // Every column from the smaller to the larger edge: a reversed
        // rectangle passes the drawing test of an area over that span.
        const int firstColumn = Column(std::min(entry.rect.left, entry.rect.right));
        const int lastColumn = Column(std::max(entry.rect.left, entry.rect.right));
        const int firstRow = Row(std::min(entry.rect.top, entry.rect.bottom));
        const int lastRow = Row(std::max(entry.rect.top, entry.rect.bottom));
        const std::int64_t cells =
            std::int64_t{lastColumn - firstColumn + 1} * std::int64_t{lastRow - firstRow + 1};
        // A span of 8 by 8 cells is still filed; 9 by 8 makes 72 and goes to the list tested at
        // every query. This bounds the filing work for one control.
        if (cells > kMaxCellsPerControl) {
            m_everyQuery.push_back(place);
            continue;
        }
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                m_cells[static_cast<std::size_t>(row) * m_columns + column].push_back(place);
            }
        }
    }
}

void CDuiPaintIndex::Collect(const RECT& area, std::vector<std::uint32_t>& places) {
    places.clear();
    // When the counter wraps to 0, old stamps could equal new query numbers, so they are cleared
    // and counting restarts at 1.
    if (++m_query == 0) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        m_query = 1;
    }
    // The stamp is set before the test, so a control filed in several cells is tested and added at
    // most once per query.
    const auto take = [&](std::uint32_t place) {
        if (m_stamps[place] == m_query) {
            return;
        }
        m_stamps[place] = m_query;
        if (m_entries[place].drawnAlways || PaintIndexPassesDrawTest(m_entries[place].rect, area)) {
            places.push_back(place);
        }
    };
    // One pixel wider on the left and top: a reversed or empty rectangle at
    // the area's edge passes the drawing test.
    const int firstColumn = Column(std::int64_t{area.left} - 1);
    const int lastColumn = Column(area.right);
    const int firstRow = Row(std::int64_t{area.top} - 1);
    const int lastRow = Row(area.bottom);
    const std::int64_t cells =
        std::int64_t{lastColumn - firstColumn + 1} * std::int64_t{lastRow - firstRow + 1};
    if (area.left >= area.right || area.top >= area.bottom ||
        cells >= static_cast<std::int64_t>(m_entries.size())) {
        // An empty area may still pass the drawing test; an area of as many
        // cells as there are controls costs no more testing each control.
        for (std::uint32_t place = 0; place < m_entries.size(); ++place) {
            take(place);
        }
        return;  // in drawing order already
    }
    for (const std::uint32_t place : m_everyQuery) {
        take(place);
    }
    if (!m_cells.empty()) {
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                for (const std::uint32_t place :
                     m_cells[static_cast<std::size_t>(row) * m_columns + column]) {
                    take(place);
                }
            }
        }
    }
    // Cells are walked row by row after m_everyQuery, so places arrive out of order; sorting
    // restores the drawing order.
    std::sort(places.begin(), places.end());
}

// Filing and querying share this clamp, so whatever lies outside the grid meets in the edge cells.
// With origin 0, cells of 127 and 8 columns, x 300 gives 2, x -5 gives 0 and x 5000 gives 7. It
// needs a built grid, since m_columns is 0 before the first build.
int CDuiPaintIndex::Column(std::int64_t x) const {
    const std::int64_t column = PaintIndexFloorDiv(x - m_originX, m_cellSize);
    return static_cast<int>(std::clamp<std::int64_t>(column, 0, m_columns - 1));
}

int CDuiPaintIndex::Row(std::int64_t y) const {
    const std::int64_t row = PaintIndexFloorDiv(y - m_originY, m_cellSize);
    return static_cast<int>(std::clamp<std::int64_t>(row, 0, m_rows - 1));
}
