/*
 * Shows the member sign-in dialog and waits for its outcome. RunMemberLoginDialog ties a new
 * dialog to its handler and runs it modally; the handler turns button and edit messages into heap
 * records that StartWork passes to timer callbacks, with the dialog's window handle inside.
 * Results come to the dialog as WM_MEMBER_CENTER messages in DefWindowProc: an error is shown, a
 * sent code starts the handler's countdown, and an accepted sign-in is saved and closes the
 * dialog. The handler must be attached before the modal run, since the countdown goes through it.
 */
#include "startup/MemberCenterLogin.h"

#include <memory>

#include "core/system/AppFolder.h"
#include "platform/profile/Profile.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/window/EditControl.h"
#include "platform/window/Message.h"
#include "startup/MemberCenterWork.h"
#include "startup/StartupHandlers.h"
#include "ui/controls/DuiEdit.h"
#include "ui/controls/VornelEdit4Dui.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// In milliseconds; one tick takes one second off m_nRemainingSeconds, so the two must change
// together.
constexpr UINT kCountdownElapse = 1000;

constexpr const wchar_t* kNoMobile = L"手機號碼不能為空";
constexpr const wchar_t* kNoPassword = L"密碼不能為空";

// Starts the work on a one-shot timer thread; the record goes to the
// callback, or is freed here when no timer could be started.
template <typename T>
void StartWork(LPTIMECALLBACK callback, std::unique_ptr<T> record) {
    // release() only gives up the pointer and does not touch the record, so it makes no difference
    // when the callback has already run and freed it.
    if (timeSetEvent(1, 1, callback, reinterpret_cast<DWORD_PTR>(record.get()), TIME_ONESHOT) != 0) {
        record.release();
    }
}

}  // namespace

// ---- Handler ---------------------------------------------------------------------------

CDuiHandlerMemberLogin::CDuiHandlerMemberLogin(CMemberCenterLoginDlg* dialog, int mode)
    : m_pDialog(dialog), m_nMode(mode) {}

// The countdown timer belongs to the dialog and goes with it.
CDuiHandlerMemberLogin::~CDuiHandlerMemberLogin() = default;

void CDuiHandlerMemberLogin::OnInit() {
    if (m_pDialog != nullptr) {
        // One timer serves every code request: OnTimer returns early while no countdown runs, so
        // OnCodeSent only has to set the seconds and clear the flag.
        m_uCountdownTimer = m_pDialog->SetTimer(kCountdownElapse, kCountdownTimerName, TRUE);
    }
    TogglePasswordView();
    LoadVerifyTimer();
}

void CDuiHandlerMemberLogin::LoadVerifyTimer() {
    CString file;
    file.Format(L"%s\\SYS\\SET\\SystemSetting.ini", GetAppFolder().GetString());
    // In milliseconds, as OnCodeSent divides by 1000: 60000 gives 60 seconds, 1500 gives 1.
    m_nCountdownLength = static_cast<int>(GetPrivateProfileIntW(L"SYS", L"VERIFY_TIMER", 0, file));
}

CString CDuiHandlerMemberLogin::FieldText(const wchar_t* name) {
    // A control that is missing or of another type reads as empty, so SubmitLogin reports it like
    // a field left blank.
    auto* field = dynamic_cast<CControlBaseFont*>(FindControl(name));
    return field != nullptr ? field->GetTitle() : CString();
}

LRESULT CDuiHandlerMemberLogin::OnDuiMessage(UINT controlId, const CString& controlName, UINT message,
                                             WPARAM wParam, LPARAM lParam) {
    // The base handler goes first; when it returns non-zero, nothing below sees the message.
    if (const LRESULT result = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return result;
    }
    if (message != MSG_MOUSE_MOVE) {
        DuiSystem::LogEvent(DuiLogger::LevelInfo,
                            L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerMemberLogin", static_cast<int>(controlId), controlName.GetString(),
                            static_cast<int>(message), static_cast<int>(wParam), static_cast<int>(lParam));
    }
    if (controlName == L"member.btn.cancel" && message == MSG_BUTTON_UP) {
        if (m_pDialog != nullptr) {
            m_pDialog->DoCancel();
        }
    } else if (controlName == L"Login.edit.normalPwd" &&
               (message == MSG_EDIT_MOUSE || message == MSG_EDIT_SMALL_IMAGE_LEAVE)) {
        // lParam 2 hides the password and lParam 1 with wParam 1 shows it; other values keep the
        // flag, and the view is only refreshed.
        if (lParam == 2) {
            m_bPasswordHidden = true;
        } else if (lParam == 1 && wParam == 1) {
            m_bPasswordHidden = false;
        }
        TogglePasswordView();
    } else if (controlName == L"Login.edit.otpAcc" && message == MSG_EDIT_MOUSE && wParam == 1 &&
               lParam == 1) {
        const CString mobile = FieldText(L"Login.edit.otpAcc");
        if (mobile.IsEmpty()) {
            DuiMessageBox(m_pDialog, kNoMobile, kMessageBoxTitle, MB_OK | MB_ICONERROR);
        } else if (m_bCodeRequestAllowed && m_pDialog != nullptr) {
            // The flag falls only in OnCodeSent, so a request that fails leaves the button usable
            // for another try.
            StartWork(&RequestOtpProc, std::make_unique<SMemberOtpRequest>(
                                           SMemberOtpRequest{mobile, m_pDialog->GetSafeHwnd()}));
        }
    } else if (controlName == L"member.btn.login" && message == MSG_BUTTON_UP) {
        SubmitLogin();
    }
    return 0;
}

