#pragma once
// The member-centre page ("win_memberCenter"): who is signed in and how,
// with the ways to sign in again: by password, by SMS code, or as this
// device. The device sign-in runs on a one-shot multimedia timer and comes
// back to the page's window by posted messages. UI thread only, except
// DeleteVerifyProc.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"
#include "ui/toolkit/DuiHandler.h"

class CDlgBase;

// Posted to the page's window when the device sign-in succeeded; wParam a
// heap CString with the member hid, owned by the receiver.
inline constexpr UINT WM_MEMBER_CENTER_DEVICE_SIGNED_IN = 1356;

class DuiHandlerMemberCenter : public CDuiHandler {
public:
    explicit DuiHandlerMemberCenter(CDlgBase* dialog);
    ~DuiHandlerMemberCenter() override;

    void OnInit() override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;

    // Runs the SMS sign-in dialog; 1.
    int OpenOtpLoginDialog();
    // Runs the password sign-in dialog; 1.
    int OpenPasswordLoginDialog();
    // The device sign-in succeeded: recorded as way -1, the page ends with OK.
    void FinishDeleteVerify(const CString& account, const CString& second);

    int GetLoginWay() const { return m_nLoginWay; }
    const CString& GetAccount() const { return m_strAccount; }
    CDlgBase* GetDialog() const { return m_pDialog; }

private:
    // The page's window messages of the device sign-in.
    LRESULT OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam);
    int RunLoginDialog(const wchar_t* layout, int mode);

    CDlgBase* m_pDialog = nullptr;
    int m_nLoginWay = 0;
    CString m_strAccount;
    CString m_strSecond;
};

// The device sign-in's one-shot timer callback; user is a heap HWND record
// of the page's message window (SMemberDeviceRequest), freed here.
struct SMemberDeviceRequest {
    HWND window = nullptr;
};
void CALLBACK DeleteVerifyProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                               DWORD_PTR reserved2);
