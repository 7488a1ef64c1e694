/*
 * Passes the panel's horizontal scroll position on to the linked title strip. Two routes lead
 * there, the scroll message in OnControlEvent and the direct call in OnScrollBarMoved; both copy
 * the position, update the title and then hand over to the slider pane. The copy goes one way,
 * from panel to title.
 */
#include "ui/widgets/MainForce5DaysPanel.h"

#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/MainForce5DaysTitle.h"

namespace {

DuiControlRegistration<CMainForce5DaysPanel> g_fiveDaysPanelSlot(DuiControlTable::Application);

}  // namespace

CMainForce5DaysPanel::CMainForce5DaysPanel(HWND hWnd, CDuiObject* parent) : CSliderPane(hWnd, parent) {}

BOOL CMainForce5DaysPanel::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"main_force_5_days_panel") {
        return TRUE;
    }
    return CSliderPane::IsClassName(className);
}

LRESULT CMainForce5DaysPanel::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a linked title, or with a horizontal bar lacking on either side, the message just
    // goes on to the base.
    if (message == MSG_SCROLL_CHANGE && m_pTitle != nullptr && m_pHScroll != nullptr &&
        m_pTitle->GetHScrollBar() != nullptr) {
        m_pTitle->GetHScrollBar()->SetScrollCurrentPos(m_pHScroll->GetScrollCurrentPos());
        m_pTitle->UpdateControl();
    }
    return CSliderPane::OnControlEvent(id, message, wParam, lParam);
}

void CMainForce5DaysPanel::OnScrollBarMoved(CControlBase* bar) {
    // A move of another bar leaves the title alone.
    if (bar == m_pHScroll && m_pTitle != nullptr && m_pTitle->GetHScrollBar() != nullptr) {
        m_pTitle->GetHScrollBar()->SetScrollCurrentPos(m_pHScroll->GetScrollCurrentPos());
        m_pTitle->UpdateControl();
    }
    CSliderPane::OnScrollBarMoved(bar);
}
