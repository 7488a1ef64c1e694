#include "ui/toolkit/DuiOcclusion.h"

#include <algorithm>

#include "ui/toolkit/ControlBase.h"

bool CDuiOcclusion::AnyCovers(const std::vector<CControlBase*>& controls) {
    return std::any_of(controls.begin(), controls.end(),
                       [](CControlBase* control) { return control->CoversItsRectangle(); });
}

void CDuiOcclusion::DrawUncovered(const std::vector<CControlBase*>& controls, CDC& dc,
                                  const CRect& rcUpdate) {
    // Decided from the top down, drawn from the bottom up.
    std::vector<bool> undrawn(controls.size(), false);
    CDuiOcclusion occlusion(rcUpdate);
    for (std::size_t i = controls.size(); i-- > 0;) {
        undrawn[i] = occlusion.LeaveUndrawn(controls[i]);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!undrawn[i]) {
            controls[i]->Draw(dc, rcUpdate);
        }
    }
}

void CDuiOcclusion::DrawUncovered(std::initializer_list<const std::vector<CControlBase*>*> lists, CDC& dc,
                                  const CRect& rcUpdate) {
    std::vector<CControlBase*> controls;
    for (const std::vector<CControlBase*>* list : lists) {
        controls.insert(controls.end(), list->begin(), list->end());
    }
    DrawUncovered(controls, dc, rcUpdate);
}

CDuiOcclusion::CDuiOcclusion(const CRect& rcUpdate) : m_update(rcUpdate) {
    m_cellWidth = std::max(1, (m_update.Width() + kCellsAcross - 1) / kCellsAcross);
    m_cellHeight = std::max(1, (m_update.Height() + kCellsAcross - 1) / kCellsAcross);
}

bool CDuiOcclusion::LeaveUndrawn(CControlBase* control) {
    m_allowance += kStepsPerControl;
    // What the control's Draw would touch: nothing when hidden or off the
    // update rectangle.
    const RECT rect = control->GetRect();
    CRect shown;
    if (!control->GetVisible() || !shown.IntersectRect(&rect, &m_update)) {
        return false;
    }
    if (m_live > 0 && control->MayGoUndrawnUnderCover() && IsCovered(shown)) {
        return true;
    }
    if (control->CoversItsRectangle()) {
        AddCover(shown);
    } else if (m_live > 0) {
        WithdrawCoversMeeting(shown);
    }
    return false;
}

void CDuiOcclusion::CellRange(const CRect& shown, int& left, int& top, int& right, int& bottom) const {
    left = std::min((shown.left - m_update.left) / m_cellWidth, kCellsAcross - 1);
    top = std::min((shown.top - m_update.top) / m_cellHeight, kCellsAcross - 1);
    right = std::min((shown.right - 1 - m_update.left) / m_cellWidth, kCellsAcross - 1);
    bottom = std::min((shown.bottom - 1 - m_update.top) / m_cellHeight, kCellsAcross - 1);
}

bool CDuiOcclusion::IsCovered(const CRect& shown) const {
    // A cover holding the rectangle holds its top left corner: it is filed
    // in that corner's cell, unless larger ones crowded it out.
    int left = 0, top = 0, right = 0, bottom = 0;
    CellRange(shown, left, top, right, bottom);
    const Cell& cell = CellAt(left, top);
    for (int i = 0; i < cell.count; ++i) {
        const Cover& cover = m_covers[static_cast<std::size_t>(cell.covers[i])];
        if (cover.live && cover.rect.left <= shown.left && cover.rect.top <= shown.top &&
            cover.rect.right >= shown.right && cover.rect.bottom >= shown.bottom) {
            return true;
        }
    }
    return false;
}

void CDuiOcclusion::AddCover(const CRect& shown) {
    // Filing is what costs (a large cover meets many cells, a full cell is
    // searched for its smallest): past the steps the controls seen so far
    // allow, no more covers are kept, which leaves more drawn, never less.
    if (m_steps > m_allowance) {
        return;
    }
    if (m_cells.empty()) {
        m_cells.resize(static_cast<std::size_t>(kCellsAcross) * kCellsAcross);
    }
    const int index = static_cast<int>(m_covers.size());
    const std::int64_t area = std::int64_t{shown.Width()} * shown.Height();
    m_covers.push_back(Cover{shown, area, true});
    ++m_live;
    // A live cover is filed in every cell it meets, so that a control
    // drawn over any part of it finds it to withdraw it. A full cell keeps
    // its largest covers; one that loses its place there is withdrawn.
    int left = 0, top = 0, right = 0, bottom = 0;
    CellRange(shown, left, top, right, bottom);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            Cell& cell = CellAt(column, row);
            DropWithdrawn(cell);
            m_steps += cell.count + 1;
            if (cell.count < kCoversPerCell) {
                cell.covers[cell.count++] = index;
                continue;
            }
            int smallest = 0;
            for (int i = 1; i < kCoversPerCell; ++i) {
                if (m_covers[static_cast<std::size_t>(cell.covers[i])].area <
                    m_covers[static_cast<std::size_t>(cell.covers[smallest])].area) {
                    smallest = i;
                }
            }
            Cover& weakest = m_covers[static_cast<std::size_t>(cell.covers[smallest])];
            if (weakest.area >= area) {
                m_covers.back().live = false;
                --m_live;
                return;
            }
            weakest.live = false;
            --m_live;
            cell.covers[smallest] = index;
        }
    }
}

void CDuiOcclusion::DropWithdrawn(Cell& cell) const {
    int kept = 0;
    for (int i = 0; i < cell.count; ++i) {
        if (m_covers[static_cast<std::size_t>(cell.covers[i])].live) {
            cell.covers[kept++] = cell.covers[i];
        }
    }
    cell.count = kept;
}

void CDuiOcclusion::WithdrawCoversMeeting(const CRect& shown) {
    int left = 0, top = 0, right = 0, bottom = 0;
    CellRange(shown, left, top, right, bottom);
    for (int row = top; row <= bottom && m_live > 0; ++row) {
        for (int column = left; column <= right; ++column) {
            Cell& cell = CellAt(column, row);
            int kept = 0;
            for (int i = 0; i < cell.count; ++i) {
                Cover& cover = m_covers[static_cast<std::size_t>(cell.covers[i])];
                if (cover.live && cover.rect.left < shown.right && shown.left < cover.rect.right &&
                    cover.rect.top < shown.bottom && shown.top < cover.rect.bottom) {
                    cover.live = false;
                    --m_live;
                }
                if (cover.live) {
                    cell.covers[kept++] = cell.covers[i];
                }
            }
            cell.count = kept;
        }
    }
}
