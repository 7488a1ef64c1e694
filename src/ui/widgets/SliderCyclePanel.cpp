// CSliderCyclePanel: slots made from the template, data assigned to slots as
// the view scrolls, refilling, hit tests, drag reordering, wheel and
// painting.

#include "ui/widgets/SliderCyclePanel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "core/log/Log_File.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/ShownContentDC.h"

namespace {

DuiControlRegistration<CSliderCyclePanel> g_cyclePanelSlot(DuiControlTable::Application);

// Slots and overlays get one and the same place, with the item size as its last number. What sets
// the slots apart is the shift worked out in OffsetItemRect, SetOffset and DrawSlots.
CString SlotPos(int itemSize) {
    CString pos;
    pos.Format(L"0,0,-0,%d", itemSize);
    return pos;
}

// A floor modulo: offsets are never negative, but a pitch of 0 must not
// divide.
int OffsetInPitch(int offset, int pitch) {
    // The part of the first slot that is scrolled off the top: offset 130 with a pitch of 50 gives
    // 30.
    return pitch > 0 ? offset % pitch : 0;
}

}  // namespace

CSliderCyclePanel::CSliderCyclePanel(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {}

// Slot records go with the deques, the data references and the functions
// with their members; the panel part deletes the slot panels and overlays.
CSliderCyclePanel::~CSliderCyclePanel() = default;

BOOL CSliderCyclePanel::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"cycle_panel") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

SCycleSlot* CSliderCyclePanel::GetVisibleSlot(int i) const {
    // An index outside the visible slots gives null. The slot stays owned by the deque.
    return i >= 0 && i < GetVisibleSlotCount() ? m_dequeVisible[i].get() : nullptr;
}

HRESULT CSliderCyclePanel::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    // A name the panel accepts ends here; the two below are tried only after it failed.
    if (hr >= 0) {
        return hr;
    }
    if (name == L"space") {
        m_nSpace = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"item-size") {
        // Slots and overlays read the size when they are made, so it has to be set before them.
        m_nItemSize = ParseLayoutNumber(value);
        return 1;
    }
    return E_FAIL;
}

LRESULT CSliderCyclePanel::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (childId == kVerticalBarId && message == MSG_SCROLL_CHANGE) {
        return TRUE;  // the bar told the move already (OnScrollBarMoved)
    }
    if (childId == kVerticalBarId && message == MSG_SCROLL_END) {
        // Passed on as the panel's own message, without the bar's id.
        SendMessage(MSG_SCROLL_END, 0, lParam);
        return TRUE;
    }
    return CDuiPanel::OnMessage(childId, message, wParam, lParam);
}

// ---- Loading ---------------------------------------------------------------------------------

void CSliderCyclePanel::LoadChildren(const CRect& rect, DuiXmlNode node) {
    // 1. The children, as any panel's.
    CDuiPanel::LoadChildren(rect, node);
    if (!node.IsValid()) {
        return;
    }
    // 2. A private copy of the template, which outlives the layout document.
    // Slots stand where the node's children do, whenever they are made.
    const DuiXmlNode templateNode = node.Child(L"template");
    if (templateNode.IsValid()) {
        m_templateNode = m_xmlCopy.LoadCopy(templateNode);
    }
    m_nSlotDepth = DuiSystem::GetXmlChildDepth() + 1;
    // 3. The overlays.
    const auto makeOverlay = [this, &node](const wchar_t* name) -> CControlBase* {
        const DuiXmlNode element = node.Child(name);
        // Both overlays are optional: without its element the member stays null, and the code that
        // uses it tests for that.
        if (!element.IsValid()) {
            return nullptr;
        }
        CControlBase* overlay = CreateChildControl(L"div");
        if (overlay == nullptr) {
            return nullptr;
        }
        overlay->Load(element);
        overlay->SetVisible(TRUE);
        // Written after Load, so that the overlay covers one slot at the shared place whatever the
        // element asked for.
        overlay->SetAttribute(L"pos", SlotPos(m_nItemSize), FALSE);
        overlay->SetAttribute(L"response", L"0", FALSE);
        AddControl(overlay);
        return overlay;
    };
    m_pSelectOverlay = makeOverlay(L"select");
    m_pHoverOverlay = makeOverlay(L"hover");
    // 4. Always scrolling, with the normal bar unless told otherwise.
    const DuiXmlNode skin = node.Attribute(L"normal_scroll_skin");
    // A missing attribute counts as "1"; only an explicit "0" is passed on as "0".
    const bool plain = skin.IsValid() && CString(skin.Value()) == L"0";
    SetAttribute(L"normal_scroll_skin", plain ? L"0" : L"1", FALSE);
    SetAttribute(L"scroll", L"1", FALSE);
}

