/*
 * Runs a progress window that is driven by messages sent under agreed control names. Text messages
 * become lines in m_vecLines and the dialog, an end message starts a short timer whose expiry
 * closes the window, and progress messages collect bits until the main window can be told.
 */
#include "startup/DuiHandlerBillborad.h"

#include <memory>

#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "startup/DuiHandlerPatch.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr const wchar_t* kBillboardEndTimer = L"CDuiHandlerBillborad.EndPatch";
// The bits 1, 2 and 4 together.
constexpr int kAllProgressBits = 7;

}  // namespace

CDuiHandlerBillborad::~CDuiHandlerBillborad() {
    if (m_nTimerId != 0) {
        DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nTimerId));
    }
    // An end timer still running is removed so that it cannot expire for a handler that is gone.
    if (m_nEndTimerId != 0) {
        DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nEndTimerId));
    }
    m_vecLines.clear();
}

// A dialog given through SetDialog is used as it is; otherwise the owning object is cast on first
// need. A failed cast leaves the pointer null, so the next call tries again.
CDlgBase* CDuiHandlerBillborad::Dialog() {
    if (m_pDlg == nullptr) {
        m_pDlg = dynamic_cast<CDlgBase*>(GetDuiObject());
    }
    return m_pDlg;
}

void CDuiHandlerBillborad::OnInit() {
    AddPatchNote(L"報價主機連線中.......");
}

void CDuiHandlerBillborad::AddPatchNote(const CString& text) {
    AddProgressLine(m_vecLines, Dialog(), text);
}

LRESULT CDuiHandlerBillborad::OnDuiMessage(UINT controlId, const CString& controlName, UINT message,
                                           WPARAM wParam, LPARAM lParam) {
    if (const LRESULT result = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return result;
    }
    if (message != 7) {
        DuiSystem::LogEvent(DuiLogger::LevelDebug,
                            L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerBillborad", static_cast<int>(controlId), controlName,
                            static_cast<int>(message), static_cast<int>(wParam), static_cast<int>(lParam));
    }
    if (controlName == L"AddPatchNode") {
        // The sender's heap text belongs to us now.
        std::unique_ptr<CString> text(reinterpret_cast<CString*>(wParam));
        // A null wParam adds nothing. Any other text is deleted when this block ends, so the
        // sender must have created it with new and must not use it afterwards.
        if (text) {
            AddPatchNote(*text);
        }
        return 0;
    }
    if (controlName == L"EndPatchNode") {
        // A second end leaves the running timer: the window closes on its
        // first expiry.
        if (m_nEndTimerId == 0) {
            m_nEndTimerId =
                static_cast<int>(DuiSystem::AddDuiTimer(kEndMilliseconds, kBillboardEndTimer, TRUE));
        }
        AddPatchNote(L"結束");
        return 1;
    }
    if (controlName == L"SetPatchProcess") {
        // Reports may come in any order and repeat: 1, 4, 4, 2 build up 1, 5, 5, 7, and the 7
        // triggers the message. Since the mask is compared for equality, a bit outside these three
        // would keep it from matching.
        m_nProgressMask |= static_cast<int>(wParam);
        if (m_nProgressMask == kAllProgressBits) {
            if (CWinApp* app = AfxGetApp(); app && app->GetMainWnd()) {
                app->GetMainWnd()->PostMessage(kAllProgressReported, 0, 0);
            }
        }
        return 1;
    }
    return 0;
}

void CDuiHandlerBillborad::OnTimer(UINT timerId, const CString& timerName) {
    // Expiries of other timers, or one that arrives after the end timer was removed, are ignored.
    if (m_nEndTimerId == 0 || timerId != static_cast<UINT>(m_nEndTimerId) ||
        timerName != kBillboardEndTimer) {
        return;
    }
    // The timer is removed and its id cleared before DoOK, so no member is touched once the dialog
    // has been told to end.
    DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nEndTimerId));
    m_nEndTimerId = 0;
    if (CDlgBase* dialog = Dialog()) {
        dialog->DoOK();
    }
}
