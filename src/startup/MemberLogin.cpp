/*
 * Signs the stored account in over TCP or REST and turns the JSON replies of the sign-in telegrams
 * into the server record. MemberLoginRetryProc chooses the transport, repeats the TCP attempt
 * while the transport fails, and posts one outcome to the dialog. The public sign-in parsers are
 * thin wrappers round ParseLoginReply, whose kind decides the error text, the handing back of a
 * challenge and the extra rights. An accepted sign-in passes its data on through TheRecord(), not
 * through the posted message. Callers must go by the returned bool, since the error text can be
 * filled even on success.
 */
#include "startup/MemberLogin.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "core/centres/ParamCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/crypto/Base64.h"
#include "core/log/Log_File.h"
#include "core/text/JsonText.h"
#include "net/KELTOTcpManager.h"
#include "platform/base/Clock.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "platform/window/Message.h"
#include "startup/ClientIdentity.h"
#include "startup/MemberTelegrams.h"
#include "startup/RZB.h"
#include "startup/ServerInfo.h"
#include "startup/ServerRecord.h"
#include "startup/StageRequest.h"

namespace {

constexpr int kPortfolioCountParam = 7;
constexpr int kNoManagerAttempts = 7;

enum class LoginReplyKind {
    Member,  // 104, 138, 139 and REST: a "90085" reply hands back the challenge
    Plain,   // 141, 142: no challenge; the offline rights are added
    Device,  // 140: the server's message as it stands, the challenge handed back
};

CString Utf8Text(const rapidjson::Value& value) {
    return CString(platform::FromUtf8(std::string(value.GetString(), value.GetStringLength())).c_str());
}

// Leaves out untouched when the key is missing or its value is not a string, so callers can preset
// a default. A number such as 7 without quotes counts as missing.
bool ReadText(const rapidjson::Value& object, const char* key, CString& out) {
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString())
        return false;
    out = Utf8Text(member->value);
    return true;
}

CString FailureText(const CString& code, const CString& message) {
    CString text;
    text.Format(L"登入失敗\n錯誤代碼為：%s\n錯誤訊息為：%s", code.GetString(), message.GetString());
    return text;
}

// Merges the reply's rights into the record: mids that the reply does not name keep their earlier
// value. An entry without a mid is skipped, while one without push is stored with an empty text.
void StoreAuthority(const rapidjson::Value& reply, RZB::_RZB& record) {
    const auto list = reply.FindMember("authority");
    if (list == reply.MemberEnd() || !list->value.IsArray())
        return;
    for (const rapidjson::Value& entry : list->value.GetArray()) {
        if (!entry.IsObject())
            continue;
        CString mid;
        CString push;
        if (!ReadText(entry, "mid", mid))
            continue;
        ReadText(entry, "push", push);
        // _wtoi gives 0 for a text that does not start with a number, so such an entry lands under
        // mid 0.
        record.authority[_wtoi(mid)] = push;
    }
}

// The configured value wins over the reply. With "5" configured and a list of 3 the result is 5;
// with "0" or nothing configured it is 3, provided the portfolio part carries its own success
// code.
int PortfolioCount(const rapidjson::Value& reply) {
    const CString configured = CParamCenter().GetString(kPortfolioCountParam);
    if (!configured.IsEmpty() && configured != L"0")
        return _wtoi(configured);
    const auto portfolio = reply.FindMember("portfolio");
    if (portfolio == reply.MemberEnd() || !portfolio->value.IsObject())
        return 0;
    CString code;
    const auto list = portfolio->value.FindMember("list");
    if (!ReadText(portfolio->value, "code", code) || code != kServiceResultSuccess ||
        list == portfolio->value.MemberEnd() || !list->value.IsArray())
        return 0;
    return static_cast<int>(list->value.Size());
}

