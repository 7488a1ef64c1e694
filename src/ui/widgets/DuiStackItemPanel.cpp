/*
 * Places the visible items in one row and, when the row is wider than the space beside the button
 * strip, scrolls it by whole items. LayoutItems writes positions that ignore scrolling and decides
 * whether the row scrolls; MoveItems then changes the scroll offset, the current item and the
 * buttons' disabled state. Drawing and the mouse handlers both apply that same offset, so any
 * change to one must be matched in the other or clicks land beside what is seen. The move buttons
 * are children of the panel as well, but layout and item drawing pass over them.
 */
#include "ui/widgets/DuiStackItemPanel.h"

#include <algorithm>
#include <cstdint>

#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/ShownContentDC.h"

namespace {

DuiControlRegistration<CDuiStackItemPanel> g_stackItemPanelSlot(DuiControlTable::Application);

bool IsScrollBar(const CControlBase* child) {
    return child->GetID() == 1 || child->GetID() == 2;
}

// May return null; the uses of the two buttons check for that, so the panel still lays out and
// draws without them.
CControlBase* MakeMoveButton(HWND hWnd, CDuiObject* parent, const wchar_t* pos, const wchar_t* skin) {
    CControlBase* button = DuiSystem::CreateControlByName(L"button", hWnd, parent);
    if (button == nullptr) {
        return nullptr;
    }
    button->SetAttribute(L"pos", pos, TRUE);
    button->SetAttribute(L"skin", skin, TRUE);
    button->SetAttribute(L"showfocus", L"0", TRUE);
    button->SetAttribute(L"img_frame_side", L"0", TRUE);
    return button;
}

}  // namespace

CDuiStackItemPanel::CDuiStackItemPanel(HWND hWnd, CDuiObject* parent) : CDuiStackPanel(hWnd, parent) {
    // A row with no wheel scrolling: the scroll offset changes through MoveItems alone.
    m_nDirection = 1;
    m_nWheelScroll = 0;
    m_pMovePrevious = MakeMoveButton(hWnd, this, L"-24,0,-13,-0", L"IDB_MOVE_PREVIOUS");
    m_pMoveBehind = MakeMoveButton(hWnd, this, L"-11,0,-0,-0", L"IDB_MOVE_BEHIND");
    if (m_pMovePrevious != nullptr) {
        m_nMovePreviousId = m_pMovePrevious->GetID();
        // The row starts at offset 0, so there is nothing to move back to yet.
        m_pMovePrevious->SetControlDisable(TRUE);
        AddControl(m_pMovePrevious);
    }
    if (m_pMoveBehind != nullptr) {
        m_nMoveBehindId = m_pMoveBehind->GetID();
        AddControl(m_pMoveBehind);
    }
}

BOOL CDuiStackItemPanel::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"stackitem_panel") {
        return TRUE;
    }
    return CDuiStackPanel::IsClassName(className);
}

HRESULT CDuiStackItemPanel::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiStackPanel::SetAttribute(name, value, loading);
    // E_FAIL from the base classes lets this class try the name; every other result is final.
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"leftright") {
        m_bLeftRight = ParseBoolValue(value) ? TRUE : FALSE;
        return loading ? 1 : 0;
    }
    return E_FAIL;
}

// ---- Layout ----------------------------------------------------------------------------------

void CDuiStackItemPanel::LayoutItems() {
    m_nFirstItem = 0;
    int x = 0;
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        CControlBase* child = m_vecControl[i];
        // Skipped children take no width and leave no gap in the row.
        if (child == nullptr || IsScrollBar(child) || !child->IsControlVisible() || IsMoveButton(child)) {
            continue;
        }
        const int width = child->GetPercentWidth();
        CString pos;
        // With a space of 4, items 80 and 60 wide get "0,0,80,-0" and "84,0,144,-0", and x ends at
        // 148: the gap after the last item counts as part of the row.
        pos.Format(L"%d,0,%d,-0", x, x + width);
        child->SetPosText(pos);
        if (child->GetPercentHeight() != 0) {
            child->SetAttribute(L"height", L"0", FALSE);
        }
        // Added in 64 bits and then clamped, so a long row cannot overflow the int.
        x = ClampPosCoordinate(std::int64_t{x} + width + m_nSpace);
        if (m_nFirstItem == 0) {
            m_nFirstItem = static_cast<int>(i);
        }
    }
    m_nVirtualWidth = x;
    m_nContentLength = x;
    // A panel 200 wide shows 170 of the row beside its strip of 30, so a row of 170 fits and one
    // of 171 scrolls. Without "leftright" the row is never marked as scrolling, whatever its
    // length.
    if (m_bLeftRight && x > m_rc.right - m_nButtonStripWidth - m_rc.left) {
        m_bScrolling = true;
    } else {
        m_bScrolling = false;
        for (CControlBase* button : {m_pMovePrevious, m_pMoveBehind}) {
            if (button != nullptr) {
                button->SetControlDisable(TRUE);
            }
        }
    }
}

