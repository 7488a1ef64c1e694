/*
 * Shows the disclaimer and enables the accept button once the reader has reached its end. OnInit
 * fills in the text, moves it to the top and starts a timer; OnTimer compares the scroll position
 * with the range on each expiry. Accepting stores the local time in UpdateNote.ini and ends the
 * dialog with DoOK, while leaving asks for confirmation and ends it with DoNo. Nothing here
 * disables the accept button, so the layout has to start it disabled.
 */
#include "startup/DuiHandlerLicense.h"

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "startup/RZB.h"
#include "startup/StartupHandlers.h"
#include "ui/controls/DuiScroll.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/DuiText.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiShownText.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr const wchar_t* kTimerName = L"CDuiHandlerLicense";
constexpr const wchar_t* kNoteControl = L"license.note";
constexpr const wchar_t* kAcceptControl = L"license.ok";
constexpr const wchar_t* kExitControl = L"license.exit";

}  // namespace

CDuiHandlerLicense::~CDuiHandlerLicense() {
    if (m_nTimerId != 0) {
        DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nTimerId));
    }
}

CDlgBase* CDuiHandlerLicense::Dialog() {
    if (m_pDlg == nullptr) {
        m_pDlg = dynamic_cast<CDlgBase*>(GetDuiObject());
    }
    return m_pDlg;
}

void CDuiHandlerLicense::OnInit() {
    // Polling is how the handler learns of scrolling. The timer is started before the note is
    // looked up, so it also runs when the note is missing; OnTimer then returns without enabling
    // anything.
    m_nTimerId = static_cast<int>(DuiSystem::AddDuiTimer(kTimerMilliseconds, kTimerName, TRUE));
    CDlgBase* dialog = Dialog();
    auto* note = dialog ? dynamic_cast<CDuiText*>(dialog->GetControl(kNoteControl)) : nullptr;
    if (note == nullptr) {
        return;
    }
    const CString& statement = CSingletonManager::GetInstance<RZB::_RZB>()->disclaimer_content;
    // An empty statement leaves the text that the layout gave the note.
    if (!statement.IsEmpty()) {
        note->SetTitle(BoundShownText(statement));
    }
    // Reading has to start at the top, because a position already at the end would enable the
    // button on the first expiry.
    if (CDuiScrollVertical* scroll = note->GetScrollBar()) {
        scroll->SetScrollCurrentPos(0);
    }
    note->UpdateControl(TRUE);
}

void CDuiHandlerLicense::OnTimer(UINT timerId, const CString& timerName) {
    if (m_nTimerId == 0 || timerId != static_cast<UINT>(m_nTimerId) || timerName != kTimerName) {
        return;
    }
    CDlgBase* dialog = Dialog();
    if (dialog == nullptr) {
        return;
    }
    auto* note = dynamic_cast<CDuiText*>(dialog->GetControl(kNoteControl));
    // Without a note or its scroll bar there is no reading position to judge, so the button is
    // left as it is.
    CDuiScrollVertical* scroll = note ? note->GetScrollBar() : nullptr;
    if (scroll == nullptr) {
        return;
    }
    const int range = scroll->GetScrollMaxRange();
    const int position = scroll->GetScrollCurrentPos();
    const int page = scroll->GetScrollPageRange();
    // A page of 0 (a note not laid out) counts as one that needs no scrolling.
    const bool fits = page <= 0 || range / page == 0;
    // The integer division is 0 when the range is smaller than a page: range 120 with page 300
    // fits, while range 900 with page 300 gives 3 and the position must reach 900. Testing the
    // page first also prevents a division by zero.
    if (fits || position == range) {
        if (CControlBase* accept = dialog->GetControl(kAcceptControl)) {
            // Nothing takes this back, so scrolling up again after reaching the end keeps the
            // button enabled.
            accept->SetControlDisable(FALSE);
        }
    }
}

void CDuiHandlerLicense::Accept() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString stamp;
    // Zero padding gives each stamp the same 19 characters, so stamps also sort correctly as text.
    stamp.Format(L"%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
    CString folder;
    folder.Format(L"%s\\USER\\UPDATE", GetAppFolder().GetString());
    // Creates USER and UPDATE in one call if needed. Writing a profile string can create a missing
    // file but not a missing folder, so this has to come first.
    SHCreateDirectoryExW(nullptr, folder, nullptr);
    WritePrivateProfileStringW(L"VerInfo", L"licenseCheck", stamp, folder + L"\\UpdateNote.ini");
    if (CDlgBase* dialog = Dialog()) {
        dialog->DoOK();
    }
}

LRESULT CDuiHandlerLicense::OnDuiMessage(UINT controlId, const CString& controlName, UINT message,
                                         WPARAM wParam, LPARAM lParam) {
    if (const LRESULT result = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return result;
    }
    if (message != 7) {
        DuiSystem::LogEvent(DuiLogger::LevelDebug,
                            L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerLicense", static_cast<int>(controlId), controlName,
                            static_cast<int>(message), static_cast<int>(wParam), static_cast<int>(lParam));
    }
    if (controlName == kExitControl && message == MSG_BUTTON_UP) {
        // Any answer other than OK leaves the window open, but the click still counts as handled.
        if (DuiMessageBox(nullptr, L"確認是否要離開程式", L"訊息通知", kBoxOkCancelError) == kAnswerOk) {
            if (CDlgBase* dialog = Dialog()) {
                dialog->DoNo();
            }
        }
        return 1;
    }
    if (controlName == kAcceptControl && message == MSG_BUTTON_UP) {
        // A disabled button raises no click; the check keeps a stray event
        // from accepting an unread statement.
        CDlgBase* dialog = Dialog();
        CControlBase* accept = dialog ? dialog->GetControl(kAcceptControl) : nullptr;
        if (accept == nullptr || !accept->GetDisable()) {
            Accept();
        }
        return 1;
    }
    return 0;
}