// ---- Slots -----------------------------------------------------------------------------------

SCycleSlot* CSliderCyclePanel::AcquireSlot() {
    if (!m_dequeSpare.empty()) {
        // release() leaves an empty pointer behind, so pop_back below does not delete the slot.
        SCycleSlot* slot = m_dequeSpare.back().release();
        m_dequeSpare.pop_back();
        slot->pPanel->SetVisible(TRUE);
        slot->nDataIndex = -1;
        slot->bRefresh = true;
        return slot;
    }
    if (!CreateSlotFunc) {
        return nullptr;
    }
    CControlBase* panel = CreateChildControl(L"div");
    if (panel == nullptr) {
        return nullptr;
    }
    if (m_templateNode.IsValid()) {
        const DuiSystem::CXmlChildDepthScope placed(m_nSlotDepth);
        panel->Load(m_templateNode);
    }
    // Hidden until UpdateItemDirty decides that it shows.
    panel->SetVisible(FALSE);
    // Keyed by the panel's own number, not its id: a template with an "id"
    // gives every slot the same one.
    const int key = m_nNextSlotKey++;
    // The key is what OffsetItemRect gets to find the panel again, through m_mapSlotKeys.
    panel->SetPositionOwner(this, key);
    m_mapSlotKeys[key] = panel;
    panel->SetAttribute(L"pos", SlotPos(m_nItemSize), FALSE);
    AddControl(panel);
    SCycleSlot* slot = CreateSlotFunc(panel);
    // When the factory gives no slot, both the key and the child are taken back, so the map holds
    // no pointer to a removed panel.
    if (slot == nullptr) {
        m_mapSlotKeys.erase(key);
        RemoveControl(panel);
        return nullptr;
    }
    slot->pPanel = panel;
    slot->nDataIndex = -1;
    slot->bRefresh = true;
    return slot;
}

// Matches the number of visible slots to the height and the data. Slots are made or taken from the
// spares when more are needed, and put among the spares when fewer are. It does not assign
// entries: the caller runs AssignRange and UpdateItemDirty afterwards, as SetControlRect does.
void CSliderCyclePanel::EnsureSlotCount() {
    const int pitch = GetPitch();
    if (pitch <= 0 || !CreateSlotFunc) {
        return;
    }
    const int height = m_rc.bottom - m_rc.top;
    // Rounds up: a height of 200 with a pitch of 50 gives (199 + 50) / 50 = 4 rows, and 210 gives
    // 5.
    const int rows = (height - 1 + pitch) / pitch;
    // One more than fits, because a scrolled view cuts a row at both ends: at height 200, pitch 50
    // and offset 30, entries 0 to 4 show, which is five. There are never more slots than entries.
    const int wanted = std::max(0, std::min(rows + 1, m_nDataCount));
    const int count = GetVisibleSlotCount();
    if (wanted == count) {
        return;
    }
    if (wanted > count) {
        for (int i = count; i < wanted; ++i) {
            SCycleSlot* slot = AcquireSlot();
            if (slot == nullptr) {
                // The slots made so far stay in use; the next call sees the count differ and tries
                // again.
                break;
            }
            m_dequeVisible.emplace_back(slot);
        }
    } else {
        for (int i = wanted; i < count; ++i) {
            m_dequeVisible[i]->pPanel->SetVisible(FALSE);
            // Keeps the panel and its slot for AcquireSlot instead of making them anew. The
            // moved-from places are null until the resize below drops them.
            m_dequeSpare.push_back(std::move(m_dequeVisible[i]));
        }
        m_dequeVisible.resize(wanted);
    }
    // While this is set, GetScrollOffsetY asks the panel instead of returning the remembered
    // value.
    m_bOffsetStale = true;
    // The slots resolve their places against the panel's rectangle.
    for (const auto& slot : m_dequeVisible) {
        slot->pPanel->OnPositionChange();
    }
}

