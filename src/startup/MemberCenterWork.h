#pragma once
// The work of the member-centre login dialog that runs off the UI thread:
// the SMS code request and the password and SMS-code sign-ins, each a
// one-shot multimedia-timer callback that reports to the dialog's window by
// a posted message; and the record of the last sign-in way in
// USER\SET\VRXLogin.ini, which keeps only salted digests of what was typed.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

// Posted to the login dialog: show the error (wParam a heap CString or 0),
// the code was sent, signed in (wParam a heap SMemberLoginResult).
inline constexpr UINT WM_MEMBER_CENTER_ERROR = 1353;
inline constexpr UINT WM_MEMBER_CENTER_OTP_SENT = 1354;
inline constexpr UINT WM_MEMBER_CENTER_SIGNED_IN = 1355;

// The work records; made by the dialog, freed by the callback.
struct SMemberOtpRequest {
    CString mobile;
    HWND window = nullptr;
};
struct SMemberLoginRequest {
    HWND window = nullptr;
    CString secret;   // password or SMS code
    CString account;  // account or mobile number
};
// What 1355 carries; the receiver frees it.
struct SMemberLoginResult {
    CString account;
    CString secret;
};

void CALLBACK RequestOtpProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                             DWORD_PTR reserved2);
void CALLBACK OtpLoginProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                           DWORD_PTR reserved2);
void CALLBACK PasswordLoginProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                DWORD_PTR reserved2);

// The device sign-in of the member-centre page: 140, and 141 when the
// answer was a key challenge. True with the member hid; false with the
// error text (empty when the device sign-in failed without a challenge).
bool SignInThisDevice(CString& memberHid, CString& error);

// "LOGIN_WAY" and, for each text that is not empty, a salted digest:
// "LOGIN_MACC" of the first, "LOGIN_MACC_MM" of the first with the second.
void SaveMemberLogin(int way, const CString& first, const CString& second);
// Whether VRXLogin.ini was written for exactly these texts.
bool MatchMemberLogin(const CString& first, const CString& second);
