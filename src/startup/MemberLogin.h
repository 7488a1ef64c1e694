#pragma once
// The member sign-in after the update window: MemberLoginRetryProc signs the
// stored account in (member telegram 104 with its retry rule, or the REST
// "v2/login" when the feature key "http" is on) and tells the login dialog
// the outcome. Also the reply parsers that every member sign-in shares and
// the password digest of the password sign-in.
//
// A successful parse writes the member data (mem, token, uid, vornel_token,
// authority, portfolio_count) into the server record. The parsers run on the
// sign-in threads, one sign-in at a time; error texts never carry a token.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

// Posted to the login dialog: failed (wParam: a heap CString with the error
// text, which the receiver shows and deletes) or accepted.
inline constexpr UINT WM_MEMBER_LOGIN_FAILED = 1351;
inline constexpr UINT WM_MEMBER_LOGIN_DONE = 1352;

// The whole sign-in waits at most this long for the member centre.
inline constexpr DWORD kMemberLoginTimeLimit = 180000;

// One-shot multimedia-timer callback; user is the login dialog's window
// handle (an HWND, taken on the UI thread: the timer thread never reads the
// window object), or 0 when nobody is told.
void CALLBACK MemberLoginRetryProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                   DWORD_PTR reserved2);

// The attempts of the retry loop: servers x passes + 1, 7 without a manager.
int MakeMemberLoginAttempts();

bool HttpLogin(const CString& account, const CString& secondAccount, CString& error);

// Base64 of the SHA-512 of the password's bytes in the ANSI code page (88 characters).
CString HashPassword(const CString& password);

bool ParseMemberLogin(const CStringA& reply, CString& error, CString& code, CString& ktime, CString& kid);
bool ParseDeviceLogin(const CStringA& reply, CString& error, CString& ktime, CString& kid, CString& code);
bool ParseOtpLogin(const CStringA& reply, CString& error);
bool ParseDeviceVerify(const CStringA& reply, CString& error);
bool ParseOtpRequest(const CStringA& reply, CString& error);