// Makes the visible slots show the entries from first on, reusing those that already hold the
// right one. Slots leaving at one end are moved to the other, so a small scroll refills only the
// entries that came into view. It only sets indices and marks; UpdateItemDirty does the filling.
void CSliderCyclePanel::AssignRange(int first) {
    const int n = GetVisibleSlotCount();
    if (n == 0) {
        return;
    }
    m_nFirstIndex = first;
    m_nLastIndex = first + n - 1;
    // Read before the slots are moved, since they tell which entries the slots held until now.
    const int front = m_dequeVisible.front()->nDataIndex;
    const int back = m_dequeVisible.back()->nDataIndex;
    // Too far from the old range to reuse a slot, so the whole range is marked. A back index of
    // -1, from a new slot or one past the data, also leads here when first is 0 or more.
    if (first > back || first < front - n) {
        for (const auto& slot : m_dequeVisible) {
            slot->bRefresh = true;
        }
    } else if (first > front) {
        // Scrolling down: slots holding 10 to 14 with first at 12 become 12, 13, 14, 10, 11. The
        // last two are marked and get 15 and 16 below, while the other three keep their content.
        for (int k = 0; k < first - front; ++k) {
            std::unique_ptr<SCycleSlot> slot = std::move(m_dequeVisible.front());
            m_dequeVisible.pop_front();
            slot->bRefresh = true;
            m_dequeVisible.push_back(std::move(slot));
        }
    } else if (first < front) {
        // Scrolling up: slots holding 10 to 14 with first at 8 become 13, 14, 10, 11, 12. The
        // first two are marked and get 8 and 9.
        for (int k = 0; k < front - first; ++k) {
            std::unique_ptr<SCycleSlot> slot = std::move(m_dequeVisible.back());
            m_dequeVisible.pop_back();
            slot->bRefresh = true;
            m_dequeVisible.push_front(std::move(slot));
        }
    }
    for (int i = 0; i < n; ++i) {
        const int index = first + i;
        SCycleSlot& slot = *m_dequeVisible[i];
        // A slot past the last entry gets -1, which UpdateItemDirty does not fill.
        const int assigned = index < m_nDataCount ? index : -1;
        // Catches a change of index that the moves above did not mark, as when the number of
        // entries shrank.
        if (slot.nDataIndex != assigned) {
            slot.bRefresh = true;
        }
        slot.nDataIndex = assigned;
    }
}

CSliderCyclePanel::CycleData CSliderCyclePanel::DataAt(int index) {
    const std::lock_guard<std::mutex> hold(m_dataLock);
    // Returned by value, so the lock is free again before the owner's fill function runs. An index
    // outside the data, a negative one included, makes at() throw, and UpdateItemDirty logs that.
    return m_vecData.at(static_cast<std::size_t>(index));
}

void CSliderCyclePanel::UpdateItemDirty() {
    // Under the slot lock: which slots show and which need their entry. The
    // owner's fill function runs after, outside every lock of the panel, so
    // that it may call back into the panel.
    std::vector<std::pair<int, SCycleSlot*>> fills;
    {
        const std::lock_guard<std::mutex> hold(m_slotLock);
        for (int i = 0; i < GetVisibleSlotCount(); ++i) {
            SCycleSlot* slot = m_dequeVisible[i].get();
            const bool shown = i < m_nDataCount;
            slot->pPanel->SetVisible(shown ? TRUE : FALSE);
            // A slot without an entry keeps its mark and is filled once it gets one.
            if (shown && slot->bRefresh && slot->nDataIndex != -1) {
                fills.emplace_back(slot->nDataIndex, slot);
                // Cleared before the fill: a fill that calls back into the
                // panel does not fill the same slot again.
                slot->bRefresh = false;
            }
        }
    }
    for (const auto& [index, slot] : fills) {
        try {
            // The try block lies inside the loop, so one failing entry is logged and the rest are
            // still filled. Its mark is cleared already, so the failed slot is tried again only
            // when something marks it anew.
            const CycleData entry = DataAt(index);
            ItemUpdateFunc(index, slot, entry);
        } catch (const std::out_of_range& error) {
            CString text;
            text.Format(L"CSliderCyclePanel::UpdateItemDirty() failed! Out of range error: %hs",
                        error.what());
            WriteLog(text, LogWarning);
        } catch (const std::exception& error) {
            CString text;
            text.Format(L"CSliderCyclePanel::UpdateItemDirty() failed! Exception: %hs", error.what());
            WriteLog(text, LogWarning);
        } catch (...) {
            WriteLog(L"CSliderCyclePanel::UpdateItemDirty() failed! Unknown exception.", LogWarning);
        }
    }
}