// The mode picks the two fields and the callback. Both fields are checked before any record is
// made, the account first, so one message box appears at a time.
void CDuiHandlerMemberLogin::SubmitLogin() {
    const bool otp = m_nMode == ModeOtp;
    const CString account = FieldText(otp ? L"Login.edit.otpAcc" : L"Login.edit.normalAcc");
    if (account.IsEmpty()) {
        DuiMessageBox(m_pDialog, kNoMobile, kMessageBoxTitle, MB_OK);
        return;
    }
    const CString secret = FieldText(otp ? L"Login.edit.OtpPwd" : L"Login.edit.normalPwd");
    if (secret.IsEmpty()) {
        DuiMessageBox(m_pDialog, kNoPassword, kMessageBoxTitle, MB_OK);
        return;
    }
    if (m_pDialog == nullptr) {
        return;
    }
    // The secret comes before the account here; both are CString, so swapping them would still
    // compile.
    StartWork(otp ? &OtpLoginProc : &PasswordLoginProc,
              std::make_unique<SMemberLoginRequest>(
                  SMemberLoginRequest{m_pDialog->GetSafeHwnd(), secret, account}));
}

// Applies m_bPasswordHidden without changing it; a caller that wants the other view sets the flag
// first. The attribute is set in any case, the image and the password character only while the
// native edit window exists. Password character 0 makes the edit show the typed text.
void CDuiHandlerMemberLogin::TogglePasswordView() {
    auto* edit = dynamic_cast<CDuiEdit*>(FindControl(L"Login.edit.normalPwd"));
    if (edit == nullptr) {
        return;
    }
    edit->SetAttribute(L"password", m_bPasswordHidden ? L"true" : L"false", FALSE);
    if (CVornelEdit4Dui* native = edit->GetEditWnd(); native != nullptr && native->GetSafeHwnd() != nullptr) {
        edit->SetSmallImage(m_bPasswordHidden ? L"skin:IDB_LOGIN_EYE_CLOSE" : L"skin:IDB_LOGIN_EYE_OPEN",
                            FALSE);
        ::SendMessageW(native->GetSafeHwnd(), EM_SETPASSWORDCHAR, m_bPasswordHidden ? L'*' : 0, 0);
    }
    edit->UpdateControl(TRUE);
}

void CDuiHandlerMemberLogin::SetOtpButtonImage(const wchar_t* image) {
    if (auto* edit = dynamic_cast<CDuiEdit*>(FindControl(L"Login.edit.otpAcc"))) {
        edit->SetSmallImage(image, FALSE);
        edit->UpdateControl(TRUE);
    }
}

void CDuiHandlerMemberLogin::SetCountText(const CString& text) {
    if (auto* count = dynamic_cast<CControlBaseFont*>(FindControl(L"Login.text.count"))) {
        count->SetTitle(text);
        count->UpdateControl(TRUE);
    }
}

void CDuiHandlerMemberLogin::OnCodeSent() {
    m_bCodeRequestAllowed = false;
    // A countdown under a second (no "VERIFY_TIMER" at all included) never
    // runs: the request button then stays off while the dialog lives.
    m_nRemainingSeconds = m_nCountdownLength / 1000;
    // Shows the first number at once instead of at the next tick. The flag must be cleared and the
    // seconds set before, or OnTimer returns early. With 60000 set, this call shows 60 and leaves
    // 59 for the timer.
    OnTimer(m_uCountdownTimer, kCountdownTimerName);
    // The countdown's last second may already have given the button back.
    if (!m_bCodeRequestAllowed) {
        SetOtpButtonImage(L"skin:IDB_LOGIN_GETSMSPWD_UNCLICK");
    }
}

