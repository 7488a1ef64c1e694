#pragma once
// CDuiPaintIndex: a window's top-level controls by rectangle, so that a
// paint (and the serving of repaint requests before it) visits the controls
// that meet the rectangle it paints, in drawing order, instead of every
// control of the window. A uniform grid of about one cell per control over
// the window's client area and its controls: each control is listed in the
// cells its rectangle covers; one that covers very many cells, and one whose
// drawing does not depend on the update rectangle, is taken at every query.
//
// The index is rebuilt at the first query after it was marked stale: when
// the window's lists change (the window marks it; a list that changed length
// or holds another control at a found place is noticed at the query) or a
// listed control moves (MarkMoved, from the rectangle's one setter, whatever
// path moved it). A resize moves every control: one rebuild at the next
// paint.
// UI thread only.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Rect.h"

class CControlBase;

class CDuiPaintIndex {
public:
    using ControlList = std::vector<CControlBase*>;

    // The window's lists in drawing order, and which controls draw
    // regardless of the update rectangle (always answered). The lists are
    // the window's own and outlive the index.
    CDuiPaintIndex(std::vector<const ControlList*> lists, std::function<bool(CControlBase*)> drawnAlways);

    // The lists changed (a control added, removed or put in another order)
    // or every control may have moved (a resize, the controls deleted).
    void MarkStale() { m_stale = true; }
    // A control changed its rectangle: stale when it is listed at another.
    void MarkMoved(CControlBase* control);

    // The places (in drawing order over the lists) of the controls whose
    // rectangle may meet `area`, ascending: every control whose rectangle
    // passes the drawing test (left < area.right, area.left < right, the
    // same vertically) is among them, and every control drawn always.
    // `client` (the window's client area, empty when it has no window) is
    // where the grid is laid when the index is built again.
    void Query(const RECT& area, const RECT& client, std::vector<std::uint32_t>& places);
    CControlBase* At(std::uint32_t place) const { return m_entries[place].control; }
    // Builds the index again now if it is stale, so that the places PlaceOf
    // answers are those of the lists as they are.
    void Prepare(const RECT& client);
    // The place of a control of the lists; -1 for any other control.
    std::int64_t PlaceOf(CControlBase* control) const;
    // Counts the builds: places taken before a query that built the index
    // again (a list changed unseen) are no longer valid.
    std::uint64_t GetBuildCount() const { return m_builds; }

private:
    struct Entry {
        CControlBase* control = nullptr;
        RECT rect{};
        const ControlList* list = nullptr;
        std::uint32_t index = 0;  // in its list
        bool drawnAlways = false;
    };

    // A rectangle covering more cells than this is tested on every query.
    static constexpr std::int64_t kMaxCellsPerControl = 64;

    void Rebuild(const RECT& client);
    std::size_t ListedCount() const;
    bool Holds(const std::vector<std::uint32_t>& places) const;
    void Collect(const RECT& area, std::vector<std::uint32_t>& places);
    int Column(std::int64_t x) const;
    int Row(std::int64_t y) const;

    std::vector<const ControlList*> m_lists;
    std::function<bool(CControlBase*)> m_drawnAlways;
    bool m_stale = true;
    std::vector<Entry> m_entries;
    std::unordered_map<CControlBase*, std::uint32_t> m_places;
    std::vector<std::uint32_t> m_everyQuery;          // ascending
    std::vector<std::vector<std::uint32_t>> m_cells;  // each ascending
    std::vector<std::uint32_t> m_stamps;              // per entry: the last query that took it
    std::uint32_t m_query = 0;
    std::uint64_t m_builds = 0;
    std::int64_t m_originX = 0;
    std::int64_t m_originY = 0;
    std::int64_t m_cellSize = 1;
    int m_columns = 0;
    int m_rows = 0;
};

// A control changed its rectangle: the paint index of the window it lies in
// directly (if any) lists it again. Called by the rectangle's one setter.
void DuiNoteControlPlaced(CControlBase* control);
