#pragma once
// The member-centre login dialog: sign-in by account and password (mode 0,
// layout "dlg_memberNormal") or by mobile number and SMS one-time code
// (mode 1, layout "dlg_memberOtp"). The sign-in work runs on one-shot
// multimedia timers (MemberCenterWork) and reports back to this dialog's
// window by posted messages; a successful sign-in is recorded in
// USER\SET\VRXLogin.ini as digests. UI thread only.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiHandler.h"

class CMemberCenterLoginDlg;

// The host dialog resource of the login dialog.
inline constexpr UINT IDD_MEMBER_LOGIN = 102;

class CDuiHandlerMemberLogin : public CDuiHandler {
public:
    enum Mode { ModePassword = 0, ModeOtp = 1 };

    CDuiHandlerMemberLogin(CMemberCenterLoginDlg* dialog, int mode);
    ~CDuiHandlerMemberLogin() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;
    void OnTimer(UINT timerId, const CString& timerName) override;

    // Reads the fields of the mode and starts the sign-in; a message box
    // names the first empty field instead.
    void SubmitLogin();
    // Shows the password as typed or masked, with the eye image to match.
    void TogglePasswordView();
    // The countdown length (milliseconds) from "VERIFY_TIMER" of SystemSetting.ini.
    void LoadVerifyTimer();

    // The dialog's side of a sent code: no new request until the countdown ran out.
    void OnCodeSent();

    int GetMode() const { return m_nMode; }
    bool IsPasswordHidden() const { return m_bPasswordHidden; }
    bool IsCodeRequestAllowed() const { return m_bCodeRequestAllowed; }
    int GetRemainingSeconds() const { return m_nRemainingSeconds; }
    int GetCountdownLength() const { return m_nCountdownLength; }
    UINT GetCountdownTimerId() const { return m_uCountdownTimer; }

    static constexpr const wchar_t* kCountdownTimerName = L"LoginCountSecond";

private:
    // A field's text; empty when the control is missing.
    CString FieldText(const wchar_t* name);
    void SetOtpButtonImage(const wchar_t* image);
    void SetCountText(const CString& text);

    CMemberCenterLoginDlg* m_pDialog = nullptr;
    int m_nMode = ModePassword;
    bool m_bPasswordHidden = true;
    bool m_bCodeRequestAllowed = true;
    UINT m_uCountdownTimer = 0;
    int m_nRemainingSeconds = 0;
    int m_nCountdownLength = 0;
};

class CMemberCenterLoginDlg : public CDlgBase {
public:
    explicit CMemberCenterLoginDlg(UINT templateId, CWnd* parent = nullptr, int activate = 1);

    void SetLoginHandler(CDuiHandlerMemberLogin* handler) { m_pLoginHandler = handler; }
    CDuiHandlerMemberLogin* GetLoginHandler() const { return m_pLoginHandler; }

    // Records the sign-in way of the handler's mode with digests of the texts.
    void SaveLogin(const CString& first, const CString& second);

    // The texts of the last sign-in of this dialog (account or mobile).
    const CString& GetSignedInAccount() const { return m_strSignedInAccount; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CDuiHandlerMemberLogin* m_pLoginHandler = nullptr;  // owned by the toolkit's registry
    CString m_strSignedInAccount;
};

// A modal login dialog on the named layout, registered with the toolkit;
// null when the layout is unknown.
CMemberCenterLoginDlg* CreateMemberLoginDialog(const CString& layout);

// Runs the login dialog of the layout with a handler of the mode, modally;
// afterwards both are removed from the toolkit. The modal result (1 OK).
int RunMemberLoginDialog(const CString& layout, int mode, CDuiObject* parent = nullptr);
