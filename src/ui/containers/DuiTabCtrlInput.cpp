// CDuiTabCtrl: selection, mouse, keys, wheel, tooltips, the switch
// animation and the layout state.

#include <string>

#include "platform/string/Encoding.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/toolkit/DuiStateValue.h"
#include "ui/toolkit/DuiSystem.h"

// ---- Selection -------------------------------------------------------------------------------

void CDuiTabCtrl::QueueTabAction(int index) {
    // The index is used unchecked: SelectItem has tested its range before it calls here. A tab
    // without an action queues nothing.
    const CString& action = m_vecItemInfo[static_cast<size_t>(index)].strAction;
    if (!action.IsEmpty()) {
        DuiSystem::AddDuiActionTask(static_cast<UINT>(GetID()), MSG_BUTTON_UP, static_cast<WPARAM>(index), 0,
                                    GetName(), action, m_pParent);
    }
}

// Records the switch before anyone is told of it. Going from tab 1 to tab 3 leaves m_nOldItem = 1
// and m_nDownItem = 3, so a handler of the message already reads the new index. Both indexes must
// stay as set while the slide runs, since the timer takes its direction from them and
// DrawSubControls its two panels.
void CDuiTabCtrl::ApplySelection(int index, BOOL forceFocus) {
    m_nOldItem = m_nDownItem;
    m_nDownItem = index;
    ClearTooltip();
    m_nTipItem = -1;
    // Sent before the new panel shows: a handler still sees the old one.
    SendMessage(MSG_BUTTON_DOWN, static_cast<WPARAM>(index), 0);
    ShowSelectedPanel(forceFocus || m_bFocus ? TRUE : FALSE, PanelSweep::Every);
    if (m_bAnimateChangeTab) {
        // Each slide starts from offset zero; the last one left its offset at a full extent, which
        // would end this one at once or start it out of place.
        m_nCurXPos = 0;
        m_nCurYPos = 0;
        m_bRunTime = TRUE;
        m_slideNote.Start(*this);
    }
}

// Returns the index selected before the call, whether or not the switch took place, so the result
// alone does not tell a refusal from a success. Selecting the current tab again queues no action
// and sends no message.
int CDuiTabCtrl::SelectItem(int index) {
    const int old = m_nDownItem;
    if (index == m_nDownItem || index < 0 || index >= GetItemCount()) {
        return old;
    }
    // Runs ahead of ApplySelection, so that what it builds for the tab is in place when the panel
    // is shown.
    if (m_bOptimization) {
        BuildDeferredContent(index);
    }
    QueueTabAction(index);
    // DrawBandTabs tests for hover before selection when it picks a title's colour, so a hover
    // index left on this tab could hide its selected colour.
    m_nHoverItem = -1;
    // A link tab only notifies: m_nDownItem and the shown panel stay as they are, so choosing it
    // again notifies again.
    if (m_vecItemInfo[static_cast<size_t>(index)].bOutLink) {
        SendMessage(MSG_BUTTON_DOWN, static_cast<WPARAM>(index), 0);
    } else {
        ApplySelection(index, FALSE);
    }
    UpdateControl(TRUE);
    return old;
}

// ---- Mouse -----------------------------------------------------------------------------------

int CDuiTabCtrl::FirstTabAt(CPoint point) const {
    // Where rectangles overlap the lowest index wins. PtInRect leaves out the right and bottom
    // edges: with tabs at 0 to 80 and 80 to 160, x = 80 belongs to the second.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_vecItemInfo[static_cast<size_t>(i)].rc.PtInRect(point)) {
            return i;
        }
    }
    return -1;
}

BOOL CDuiTabCtrl::OnCheckMouseResponse(UINT, CPoint point) {
    CRect strip(m_rc);
    if (Horizontal()) {
        strip.bottom = strip.top + m_nTabHeight;
    } else {
        strip.right = strip.left + m_nTabWidth;
    }
    // Only the strip's gaps are refused. With top 100 and a tab height of 30, y = 140 is below the
    // strip and gets TRUE, while y = 110 needs a visible tab under it.
    if (!strip.PtInRect(point)) {
        return TRUE;
    }
    for (const TabItemInfo& item : m_vecItemInfo) {
        if (item.bVisible && item.rc.PtInRect(point)) {
            return TRUE;
        }
    }
    return FALSE;
}

CString CDuiTabCtrl::TooltipText(int index) {
    const TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(index)];
    // DrawBandTabs sets bNeedTip when a title measures wider than its text area, so a cut title
    // takes precedence over the panel's own tooltip.
    if (item.bNeedTip) {
        return item.strText;
    }
    return item.pControl != nullptr ? item.pControl->GetTooltip() : CString();
}

