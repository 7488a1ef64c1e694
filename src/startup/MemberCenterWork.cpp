/*
 * Runs the dialog's sign-in requests on timer threads and keeps the digest record of the last
 * sign-in. Each callback takes over a heap request, makes one blocking member telegram call and
 * posts the outcome to the request's window, so the dialog is never touched directly from here.
 * SignInThisDevice is a plain call that chains the two device telegrams, and SaveMemberLogin and
 * MatchMemberLogin must build their digest inputs in the same way.
 */
#include "startup/MemberCenterWork.h"

#include <memory>

#include "core/system/AppFolder.h"
#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "startup/MemberCache.h"
#include "startup/MemberTelegrams.h"

namespace {

constexpr const wchar_t* kLoginSection = L"LOGIN";
constexpr const wchar_t* kWrongCodeText = L"簡訊驗證碼有誤，請重新輸入";
constexpr DWORD kLoginValueLength = 512;

CString LoginFile() {
    CString path;
    path.Format(L"%s\\USER\\SET\\VRXLogin.ini", GetAppFolder().GetString());
    return path;
}

// A heap argument belongs to the window once the post succeeded.
template <typename T>
void PostOwned(HWND window, UINT message, std::unique_ptr<T> argument) {
    // Release only after a successful post: if the window is gone the post fails and the
    // unique_ptr frees the argument here.
    if (PostMessageW(window, message, reinterpret_cast<WPARAM>(argument.get()), 0))
        argument.release();
}

// The texts are copied into a new heap object because the request is destroyed as soon as the
// callback returns, before the window handles the message.
void ReportSignIn(const SMemberLoginRequest& request, bool accepted, const CString& error) {
    if (accepted) {
        PostOwned(request.window, WM_MEMBER_CENTER_SIGNED_IN,
                  std::make_unique<SMemberLoginResult>(SMemberLoginResult{request.account, request.secret}));
    } else {
        PostOwned(request.window, WM_MEMBER_CENTER_ERROR, std::make_unique<CString>(error));
    }
}

CString ReadValue(const wchar_t* key) {
    CString value;
    GetPrivateProfileStringW(kLoginSection, key, L"", value.GetBuffer(kLoginValueLength), kLoginValueLength,
                             LoginFile());
    value.ReleaseBuffer();
    return value;
}

}  // namespace

void CALLBACK RequestOtpProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    // Ownership is taken before anything else, so that each way out of the callback frees the
    // request.
    std::unique_ptr<SMemberOtpRequest> request(reinterpret_cast<SMemberOtpRequest*>(user));
    if (!request)
        return;
    CString error;
    if (TCPMemberRequestOtp(request->mobile, error))
        PostMessageW(request->window, WM_MEMBER_CENTER_OTP_SENT, 0, 0);
    else
        PostOwned(request->window, WM_MEMBER_CENTER_ERROR, std::make_unique<CString>(error));
}

void CALLBACK OtpLoginProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    std::unique_ptr<SMemberLoginRequest> request(reinterpret_cast<SMemberLoginRequest*>(user));
    if (!request)
        return;
    CString error = kWrongCodeText;
    const bool accepted = TCPMemberOtpLogin(request->account, request->secret, error);
    ReportSignIn(*request, accepted, error);
}

void CALLBACK PasswordLoginProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    std::unique_ptr<SMemberLoginRequest> request(reinterpret_cast<SMemberLoginRequest*>(user));
    if (!request)
        return;
    CString error;
    int code = 0;
    // This call takes the secret before the account, unlike the OTP call; both are CString, so a
    // swap would still compile.
    const bool accepted = TCPMemberPasswordLogin(request->secret, request->account, error, code);
    ReportSignIn(*request, accepted, error);
}

bool SignInThisDevice(CString& memberHid, CString& error) {
    CString ktime;
    CString kid;
    int code = 0;
    if (TCPMemberDeviceLogin(error, ktime, kid, memberHid, code))
        return !memberHid.IsEmpty();
    // The text of 140 is dropped, so the caller sees one only if 141 was tried and set it.
    error.Empty();
    // memberHid is filled even when 140 fails; kid and ktime show whether there is a challenge to
    // answer.
    if (kid.IsEmpty() || ktime.IsEmpty() || memberHid.IsEmpty())
        return false;
    return TCPMemberDeviceVerify(error, ktime, kid);
}

void SaveMemberLogin(int way, const CString& first, const CString& second) {
    const CString file = LoginFile();
    CString wayText;
    wayText.Format(L"%d", way);
    WritePrivateProfileStringW(kLoginSection, L"LOGIN_WAY", wayText, file);
    // Digests only: the file confirms a later match and gives nothing back.
    if (!first.IsEmpty()) {
        const std::string digest = MakeMemberDigest(first);
        WritePrivateProfileStringW(kLoginSection, L"LOGIN_MACC", CString(platform::FromUtf8(digest).c_str()),
                                   file);
    }
    if (!second.IsEmpty()) {
        // The separator keeps the boundary in the digest: "12" with "3" differs from "1" with
        // "23". An empty text leaves its key's earlier value in place.
        const std::string digest = MakeMemberDigest(first + L'\x1f' + second);
        WritePrivateProfileStringW(kLoginSection, L"LOGIN_MACC_MM",
                                   CString(platform::FromUtf8(digest).c_str()), file);
    }
}

bool MatchMemberLogin(const CString& first, const CString& second) {
    return MatchMemberDigest(platform::ToUtf8(ReadValue(L"LOGIN_MACC").View()), first) &&
           MatchMemberDigest(platform::ToUtf8(ReadValue(L"LOGIN_MACC_MM").View()), first + L'\x1f' + second);
}