// The steps that all member sign-in replies share.
bool ParseLoginReply(LoginReplyKind kind, const CStringA& reply, CString& error, CString& code,
                     CString* ktime, CString* kid) {
    // The device kind leaves the caller's text alone until the server sends a message; the other
    // kinds start from a general text that stays when the reply is unreadable or has no message.
    if (kind != LoginReplyKind::Device)
        error = L"登入失敗";
    rapidjson::Document document;
    const bool parsed =
        ParseJsonText(document, reply.GetString(), static_cast<std::size_t>(reply.GetLength()));
    if (!parsed || !document.IsObject())
        return false;
    // Emptied only once the reply is known to be a JSON object; before that the caller's value
    // stays, so callers pass in a fresh string.
    code.Empty();
    ReadText(document, "code", code);
    if (code != kServiceResultSuccess) {
        CString message;
        const bool hasMessage = ReadText(document, "message", message);
        if (kind == LoginReplyKind::Device) {
            if (hasMessage)
                error = message;
        } else if (hasMessage) {
            error = FailureText(code, message);
        }
        // A member reply hands the challenge back only with the challenge code, a device reply
        // with any code other than success, and a plain reply never does.
        if (kind != LoginReplyKind::Plain &&
            (kind == LoginReplyKind::Device || code == kServiceResultKeyChallenge)) {
            if (kid != nullptr)
                ReadText(document, "kid", *kid);
            if (ktime != nullptr)
                ReadText(document, "ktime", *ktime);
        }
        return false;
    }
    RZB::_RZB& record = *TheRecord();
    CString* const targets[] = {&record.mem, &record.token, &record.uid};
    const char* const names[] = {"mem", "token", "uid"};
    for (int index = 0; index < 3; ++index) {
        CString value;
        // These three are required: a reply with the success code but without one of them is still
        // a refusal, and its message, if there is one, becomes the error text.
        if (!ReadText(document, names[index], value)) {
            ReadText(document, "message", error);
            return false;
        }
        *targets[index] = value;
    }
    // Optional, unlike the three above: without it the record keeps its earlier value.
    ReadText(document, "vornel_token", record.vornel_token);
    StoreAuthority(document, record);
    record.portfolio_count = PortfolioCount(document);
    // Runs after StoreAuthority on purpose, so that mids 7 to 13 end up as "C" whatever the reply
    // said about them.
    if (kind != LoginReplyKind::Member) {
        for (int mid = 7; mid <= 13; ++mid)
            record.authority[mid] = L"C";
    }
    return true;
}

// A server's code for a log line: at most 16 characters, control
// characters shown as "?".
CString CodeForLog(const CString& code) {
    CString shown = code.Left(16);
    for (int i = 0; i < shown.GetLength(); ++i) {
        if (shown[i] < L' ' || shown[i] == 0x7F)
            shown.SetAt(i, L'?');
    }
    return shown;
}

void PostOutcome(HWND dialog, bool accepted, const CString& error) {
    if (dialog == nullptr)
        return;
    if (accepted) {
        // Carries no argument, because the accepted member data is already in the server record.
        PostMessageW(dialog, WM_MEMBER_LOGIN_DONE, 0, 0);
        return;
    }
    auto text = std::make_unique<CString>(error);
    if (PostMessageW(dialog, WM_MEMBER_LOGIN_FAILED, reinterpret_cast<WPARAM>(text.get()), 0))
        text.release();  // the dialog owns it now
}

}  // namespace

int MakeMemberLoginAttempts() {
    if (g_pKELTOTcpManager == nullptr)
        return kNoManagerAttempts;
    // The added 1 means that even an empty server list gives one attempt.
    return static_cast<int>(TheRecord()->kelto.GetSize()) * CRZBSocketManager::kMaxPasses + 1;
}

void CALLBACK MemberLoginRetryProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    const auto window = reinterpret_cast<HWND>(user);
    // A copy is taken at the start, so every attempt uses the same account; it serves as both uid
    // and acc.
    const CString account = TheRecord()->account;
    CString error;
    if (UseRestTransport()) {
        const bool accepted = HttpLogin(account, account, error);
        PostOutcome(window, accepted, error);
        return;
    }
    const int attempts = MakeMemberLoginAttempts();
    const DWORD start = GetTickCount();
    for (int attempt = 1;; ++attempt) {
        int code = 0;
        // Cleared for each attempt, so the posted text comes from the last one and not from an
        // earlier failure.
        error.Empty();
        if (TCPMemberAccountLogin(account, account, error, code) == 1) {
            PostOutcome(window, true, error);
            return;
        }
        if (code == 0)
            break;  // the member centre answered: no retry
        // Both limits are checked only after a failed attempt, so the first one is made in any
        // case and the last one may end past the time limit. With a limit of 7 the loop stops
        // after the seventh failure. The unsigned subtraction stays right when the tick count
        // wraps.
        if (GetTickCount() - start >= kMemberLoginTimeLimit || attempt >= attempts)
            break;
    }
    PostOutcome(window, false, error);
}