void CDuiStackItemPanel::SetControlRect(int left, int top, int right, int bottom) {
    CControlBase::SetControlRect(left, top, right, bottom);
    // The buttons are placed from the right edge and do not move with the row. With right at 300,
    // move behind spans 289 to 300 and move previous 276 to 287, the same places as their "pos"
    // texts give.
    if (m_pMoveBehind != nullptr) {
        m_pMoveBehind->SetRect(right - m_nButtonWidth, top, right, bottom);
    }
    if (m_pMovePrevious != nullptr) {
        m_pMovePrevious->SetRect(right - 2 * m_nButtonWidth - 2, top, right - m_nButtonWidth - 2, bottom);
    }
}

// ---- Scrolling by items ----------------------------------------------------------------------

int CDuiStackItemPanel::ItemWidth(int position) {
    // -1 stands for "no such item"; MoveItems gives up on a negative width before it touches the
    // offset.
    if (position < 0 || position >= static_cast<int>(m_vecControl.size())) {
        return -1;
    }
    CControlBase* item = m_vecControl[static_cast<size_t>(position)];
    return item != nullptr ? item->GetPercentWidth() : -1;
}

// The current item is the one whose width the next forward step adds to the offset. A forward step
// therefore adds first and advances afterwards, while a step back retreats first and then
// subtracts the width of the item it reached.
void CDuiStackItemPanel::MoveItems(bool forward) {
    m_nCurrentItem = std::max(m_nCurrentItem, m_nFirstItem);
    const int visibleWidth = m_rc.right - m_nButtonStripWidth - m_rc.left;
    if (forward) {
        const int width = ItemWidth(m_nCurrentItem);
        if (width < 0) {
            return;
        }
        m_nScrollOffset = ClampPosCoordinate(std::int64_t{m_nScrollOffset} + width);
        // The row's end has come inside the visible part. With a row of 400 and 170 visible,
        // offset 230 still leaves the button enabled and 240 disables it.
        if (m_pMoveBehind != nullptr && m_nVirtualWidth < visibleWidth + m_nScrollOffset) {
            m_pMoveBehind->SetControlDisable(TRUE);
        }
        if (m_pMovePrevious != nullptr) {
            m_pMovePrevious->SetControlDisable(FALSE);
        }
        if (m_nCurrentItem + 1 < static_cast<int>(m_vecControl.size())) {
            ++m_nCurrentItem;
        }
    } else {
        if (m_nCurrentItem != m_nFirstItem) {
            --m_nCurrentItem;
        }
        const int width = ItemWidth(m_nCurrentItem);
        if (width < 0) {
            return;
        }
        m_nScrollOffset -= width;
        // The offset is held at 0, the start of the row, where moving back is disabled.
        if (m_nScrollOffset <= 0) {
            m_nScrollOffset = 0;
            if (m_pMovePrevious != nullptr) {
                m_pMovePrevious->SetControlDisable(TRUE);
            }
        } else if (m_pMovePrevious != nullptr) {
            m_pMovePrevious->SetControlDisable(FALSE);
        }
        if (m_pMoveBehind != nullptr) {
            m_pMoveBehind->SetControlDisable(FALSE);
        }
    }
    InvalidateIfScrolling();
}

void CDuiStackItemPanel::InvalidateIfScrolling() {
    if (m_bScrolling) {
        UpdateControl(TRUE);
    }
}

// ---- Mouse -----------------------------------------------------------------------------------

CRect CDuiStackItemPanel::ButtonStrip() const {
    return CRect(m_rc.right - m_nButtonStripWidth, m_rc.top, m_rc.right, m_rc.bottom);
}

// Takes the unshifted window point, since the buttons do not scroll; null when the point is on
// neither button.
CControlBase* CDuiStackItemPanel::MoveButtonAt(CPoint point) const {
    for (CControlBase* button : {m_pMovePrevious, m_pMoveBehind}) {
        if (button != nullptr && button->PtInRect(point)) {
            return button;
        }
    }
    return nullptr;
}

