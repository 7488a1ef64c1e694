#include "ui/toolkit/DuiDamage.h"

#include "ui/toolkit/ControlBase.h"

namespace {

bool DamageRectsMeet(const RECT& a, const RECT& b) {
    RECT overlap{};
    return ::IntersectRect(&overlap, &a, &b) != FALSE;
}

}  // namespace

void CDuiDamage::Add(CControlBase* control, const RECT& rect) {
    const auto [entry, added] = m_requests.try_emplace(control, rect);
    if (!added) {
        ::UnionRect(&entry->second, &entry->second, &rect);
    }
}

void CDuiDamage::Forget(CControlBase* control) {
    const auto found = m_requests.find(control);
    if (found != m_requests.end()) {
        ::UnionRect(&m_unplaced, &m_unplaced, &found->second);
        m_requests.erase(found);
    }
}

void CDuiDamage::Clear() {
    m_requests.clear();
    m_unplaced = RECT{};
    m_passed.clear();
    m_passedBounds = RECT{};
    m_area.SetRectEmpty();
}

void CDuiDamage::Begin() {
    m_passed.clear();
    m_passedBounds = RECT{};
    m_area.SetRectEmpty();
    Pass(m_unplaced);
}

BOOL CDuiDamage::Visit(CControlBase* control) {
    BOOL redraw = FALSE;
    if (!m_passed.empty()) {
        const RECT rect = control->GetRect();
        // The rectangle first: asking whether a control shows walks its
        // parents.
        if (UnderPassed(rect) && control->IsControlVisible()) {
            m_area.UnionRect(&m_area, &rect);
            redraw = TRUE;
        }
    }
    if (const auto found = m_requests.find(control); found != m_requests.end()) {
        Pass(found->second);
    }
    return redraw;
}

CRect CDuiDamage::End() {
    const CRect area = m_area;
    Clear();
    return area;
}

void CDuiDamage::Pass(const RECT& rect) {
    if (::IsRectEmpty(&rect)) {
        return;  // meets nothing
    }
    ::UnionRect(&m_passedBounds, &m_passedBounds, &rect);
    if (m_passed.size() < kMaxPassedRects) {
        m_passed.push_back(rect);
    } else {
        m_passed.assign(1, m_passedBounds);
    }
}

bool CDuiDamage::UnderPassed(const RECT& rect) const {
    if (!DamageRectsMeet(rect, m_passedBounds)) {
        return false;
    }
    for (const RECT& passed : m_passed) {
        if (DamageRectsMeet(rect, passed)) {
            return true;
        }
    }
    return false;
}