bool HttpLogin(const CString& account, const CString& secondAccount, CString& error) {
    CString base;
    std::string response;
    // Without a REST base nothing is sent and the response stays empty. It still goes through the
    // parser, which then refuses it and sets the general error text.
    if (GetRestBase(base)) {
        const SClientIdentity& identity = GetClientIdentity();
        const CString body = WriteJsonBody({{"type", L"SEC"},
                                            {"pid", identity.pid},
                                            {"app_key", identity.appKey},
                                            {"app_ver", identity.protocolVersion},
                                            {"platform", identity.platform},
                                            {"device", identity.device},
                                            {"hid", identity.hid},
                                            {"uid", account},
                                            {"acc", secondAccount},
                                            {"device_mode", L"Chrome"},
                                            {"app_ver_name", GetMemberVersionName()},
                                            {"conn_type", L"NET"},
                                            {"platform_os", identity.osName},
                                            {"gsn", L"00000000000000"},
                                            {"rsn", L"00000000000000"}});
        CString transferError;
        if (PostStageJson(base + L"/v2/login", body, response, transferError) != 0)
            WriteLog(L"HttpLogin: v2/login failed: " + transferError, LogError);
    }
    CString code;
    CString ktime;
    CString kid;
    // ktime and kid are taken only to satisfy the parser: a challenge over REST is not answered
    // and counts as a refusal.
    const bool accepted = ParseMemberLogin(CStringA(response.c_str(), static_cast<int>(response.size())),
                                           error, code, ktime, kid);
    // An empty response is not logged here, since a failed transfer has its own line above. Only
    // the shortened code is written, not the message or the body.
    if (!accepted && !response.empty()) {
        WriteLog(code.IsEmpty() ? CString(L"HttpLogin: v2/login refused: reply unreadable or incomplete")
                                : L"HttpLogin: v2/login refused: code " + CodeForLog(code),
                 LogError);
    }
    return accepted;
}

CString HashPassword(const CString& password) {
    std::string bytes = platform::ToAnsi(password.View());
    // Cuts the bytes at the first NUL, so the digest covers the password as a C string.
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    unsigned char digest[SHA512_DIGEST_LENGTH];
    SHA512(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    // Clears the ANSI copy once it is hashed; a plain memset before the string's end of life could
    // be optimised away.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return CString(platform::FromUtf8(Base64Encode(digest, sizeof(digest))).c_str());
}

bool ParseMemberLogin(const CStringA& reply, CString& error, CString& code, CString& ktime, CString& kid) {
    return ParseLoginReply(LoginReplyKind::Member, reply, error, code, &ktime, &kid);
}

// Takes code last, while ParseMemberLogin takes it before ktime and kid. All are CString
// references, so a mixed-up order would compile.
bool ParseDeviceLogin(const CStringA& reply, CString& error, CString& ktime, CString& kid, CString& code) {
    return ParseLoginReply(LoginReplyKind::Device, reply, error, code, &ktime, &kid);
}

bool ParseOtpLogin(const CStringA& reply, CString& error) {
    CString code;
    return ParseLoginReply(LoginReplyKind::Plain, reply, error, code, nullptr, nullptr);
}

bool ParseDeviceVerify(const CStringA& reply, CString& error) {
    CString code;
    return ParseLoginReply(LoginReplyKind::Plain, reply, error, code, nullptr, nullptr);
}

bool ParseOtpRequest(const CStringA& reply, CString& error) {
    error = L"發送失敗";
    rapidjson::Document document;
    const bool parsed =
        ParseJsonText(document, reply.GetString(), static_cast<std::size_t>(reply.GetLength()));
    if (!parsed || !document.IsObject())
        return false;
    CString code;
    // A readable object without a code text counts as sent, just like one with the success code.
    // The preset error text stays in place then, so only the result tells the outcome.
    if (!ReadText(document, "code", code) || code == kServiceResultSuccess)
        return true;
    CString message;
    if (ReadText(document, "message", message))
        error = FailureText(code, message);
    return false;
}
