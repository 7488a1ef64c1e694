// The main window's side of its main handler: the product-tree reload that
// a worker asks for and its end, and the handler's removal with the window.

#include "mainwnd/QXMainDlg.h"
#include "mainwnd/QXMainHandler.h"
#include "startup/ProductTree.h"
#include "ui/toolkit/DuiSystem.h"

void CQXMainDlg::ReleaseMainHandler() {
    // Registered handlers are global: one left behind would outlive its
    // window. During the toolkit's shut-down it is already gone, and the
    // removal finds nothing.
    SetBusyMirror(nullptr);
    DuiSystem::RemoveDuiHandler(m_pMainHandler);
    m_pMainHandler = nullptr;
}

void CQXMainDlg::SetOrderWindowOpen(bool open) {
    // The handler's order button asks its own copy of the flag.
    m_bOrderWindowOpen = open;
    if (m_pMainHandler != nullptr) {
        m_pMainHandler->SetOrderWindowOpen(open);
    }
}

bool CQXMainDlg::HandleMainHandlerMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_RECONNECT_AA_TREE:
            if (m_pMainHandler != nullptr) {
                m_pMainHandler->OnDuiMessage(0, L"Reconnect.TCPRZBGetAATree", 0, wParam, lParam);
            } else {
                // Nobody keeps the callback: it goes here.
                delete reinterpret_cast<CQXMainHandler::TreeCallback*>(lParam);
            }
            return true;
        case WM_AA_TREE_RELOADED:
            if (m_pMainHandler != nullptr) {
                m_pMainHandler->OnProductTreeReloaded(wParam != 0, lParam != 0);
            }
            return true;
        default:
            return false;
    }
}
