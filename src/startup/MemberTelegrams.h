#pragma once
// The member centre's telegrams over g_pKELTOTcpManager: sign-in by
// account (104, with the key-challenge answer 138), by password (139), by
// device (140, answer 141) and by SMS one-time code (102 asks for the code,
// 142 signs in), the usage-time report (127) and the member's portfolio
// (105, 106). The three sign-ins with a cache keep the accepted reply
// (sealed) and a digest of who produced it (MemberCache.h), so that a member
// centre in no-retry mode can let the same member in again with what it last
// granted.
//
// Every routine blocks its thread for at most the manager's wait; none runs
// on the UI thread. Passwords, codes and tokens are never logged.

#include <string>

#include "platform/string/String.h"

// The version name that the member telegrams send ("app_ver_name"), set by
// the application at start.
void SetMemberVersionName(const CString& versionName);
CString GetMemberVersionName();
// The first IPv4 address of this host as the last sign-in or usage report
// found it; "127.0.0.1" when the host name does not resolve.
CString GetMemberIpAddress();
// Looks the address up again (gethostname, then its first IPv4 address).
void RefreshIpAddress();

// The answer to a key challenge: MD5 (lowercase hex) of kid|ktime|hid, where
// hid is the one the answering telegram sends.
CString MakeKeyChallengeAnswer(const CString& kid, const CString& ktime, const CString& hid);

int TCPMemberAccountLogin(const CString& account, const CString& secondAccount, CString& error, int& code);
int TCPMemberAccountVerify(CString& error, const CString& ktime, const CString& kid, const CString& account,
                           const CString& secondAccount);
bool SkipMemberAccountLogin(const CString& account, const CString& secondAccount);

bool TCPMemberPasswordLogin(const CString& password, const CString& account, CString& error, int& code);
bool SkipMemberPasswordLogin(const CString& account, const CString& password);

bool TCPMemberRequestOtp(const CString& mobile, CString& error);
bool TCPMemberOtpLogin(const CString& mobile, const CString& otp, CString& error);

bool TCPMemberDeviceLogin(CString& error, CString& ktime, CString& kid, CString& memberHid, int& code);
bool SkipMemberDeviceLogin(const CString& memberHid);
bool TCPMemberDeviceVerify(CString& error, const CString& ktime, const CString& kid);

// One usage period (or the prepared body when not empty, its emptied token
// filled again, UseTimeReport.h); 1 when delivered (ParseUseTimeResult).
// keptBody receives what is to be kept for a later resend when it was not
// delivered: the body with its token left out.
int TCPMemberUseTimeLog(const CString& start, const CString& end, const CString& preparedBody,
                        CString* keptBody = nullptr);

bool TCPMemberGetPortfolio(const CString& gsn, std::string& reply);
bool TCPMemberSetPortfolio(const CString& bodyTail, std::string& reply);