void CDuiTabCtrl::ShowItemTooltip(int index, const CString& text) {
    // Mouse moves within one tab arrive here repeatedly; the remembered index keeps the tooltip
    // from being shown anew each time. New text for the same tab therefore waits until m_nTipItem
    // is reset.
    if (index == m_nTipItem || !ValidIndex(index)) {
        return;
    }
    const TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(index)];
    const bool panelTip = item.pControl != nullptr && !item.pControl->GetTooltip().IsEmpty();
    if (!text.IsEmpty() && (item.bNeedTip || panelTip)) {
        ShowTooltip(this, text, item.rc, FALSE, 0);
    } else {
        ClearTooltip();
    }
    m_nTipItem = index;
}

void CDuiTabCtrl::ClearItemTooltip() {
    if (GetParentDialog(TRUE) == nullptr && GetHostWnd() == nullptr) {
        return;
    }
    ClearTooltip();
    m_nTipItem = -1;
}

BOOL CDuiTabCtrl::OnControlMouseMove(UINT, CPoint point) {
    const int oldHover = m_nHoverItem;
    const bool inside = CRect(m_rc).PtInRect(point) != FALSE;
    if (inside) {
        if (ValidIndex(m_nHoverItem) && m_vecItemInfo[static_cast<size_t>(m_nHoverItem)].rc.PtInRect(point)) {
            if (m_bTabTooltip) {
                const CString text = TooltipText(m_nHoverItem);
                if (text.IsEmpty()) {
                    ClearItemTooltip();
                } else {
                    ShowItemTooltip(m_nHoverItem, text);
                }
            }
            return FALSE;
        }
        m_nHoverItem = -1;
        // The selected tab gets its tooltip but no hover: m_nHoverItem stays -1 over it.
        if (ValidIndex(m_nDownItem) && m_vecItemInfo[static_cast<size_t>(m_nDownItem)].rc.PtInRect(point)) {
            if (m_bTabTooltip) {
                const CString text = TooltipText(m_nDownItem);
                if (text.IsEmpty()) {
                    ClearItemTooltip();
                } else {
                    ShowItemTooltip(m_nDownItem, text);
                }
            }
        } else {
            m_nHoverItem = FirstTabAt(point);
        }
    } else {
        m_nHoverItem = -1;
        // Forgetting the tab lets its tooltip show again when the pointer comes back to it.
        m_nTipItem = -1;
    }
    bool buttonsChanged = false;
    if (inside && m_pImageTabBtn != nullptr) {
        for (TabItemInfo& item : m_vecItemInfo) {
            CRect button(item.rcButton);
            // Button rectangles are relative to the control, tab rectangles are not. A button at
            // left 70 in a control at left 200 is tested at 270.
            button.OffsetRect(m_rc.left, m_rc.top);
            const int state = button.PtInRect(point) ? 1 : 0;
            // A pressed button (state 2) under the pointer counts as changed too and falls back to
            // state 1 here.
            if ((state == 1 && item.buttonState != 1) || (state == 0 && item.buttonState != 0)) {
                buttonsChanged = true;
            }
            item.buttonState = state;
            m_bTabButtonsTouched = m_bTabButtonsTouched || state != 0;
        }
    }
    if (oldHover == m_nHoverItem && !buttonsChanged) {
        return FALSE;
    }
    UpdateControl(FALSE);
    return TRUE;
}

bool CDuiTabCtrl::DrawsHiddenChild(const CControlBase* child) const {
    if (!m_bRunTime || child == nullptr) {
        return false;
    }
    for (const int index : {m_nOldItem, m_nDownItem}) {
        if (ValidIndex(index) && m_vecItemInfo[static_cast<size_t>(index)].pControl == child) {
            return true;
        }
    }
    return false;
}

int CDuiTabCtrl::OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) {
    // While a slide runs, the two panels show away from their own places, so a change in either is
    // reported for the whole control instead of the child's rectangle.
    if (!DrawsHiddenChild(child)) {
        return CControlBaseFont::OnControlUpdate(left, top, right, bottom, update, child);
    }
    if (update) {
        child->SetUpdate(FALSE);
    }
    return ReportChildArea(m_rc);
}

BOOL CDuiTabCtrl::OnControlLButtonDown(UINT, CPoint point) {
    // Buttons are tested before tabs, and a hit returns at once, so pressing a tab's button does
    // not select that tab.
    if (CRect(m_rc).PtInRect(point) && m_pImageTabBtn != nullptr) {
        for (int i = 0; i < GetItemCount(); ++i) {
            TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(i)];
            CRect button(item.rcButton);
            button.OffsetRect(m_rc.left, m_rc.top);
            if (button.PtInRect(point)) {
                item.buttonState = 2;
                m_bTabButtonsTouched = true;
                UpdateControl(FALSE);
                SendMessage(6, static_cast<WPARAM>(i), 0);
                return TRUE;
            }
        }
    }
    // Relies on the hover index left by OnControlMouseMove, which is -1 over the selected tab, so
    // a press there selects nothing.
    if (ValidIndex(m_nHoverItem) && m_vecItemInfo[static_cast<size_t>(m_nHoverItem)].rc.PtInRect(point)) {
        SelectItem(m_nHoverItem);
    }
    return FALSE;
}

