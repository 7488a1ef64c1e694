/*
 * Moves the pop-up's dialog to the rectangle kept by the constructor when OnInit runs, and
 * afterwards logs those control events that the base handler leaves unanswered.
 */
#include "mainwnd/DialogPrice.h"

#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The event every control sends while the pointer moves; not logged.
constexpr UINT kUnloggedMessage = 7;

}  // namespace

CDialogPrice::CDialogPrice(CDlgBase* dialog, const CString& stock, const RECT& rect)
    : m_strStock(stock), m_pDialog(dialog), m_rect(rect) {}

void CDialogPrice::OnInit() {
    // Equal or crossed edges count as empty: left 300 with right 300 leaves the dialog where it
    // is.
    const bool empty = m_rect.right <= m_rect.left || m_rect.bottom <= m_rect.top;
    if (!empty && m_pDialog != nullptr && m_pDialog->GetSafeHwnd() != nullptr) {
        m_pDialog->MoveWindow(&m_rect, TRUE);
    }
}

LRESULT CDialogPrice::OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
    // A non-zero answer from the base ends the handling here, so such an event is not logged.
    if (const LRESULT result = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return result;
    }
    if (message != kUnloggedMessage) {
        DuiSystem::LogEvent(DuiLogger::LevelInfo,
                            L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDialogPrice", static_cast<int>(controlId), controlName.GetString(),
                            static_cast<int>(message), static_cast<int>(wParam), static_cast<int>(lParam));
    }
    return 0;
}