void CSliderCyclePanel::SwapData(int a, int b) {
    {
        // The lock ends with this block. UpdateItemDirty below takes the same mutex in DataAt, and
        // a std::mutex must not be locked twice by one thread.
        const std::lock_guard<std::mutex> hold(m_dataLock);
        if (a < 0 || b < 0 || a >= static_cast<int>(m_vecData.size()) ||
            b >= static_cast<int>(m_vecData.size())) {
            return;
        }
        std::swap(m_vecData[a], m_vecData[b]);
    }
    // The slots showing the two entries show the other one now.
    for (const auto& slot : m_dequeVisible) {
        // The slots keep their indices; only the entries behind them changed places, so both need
        // a refill.
        if (slot->nDataIndex == a || slot->nDataIndex == b) {
            slot->bRefresh = true;
        }
    }
    UpdateItemDirty();
    UpdateControl(TRUE);
    InvalidateRect(&m_rc);
}

// ---- Scrolling and placing -------------------------------------------------------------------

int CSliderCyclePanel::GetScrollOffsetY() {
    if (m_bOffsetStale) {
        m_nLastOffsetY = CDuiPanel::GetScrollOffsetY();
    }
    return m_nLastOffsetY;
}

// Brings the slots in line with the scroll position: reads the offset afresh, assigns and fills
// the slots, moves their offsets and reports last, so that a receiver of the message finds the
// slots already filled.
void CSliderCyclePanel::OnScrolled() {
    m_bOffsetStale = true;
    const int offset = GetScrollOffsetY();
    const int pitch = GetPitch();
    if (!m_dequeVisible.empty() && pitch > 0) {
        // An offset of 130 with a pitch of 50 starts at entry 2; the other 30 pixels become the
        // shift in SetOffset and DrawSlots.
        AssignRange(offset / pitch);
    }
    UpdateItemDirty();
    UpdateControl(TRUE);
    InvalidateRect(&m_rc);
    SetOffset();
    if (m_bReportScroll) {
        SendMessage(MSG_SCROLL_CHANGE, static_cast<WPARAM>(offset), 0);
    }
}

void CSliderCyclePanel::OnScrollBarMoved(CControlBase* bar) {
    // The vertical bar is dealt with here alone; other bars go to the panel.
    if (bar == m_pVScroll) {
        OnScrolled();
        return;
    }
    CDuiPanel::OnScrollBarMoved(bar);
}

void CSliderCyclePanel::SetControlRect(int left, int top, int right, int bottom) {
    // The plain control's part comes first because EnsureSlotCount measures m_rc. The panel's part
    // at the end runs when the slots exist and have their entries.
    CControlBase::SetControlRect(left, top, right, bottom);
    EnsureSlotCount();
    for (CControlBase* overlay : {m_pSelectOverlay, m_pHoverOverlay}) {
        if (overlay != nullptr) {
            overlay->OnPositionChange();
        }
    }
    const int pitch = GetPitch();
    if (!m_dequeVisible.empty() && pitch > 0) {
        AssignRange(GetScrollOffsetY() / pitch);
    }
    UpdateItemDirty();
    UpdateControl(TRUE);
    InvalidateRect(&m_rc);
    CDuiPanel::SetControlRect(left, top, right, bottom);
}