// ---- Keys and wheel --------------------------------------------------------------------------

BOOL CDuiTabCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!ValidIndex(m_nDownItem) || m_vecItemInfo[static_cast<size_t>(m_nDownItem)].pControl == nullptr) {
        return FALSE;
    }
    return m_vecItemInfo[static_cast<size_t>(m_nDownItem)].pControl->OnKeyDown(key, repeat, flags);
}

BOOL CDuiTabCtrl::OnControlKeyUp(UINT key, UINT repeat, UINT flags) {
    if (!ValidIndex(m_nDownItem) || m_vecItemInfo[static_cast<size_t>(m_nDownItem)].pControl == nullptr) {
        return FALSE;
    }
    return m_vecItemInfo[static_cast<size_t>(m_nDownItem)].pControl->OnKeyUp(key, repeat, flags);
}

BOOL CDuiTabCtrl::OnControlScroll(BOOL vertical, UINT flags, CPoint point, UINT) {
    if (!ValidIndex(m_nDownItem)) {
        return FALSE;
    }
    const TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(m_nDownItem)];
    // item.rc is the tab's rectangle in the strip, not the panel's: the wheel reaches the panel
    // while the pointer is over the selected tab.
    if (item.pControl == nullptr || !item.rc.PtInRect(point)) {
        return FALSE;
    }
    return item.pControl->OnScrollStep(static_cast<UINT>(vertical), flags, point);
}

// ---- Switch animation ------------------------------------------------------------------------

BOOL CDuiTabCtrl::OnControlTimer() {
    if (!m_bRunTime || m_nOldItem < 0) {
        return FALSE;
    }
    const int extent = Horizontal() ? m_rc.right - m_rc.left : m_rc.bottom - m_rc.top;
    // At least one pixel a tick, so that every slide ends.
    const int step = std::max(1, extent / std::max(1, m_nAnimateCount));
    int& offset = Horizontal() ? m_nCurXPos : m_nCurYPos;
    // The sign gives the direction. With extent 300 and m_nAnimateCount 10 the step is 30: going
    // from tab 3 to tab 1 runs from -30 to -300 and ends on the tenth tick, while 1 to 3 runs up
    // to 300.
    if (m_nOldItem >= m_nDownItem) {
        offset -= step;
        if (offset + extent <= 0) {
            m_bRunTime = FALSE;
        }
    } else {
        offset += step;
        if (offset >= extent) {
            m_bRunTime = FALSE;
        }
    }
    if (!m_bRunTime) {
        // Its paints read no more than they show.
        m_slideNote.Stop();
    }
    // The flag is already cleared on the last tick, so this final paint takes the ordinary path in
    // DrawSubControls and shows the new panel at rest.
    UpdateControl(FALSE);
    return TRUE;
}

// ---- Layout state ----------------------------------------------------------------------------

void CDuiTabCtrl::SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    // A hidden control writes nothing and leaves the value untouched, so a later load finds no
    // member for it and keeps its selection.
    if (!IsControlVisible()) {
        return;
    }
    if (!value.IsObject()) {
        value.SetObject();
    }
    rapidjson::Value state(rapidjson::kObjectType);
    state.AddMember("select", m_nDownItem, allocator);
    for (CControlBase* child : m_vecControl) {
        child->SaveState(state, allocator);
    }
    // AddMember moves the state out of its variable, so the children must have written into it
    // before this.
    value.AddMember(StateText(m_strName, allocator), state, allocator);
}

void CDuiTabCtrl::LoadState(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return;
    }
    const auto found = FindStateMember(value, m_strName);
    if (found == value.MemberEnd() || !found->value.IsObject()) {
        return;
    }
    const rapidjson::Value& state = found->value;
    const auto select = state.FindMember("select");
    if (select != state.MemberEnd() && select->value.IsInt()) {
        // This is a full selection, with its queued action and message. SelectItem ignores a saved
        // index that is out of range, such as 5 when only three tabs remain.
        SelectItem(select->value.GetInt());
    }
    // A selection may have replaced panels: walk a copy.
    const std::vector<CControlBase*> children = m_vecControl;
    // Each child finds its own member: by a table made once, not one by one.
    const DuiStateLookup lookup(state);
    // Children load after the selection, so panels that it put in place receive their state as
    // well.
    for (CControlBase* child : children) {
        child->LoadState(state);
    }
}
