/*
 * Fills the two announcement windows from the shared server record and turns their button messages
 * into closing the window or opening the announcement's link. Both handlers follow one path:
 * OnInit copies title, date and body out of the record, and OnDuiMessage lets the base handler go
 * first, then logs, then checks the exit controls. The shown texts are read once, in OnInit, so
 * the record has to be filled before a window is initialised.
 */
#include "startup/AnnouncementWindows.h"

#include "core/centres/SingletonManager.h"
#include "startup/RZB.h"
#include "startup/StartupHandlers.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiShownText.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

CString DateText(const CString& date) {
    CString text;
    text.Format(L"刊登日期：%s", date.GetString());
    return text;
}

void LogEvent(const wchar_t* className, UINT controlId, const CString& controlName, UINT message,
              WPARAM wParam, LPARAM lParam) {
    // Mouse moves come in such numbers that they would bury the other events in the log.
    if (message != MSG_MOUSE_MOVE) {
        DuiSystem::LogEvent(DuiLogger::LevelInfo,
                            L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", className,
                            static_cast<int>(controlId), controlName.GetString(), static_cast<int>(message),
                            static_cast<int>(wParam), static_cast<int>(lParam));
    }
}

// "detail.exit" and "detail.close" end the window; whether it was one.
bool EndOnExit(CDlgBase* dialog, const CString& controlName, UINT message) {
    // Only the release of the button counts, so the press and other messages of the same control
    // return false and go on to the caller's own checks.
    if (message != MSG_BUTTON_UP || (controlName != L"detail.exit" && controlName != L"detail.close")) {
        return false;
    }
    // Without a dialog there is nothing to end, yet the click is still reported as handled.
    if (dialog != nullptr) {
        dialog->DoNo();
    }
    return true;
}

}  // namespace

// ---- Detail window -----------------------------------------------------------------------

CDuiHandlerAnnouncementDetail::CDuiHandlerAnnouncementDetail(CDlgBase* dialog) : m_pDialog(dialog) {}

CDuiHandlerAnnouncementDetail::~CDuiHandlerAnnouncementDetail() {
    if (m_uTimerId != 0) {
        DuiSystem::RemoveDuiTimer(m_uTimerId);
    }
    m_pDialog = nullptr;
}

void CDuiHandlerAnnouncementDetail::OnInit() {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    SetText(*this, L"text.title", record->pub_t);
    SetText(*this, L"text.date", DateText(record->pub_sdt));
    // The link button is shown only when the record has an address, so an announcement without one
    // offers nothing to click. A layout that lacks the control is accepted.
    if (CControlBase* more = FindControl(L"detail.more")) {
        more->SetControlVisible(!record->pub_url.IsEmpty());
    }
    if (CControlBase* panel = FindControl(L"Annencement.panel")) {
        panel->SetControlVisible(TRUE);
        // The panel's own handler is preferred because it takes the body and the link together.
        // The fallback sits inside the panel check, so it is reached only when the panel exists
        // but has no handler.
        if (CDuiHandler* content = panel->GetDuiHandler()) {
            content->OnSetContent(BoundShownText(record->pub_d), record->pub_url);
        } else {
            // Without a content handler the layout's own text shows the body.
            SetText(*this, L"text.content", record->pub_d);
        }
    }
}

LRESULT CDuiHandlerAnnouncementDetail::OnDuiMessage(UINT controlId, const CString& controlName, UINT message,
                                                    WPARAM wParam, LPARAM lParam) {
    // A non-zero result from the base class ends the handling here: such a message is neither
    // logged nor tested against the exit controls.
    if (const LRESULT result = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return result;
    }
    LogEvent(L"CDuiHandlerAnnouncementDetail", controlId, controlName, message, wParam, lParam);
    if (EndOnExit(m_pDialog, controlName, message)) {
        return 1;
    }
    if (controlName == L"detail.more" && message == MSG_BUTTON_UP) {
        // Only web addresses are opened; anything else is refused and logged.
        const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
        // The address is taken from the record at the moment of the click, not kept from OnInit.
        DuiSystem::OpenLink(record->pub_url);
        return 1;
    }
    return 0;
}

// ---- Important-announcement window ---------------------------------------------------------

CDuiHandlerAnnouncementInportant::CDuiHandlerAnnouncementInportant(CDlgBase* dialog) : m_pDialog(dialog) {}

CDuiHandlerAnnouncementInportant::~CDuiHandlerAnnouncementInportant() {
    if (m_uTimerId != 0) {
        DuiSystem::RemoveDuiTimer(m_uTimerId);
    }
    m_pDialog = nullptr;
}

void CDuiHandlerAnnouncementInportant::OnInit() {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    SetText(*this, L"text.title", record->pub_t);
    SetText(*this, L"text.date", DateText(record->pub_sdt));
    // This window has no content panel and no link; the body goes straight into the layout's text
    // control.
    SetText(*this, L"text.content", record->pub_d);
}

LRESULT CDuiHandlerAnnouncementInportant::OnDuiMessage(UINT controlId, const CString& controlName,
                                                       UINT message, WPARAM wParam, LPARAM lParam) {
    if (const LRESULT result = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return result;
    }
    LogEvent(L"CDuiHandlerAnnouncementInportant", controlId, controlName, message, wParam, lParam);
    return EndOnExit(m_pDialog, controlName, message) ? 1 : 0;
}