// Moves a slot's shared place to where the slot stands now. The key leads to the panel and the
// panel to its position in the deque, searched at each call because AssignRange moves slots about.
// An unknown key, or a panel not among the visible slots, counts as position 0.
void CSliderCyclePanel::OffsetItemRect(int key, RECT* rect) {
    const int pitch = GetPitch();
    const auto found = m_mapSlotKeys.find(key);
    int position = 0;
    for (int i = 0; found != m_mapSlotKeys.end() && i < GetVisibleSlotCount(); ++i) {
        if (m_dequeVisible[i]->pPanel == found->second) {
            position = i;
            break;
        }
    }
    // The slot at position 2 with a pitch of 50 and an offset of 130 moves down by 100 - 30 = 70.
    const int shift = position * pitch - OffsetInPitch(GetScrollOffsetY(), pitch);
    rect->top += shift;
    rect->bottom += shift;
}

void CSliderCyclePanel::SetOffset() {
    const int pitch = GetPitch();
    if (pitch == 0) {
        return;
    }
    const int inPitch = OffsetInPitch(GetScrollOffsetY(), pitch);
    for (int i = 0; i < GetVisibleSlotCount(); ++i) {
        // The same distance as in OffsetItemRect with the opposite sign: position 2, pitch 50 and
        // offset 130 give 30 - 100 = -70.
        m_dequeVisible[i]->pPanel->SetOffset(CPoint(0, inPitch - i * pitch));
    }
}

// ---- Entries under the mouse -----------------------------------------------------------------

SCycleSlot* CSliderCyclePanel::HitSlot(int x, int y) {
    const bool barShown = m_pVScroll != nullptr && m_pVScroll->IsControlVisible();
    for (const auto& slot : m_dequeVisible) {
        if (slot == nullptr || slot->pPanel == nullptr) {
            continue;
        }
        CRect rect = slot->pPanel->GetDisplayRect();
        if (barShown) {
            // Leaves out the strip under the bar, so a press on the bar does not count as a press
            // on an entry.
            rect.right -= m_nScrollWidth;
        }
        if (rect.PtInRect(CPoint(x, y))) {
            return slot.get();
        }
    }
    return nullptr;
}

// Compares indices only. Asked for -1 it would return a slot without an entry, so OnItemEvent
// tests the range first.
SCycleSlot* CSliderCyclePanel::FindSlot(int dataIndex) {
    for (const auto& slot : m_dequeVisible) {
        if (slot->nDataIndex == dataIndex) {
            return slot.get();
        }
    }
    return nullptr;
}

// The common path of click, right press and double click: finds the entry under the point, selects
// it and tells the owner's handler. Points outside the slots and slots without an entry are
// ignored.
void CSliderCyclePanel::OnItemEvent(int x, int y, UINT message) {
    SCycleSlot* slot = HitSlot(x, y);
    if (slot == nullptr || slot->nDataIndex < 0 || slot->nDataIndex >= m_nDataCount) {
        return;
    }
    const int index = slot->nDataIndex;
    // Set before the handler is called, so the handler already sees the new selection.
    m_nSelectedIndex = index;
    SCycleSlot* showing = FindSlot(index);
    if (showing == nullptr) {
        AssignRange(index);
        UpdateItemDirty();
        showing = FindSlot(index);
    }
    // The handler gets the slot as WPARAM and the entry's index as LPARAM; the slot still belongs
    // to the panel.
    CallDuiHandler(message, reinterpret_cast<WPARAM>(showing), static_cast<LPARAM>(index));
    UpdateControl(TRUE);
    // Has the next OnTimer update the panel once more, after the handler may have changed
    // something.
    m_bRepaintPending = true;
}

void CSliderCyclePanel::OnItemClick(int x, int y) {
    OnItemEvent(x, y, MSG_CYCLE_ITEM_CLICK);
}

void CSliderCyclePanel::OnItemRButtonDown(int x, int y) {
    OnItemEvent(x, y, MSG_CYCLE_ITEM_RDOWN);
}

void CSliderCyclePanel::OnItemDblClk(int x, int y) {
    OnItemEvent(x, y, MSG_CYCLE_ITEM_DBLCLK);
}

