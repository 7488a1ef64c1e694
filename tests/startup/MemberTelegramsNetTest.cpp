// The member-centre telegrams against the simulator's member centre: the
// password, SMS-code, account and device sign-ins, the key challenge, the
// no-retry mode that signs in from the cache of the same member only, the
// usage-time report and the portfolio; and that no password, code or token
// reaches a file or the log.

#include "startup/MemberTelegrams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "net/KELTOTcpManager.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "startup/MemberCenterWork.h"
#include "startup/MemberLogin.h"
#include "startup/ServerConnections.h"
#include "support/EncodedText.h"
#include "support/FastTimings.h"
#include "support/HeadlessTest.h"
#include "support/ScopedFileLog.h"
#include "support/SimProcess.h"
#include "support/StageNetFixture.h"

namespace {

using testsupport::Utf16Le;

// The simulator's member as wide text.
constexpr const wchar_t* kAccountW = L"A123456789";
// These have to agree with the simulator's own kSim constants, because the sign-ins are checked
// against its member and some results are compared with those constants.
constexpr const wchar_t* kPasswordW = L"Secret#Pw12";
constexpr const wchar_t* kMobileW = L"0912345678";

using testsupport::FastTimings;

// Gives a marker for a key that is absent or not text. An empty object from MemberBody therefore
// fails a comparison with a readable value instead of throwing.
std::string StrOrNone(const boost::json::object& object, const char* key) {
    const auto* value = object.if_contains(key);
    return value != nullptr && value->is_string() ? std::string(value->as_string()) : std::string("<none>");
}

// The signed-in member forgotten; the managers stay.
void ForgetMember() {
    // The whole record is replaced, including the kelto list that UseMemberCentre filled. The
    // manager hangs on a global pointer outside the record and keeps its connection.
    StartupState::Record() = RZB::_RZB{};
}

// Fixture for the telegrams: the stage fixture supplies the simulator and the folder, and this one
// adds a member-centre manager. Tests mark the simulator's event log before a call and afterwards
// read the frames it received from that mark on.
class MemberTelegramsNetTest : public StageNetFixture {
protected:
    void SetUp() override {
        StageNetFixture::SetUp();
        UseMemberCentre(Sim().MemberTlsPort());
    }
    void TearDown() override {
        // The manager goes before the base fixture takes down what it was connected to.
        DeleteServerManagers();
        StageNetFixture::TearDown();
    }
    // A member-centre manager over one port, made the process's.
    static void UseMemberCentre(int port) {
        // The manager before is deleted first, since the global pointer holds one at a time and is
        // overwritten below.
        DeleteServerManagers();
        auto* manager = new CKELTOTcpManager({{L"127.0.0.1", port, 0}}, true, L"ZEP", L"com.vornel.qxzep",
                                             L"6", L"WINDOWS", L"001A2B3C4D5E4C4C45440037", L"Windows 10");
        manager->SetTimings(FastTimings());
        manager->Start();
        g_pKELTOTcpManager = manager;
        // The record's server list is brought in line with the manager, so both name the same
        // port.
        StartupState::Record().kelto.RemoveAll();
        StartupState::Record().kelto.Add(RZB::_ip_port{L"127.0.0.1", port, 0, 0});
    }
    // Until the manager is in no-retry mode (every server refused three passes).
    static void GoOffline() {
        // Nothing listens on the closed port, so each connection attempt is refused and the
        // manager runs through its passes quickly.
        UseMemberCentre(Sim().ClosedPort());
        // The request's content does not matter here. It is sent to read the manager's state from
        // the reply code.
        SRZBTCPRequest request;
        request.api = 9001;
        request.ver = 1;
        request.data = L"{}";
        SRZBTCPReply reply;
        // Sends until the manager reports that it has stopped retrying. The bound of 200 ends the
        // loop if that mode is never reached, and the assertion below then reports it.
        for (int i = 0; i < 200 && reply.code != RZBTCP_ErrorCode_StopRetryConnect; ++i)
            CRZBSocketManager::SendAndWait(g_pKELTOTcpManager, request, reply);
        ASSERT_EQ(reply.code, RZBTCP_ErrorCode_StopRetryConnect);
    }
    boost::json::object MemberBody(int api, long long mark) {
        // Waits for the frame instead of looking once, since the simulator's event may arrive a
        // little after the call has returned. Without a frame the body is an empty object.
        const auto frame =
            Sim().WaitEvent(R"({"type":"frame","server":"member","api":)" + std::to_string(api) + "}", mark);
        if (!frame.has_value())
            return {};
        return boost::json::parse(frame->at("text").as_string()).as_object();
    }
    std::string LastOtp() {
        const auto reply =
            Sim().Command(std::string(R"({"cmd":"member_otp","mobile":")") + kSimMemberMobile + "\"}");
        const auto* code = reply.if_contains("code");
        return code != nullptr && code->is_string() ? std::string(code->as_string()) : std::string();
    }
};

TEST_F(MemberTelegramsNetTest, PasswordSignIn) {
    struct Case {
        const wchar_t* account;
        const wchar_t* password;
        bool accepted;
        const char* error;
    };
    // The second account has a password with Chinese characters, which passes only if the digest
    // is made from the bytes the server expects. The third case differs from the first in letter
    // case alone.
    const Case cases[] = {
        {kAccountW, kPasswordW, true, ""},
        {L"B223344556", L"密碼測試99", true, ""},
        {kAccountW, L"secret#pw12", false, "登入失敗\n錯誤代碼為：80101\n錯誤訊息為：帳號或密碼錯誤"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Utf8(test.account) + " " + Utf8(test.password));
        ForgetMember();
        const long long mark = Sim().Mark();
        CString error;
        // Set to a value that the call has to overwrite, so the 0 expected below is known to come
        // from the call.
        int code = -1;
        EXPECT_EQ(TCPMemberPasswordLogin(test.password, test.account, error, code), test.accepted);
        // The code tells how the exchange went, not what the server decided: it is 0 for the
        // refused password as well.
        EXPECT_EQ(code, 0);
        if (!test.accepted) {
            EXPECT_EQ(Utf8(error), test.error);
        }
        EXPECT_EQ(StartupState::Record().token.IsEmpty(), !test.accepted);
        const boost::json::object body = MemberBody(139, mark);
        EXPECT_EQ(StrOrNone(body, "type"), "MOB");
        EXPECT_EQ(StrOrNone(body, "acc"), Utf8(test.account));
        // The password goes out as its digest, not as typed.
        EXPECT_EQ(StrOrNone(body, "upw"), Utf8(HashPassword(test.password)));
        EXPECT_EQ(StrOrNone(body, "hid"),
                  "001A2B3C4D5E4C4C454400374A108031B2C04F4E4C32");  // hid + product UUID without "-"
        EXPECT_EQ(StrOrNone(body, "gsn"), "00000000000000");
    }
    // Both halves of the cache are there: the sealed reply and the digest of the inputs it belongs
    // to.
    EXPECT_TRUE(Folder().Exists("USER/SET/139.ini"));
    EXPECT_TRUE(Folder().Exists("USER/SET/139u.ini"));
}

TEST_F(MemberTelegramsNetTest, ChallengeAfterPasswordSignInIsAPlainFailure) {
    // Makes the simulator answer the password sign-in with the code of a key challenge. The
    // account and device sign-ins have answers to that, 138 and 141; the password sign-in has to
    // send neither.
    Command(R"({"cmd":"member","api":139,"code":"90085"})");
    const long long mark = Sim().Mark();
    CString error;
    int code = -1;
    EXPECT_FALSE(TCPMemberPasswordLogin(kPasswordW, kAccountW, error, code));
    EXPECT_EQ(Utf8(error), "登入失敗\n錯誤代碼為：90085\n錯誤訊息為：simulated code 90085");
    EXPECT_TRUE(Sim().Events(R"({"type":"frame","server":"member","api":138})", mark).empty());
    EXPECT_TRUE(Sim().Events(R"({"type":"frame","server":"member","api":141})", mark).empty());
}

TEST_F(MemberTelegramsNetTest, AccountSignInAnswersTheKeyChallenge) {
    Command(R"({"cmd":"member","challenge":true})");
    const long long mark = Sim().Mark();
    CString error;
    int code = -1;
    // The account sign-in deals with the challenge inside the call: 104 is answered with kid and
    // ktime, 138 goes out with the key answer, and the result is 1 as for a plain sign-in.
    ASSERT_EQ(TCPMemberAccountLogin(kAccountW, kAccountW, error, code), 1) << Utf8(error);
    EXPECT_FALSE(StartupState::Record().token.IsEmpty());
    const auto challenge = Sim().WaitEvent(R"({"type":"reply","server":"member","api":104})", mark);
    ASSERT_TRUE(challenge.has_value());
    const auto challengeJson = boost::json::parse(challenge->at("text").as_string()).as_object();
    const boost::json::object answer = MemberBody(138, mark);
    // kid and ktime go back exactly as the server gave them, since they tell it which challenge is
    // being answered.
    EXPECT_EQ(StrOrNone(answer, "kid"), StrOrNone(challengeJson, "kid"));
    EXPECT_EQ(StrOrNone(answer, "ktime"), StrOrNone(challengeJson, "ktime"));
    // The key answer is an MD5 in hex, hence 32 characters.
    EXPECT_EQ(StrOrNone(answer, "ak").size(), 32u);
    EXPECT_EQ(StrOrNone(answer, "acc"), kSimMemberAccount);
    EXPECT_EQ(StrOrNone(answer, "type"), "SEC");
    // A challenge answer is not cached: only what 104 itself granted would be.
    EXPECT_FALSE(Folder().Exists("USER/SET/104.ini"));
}

TEST_F(MemberTelegramsNetTest, DeviceSignInHandsTheChallengeToTheCaller) {
    Command(R"({"cmd":"member","challenge":true})");
    CString error, ktime, kid, memberHid;
    int code = -1;
    // False here does not have to mean refused. The filled kid and ktime tell the caller that a
    // challenge waits, and the caller answers it with TCPMemberDeviceVerify.
    EXPECT_FALSE(TCPMemberDeviceLogin(error, ktime, kid, memberHid, code));
    EXPECT_EQ(Utf8(error), "連線登入失敗，請稍後再試。");
    ASSERT_FALSE(kid.IsEmpty());
    ASSERT_FALSE(ktime.IsEmpty());
    EXPECT_EQ(Utf8(memberHid), "001A2B3C4D5E4C4C454400374A108031B2C04F4E4C32");

    EXPECT_FALSE(TCPMemberDeviceVerify(error, ktime, kid + L"0"));  // a kid the server never gave
    // A new challenge is fetched after the wrong answer, and its kid and ktime replace the ones
    // used before.
    EXPECT_FALSE(TCPMemberDeviceLogin(error, ktime, kid, memberHid, code));
    error.Empty();
    ASSERT_TRUE(TCPMemberDeviceVerify(error, ktime, kid)) << Utf8(error);
    // The last of the rights 7 to 13, which the reply parser adds itself for this kind of sign-in
    // too.
    EXPECT_EQ(StartupState::Record().authority.at(13), L"C");
}

TEST_F(MemberTelegramsNetTest, SmsCodeSignIn) {
    CString error;
    EXPECT_FALSE(TCPMemberRequestOtp(L"0999999999", error));
    EXPECT_EQ(Utf8(error), "登入失敗\n錯誤代碼為：80004\n錯誤訊息為：門號未註冊");
    ASSERT_TRUE(TCPMemberRequestOtp(kMobileW, error)) << Utf8(error);
    const std::string otp = LastOtp();
    ASSERT_EQ(otp.size(), 6u);
    const CString otpW(platform::FromUtf8(otp).c_str());
    // The wrong code must differ from the real one, so 111111 is used in the rare case that the
    // code sent is 000000.
    const CString wrong = otp == "000000" ? CString(L"111111") : CString(L"000000");
    EXPECT_FALSE(TCPMemberOtpLogin(kMobileW, wrong, error));
    EXPECT_EQ(Utf8(error), "登入失敗\n錯誤代碼為：80003\n錯誤訊息為：驗證碼錯誤");
    // The same code is accepted after the wrong try, so a failed attempt does not use it up.
    ASSERT_TRUE(TCPMemberOtpLogin(kMobileW, otpW, error)) << Utf8(error);
    EXPECT_FALSE(StartupState::Record().token.IsEmpty());
}

TEST_F(MemberTelegramsNetTest, NetworkFailureIsNotAWrongCode) {
    CString error;
    ASSERT_TRUE(TCPMemberRequestOtp(kMobileW, error));
    // The connection is closed when the sign-in arrives, so no reply comes. The user must be told
    // of the connection and not that the code was wrong.
    ASSERT_GE(Sim().AddFault(R"({"kind":"close","server":"member","api":142})"), 0);
    EXPECT_FALSE(TCPMemberOtpLogin(kMobileW, CString(platform::FromUtf8(LastOtp()).c_str()), error));
    EXPECT_EQ(Utf8(error), "連線登入失敗，請稍後再試。");
    ASSERT_GE(Sim().AddFault(R"({"kind":"close","server":"member","api":102})"), 0);
    EXPECT_FALSE(TCPMemberRequestOtp(kMobileW, error));
    // The request for a code has a connection text of its own, without the word for signing in.
    EXPECT_EQ(Utf8(error), "連線失敗，請稍後再試。");
}

TEST_F(MemberTelegramsNetTest, NoRetryModeSignsInFromTheSameMembersCacheOnly) {
    CString error;
    int code = -1;
    // Two sign-ins while the server can be reached fill the caches of 139 and 104, which the
    // offline part below depends on.
    ASSERT_TRUE(TCPMemberPasswordLogin(kPasswordW, kAccountW, error, code));
    const CString grantedToken = StartupState::Record().token;
    ASSERT_EQ(TCPMemberAccountLogin(kAccountW, kAccountW, error, code), 1);
    GoOffline();

    ForgetMember();
    EXPECT_TRUE(TCPMemberPasswordLogin(kPasswordW, kAccountW, error, code));
    // The call succeeds and still hands back the no-retry code, which is how a caller can tell a
    // cached sign-in from a live one.
    EXPECT_EQ(code, RZBTCP_ErrorCode_StopRetryConnect);
    EXPECT_EQ(StartupState::Record().mem, L"M0001");
    // The later account sign-in was cached under its own name, so the password sign-in gives back
    // the token from its own reply.
    EXPECT_EQ(StartupState::Record().token, grantedToken);  // what 139 granted

    struct Case {
        const wchar_t* account;
        const wchar_t* password;
    };
    // One wrong half at a time: the right account with a password one character short, then
    // another account with the right password. Neither may open the cache.
    for (const Case& test : {Case{kAccountW, L"Secret#Pw1"}, Case{L"B223344556", kPasswordW}}) {
        ForgetMember();
        error.Empty();
        EXPECT_FALSE(TCPMemberPasswordLogin(test.password, test.account, error, code));
        EXPECT_EQ(Utf8(error), "連線登入失敗，請稍後再試。");
        EXPECT_TRUE(StartupState::Record().token.IsEmpty());
    }
    // The account sign-in has its own cache: the member who signed in before gets 1, another
    // account gets 0.
    EXPECT_EQ(TCPMemberAccountLogin(kAccountW, kAccountW, error, code), 1);
    EXPECT_EQ(TCPMemberAccountLogin(L"B223344556", L"B223344556", error, code), 0);
    EXPECT_EQ(code, RZBTCP_ErrorCode_StopRetryConnect);
}

TEST_F(MemberTelegramsNetTest, SkipCodeUsesTheCacheOfTheSameDevice) {
    CString error, ktime, kid, memberHid;
    int code = -1;
    ASSERT_TRUE(TCPMemberDeviceLogin(error, ktime, kid, memberHid, code)) << Utf8(error);
    const CString token = StartupState::Record().token;
    // The server can be reached and answers the device sign-in with 80001, which makes the client
    // turn to its cache.
    Command(R"({"cmd":"member","api":140,"code":"80001"})");
    // With the record emptied, the token compared below can come only from the cached reply.
    ForgetMember();
    ASSERT_TRUE(TCPMemberDeviceLogin(error, ktime, kid, memberHid, code));
    EXPECT_EQ(StartupState::Record().token, token);
    // The digest of the inputs is replaced by one that does not fit this device. The sealed reply
    // is still in place, but without a match it must not be used.
    Folder().WriteFile("USER/SET/140u.ini", "pbkdf2-sha256:AAAA$AAAA");
    EXPECT_FALSE(TCPMemberDeviceLogin(error, ktime, kid, memberHid, code));
}

TEST_F(MemberTelegramsNetTest, UsageTimeReportKeepsNoToken) {
    StartupState::Record().mem = L"M0001";
    StartupState::Record().vornel_token = L"VT-secret-77";
    const long long mark = Sim().Mark();
    CString kept;
    // Returns 1 when the report got through, and then leaves nothing to keep.
    EXPECT_EQ(TCPMemberUseTimeLog(L"2026-12-14 09:00:00", L"2026-12-14 10:00:00", CString(), &kept), 1);
    EXPECT_TRUE(kept.IsEmpty());
    const boost::json::object body = MemberBody(127, mark);
    EXPECT_EQ(StrOrNone(body, "vornel_token"), "VT-secret-77");
    EXPECT_EQ(StrOrNone(body, "sdt"), "2026-12-14 09:00:00");

    ASSERT_GE(Sim().AddFault(R"({"kind":"close","server":"member","api":127})"), 0);
    const long long closed = Sim().Mark();
    // A report that fails gives 0 and hands its body back, so that the caller can send it later.
    EXPECT_EQ(TCPMemberUseTimeLog(L"2026-12-14 11:00:00", L"2026-12-14 12:00:00", CString(), &kept), 0);
    // The manager must have connected again before the body is sent once more, or the resend could
    // meet the closed connection.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"handshake","server":"member","ok":true})", closed).has_value());
    EXPECT_NE(Utf8(kept).find("\"edt\":\"2026-12-14 12:00:00\""), std::string::npos);
    // The body is meant to be kept, so the token is taken out of it. The times have to stay,
    // because they cannot be known later.
    EXPECT_EQ(Utf8(kept).find("VT-secret-77"), std::string::npos);
    // The kept body goes again with its own times and the member's token back.
    const long long resend = Sim().Mark();
    // With a kept body the two times are left empty: they are taken from the body, and the token
    // is put in from the record.
    EXPECT_EQ(TCPMemberUseTimeLog(CString(), CString(), kept), 1);
    EXPECT_EQ(StrOrNone(MemberBody(127, resend), "edt"), "2026-12-14 12:00:00");
    EXPECT_EQ(StrOrNone(MemberBody(127, resend), "vornel_token"), "VT-secret-77");
}

TEST_F(MemberTelegramsNetTest, UsageTimeReportNamesTheVersionWithoutItsListVersion) {
    StartupState::Record().mem = L"M0001";
    StartupState::Record().vornel_token = L"VT-77";
    struct Case {
        const wchar_t* versionName;  // as the start-up names the program
        const char* sent;
    };
    // The part after the last dot is cut off: 1.0.0.20261214000001 becomes 1.0.0, and so does
    // 1.0.0. with nothing behind its last dot. An empty name stays empty.
    const Case cases[] = {
        {L"1.0.0.20261214000001", "1.0.0"},
        {L"1.0.0.", "1.0.0"},  // no list version arrived
        {L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        SetMemberVersionName(c.versionName);
        const long long mark = Sim().Mark();
        CString kept;
        EXPECT_EQ(TCPMemberUseTimeLog(L"2026-12-14 09:00:00", L"2026-12-14 10:00:00", CString(), &kept), 1);
        EXPECT_EQ(StrOrNone(MemberBody(127, mark), "app_ver_name"), c.sent);
    }
    // The version name is global, so it is cleared for the tests that follow.
    SetMemberVersionName(CString());
}

TEST_F(MemberTelegramsNetTest, Portfolio) {
    // With 2 here the telegram names the platform IOS and the device PHONE, as checked below.
    StartupState::Record().self_platform = 2;
    StartupState::Record().mem = L"M0001";
    const long long mark = Sim().Mark();
    std::string reply;
    // The first argument is the tail of a JSON object: it starts with a comma and brings the
    // closing brace. The call puts its own fields in front, so text without either one would not
    // give a readable body.
    ASSERT_TRUE(TCPMemberSetPortfolio(L",\"data\":\"2330,2317\"}", reply));
    const boost::json::object written = MemberBody(106, mark);
    EXPECT_EQ(StrOrNone(written, "platform"), "IOS");
    EXPECT_EQ(StrOrNone(written, "device"), "PHONE");
    EXPECT_EQ(StrOrNone(written, "data"), "2330,2317");
    ASSERT_TRUE(TCPMemberGetPortfolio(L"G1", reply));
    EXPECT_EQ(StrOrNone(boost::json::parse(reply).as_object(), "data"), "2330,2317");
    EXPECT_EQ(StrOrNone(MemberBody(105, mark), "gsn"), "G1");

    ASSERT_GE(Sim().AddFault(R"({"kind":"close","server":"member","api":105})"), 0);
    EXPECT_FALSE(TCPMemberGetPortfolio(L"G1", reply));
    // The reply still held the earlier portfolio, so a failed call has to empty it. A caller could
    // otherwise take old data for new.
    EXPECT_TRUE(reply.empty());
}

// The sign-in of the stored account, reported to a window.
class MemberLoginRetryNetTest : public MemberTelegramsNetTest {
protected:
    void SetUp() override {
        MemberTelegramsNetTest::SetUp();
        // The sign-in reports by posting a message, so it needs a real window as the target.
        m_hwnd = m_window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
        ASSERT_NE(m_hwnd, nullptr);
    }
    // Runs the sign-in as its timer would, then takes the message it posted:
    // the message number and, for a failure, the text it carried.
    std::pair<UINT, std::string> SignIn(const wchar_t* account) {
        // The procedure takes the account from the server record, and just the window handle is
        // passed in as a parameter.
        StartupState::Record().account = account;
        MemberLoginRetryProc(1, 0, reinterpret_cast<DWORD_PTR>(m_hwnd), 0, 0);
        MSG message{};
        // The procedure runs inside this call, so its message is already queued and no wait is
        // needed. The filter is a range, which relies on the failed message having a number no
        // higher than the done one.
        if (!PeekMessageW(&message, m_hwnd, WM_MEMBER_LOGIN_FAILED, WM_MEMBER_LOGIN_DONE, PM_REMOVE))
            return {0, ""};
        // The posted text was allocated by the sender and belongs to whoever takes the message, so
        // it is freed here. A message without a text gives an empty string.
        std::unique_ptr<CString> text(reinterpret_cast<CString*>(message.wParam));
        return {message.message, text ? Utf8(*text) : std::string()};
    }
    // Declared before the window, which is given its address: members are built in this order and
    // destroyed in reverse, so the log outlives the window.
    testsupport::MessageLog m_log;
    testsupport::TestWindow m_window{"login", &m_log};
    HWND m_hwnd = nullptr;
};

TEST_F(MemberLoginRetryNetTest, TelegramSignInReportsTheOutcome) {
    EXPECT_EQ(SignIn(kAccountW), std::make_pair(WM_MEMBER_LOGIN_DONE, std::string()));
    EXPECT_EQ(StartupState::Record().mem, L"M0001");

    // An answer from the server ends the loop at once.
    const long long mark = Sim().Mark();
    EXPECT_EQ(SignIn(L"Z999"),
              std::make_pair(WM_MEMBER_LOGIN_FAILED,
                             std::string("登入失敗\n錯誤代碼為：80002\n錯誤訊息為：帳號不存在")));
    // One frame in all: a refusal is a final answer, and trying again is kept for failures of the
    // connection.
    EXPECT_EQ(Sim().Events(R"({"type":"frame","server":"member","api":104})", mark).size(), 1u);
}

TEST_F(MemberLoginRetryNetTest, DeeplyNestedReplyIsAPlainFailure) {
    // The reply is nested 150000 levels deep, far beyond a normal one. It has to end as an
    // unreadable reply and must not exhaust the stack.
    ASSERT_GE(Sim().AddFault(R"({"kind":"reply","server":"member","api":104,"nest":150000})"), 0);
    EXPECT_EQ(SignIn(kAccountW), std::make_pair(WM_MEMBER_LOGIN_FAILED, std::string("登入失敗")));
    EXPECT_TRUE(StartupState::Record().mem.IsEmpty());
}

TEST_F(MemberLoginRetryNetTest, TransportFailuresAreRetriedThenReportedEmpty) {
    // The fault holds for one request, so the first attempt loses its connection and a later one
    // signs in.
    ASSERT_GE(Sim().AddFault(R"({"kind":"close","server":"member","api":104,"times":1})"), 0);
    EXPECT_EQ(SignIn(kAccountW), std::make_pair(WM_MEMBER_LOGIN_DONE, std::string()));

    DeleteServerManagers();
    EXPECT_EQ(MakeMemberLoginAttempts(), 7);
    // With no manager left no attempt can reach a server. The failure then carries no text, which
    // sets it apart from a refusal with its code and message.
    EXPECT_EQ(SignIn(kAccountW), std::make_pair(WM_MEMBER_LOGIN_FAILED, std::string()));
}

TEST_F(MemberLoginRetryNetTest, RestSignIn) {
    UseRest();
    const long long mark = Sim().Mark();
    EXPECT_EQ(SignIn(kAccountW), std::make_pair(WM_MEMBER_LOGIN_DONE, std::string()));
    const boost::json::object body = RestBody("/v2/login", mark);
    EXPECT_EQ(StrOrNone(body, "type"), "SEC");
    EXPECT_EQ(StrOrNone(body, "uid"), kSimMemberAccount);
    EXPECT_EQ(StrOrNone(body, "acc"), kSimMemberAccount);
    EXPECT_EQ(StrOrNone(body, "conn_type"), "NET");

    // A failed transfer fails as an unreadable reply, and so does a reply nested too deep.
    ASSERT_GE(Sim().AddFault(R"({"kind":"status","server":"https","path":"/v2/login","status":500})"), 0);
    EXPECT_EQ(SignIn(kAccountW), std::make_pair(WM_MEMBER_LOGIN_FAILED, std::string("登入失敗")));
    ASSERT_GE(
        Sim().AddFault(R"({"kind":"status","server":"https","path":"/v2/login","status":200,"nest":150000})"),
        0);
    EXPECT_EQ(SignIn(kAccountW), std::make_pair(WM_MEMBER_LOGIN_FAILED, std::string("登入失敗")));
}

TEST_F(MemberLoginRetryNetTest, RestSignInRefusesHostileAnswersAndLogsWhy) {
    struct SCase {
        const char* what;
        const char* fault;
        const wchar_t* account;
        // The start of the line expected in the error log. Where the rest depends on the transfer
        // library's wording, the text stops at the arrow.
        const wchar_t* logged;
    };
    // The first three cases fail in the transfer and the last is a proper refusal, which is logged
    // with its code. The bound in the second one, 16777216 bytes, is 16 MiB and has to apply to
    // the unpacked reply, since a gzip body can be small on the wire.
    const SCase cases[] = {
        {"307 to plain http", R"({"kind":"redirect","server":"https","path":"/v2/login"})", kAccountW,
         L"HttpLogin: v2/login failed: CMyCurl::RequestJSON => "},
        {"gzip past the reply bound", R"({"kind":"gzip_bomb","server":"https","path":"/v2/login"})",
         kAccountW,
         L"HttpLogin: v2/login failed: CMyCurl::RequestJSON => response larger than 16777216 bytes"},
        {"certificate of an unknown CA", R"({"kind":"untrusted_cert","server":"https","connections":1})",
         kAccountW, L"HttpLogin: v2/login failed: CMyCurl::RequestJSON => "},
        {"refused by the member centre", nullptr, L"Z999", L"HttpLogin: v2/login refused: code 80002"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A log for each case, so a line written by one case cannot satisfy the check of another.
        ScopedFileLog log;
        ForgetMember();
        UseRest();
        // A new connection, so that a certificate fault meets a handshake.
        Command(R"({"cmd":"drop","server":"https"})");
        const long long mark = Sim().Mark();
        // The last case sets no fault: the unknown account Z999 is enough for the refusal.
        if (c.fault != nullptr) {
            ASSERT_GE(Sim().AddFault(c.fault), 0);
        }
        const auto [message, text] = SignIn(c.account);
        EXPECT_EQ(message, WM_MEMBER_LOGIN_FAILED);
        // A search from the end limited to position 0 asks whether the text begins with the
        // failure heading. What follows differs from case to case.
        EXPECT_EQ(text.rfind("登入失敗", 0), 0u) << text;
        EXPECT_TRUE(StartupState::Record().mem.IsEmpty());
        EXPECT_TRUE(Sim().Events(R"({"server":"http"})", mark).empty()) << "the sign-in went out in clear";
        EXPECT_TRUE(log.Has(c.logged, L'E')) << Utf8(CString(c.logged));
        // A fault that was not used up would otherwise hit the next case.
        ASSERT_TRUE(Sim().ClearFaults());
    }
}

// The login dialog's work callbacks, reporting to its window.
class MemberCenterWorkNetTest : public MemberLoginRetryNetTest {
protected:
    // The message the callback posted: number, error text, signed-in pair.
    struct Posted {
        UINT message = 0;
        std::string error;
        std::string account;
        std::string secret;
    };
    Posted Take() {
        Posted posted;
        MSG message{};
        // The filter spans from the error message to the signed-in one. The message for a sent
        // code is taken here too, so its number has to lie between them. With nothing posted the
        // number stays 0.
        if (!PeekMessageW(&message, m_hwnd, WM_MEMBER_CENTER_ERROR, WM_MEMBER_CENTER_SIGNED_IN, PM_REMOVE))
            return posted;
        posted.message = message.message;
        if (message.message == WM_MEMBER_CENTER_ERROR) {
            // What wParam points to depends on the message: a text for an error, an account and
            // secret pair for a sign-in. Both belong to the receiver and are freed here. For the
            // message that a code was sent, wParam is left alone.
            std::unique_ptr<CString> text(reinterpret_cast<CString*>(message.wParam));
            posted.error = text ? Utf8(*text) : std::string();
        } else if (message.message == WM_MEMBER_CENTER_SIGNED_IN) {
            std::unique_ptr<SMemberLoginResult> result(reinterpret_cast<SMemberLoginResult*>(message.wParam));
            posted.account = Utf8(result->account);
            posted.secret = Utf8(result->secret);
        }
        return posted;
    }
    DWORD_PTR Login(const wchar_t* account, const CString& secret) {
        // The callback takes the request over, so the test does not free it. The secret stands
        // before the account in this struct; both are strings, so swapping them would still
        // compile.
        return reinterpret_cast<DWORD_PTR>(new SMemberLoginRequest{m_hwnd, secret, account});
    }
};

TEST_F(MemberCenterWorkNetTest, PasswordSignIn) {
    PasswordLoginProc(1, 0, Login(kAccountW, kPasswordW), 0, 0);
    Posted posted = Take();
    EXPECT_EQ(posted.message, WM_MEMBER_CENTER_SIGNED_IN);
    EXPECT_EQ(posted.account, kSimMemberAccount);
    // The window gets the secret as typed and not as a digest, since SaveMemberLogin takes the
    // plain pair and makes the digests itself.
    EXPECT_EQ(posted.secret, "Secret#Pw12");
    PasswordLoginProc(1, 0, Login(kAccountW, L"nope"), 0, 0);
    posted = Take();
    EXPECT_EQ(posted.message, WM_MEMBER_CENTER_ERROR);
    EXPECT_EQ(posted.error, "登入失敗\n錯誤代碼為：80101\n錯誤訊息為：帳號或密碼錯誤");
}

TEST_F(MemberCenterWorkNetTest, SmsCodeRequestAndSignIn) {
    // The order here is the number and then the window, unlike the sign-in request, which begins
    // with the window.
    RequestOtpProc(1, 0, reinterpret_cast<DWORD_PTR>(new SMemberOtpRequest{kMobileW, m_hwnd}), 0, 0);
    EXPECT_EQ(Take().message, WM_MEMBER_CENTER_OTP_SENT);
    const CString otp(platform::FromUtf8(LastOtp()).c_str());

    // No answer is a network failure, not a wrong code.
    ASSERT_GE(Sim().AddFault(R"({"kind":"close","server":"member","api":142})"), 0);
    // Marked before the callback, so the handshake awaited below is the one that follows the
    // closed connection and not an earlier one.
    const long long closed = Sim().Mark();
    OtpLoginProc(1, 0, Login(kMobileW, otp), 0, 0);
    Posted posted = Take();
    EXPECT_EQ(posted.message, WM_MEMBER_CENTER_ERROR);
    EXPECT_EQ(posted.error, "連線登入失敗，請稍後再試。");
    // The next request needs a live connection, so the test waits until the manager has connected
    // again.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"handshake","server":"member","ok":true})", closed).has_value());

    // The server used that code up before the reply was lost: a new one.
    RequestOtpProc(1, 0, reinterpret_cast<DWORD_PTR>(new SMemberOtpRequest{kMobileW, m_hwnd}), 0, 0);
    ASSERT_EQ(Take().message, WM_MEMBER_CENTER_OTP_SENT);
    OtpLoginProc(1, 0, Login(kMobileW, CString(platform::FromUtf8(LastOtp()).c_str())), 0, 0);
    posted = Take();
    EXPECT_EQ(posted.message, WM_MEMBER_CENTER_SIGNED_IN);
    EXPECT_EQ(posted.account, kSimMemberMobile);

    RequestOtpProc(1, 0, reinterpret_cast<DWORD_PTR>(new SMemberOtpRequest{L"0999999999", m_hwnd}), 0, 0);
    EXPECT_EQ(Take().error, "登入失敗\n錯誤代碼為：80004\n錯誤訊息為：門號未註冊");
}

TEST_F(MemberCenterWorkNetTest, DeviceSignInAnswersAChallenge) {
    for (const bool challenge : {false, true}) {
        SCOPED_TRACE(challenge);
        Command(std::string(R"({"cmd":"member","challenge":)") + (challenge ? "true" : "false") + "}");
        const long long mark = Sim().Mark();
        CString memberHid;
        CString error;
        ASSERT_TRUE(SignInThisDevice(memberHid, error)) << Utf8(error);
        EXPECT_EQ(Utf8(memberHid), "001A2B3C4D5E4C4C454400374A108031B2C04F4E4C32");
        // The key answer is sent when the server asks for it and not otherwise. SignInThisDevice
        // covers both exchanges, so its caller sees one result.
        EXPECT_EQ(Sim().Events(R"({"type":"frame","server":"member","api":141})", mark).size(),
                  challenge ? 1u : 0u);
    }
    // A wrong answer is reported with the server's reason.
    Command(R"({"cmd":"member","api":141,"code":"80005"})");
    CString memberHid;
    CString error;
    EXPECT_FALSE(SignInThisDevice(memberHid, error));
    EXPECT_EQ(Utf8(error), "登入失敗\n錯誤代碼為：80005\n錯誤訊息為：simulated code 80005");
    // A refusal without a challenge leaves nothing to show.
    Command(R"({"cmd":"member","api":140,"code":"80006"})");
    // error still holds the text of the failure before, so finding it empty shows that the call
    // clears it.
    EXPECT_FALSE(SignInThisDevice(memberHid, error));
    EXPECT_TRUE(error.IsEmpty());
}

TEST_F(MemberCenterWorkNetTest, LoginRecordKeepsDigestsOnly) {
    SaveMemberLogin(0, kAccountW, kPasswordW);
    const std::string file = Folder().ReadFile("USER/SET/VRXLogin.ini");
    EXPECT_NE(file.find("LOGIN_WAY=0"), std::string::npos);
    EXPECT_EQ(file.find("Secret"), std::string::npos);
    EXPECT_EQ(file.find(kSimMemberAccount), std::string::npos);
    EXPECT_TRUE(MatchMemberLogin(kAccountW, kPasswordW));
    // Each half has to fit: first a password one character short, then another account with the
    // right password.
    EXPECT_FALSE(MatchMemberLogin(kAccountW, L"Secret#Pw1"));
    EXPECT_FALSE(MatchMemberLogin(L"B223344556", kPasswordW));
}

}  // namespace

namespace {

// Every file under folder, each as bytes.
std::vector<std::pair<std::string, std::string>> ReadAllFiles(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().string(), std::string((std::istreambuf_iterator<char>(in)),
                                                              std::istreambuf_iterator<char>()));
    }
    return files;
}

// The sign-ins of a session, run with the log at its most verbose, in a
// process of its own (the program log starts once per process). Writes the
// secrets it met, one a line, to secretsFile.
void RunSignInsAndRecordSecrets(const std::string& program, const std::string& secretsFile) {
    // The exit codes name the step that failed, from 2 for the simulator to 7 for the device
    // sign-in. The test accepts only 0, so the code in its report tells where to look.
    SimProcess sim;
    if (!sim.Start())
        std::exit(2);
    ScratchFolder unused;
    // The stream is a temporary, closed at the end of the statement, so the settings are complete
    // on disk before the identity and the CA are read.
    std::ofstream(program + "/SYS/SET/SystemSetting.ini")
        << "[NET]\r\nCA_FILE=" << sim.CaFile() << "\r\n[IDENTITY]\r\nHID=001A2B3C4D5E\r\n";
    const CString base(platform::FromUtf8(program).c_str());
    // The folder is set before the centres and the log start, since the log is written below it.
    // The level can be raised only after Log_init, once the log exists.
    SetAppFolderForTesting(base);
    CSingletonManager::Instance()->InitCentres();
    Log_init(base, base + L"\\Log");
    CSingletonManager::Instance()->m_spLog->SetMaxLevel(LogDebug);
    InitClientIdentity();
    std::ofstream secrets(secretsFile);
    // The record holds the tokens of the latest sign-in, so they are written down after each one,
    // before the next replaces them.
    const auto keepTokens = [&secrets] {
        secrets << platform::ToUtf8(StartupState::Record().token.View()) << "\n"
                << platform::ToUtf8(StartupState::Record().vornel_token.View()) << "\n";
    };
    // The digest counts as a secret as well: it is what the server accepts in place of the
    // password.
    secrets << "Secret#Pw12\n" << platform::ToUtf8(HashPassword(L"Secret#Pw12").View()) << "\n";

    auto* manager =
        new CKELTOTcpManager({{L"127.0.0.1", sim.MemberTlsPort(), 0}}, true, L"ZEP", L"com.vornel.qxzep",
                             L"6", L"WINDOWS", L"001A2B3C4D5E", L"Windows 10");
    manager->SetTimings(FastTimings());
    manager->Start();
    g_pKELTOTcpManager = manager;
    CString error, ktime, kid, hid;
    int code = 0;
    if (!TCPMemberPasswordLogin(L"Secret#Pw12", L"A123456789", error, code))
        std::exit(3);
    keepTokens();
    if (!TCPMemberRequestOtp(L"0912345678", error))
        std::exit(4);
    const auto otp = sim.Command(R"({"cmd":"member_otp","mobile":"0912345678"})").at("code").as_string();
    secrets << std::string(otp) << "\n";
    if (!TCPMemberOtpLogin(L"0912345678", CString(platform::FromUtf8(std::string(otp)).c_str()), error))
        std::exit(5);
    keepTokens();
    sim.Command(R"({"cmd":"member","challenge":true})");
    if (TCPMemberAccountLogin(L"A123456789", L"A123456789", error, code) != 1)
        std::exit(6);
    keepTokens();
    // With the challenge on, the device sign-in has to return false and fill kid and ktime, which
    // the second call then answers. A true result would mean that no challenge came, and it ends
    // the run as an error.
    if (TCPMemberDeviceLogin(error, ktime, kid, hid, code) || !TCPMemberDeviceVerify(error, ktime, kid))
        std::exit(7);
    keepTokens();
    TCPMemberUseTimeLog(L"2026-12-14 09:00:00", L"2026-12-14 10:00:00", CString());
    // A sign-in that loses its connection takes the failure path, which logs too. Its result does
    // not matter, just what it leaves in the files.
    sim.AddFault(R"({"kind":"close","server":"member","api":139})");
    TCPMemberPasswordLogin(L"Secret#Pw12", L"A123456789", error, code);
    DeleteServerManagers();
    // The managers are gone by now and write no more. Stopping the log before the exit gets its
    // last lines into the files that the parent scans.
    CSingletonManager::Instance()->m_spLog->Stop();
    // std::exit does not run the destructors of locals, so the list has to be closed by hand to
    // reach the disk.
    secrets.close();
    sim.Stop();  // std::exit leaves locals alone
    std::exit(0);
}

TEST(MemberSecretsNetTest, NoPasswordCodeOrTokenReachesAFileOrTheLog) {
    // In this style the child starts the test program anew and runs this test from the top up to
    // EXPECT_EXIT. It begins without the parent's threads, so the program log can start in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* kVariable = "LUMORA_MEMBER_SECRETS_TEST_DIR";
    std::unique_ptr<ScratchFolder> owned;
    std::string base;
    // In the child the variable is already set, so it takes the parent's folder. A folder of its
    // own would leave the parent reading files that were never written.
    if (const char* inherited = std::getenv(kVariable)) {
        base = inherited;
    } else {
        // Owned by the parent alone, so the child does not remove the folder that the parent still
        // has to scan.
        owned = std::make_unique<ScratchFolder>();
        base = owned->Path();
        owned->MakeFolder("program/SYS/SET");
        owned->MakeFolder("program/USER/SET");
        setenv(kVariable, base.c_str(), 1);
    }
    EXPECT_EXIT(RunSignInsAndRecordSecrets(base + "/program", base + "/secrets.txt"),
                testing::ExitedWithCode(0), "");
    unsetenv(kVariable);  // a repeated run makes a folder of its own
    std::ifstream in(base + "/secrets.txt");
    std::vector<std::string> secrets;
    // Lines under six characters are dropped, above all the empty line of a token that was not
    // granted, since an empty text is found in every file. A code of six digits is just long
    // enough to stay.
    for (std::string line; std::getline(in, line);)
        if (line.size() >= 6)
            secrets.push_back(line);
    // The run writes 11 lines: the password, its digest, one code and four pairs of tokens. At
    // least ten must be left, so a run that was granted hardly any tokens does not pass.
    ASSERT_GE(secrets.size(), 10u);
    // Only the program folder is scanned. secrets.txt lies beside it, and would otherwise be found
    // to hold every secret.
    const auto files = ReadAllFiles(base + "/program");
    bool sawLog = false;
    for (const auto& [path, bytes] : files) {
        // The exchanges themselves are logged (masked): the scan reads them.
        sawLog = sawLog || (path.find("_msg.LOG") != std::string::npos &&
                            bytes.find(Utf16Le("Send api:139")) != std::string::npos);
        for (const std::string& secret : secrets) {
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << path;
            EXPECT_EQ(bytes.find(Utf16Le(secret)), std::string::npos) << secret << " in " << path;
        }
    }
    // Shows that the message log was among the files and held the sign-in exchange, so that the
    // absence of secrets means something.
    EXPECT_TRUE(sawLog);
    EXPECT_NE(files.size(), 0u);
}

}  // namespace