void CDuiHandlerMemberLogin::OnTimer(UINT timerId, const CString& timerName) {
    if (timerId != m_uCountdownTimer || timerName != kCountdownTimerName) {
        return;
    }
    if (m_bCodeRequestAllowed || m_nRemainingSeconds <= 0) {
        return;
    }
    CString text;
    text.Format(L"驗證碼已發送，%d秒後可重新取得", m_nRemainingSeconds);
    SetCountText(text);
    // The step from 1 to 0 ends the countdown: the request button is given back and the text just
    // set is replaced in the same call. A length of 1000 gets here straight from OnCodeSent.
    if (--m_nRemainingSeconds == 0) {
        m_bCodeRequestAllowed = true;
        SetOtpButtonImage(L"skin:IDB_LOGIN_GETSMSPWD");
        SetCountText(L"驗證碼已發送，若未收到\r\n請點選[取得驗證碼]重新接收");
    }
}

// ---- Dialog ----------------------------------------------------------------------------

CMemberCenterLoginDlg::CMemberCenterLoginDlg(UINT templateId, CWnd* parent, int activate)
    : CDlgBase(templateId, parent, activate) {}

BOOL CMemberCenterLoginDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_SHOWWINDOW) {
        // The window limits and cascading of the dialog base, as every
        // dialog of the shell has them.
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        *result = 0;
        return TRUE;
    }
    return CDlgBase::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CMemberCenterLoginDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MEMBER_CENTER_ERROR: {
            // The message hands over a heap CString; taking it into the unique_ptr first frees it
            // on each path, after the box has closed.
            std::unique_ptr<CString> text(reinterpret_cast<CString*>(wParam));
            if (text) {
                DuiMessageBox(this, *text, kMessageBoxTitle, MB_OK | MB_ICONERROR);
            }
            return 1;
        }
        case WM_MEMBER_CENTER_OTP_SENT:
            if (m_pLoginHandler != nullptr) {
                m_pLoginHandler->OnCodeSent();
            }
            return 1;
        case WM_MEMBER_CENTER_SIGNED_IN: {
            std::unique_ptr<SMemberLoginResult> result(reinterpret_cast<SMemberLoginResult*>(wParam));
            if (result) {
                // DoOK ends the modal run, so the login and the account are stored before it.
                SaveLogin(result->account, result->secret);
                m_strSignedInAccount = result->account;
                DoOK();
            }
            return 1;
        }
        default:
            return CDlgBase::DefWindowProc(message, wParam, lParam);
    }
}

void CMemberCenterLoginDlg::SaveLogin(const CString& first, const CString& second) {
    SaveMemberLogin(m_pLoginHandler != nullptr ? m_pLoginHandler->GetMode() : 0, first, second);
}

CMemberCenterLoginDlg* CreateMemberLoginDialog(const CString& layout) {
    // The layout is resolved before anything is allocated, so a failure leaves no dialog to
    // remove.
    const CString xmlFile =
        DuiSystem::Instance() != nullptr ? DuiSystem::Instance()->ResolveDialogXml(layout) : CString();
    if (xmlFile.IsEmpty()) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CreateMemberLoginDialog: no layout named %s",
                            layout.GetString());
        return nullptr;
    }
    auto* dialog = new CMemberCenterLoginDlg(IDD_MEMBER_LOGIN);
    dialog->SetXmlFile(xmlFile);
    dialog->SetXmlContent(CString());
    DuiSystem::AddDuiDialog(dialog);
    return dialog;
}

int RunMemberLoginDialog(const CString& layout, int mode, CDuiObject* parent) {
    CMemberCenterLoginDlg* dialog = CreateMemberLoginDialog(layout);
    // A layout that can not be found gives the same 0 as a cancelled dialog.
    if (dialog == nullptr) {
        return 0;
    }
    dialog->SetParent(parent);
    auto* handler = new CDuiHandlerMemberLogin(dialog, mode);
    handler->SetDuiObject(dialog);
    dialog->SetLoginHandler(handler);
    DuiSystem::RegisterDuiHandler(dialog, handler, CString(), FALSE);
    const INT_PTR result = dialog->DoModal();
    // The dialog first: its window, timers and posted work go before the handler.
    DuiSystem::RemoveDuiDialog(dialog);
    DuiSystem::RemoveDuiHandler(handler);
    return result == DUI_DIALOG_OK ? 1 : 0;
}