void CSliderCyclePanel::OnItemHover(int x, int y) {
    // Without an overlay there is nothing to show, so the hover index is not tracked.
    if (m_pHoverOverlay == nullptr) {
        return;
    }
    // A point outside the slots leaves the last hover index in place.
    if (SCycleSlot* slot = HitSlot(x, y)) {
        m_nHoverIndex = slot->nDataIndex;
        UpdateControl(TRUE);
    }
}

// ---- Mouse, wheel and timer ------------------------------------------------------------------

BOOL CSliderCyclePanel::OnMouseMove(UINT flags, CPoint point) {
    const int pitch = GetPitch();
    if (m_bDragging && pitch > 0 && m_nDragIndex >= 0) {
        // In 64 bits: the dragged entry may lie any number of pitches down.
        const std::int64_t distance = std::int64_t{GetScrollOffsetY()} + point.y - m_rc.top -
                                      (std::int64_t{m_nDragIndex} * pitch + pitch / 2);
        // Half a pitch from the entry's centre swaps it with its neighbour. With a pitch of 50,
        // entry 3 has its centre at 175; the mouse at 201 is 26 away, so it changes places with
        // entry 4. Its centre is then 225, only 24 away, and it rests. One move of the mouse swaps
        // one place at most.
        if (std::abs(distance) >= pitch / 2) {
            if (distance < 0 && m_nDragIndex > 0) {
                SwapData(m_nDragIndex - 1, m_nDragIndex);
                // The index goes with the entry, so the next move measures from its new place.
                --m_nDragIndex;
            } else if (distance > 0 && m_nDragIndex < m_nDataCount - 1) {
                SwapData(m_nDragIndex, m_nDragIndex + 1);
                ++m_nDragIndex;
            }
        }
    }
    m_ptLastMouse = point;
    OnItemHover(point.x, point.y);
    return CDuiPanel::OnMouseMove(flags, point);
}

BOOL CSliderCyclePanel::OnLButtonDown(UINT flags, CPoint point) {
    // The panel's own handling comes first, then the entry's event; the other two press handlers
    // keep the same order.
    const BOOL result = CDuiPanel::OnLButtonDown(flags, point);
    OnItemClick(point.x, point.y);
    return result;
}

BOOL CSliderCyclePanel::OnRButtonDown(UINT flags, CPoint point) {
    const BOOL result = CDuiPanel::OnRButtonDown(flags, point);
    OnItemRButtonDown(point.x, point.y);
    return result;
}

BOOL CSliderCyclePanel::OnLButtonDblClk(UINT flags, CPoint point) {
    const BOOL result = CDuiPanel::OnLButtonDblClk(flags, point);
    OnItemDblClk(point.x, point.y);
    return result;
}

BOOL CSliderCyclePanel::OnLButtonUp(UINT flags, CPoint point) {
    // Nothing is left to drop: SwapData moved the entry already during the drag.
    m_bDragging = false;
    m_nDragIndex = -1;
    return CDuiPanel::OnLButtonUp(flags, point);
}

BOOL CSliderCyclePanel::OnTimer() {
    if (m_bDragging && m_pVScroll != nullptr) {
        bool moved = false;
        // Uses the remembered point, so the list goes on scrolling a row per tick while the mouse
        // rests above or below the panel and sends no moves.
        if (m_ptLastMouse.y < m_rc.top) {
            moved = m_pVScroll->ScrollRows(-1);
        } else if (m_ptLastMouse.y > m_rc.bottom) {
            moved = m_pVScroll->ScrollRows(1);
        }
        m_pVScroll->UpdateControl(TRUE);
        if (!moved) {
            OnScrolled();  // a moved bar had the slots follow it
        }
    }
    if (m_bRepaintPending) {
        // Cleared first, so that one request leads to one update.
        m_bRepaintPending = false;
        UpdateControl(TRUE);
    }
    return CControlBase::OnTimer();
}

BOOL CSliderCyclePanel::OnScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) {
    // The wheel is swallowed during a drag; there OnTimer does the scrolling.
    if (m_bDragging) {
        return TRUE;
    }
    m_pControl = nullptr;
    return CDuiPanel::OnScroll(vertical, direction, point, steps);
}

