/*
 * Builds the JSON bodies of the numbered member telegrams, exchanges them through the TCP manager
 * and hands the replies to the parsers. Exchange keeps the transport code apart from the code
 * inside the reply, and callers treat the two differently. 104, 139 and 140 store an accepted
 * reply, and their Skip counterparts replay it through the same parser when the transport says to
 * stop retrying or the reply holds a skip code. 138 and 141 repeat the body of 104 and 140 with
 * the answer to a challenge. The version name and IP address are shared by all threads under one
 * lock, and the version name is sent empty until it has been set.
 */
#include "startup/MemberTelegrams.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "core/centres/SingletonManager.h"
#include "core/crypto/Md5.h"
#include "core/log/Log_File.h"
#include "core/system/SharedConstants.h"
#include "net/KELTOTcpManager.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "startup/MemberCache.h"
#include "startup/MemberLogin.h"
#include "startup/RZB.h"
#include "startup/ServerRecord.h"
#include "startup/StageRequest.h"
#include "startup/UseTimeReport.h"

namespace {

using BodyMembers = std::vector<std::pair<std::string, CString>>;

constexpr const wchar_t* kNoServerNumber = L"00000000000000";
constexpr const wchar_t* kLoginFailedText = L"連線登入失敗，請稍後再試。";
constexpr const wchar_t* kOtpRequestFailedText = L"連線失敗，請稍後再試。";
constexpr const wchar_t* kConnType = L"WIFI";

// The process-wide texts that several telegrams send (any sign-in thread).
std::mutex g_textsLock;
CString g_versionName;
// The loopback address stands until RefreshIpAddress finds another one.
CString g_ipAddress = L"127.0.0.1";

// The longer device id, made of the hid and the product UUID. 104 and 138 send the plain hid
// instead, so the two must not be mixed within one telegram or its challenge answer.
CString MemberHid() {
    const SClientIdentity& identity = GetClientIdentity();
    return identity.hid + identity.productUuidNoDash;
}

void MemberLog(const CString& text, wchar_t mark) {
    // A missing log or one that is switched off drops the line silently.
    const auto log = CSingletonManager::Instance()->m_spLog;
    if (log && log->IsOn())
        log->Write(text, mark);
}

// The identity members that open most bodies, with the hid given.
BodyMembers IdentityMembers(const CString& hid) {
    const SClientIdentity& identity = GetClientIdentity();
    return {
        {"pid", identity.pid},           {"app_key", identity.appKey}, {"app_ver", identity.protocolVersion},
        {"platform", identity.platform}, {"device", identity.device},  {"hid", hid}};
}

// Adds at the end and keeps the order, so the order of the Append calls is the order of the
// members in the list. The second list is taken by value so that its strings can be moved.
void Append(BodyMembers& body, BodyMembers more) {
    body.insert(body.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Shared by 104 and 138, so the verify telegram repeats the fields of the login it follows. It
// reads the stored IP address, so RefreshIpAddress has to run first.
BodyMembers AccountLoginBody(const CString& account, const CString& secondAccount) {
    const SClientIdentity& identity = GetClientIdentity();
    BodyMembers body = IdentityMembers(identity.hid);
    Append(body, {{"type", L"SEC"},
                  {"uid", account},
                  {"acc", secondAccount},
                  {"platform_os", identity.memberOsName},
                  {"conn_type", kConnType},
                  {"device_mode", identity.computerName},
                  {"app_ver_name", GetMemberVersionName()},
                  {"name", L""},
                  {"first_name", L""},
                  {"last_name", L""},
                  {"sex", L""},
                  {"email", L""},
                  {"age", L""},
                  {"pic", L""},
                  {"gsn", kNoServerNumber},
                  {"rsn", kNoServerNumber},
                  {"ip", GetMemberIpAddress()}});
    return body;
}

// Shared by 140, which sends the mac member, and 141, which leaves it out. uid and hid both hold
// the longer device id here.
BodyMembers DeviceLoginBody(bool withMac) {
    const SClientIdentity& identity = GetClientIdentity();
    BodyMembers body = IdentityMembers(MemberHid());
    Append(body, {{"type", L"HW"},
                  {"uid", MemberHid()},
                  {"acc", L""},
                  {"platform_os", identity.memberOsName},
                  {"conn_type", kConnType},
                  {"device_mode", identity.computerName},
                  {"app_ver_name", GetMemberVersionName()},
                  {"name", L""},
                  {"first_name", L""},
                  {"last_name", L""},
                  {"sex", L""},
                  {"email", L""},
                  {"age", L""},
                  {"pic", L""},
                  {"gsn", kNoServerNumber},
                  {"rsn", L""},
                  {"ip", GetMemberIpAddress()}});
    if (withMac)
        body.emplace_back("mac", identity.hid);
    return body;
}

// hid must be the one that the body itself carries: the plain hid for 138, MemberHid() for 141.
void AddChallengeAnswer(BodyMembers& body, const CString& ktime, const CString& kid, const CString& hid) {
    Append(body, {{"ktime", ktime}, {"kid", kid}, {"ak", MakeKeyChallengeAnswer(kid, ktime, hid)}});
}

// One exchange with the member centre. True when answered; code is the
// transport code, reply the UTF-8 text when that code is 0.
bool Exchange(int api, int version, const CString& body, int& code, CStringA& reply) {
    SRZBTCPRequest request = MakeStageRequest(api, version, body);
    SRZBTCPReply answer;
    const bool answered = CRZBSocketManager::SendAndWait(g_pKELTOTcpManager, request, answer);
    code = answer.code;
    // On any other outcome reply keeps what the caller passed in, so callers look at the result
    // and at code before they read it.
    if (answered && answer.code == RZBTCP_ErrorCode_Success)
        reply = CStringA(platform::ToUtf8(answer.data.View()).c_str());
    return answered;
}

// The sign-in from the caches of an earlier accepted reply.
template <typename Parse>
bool SkipFromCache(const wchar_t* logText, const CString& inputs, const CString& name, Parse parse) {
    // Logged before the caches are looked at, so the line shows that the skip was tried, not that
    // it worked.
    MemberLog(logText, L'E');
    // The stored inputs are compared first, so that a reply kept for one account is not replayed
    // for another.
    if (!MatchMemberUserCache(inputs, name + L"u.ini"))
        return false;
    const CString cached = LoadMemberReplyCache(name + L".ini");
    if (cached.IsEmpty())
        return false;
    // The cached reply goes through the live parser, so it fills the server record just as a fresh
    // answer would.
    return parse(CStringA(platform::ToUtf8(cached.View()).c_str()));
}

// Writes the pair that SkipFromCache reads: for "104" the reply goes to "104.ini" and the inputs
// to "104u.ini". The name and the form of the inputs must be the same on both sides, or the cache
// never matches.
void KeepAccepted(const CStringA& reply, const CString& inputs, const CString& name) {
    SaveMemberReplyCache(CString(platform::FromUtf8(reply.GetString()).c_str()), name + L".ini");
    SaveMemberUserCache(inputs, name + L"u.ini");
}

// 104's and 139's cache inputs: the two texts joined by a separator that an
// account can not hold, so that ("ab","c") and ("a","bc") differ.
CString JoinInputs(const CString& first, const CString& second) {
    return first + L'\x1f' + second;
}

// The usage-time report of one period as telegram 127 sends it.
CString UseTimeBody(const CString& start, const CString& end) {
    const auto record = TheRecord();
    const SClientIdentity& identity = GetClientIdentity();
    // The version name is "<version>.<list version>": the report names the
    // version alone.
    CString versionName = GetMemberVersionName();
    const int suffix = versionName.ReverseFind(L'.');
    if (suffix > 0)
        versionName = versionName.Left(suffix);
    BodyMembers body = {{"mem", record->mem}, {"vornel_token", record->vornel_token}};
    Append(body, IdentityMembers(MemberHid()));
    Append(body, {{"platform_os", identity.memberOsName},
                  {"conn_type", kConnType},
                  {"device_mode", identity.computerName},
                  {"app_ver_name", versionName},
                  {"sdt", start},
                  {"edt", end},
                  {"ip", GetMemberIpAddress()},
                  {"mac", identity.hid},
                  {"ua", L""}});
    // pid .. hid sit after mem and vornel_token, as the report's layout has them.
    return WriteJsonBody(body);
}

// Chooses the platform and device texts by self_platform: 2 gives IOS and PHONE, 1 gives ANDROID
// and PHONE, and any other value gives WINDOWS and PC.
void PortfolioPlatform(CString& platform, CString& device) {
    switch (TheRecord()->self_platform) {
        case 2:
            platform = L"IOS";
            device = L"PHONE";
            break;
        case 1:
            platform = L"ANDROID";
            device = L"PHONE";
            break;
        default:
            platform = L"WINDOWS";
            device = L"PC";
            break;
    }
}

bool PortfolioExchange(int api, const CString& body, std::string& reply) {
    int code = 0;
    CStringA text;
    // Cleared first, so a failed exchange leaves an empty reply and not the text of an earlier
    // call.
    reply.clear();
    if (!Exchange(api, 6, body, code, text) || code != RZBTCP_ErrorCode_Success)
        return false;
    reply.assign(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    return true;
}

}  // namespace

void SetMemberVersionName(const CString& versionName) {
    std::lock_guard<std::mutex> hold(g_textsLock);
    g_versionName = versionName;
}

CString GetMemberVersionName() {
    std::lock_guard<std::mutex> hold(g_textsLock);
    return g_versionName;
}

void RefreshIpAddress() {
    char host[256] = {};
    // Starts from loopback again on each call, so a failed lookup replaces an address found
    // earlier.
    CString address = L"127.0.0.1";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // One byte is held back so that the name stays terminated. The list is freed only inside this
    // branch, because a failed getaddrinfo gives none to free.
    if (::gethostname(host, sizeof(host) - 1) == 0 && ::getaddrinfo(host, nullptr, &hints, &found) == 0) {
        if (found != nullptr && found->ai_addr != nullptr) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
            if (::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof(text)) != nullptr)
                address = CString(platform::FromUtf8(text).c_str());
        }
        ::freeaddrinfo(found);
    }
    // The lock is taken only for the store; holding it during the name lookup would block every
    // thread that reads the texts.
    std::lock_guard<std::mutex> hold(g_textsLock);
    g_ipAddress = address;
}

CString GetMemberIpAddress() {
    std::lock_guard<std::mutex> hold(g_textsLock);
    return g_ipAddress;
}

// The MD5 hex of the three texts joined by bars: kid "K1", ktime "1700" and hid "AB" hash
// "K1|1700|AB". kid comes before ktime here, while the verify calls take ktime first.
CString MakeKeyChallengeAnswer(const CString& kid, const CString& ktime, const CString& hid) {
    const std::string text = platform::ToUtf8((kid + L"|" + ktime + L"|" + hid).View());
    return CString(platform::FromUtf8(Md5Hex(text)).c_str());
}

// ---- 104 and 138 ----------------------------------------------------------------------

int TCPMemberAccountLogin(const CString& account, const CString& secondAccount, CString& error, int& code) {
    // Has to come before the body is built, because the body copies the stored address.
    RefreshIpAddress();
    CStringA reply;
    if (!Exchange(104, 8, WriteJsonBody(AccountLoginBody(account, secondAccount)), code, reply))
        return 0;
    // A transport failure leaves code set even after the cache was tried in vain, and the retry
    // loop goes on by that. A refusal inside the reply leaves the success code, which ends the
    // loop.
    if (code != RZBTCP_ErrorCode_Success) {
        if (code == RZBTCP_ErrorCode_StopRetryConnect && SkipMemberAccountLogin(account, secondAccount))
            return 1;
        return 0;
    }
    CString replyCode;
    CString ktime;
    CString kid;
    if (ParseMemberLogin(reply, error, replyCode, ktime, kid)) {
        // Only a reply to 104 itself is kept; one accepted through 138 is not cached.
        KeepAccepted(reply, JoinInputs(account, secondAccount), L"104");
        return 1;
    }
    // The challenge is answered at once within the same attempt, and the result of 138 becomes the
    // result of this call.
    if (replyCode == kServiceResultKeyChallenge)
        return TCPMemberAccountVerify(error, ktime, kid, account, secondAccount);
    // For reply codes that allow a skip, the login can still succeed from the cache although the
    // server refused it.
    if (IsSkipErrorCode(replyCode) && SkipMemberAccountLogin(account, secondAccount))
        return 1;
    return 0;
}

int TCPMemberAccountVerify(CString& error, const CString& ktime, const CString& kid, const CString& account,
                           const CString& secondAccount) {
    RefreshIpAddress();
    BodyMembers body = AccountLoginBody(account, secondAccount);
    AddChallengeAnswer(body, ktime, kid, GetClientIdentity().hid);
    int code = 0;
    CStringA reply;
    CString replyCode;
    CString ignoredTime;
    CString ignoredKid;
    // A further challenge in the answer to 138 is not followed, so there is at most one round.
    if (Exchange(138, 1, WriteJsonBody(body), code, reply) && code == RZBTCP_ErrorCode_Success &&
        ParseMemberLogin(reply, error, replyCode, ignoredTime, ignoredKid))
        return 1;
    // A text that the parser or the earlier 104 reply left is kept; the general one only fills an
    // empty error.
    if (error.IsEmpty())
        error = kLoginFailedText;
    return 0;
}

bool SkipMemberAccountLogin(const CString& account, const CString& secondAccount) {
    return SkipFromCache(L"略過104階段", JoinInputs(account, secondAccount), L"104",
                         [](const CStringA& reply) {
                             // These outputs are thrown away: the parse is run for its result and
                             // for the data it writes into the record.
                             CString error, code, ktime, kid;
                             return ParseMemberLogin(reply, error, code, ktime, kid);
                         });
}

// ---- 139 ----------------------------------------------------------------------------------

bool TCPMemberPasswordLogin(const CString& password, const CString& account, CString& error, int& code) {
    const SClientIdentity& identity = GetClientIdentity();
    BodyMembers body = {{"type", L"MOB"}};
    Append(body, IdentityMembers(MemberHid()));
    Append(body, {{"acc", account},
                  {"upw", HashPassword(password)},
                  {"grade", L"1"},
                  {"device_mode", identity.computerName},
                  {"app_ver_name", GetMemberVersionName()},
                  {"conn_type", kConnType},
                  {"platform_os", identity.memberOsName},
                  {"gsn", kNoServerNumber}});
    CStringA reply;
    bool accepted = false;
    if (Exchange(139, 4, WriteJsonBody(body), code, reply)) {
        if (code == RZBTCP_ErrorCode_Success) {
            CString replyCode, ktime, kid;
            accepted = ParseMemberLogin(reply, error, replyCode, ktime, kid);
            // The inputs are joined as account, then password, and SkipMemberPasswordLogin must
            // use the same order for the stored pair to match.
            if (accepted)
                KeepAccepted(reply, JoinInputs(account, password), L"139");
            else
                accepted = IsSkipErrorCode(replyCode) && SkipMemberPasswordLogin(account, password);
        } else if (code == RZBTCP_ErrorCode_StopRetryConnect) {
            accepted = SkipMemberPasswordLogin(account, password);
        }
    }
    // Covers an unanswered exchange and a failed cache skip, which set no text of their own.
    if (!accepted && error.IsEmpty())
        error = kLoginFailedText;
    return accepted;
}

// Takes the account first, the reverse of TCPMemberPasswordLogin; a swapped call would compile but
// not match the cache.
bool SkipMemberPasswordLogin(const CString& account, const CString& password) {
    return SkipFromCache(L"略過139階段", JoinInputs(account, password), L"139", [](const CStringA& reply) {
        CString error, code, ktime, kid;
        return ParseMemberLogin(reply, error, code, ktime, kid);
    });
}

// ---- 102 and 142 --------------------------------------------------------------------------

bool TCPMemberRequestOtp(const CString& mobile, CString& error) {
    // 102 only asks for the code, so it needs neither the IP address nor a cache, and an accepted
    // reply leaves the server record unchanged.
    BodyMembers body = IdentityMembers(MemberHid());
    Append(body, {{"mobile", mobile}, {"platform_os", GetClientIdentity().memberOsName}});
    int code = 0;
    CStringA reply;
    if (Exchange(102, 2, WriteJsonBody(body), code, reply) && code == RZBTCP_ErrorCode_Success &&
        ParseOtpRequest(reply, error))
        return true;
    if (code != RZBTCP_ErrorCode_Success || error.IsEmpty())
        error = kOtpRequestFailedText;  // no answer: a network failure, not a refusal
    return false;
}

bool TCPMemberOtpLogin(const CString& mobile, const CString& otp, CString& error) {
    RefreshIpAddress();
    const SClientIdentity& identity = GetClientIdentity();
    BodyMembers body = IdentityMembers(MemberHid());
    Append(body, {{"type", L"MOB"},
                  {"uid", mobile},
                  {"platform_os", identity.memberOsName},
                  {"conn_type", kConnType},
                  {"device_mode", identity.computerName},
                  {"app_ver_name", GetMemberVersionName()},
                  {"otp", otp},
                  {"name", L""},
                  {"gsn", kNoServerNumber},
                  {"rsn", L""},
                  {"ip", GetMemberIpAddress()},
                  {"mac", identity.hid},
                  {"ua", L""}});
    int code = 0;
    CStringA reply;
    // The comma expression sets the general text and still yields false. It is reached when the
    // parser leaves error empty, as with a success reply that lacks the token and has an empty
    // message. There is no cache for 142, since a one-time code can not be replayed.
    if (Exchange(142, 2, WriteJsonBody(body), code, reply) && code == RZBTCP_ErrorCode_Success)
        return ParseOtpLogin(reply, error) || (error.IsEmpty() && (error = kLoginFailedText, false));
    error = kLoginFailedText;  // no answer: a network failure, not a wrong code
    return false;
}

// ---- 140 and 141 --------------------------------------------------------------------------

bool TCPMemberDeviceLogin(CString& error, CString& ktime, CString& kid, CString& memberHid, int& code) {
    RefreshIpAddress();
    // Filled before the exchange, so the caller has the device id even when 140 fails;
    // SignInThisDevice needs it to go on to 141.
    memberHid = MemberHid();
    CStringA reply;
    bool accepted = false;
    if (Exchange(140, 2, WriteJsonBody(DeviceLoginBody(true)), code, reply)) {
        if (code == RZBTCP_ErrorCode_Success) {
            CString replyCode;
            // On a refusal the parser fills ktime and kid. This call does not answer the challenge
            // itself but leaves that to the caller, unlike 104.
            accepted = ParseDeviceLogin(reply, error, ktime, kid, replyCode);
            if (accepted)
                KeepAccepted(reply, memberHid, L"140");
            else
                accepted = IsSkipErrorCode(replyCode) && SkipMemberDeviceLogin(memberHid);
        } else if (code == RZBTCP_ErrorCode_StopRetryConnect) {
            accepted = SkipMemberDeviceLogin(memberHid);
        }
    }
    // Each failure ends with the same text, whatever the server said. The caller tells a challenge
    // from a plain failure by kid and ktime, not by the text.
    if (!accepted)
        error = kLoginFailedText;
    return accepted;
}

// The device id alone is the cache input, as no account is typed for this sign-in.
bool SkipMemberDeviceLogin(const CString& memberHid) {
    return SkipFromCache(L"略過140階段", memberHid, L"140", [](const CStringA& reply) {
        CString error, ktime, kid, code;
        return ParseDeviceLogin(reply, error, ktime, kid, code);
    });
}

// Answers the challenge of 140 with the ktime and kid from that reply. An accepted reply fills the
// record but is not cached, so a later skip of 140 replays only a reply to 140 itself.
bool TCPMemberDeviceVerify(CString& error, const CString& ktime, const CString& kid) {
    RefreshIpAddress();
    BodyMembers body = DeviceLoginBody(false);
    AddChallengeAnswer(body, ktime, kid, MemberHid());
    int code = 0;
    CStringA reply;
    if (Exchange(141, 2, WriteJsonBody(body), code, reply) && code == RZBTCP_ErrorCode_Success &&
        ParseDeviceVerify(reply, error))
        return true;
    if (error.IsEmpty())
        error = kLoginFailedText;
    return false;
}

// ---- 127 ----------------------------------------------------------------------------------

int TCPMemberUseTimeLog(const CString& start, const CString& end, const CString& preparedBody,
                        CString* keptBody) {
    // With a prepared body start and end are ignored, because the kept report already names its
    // period; only the token is put in again. Copying into body first lets the caller pass the
    // same string as preparedBody and keptBody.
    const CString body = preparedBody.IsEmpty() ? UseTimeBody(start, end) : WithUseTimeToken(preparedBody);
    int code = 0;
    CStringA reply;
    if (Exchange(127, 2, body, code, reply) && code == RZBTCP_ErrorCode_Success &&
        ParseUseTimeResult(std::string(reply.GetString(), static_cast<std::size_t>(reply.GetLength())))) {
        // An emptied string tells the caller that nothing is left to send again.
        if (keptBody != nullptr)
            keptBody->Empty();
        return 1;
    }
    // Any failure, be it the transport or the result in the reply, hands back the report without
    // its token, ready to be the preparedBody of a later call.
    if (keptBody != nullptr)
        *keptBody = WithoutUseTimeToken(body);
    return 0;
}

// ---- 105 and 106 --------------------------------------------------------------------------

bool TCPMemberGetPortfolio(const CString& gsn, std::string& reply) {
    CString platform;
    CString device;
    // The platform and device come from self_platform and not from the client identity, so a
    // Windows client can ask for the portfolio of a phone platform.
    PortfolioPlatform(platform, device);
    const SClientIdentity& identity = GetClientIdentity();
    const auto record = TheRecord();
    return PortfolioExchange(105,
                             WriteJsonBody({{"pid", identity.pid},
                                            {"platform", platform},
                                            {"device", device},
                                            {"hid", MemberHid()},
                                            {"vornel_token", record->vornel_token},
                                            {"mem", record->mem},
                                            {"gsn", gsn},
                                            {"app_key", identity.appKey},
                                            {"app_ver", identity.protocolVersion},
                                            {"platform_os", identity.memberOsName},
                                            {"device_mode", identity.computerName}}),
                             reply);
}

bool TCPMemberSetPortfolio(const CString& bodyTail, std::string& reply) {
    CString platform;
    CString device;
    PortfolioPlatform(platform, device);
    const SClientIdentity& identity = GetClientIdentity();
    CString head = WriteJsonBody({{"pid", identity.pid},
                                  {"platform", platform},
                                  {"device", device},
                                  {"hid", MemberHid()},
                                  {"mem", TheRecord()->mem},
                                  {"app_key", identity.appKey}});
    // Opens the object again so that the caller's tail can continue it: a head ending in
    // "app_key":"K"} loses its brace and takes a tail such as ,"list":[]}. The tail must bring the
    // leading comma and the closing brace. TrimRight takes off every trailing brace, but the quote
    // after the last value stops it, so app_key or another text member has to stay last.
    head.TrimRight(L'}');
    return PortfolioExchange(106, head + bodyTail, reply);
}
