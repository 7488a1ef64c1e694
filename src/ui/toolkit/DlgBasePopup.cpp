// The one popup a dialog opens for its controls.

#include <memory>

#include "platform/mfc/Wnd.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"

CDlgPopup* CDlgBase::GetOpenPopup() const {
    // The popup deletes itself with its window: the pointer is trusted only
    // while that window is still the popup's.
    if (m_pWndPopup == nullptr || m_hWndPopup == nullptr || !::IsWindow(m_hWndPopup) ||
        CWnd::FromHandlePermanent(m_hWndPopup) != static_cast<CWnd*>(m_pWndPopup)) {
        return nullptr;
    }
    return m_pWndPopup;
}

void CDlgBase::OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show) {
    CloseDlgPopup();
    ClientToScreen(&rect);
    m_pWndPopup = nullptr;
    m_hWndPopup = nullptr;
    // Ours until its window exists; one that got none is deleted there.
    popup = CDlgPopup::GiveToWindow(std::unique_ptr<CDlgPopup>(popup),
                                    [&](CDlgPopup& made) { return made.Create(this, rect, messageId); });
    if (popup == nullptr) {
        return;
    }
    m_pWndPopup = popup;
    m_hWndPopup = popup->GetSafeHwnd();
    if (show) {
        popup->ShowWindow(SW_SHOW);
    }
}

void CDlgBase::CloseDlgPopup() {
    if (m_pWndPopup == nullptr) {
        return;
    }
    if (m_pFocusControl != nullptr && m_pFocusControl != m_pControl) {
        m_pFocusControl->SetFocus(FALSE);
        m_pFocusControl = nullptr;
    }
    if (CDlgPopup* popup = GetOpenPopup()) {
        popup->CloseWindow();
    }
    m_pWndPopup = nullptr;
    m_hWndPopup = nullptr;
}