BOOL CSliderCyclePanel::OnControlScroll(BOOL, UINT direction, CPoint, UINT) {
    const int height = m_rc.bottom - m_rc.top;
    // FALSE tells the caller that the wheel was not used here: it is switched off, the content is
    // lower than the panel, or there is no bar. Otherwise one call scrolls one row, whatever the
    // number of steps.
    if (m_nWheelScroll == 0 || m_nVirtualHeight < height || m_pVScroll == nullptr) {
        return FALSE;
    }
    // A bar that moves has the slots follow it (OnScrollBarMoved).
    m_pVScroll->ScrollRows(direction == 1 ? 1 : -1);
    return TRUE;
}

void CSliderCyclePanel::InvalidateIfScrolling() {
    // Repaints the whole panel without a test of its own.
    InvalidateRect(&m_rc);
}

// ---- Painting --------------------------------------------------------------------------------

void CSliderCyclePanel::DrawSlots(CDC& dc, CDC* dragDc, int offset, int follow, const CRect& rcUpdate,
                                  CRect& dragRect) {
    // The slot panels share one stored place, so each is drawn by moving the target's viewport
    // origin down by its shift and putting it back afterwards. The shift has to match the one in
    // OffsetItemRect, or presses would miss what is drawn.
    const int pitch = GetPitch();
    const int inPitch = OffsetInPitch(offset, pitch);
    for (int i = 0; i < GetVisibleSlotCount(); ++i) {
        const SCycleSlot* slot = m_dequeVisible[i].get();
        if (slot == nullptr || slot->pPanel == nullptr || !slot->pPanel->IsControlVisible()) {
            continue;
        }
        const int shift = i * pitch - inPitch;
        // With a drag picture given, the dragged entry goes there and the other slots stay in the
        // main one.
        const bool dragged = dragDc != nullptr && slot->nDataIndex == m_nDragIndex;
        CDC& target = dragged ? *dragDc : dc;
        const CPoint origin = target.GetViewportOrg();
        target.SetViewportOrg(origin.x, origin.y + shift);
        // The part of the paint where this slot lands, in the slot's own place.
        CRect update = rcUpdate;
        // Takes the shift back out: with a shift of 70, a paint area from 80 to 120 becomes 10 to
        // 50 for the slot. For the dragged slot the way it follows the mouse comes off as well.
        update.OffsetRect(0, -shift - (dragged ? follow : 0));
        if (dragged) {
            if (m_pSelectOverlay != nullptr) {
                m_pSelectOverlay->Draw(target, update);
            }
            dragRect = slot->pPanel->GetRect();
            // Where the slot lies in the drag picture, without the follow distance, which
            // DrawSubControls adds when it copies.
            dragRect.OffsetRect(0, shift);
            // The selection goes with the dragged entry, so it is still selected when the drag
            // ends.
            m_nSelectedIndex = m_nDragIndex;
        } else if (dragDc == nullptr) {
            if (m_pSelectOverlay != nullptr && slot->nDataIndex == m_nSelectedIndex) {
                m_pSelectOverlay->Draw(target, update);
            } else if (m_pHoverOverlay != nullptr && slot->nDataIndex == m_nHoverIndex &&
                       m_nHoverIndex != m_nSelectedIndex) {
                m_pHoverOverlay->Draw(target, update);
            }
        }
        slot->pPanel->Draw(target, update);
        target.SetViewportOrg(origin);
    }
}

// Works out the dragged slot's place with the same shift as DrawSlots, but ahead of it, because
// the drag picture needs the follow distance when it is made. If no visible slot holds the entry,
// the result is empty.
CRect CSliderCyclePanel::DraggedSlotRect(int offset) const {
    const int pitch = GetPitch();
    const int inPitch = OffsetInPitch(offset, pitch);
    for (int i = 0; i < GetVisibleSlotCount(); ++i) {
        const SCycleSlot* slot = m_dequeVisible[i].get();
        if (slot == nullptr || slot->pPanel == nullptr || !slot->pPanel->IsControlVisible() ||
            slot->nDataIndex != m_nDragIndex) {
            continue;
        }
        CRect rect(slot->pPanel->GetRect());
        rect.OffsetRect(0, i * pitch - inPitch);
        return rect;
    }
    return CRect(0, 0, 0, 0);
}

