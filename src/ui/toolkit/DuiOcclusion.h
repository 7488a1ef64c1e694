#pragma once
// CDuiOcclusion: which controls of one drawing order a paint may leave
// undrawn. A control that draws nothing beyond its rectangle and nothing a
// later paint relies on (CControlBase::MayGoUndrawnUnderCover) is left out
// when the part of it the paint's update rectangle holds lies wholly inside
// the part a later control covers: a control that lays opaque pixels over
// every pixel of its rectangle whatever lies beneath
// (CControlBase::CoversItsRectangle). A window stacking large pictures then
// pays for what shows, not for every picture under it. UI thread only.
//
// What a control drawn between the two keeps of the place depends on what
// lies beneath it: such a control withdraws every cover it meets, so that
// whatever stays undrawn was never beneath a drawn control's kept picture.
//
// Covers are filed in a grid of the update rectangle, at most a few per
// cell (the largest; one crowded out of a cell is not used at all), so
// that a paint of n controls costs at most a fixed number of steps for
// each, never n times the covers; past a number of filing steps for each
// control seen, no more covers are filed.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/gdi/Rect.h"

class CControlBase;
class CDC;

class CDuiOcclusion {
public:
    // Draws the controls (in drawing order) as each one's Draw would, but
    // for those a later one covers within the update rectangle.
    static void DrawUncovered(const std::vector<CControlBase*>& controls, CDC& dc, const CRect& rcUpdate);
    // The same for lists drawn one after the other.
    static void DrawUncovered(std::initializer_list<const std::vector<CControlBase*>*> lists, CDC& dc,
                              const CRect& rcUpdate);
    // Whether any of the controls can cover another: when none can, every
    // one is drawn and nothing need be decided.
    static bool AnyCovers(const std::vector<CControlBase*>& controls);

    explicit CDuiOcclusion(const CRect& rcUpdate);

    // For controls visited from the last drawn to the first: true when the
    // control may go undrawn; otherwise notes what it covers or withdraws.
    bool LeaveUndrawn(CControlBase* control);

private:
    static constexpr int kCellsAcross = 16;
    static constexpr int kCoversPerCell = 64;
    // Steps of filing covers each control decided allows, beyond a first
    // grid's worth.
    static constexpr std::int64_t kStepsPerControl = 1024;
    static constexpr std::int64_t kFirstSteps = std::int64_t{kCellsAcross} * kCellsAcross * kCoversPerCell;

    struct Cover {
        CRect rect;
        std::int64_t area = 0;
        bool live = true;
    };
    struct Cell {
        int count = 0;
        int covers[kCoversPerCell] = {};
    };

    bool IsCovered(const CRect& shown) const;
    void AddCover(const CRect& shown);
    void WithdrawCoversMeeting(const CRect& shown);
    void DropWithdrawn(Cell& cell) const;
    // The cells the rectangle (within the update rectangle) meets.
    void CellRange(const CRect& shown, int& left, int& top, int& right, int& bottom) const;
    Cell& CellAt(int column, int row) {
        return m_cells[static_cast<std::size_t>(row) * kCellsAcross + column];
    }
    const Cell& CellAt(int column, int row) const {
        return m_cells[static_cast<std::size_t>(row) * kCellsAcross + column];
    }

    CRect m_update;
    int m_cellWidth = 1;
    int m_cellHeight = 1;
    std::vector<Cover> m_covers;
    std::vector<Cell> m_cells;  // made with the first cover
    int m_live = 0;
    std::int64_t m_steps = 0;
    std::int64_t m_allowance = kFirstSteps;
};
