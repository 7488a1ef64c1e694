#include "ui/toolkit/DuiDamage.h"

#include "ui/toolkit/ControlBase.h"

namespace {

bool DamageRectsMeet(const RECT& a, const RECT& b) {
    RECT overlap{};
    return ::IntersectRect(&overlap, &a, &b) != FALSE;
}

}  // namespace

void CDuiDamage::Add(CControlBase* control, const RECT& rect) {
    const auto [entry, added] = m_requests.try_emplace(control, Request{rect});
    if (!added) {
        ::UnionRect(&entry->second.rect, &entry->second.rect, &rect);
    }
}

void CDuiDamage::Forget(CControlBase* control) {
    const auto found = m_requests.find(control);
    if (found != m_requests.end()) {
        ::UnionRect(&m_unplaced, &m_unplaced, &found->second.rect);
        if (found->second.reached) {
            --m_reached;
        }
        m_requests.erase(found);
    }
}

void CDuiDamage::Clear() {
    m_requests.clear();
    m_reached = 0;
    m_unplaced = RECT{};
    m_passed.clear();
    m_passedBounds = RECT{};
    m_area.SetRectEmpty();
}

void CDuiDamage::Begin() {
    m_passed.clear();
    m_passedBounds = RECT{};
    m_area.SetRectEmpty();
    for (auto& [control, request] : m_requests) {
        request.reached = false;
    }
    m_reached = 0;
    Pass(m_unplaced);
}

BOOL CDuiDamage::Visit(CControlBase* control) {
    return Visit(control, control->GetRect());
}

BOOL CDuiDamage::Visit(CControlBase* control, const RECT& place) {
    BOOL redraw = FALSE;
    if (!m_passed.empty()) {
        // The rectangle first: asking whether a control shows walks its
        // parents.
        if (UnderPassed(place) && control->IsControlVisible()) {
            m_area.UnionRect(&m_area, &place);
            redraw = TRUE;
        }
    }
    bool requested = false;
    if (const auto found = m_requests.find(control); found != m_requests.end() && !found->second.reached) {
        found->second.reached = true;
        ++m_reached;
        Pass(found->second.rect);
        requested = true;
    }
    // Drawn again, a control that shows what lies beneath it moved shows
    // the change elsewhere in its place: the controls over any of it are
    // drawn again too.
    if ((redraw || requested) && control->MovesWhatLiesBeneath()) {
        Pass(place);
    }
    return redraw;
}

bool CDuiDamage::BeginUnreached() {
    if (m_reached == m_requests.size()) {
        return false;
    }
    // What the unreached requesters covered may lie under any control: each
    // shown one over it is drawn again. The area found so far stays.
    m_passed.clear();
    m_passedBounds = RECT{};
    for (auto& [control, request] : m_requests) {
        if (!request.reached) {
            request.reached = true;
            Pass(request.rect);
        }
    }
    m_reached = m_requests.size();
    return !m_passed.empty();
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
