#include "ui/widgets/MainForce5DaysTitle.h"

#include <algorithm>

#include "platform/gdi/GdiObject.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiControlFactory.h"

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
    const int visibleWidth = tall ? width - m_nScrollWidth : width;

    // The content bitmap always reaches the end of the virtual width.
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, std::max(left + m_nVirtualWidth, 1),
                                  std::max(tall ? top + m_nVirtualHeight : m_rc.bottom, 1));
    CGdiObject* previous = memory.SelectObject(static_cast<CGdiObject*>(&bitmap));
    memory.BitBlt(left + offsetX, top + offsetY, visibleWidth, height, &dc, left, top, SRCCOPY);
    rcUpdate.OffsetRect(offsetX, offsetY);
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
    m_nDrawnOffsetX = offsetX;
    m_nDrawnOffsetY = offsetY;
    dc.BitBlt(left, top, visibleWidth, height, &memory, left + offsetX, top + offsetY, SRCCOPY);
    memory.SelectObject(previous);
    memory.DeleteDC();
    bitmap.DeleteObject();
    if (DraggingDialogOverPanel() != nullptr) {
        CBrush frame(RGB(13, 144, 214));
        dc.FrameRect(&m_rc, &frame);
    }
    return 1;
}
