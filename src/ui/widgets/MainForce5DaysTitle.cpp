/*
 * Paints the children of a title strip at its scroll offset. With no horizontal offset and no
 * dialog dragged over it, the strip leaves painting to the panel; otherwise it copies the
 * background into a memory picture, draws the children there in content coordinates and copies the
 * shown part back. The offsets of the last paint stay in members to tell whether the content
 * moved.
 */
#include "ui/widgets/MainForce5DaysTitle.h"

#include <cstdint>

#include "platform/gdi/GdiObject.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/ShownContentDC.h"

namespace {

DuiControlRegistration<CMainForce5DaysTitle> g_fiveDaysTitleSlot(DuiControlTable::Application);

}  // namespace

CMainForce5DaysTitle::CMainForce5DaysTitle(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {}

BOOL CMainForce5DaysTitle::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"main_force_5_days_title") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

BOOL CMainForce5DaysTitle::DrawSubControls(CDC& dc, CRect rcUpdate) {
    const int offsetX = GetScrollOffsetX();
    if (DraggingDialogOverPanel() == nullptr && offsetX == 0) {
        return CDuiPanel::DrawSubControls(dc, rcUpdate);
    }
    const int offsetY = GetScrollOffsetY();
    const int left = m_rc.left;
    const int top = m_rc.top;
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    const bool tall = m_nVirtualHeight > height;
    // With a width of 300 and a scroll width of 10, taller content leaves 290 to draw in.
    const int visibleWidth = tall ? width - m_nScrollWidth : width;

    // The content reaches the end of the virtual width; only what shows of
    // it is drawn.
    CShownContentDC content(
        dc, *this, CSize(visibleWidth, height), CPoint(offsetX, offsetY),
        CShownContentDC::Extent(std::int64_t{left} + m_nVirtualWidth,
                                tall ? std::int64_t{top} + m_nVirtualHeight : m_rc.bottom));
    CDC& memory = content.Dc();
    // The background goes where the shown part lies in the content, so the copy back returns it to
    // its old place.
    memory.BitBlt(left + offsetX, top + offsetY, visibleWidth, height, &dc, left, top, SRCCOPY);
    rcUpdate.OffsetRect(offsetX, offsetY);
    // A copy of the list, so that a child changing m_vecControl while it draws does not upset the
    // loop.
    const std::vector<CControlBase*> children = m_vecControl;
    for (CControlBase* child : children) {
        if (child == m_pVScroll || child == m_pHScroll || !child->IsControlVisible()) {
            continue;
        }
        if (offsetY != m_nDrawnOffsetY) {
            child->UpdateControl(TRUE, FALSE);
        }
        child->Draw(memory, rcUpdate);
    }
    // Stored after the loop, which compares with the offset of the paint before.
    m_nDrawnOffsetX = offsetX;
    m_nDrawnOffsetY = offsetY;
    dc.BitBlt(left, top, visibleWidth, height, &memory, left + offsetX, top + offsetY, SRCCOPY);
    if (DraggingDialogOverPanel() != nullptr) {
        CBrush frame(RGB(13, 144, 214));
        dc.FrameRect(&m_rc, &frame);
    }
    return 1;
}