BOOL CDuiStackItemPanel::OnLButtonDown(UINT flags, CPoint point) {
    if (!ButtonStrip().PtInRect(point)) {
        // Items are laid out without the offset, so the point is moved into the row's coordinates:
        // at offset 80, a click at x 50 is tested at 130.
        CDuiPanel::OnLButtonDown(flags, CPoint(point.x + m_nScrollOffset, point.y));
        return TRUE;
    }
    if (CControlBase* button = MoveButtonAt(point)) {
        button->OnLButtonDown(flags, point);
        // The press reaches a disabled button too, but only an enabled one moves the row.
        if (!button->GetDisable()) {
            MoveItems(button == m_pMoveBehind);
        }
    }
    return TRUE;
}

BOOL CDuiStackItemPanel::OnLButtonUp(UINT flags, CPoint point) {
    if (!ButtonStrip().PtInRect(point)) {
        CDuiPanel::OnLButtonUp(flags, CPoint(point.x + m_nScrollOffset, point.y));
        return TRUE;
    }
    if (CControlBase* button = MoveButtonAt(point)) {
        button->OnLButtonUp(flags, point);
    }
    return TRUE;
}

BOOL CDuiStackItemPanel::OnMouseMove(UINT flags, CPoint point) {
    if (!ButtonStrip().PtInRect(point)) {
        CDuiPanel::OnMouseMove(flags, CPoint(point.x + m_nScrollOffset, point.y));
        return TRUE;
    }
    if (CControlBase* button = MoveButtonAt(point)) {
        button->OnMouseMove(flags, point);
    } else {
        // In the strip but on neither button: both get a point outside themselves, so that neither
        // takes the mouse to be still over it.
        for (CControlBase* each : {m_pMovePrevious, m_pMoveBehind}) {
            if (each != nullptr) {
                each->OnMouseMove(flags, CPoint(-1, -1));
            }
        }
    }
    return TRUE;
}

// ---- Drawing ---------------------------------------------------------------------------------

BOOL CDuiStackItemPanel::DrawSubControls(CDC& dc, CRect rcUpdate) {
    if (!m_bScrolling) {
        return CDuiPanel::DrawSubControls(dc, rcUpdate);
    }
    const int left = m_rc.left;
    const int top = m_rc.top;
    const int visibleWidth = m_rc.right - m_nButtonStripWidth - left;
    const int height = m_rc.bottom - top;
    // The row reaches the virtual width past the scroll offset; only what
    // shows of it is drawn.
    const std::int64_t rowEnd = m_nVirtualWidth > visibleWidth ? std::int64_t{left} + m_nVirtualWidth
                                                               : m_rc.right - m_nButtonStripWidth;
    CShownContentDC content(dc, *this, CSize(visibleWidth, height), CPoint(m_nScrollOffset, 0),
                            CShownContentDC::Extent(rowEnd + m_nScrollOffset, m_rc.bottom));
    CDC& memory = content.Dc();
    // What is already drawn behind the visible part is copied to the shifted place first, so the
    // items are painted over the panel's background.
    memory.BitBlt(left + m_nScrollOffset, top, visibleWidth, height, &dc, left, top, SRCCOPY);
    const CRect windowUpdate = rcUpdate;  // the move buttons lie in the window
    // The update rectangle must follow the items into row coordinates: at offset 80, 100 to 200
    // becomes 180 to 280.
    rcUpdate.OffsetRect(m_nScrollOffset, 0);
    // A copy, so that a child list changed during a Draw call does not invalidate the loop.
    const std::vector<CControlBase*> children = m_vecControl;
    for (CControlBase* child : children) {
        if (IsScrollBar(child) || IsMoveButton(child) || !child->IsControlVisible()) {
            continue;
        }
        child->Draw(memory, rcUpdate);
    }
    // The buttons go straight to the target with the unshifted rectangle, as they stay in place.
    for (CControlBase* button : {m_pMovePrevious, m_pMoveBehind}) {
        if (button != nullptr && button->IsControlVisible()) {
            button->Draw(dc, windowUpdate);
        }
    }
    m_nDrawnOffsetY = 0;
    m_nDrawnOffsetX = m_nScrollOffset;
    // Only the visible width is copied back, which keeps the items out of the strip where the
    // buttons were just drawn.
    dc.BitBlt(left, top, visibleWidth, height, &memory, left + m_nScrollOffset, top, SRCCOPY);
    return TRUE;
}