BOOL CSliderCyclePanel::DrawSubControls(CDC& dc, CRect rcUpdate) {
    const int offset = GetScrollOffsetY();
    const int height = m_rc.bottom - m_rc.top;
    const bool overflow = height < m_nVirtualHeight;
    // The strip of the vertical bar is left out when the content is taller than the panel.
    const int visibleWidth = (m_rc.right - m_rc.left) - (overflow ? m_nScrollWidth : 0);
    // The picture holds only the part of the panel that shows (in the
    // target's coordinates), not all up to the panel's right and bottom.
    const CSize view(visibleWidth, height);
    const CRect extent = CShownContentDC::Extent(m_rc.right, m_rc.bottom);
    CShownContentDC content(dc, *this, view, CPoint(0, 0), extent);
    CDC& memory = content.Dc();
    memory.BitBlt(m_rc.left, m_rc.top, visibleWidth, height, &dc, m_rc.left, m_rc.top, SRCCOPY);

    // The slots stay inside the panel, with rounded corners when asked (a
    // clip region counts in the picture's own pixels).
    const CPoint held = content.Held().TopLeft();
    CRgn clip;
    if (m_bRoundClip) {
        clip.CreateRoundRectRgn(m_rc.left - held.x, m_rc.top - held.y, m_rc.right - held.x,
                                m_rc.bottom - held.y, 4, 4);
    } else {
        clip.CreateRectRgn(m_rc.left - held.x, m_rc.top - held.y, m_rc.left + visibleWidth - held.x,
                           m_rc.bottom - held.y);
    }
    // RestoreDC below drops the clip region again, once the dragged entry has been copied in.
    const int saved = memory.SaveDC();
    memory.SelectClipRgn(&clip);

    // The dragged entry follows the mouse, centred on it: its picture holds
    // what lands in the shown part once moved there.
    std::unique_ptr<CShownContentDC> dragContent;
    int follow = 0;
    if (m_bDragging) {
        POINT cursor{0, 0};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(GetHWND(), &cursor);
        const CRect slot = DraggedSlotRect(offset);
        // A slot from 170 to 220 has its centre at 195; a cursor at 240 gives a follow distance of
        // 45.
        follow = cursor.y - (slot.top + slot.bottom) / 2;
        dragContent = std::make_unique<CShownContentDC>(dc, *this, view, CPoint(0, -follow), extent);
        // The entry is later copied as a solid rectangle, so its picture needs a background of its
        // own.
        dragContent->Dc().BitBlt(m_rc.left, m_rc.top, visibleWidth, height, &dc, m_rc.left, m_rc.top,
                                 SRCCOPY);
    }
    CRect dragRect;
    DrawSlots(memory, dragContent != nullptr ? &dragContent->Dc() : nullptr, offset, follow, rcUpdate,
              dragRect);
    // Copied after the slots, so the dragged entry lies on top of them, and still inside the clip
    // region. The rectangle is empty when no visible slot holds the entry.
    if (dragContent != nullptr && !dragRect.IsRectEmpty()) {
        memory.BitBlt(dragRect.left, dragRect.top + follow, dragRect.Width(), dragRect.Height(),
                      &dragContent->Dc(), dragRect.left, dragRect.top, SRCCOPY);
    }
    memory.RestoreDC(saved);
    dragContent.reset();

    for (CControlBase* bar :
         {static_cast<CControlBase*>(m_pVScroll), static_cast<CControlBase*>(m_pHScroll)}) {
        if (bar != nullptr) {
            bar->Draw(dc, rcUpdate);
        }
    }
    // Remembers the offset that was painted, for GetScrollOffsetY.
    m_nLastOffsetY = offset;
    dc.BitBlt(m_rc.left, m_rc.top, visibleWidth, height, &memory, m_rc.left, m_rc.top, SRCCOPY);
    return TRUE;
}
