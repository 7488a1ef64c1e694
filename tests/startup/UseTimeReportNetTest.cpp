// The usage-time report over REST against the simulator's usage-time
// service, which refuses a report without the member and device identity:
// delivered reports clear the pending body, refused or failed ones keep it
// (without the member token) and it goes again, token restored, before any
// newer period.

#include "startup/UseTimeReport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/MyCurl.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "support/StageNetFixture.h"

namespace {

constexpr const wchar_t* kStart = L"2026-12-14 09:00:00";
constexpr const wchar_t* kEnd = L"2026-12-14 11:30:00";

class UseTimeReportNetTest : public StageNetFixture {
protected:
    void SetUp() override {
        StageNetFixture::SetUp();
        UseRest();
        StartupState::Record().mem = L"M0001";
        StartupState::Record().vornel_token = L"VT-secret-77";
    }

    std::string Pending() const { return Utf8(ReadUseTime(L"PostJson")); }

    static std::string Str(const boost::json::object& body, const char* name) {
        const auto* value = body.if_contains(name);
        return value != nullptr && value->is_string() ? std::string(value->as_string()) : "<missing>";
    }

    // The simulator's answer to the next reports.
    void Answer(const std::string& routeMembers) {
        Command(R"({"cmd":"route","path":"/v1/useTimeLog",)" + routeMembers.substr(1));
    }
};

TEST_F(UseTimeReportNetTest, DeliveredReportCarriesTheIdentityAndClearsThePendingBody) {
    WriteUseTime(L"PostJson", CString());
    const long long mark = Sim().Mark();

    EXPECT_TRUE(HttpUseTimeLog(kStart, kEnd, CString()));

    const auto request = Sim().WaitEvent(R"({"type":"http","path":"/v1/useTimeLog"})", mark);
    ASSERT_TRUE(request.has_value());
    const auto* type = request->at("headers").as_object().if_contains("content-type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->as_string(), "application/json; charset=utf-8");
    const boost::json::object body = RestBody("/v1/useTimeLog", mark);
    std::vector<std::string> names;
    for (const auto& member : body)
        names.emplace_back(member.key());
    EXPECT_EQ(names, (std::vector<std::string>{"mem", "vornel_token", "pid", "app_key", "app_ver", "platform",
                                               "device", "hid", "mac", "device_mode", "app_ver_name", "ua",
                                               "conn_type", "platform_os", "ip", "sdt", "edt"}));
    const SClientIdentity& identity = GetClientIdentity();
    EXPECT_EQ(Str(body, "mem"), "M0001");
    EXPECT_EQ(Str(body, "vornel_token"), "VT-secret-77");
    EXPECT_EQ(Str(body, "hid"), "001A2B3C4D5E");
    EXPECT_EQ(Str(body, "mac"), "001A2B3C4D5E");
    EXPECT_EQ(Str(body, "device_mode"), Utf8(identity.computerName));
    EXPECT_FALSE(identity.computerName.IsEmpty());
    EXPECT_EQ(Str(body, "app_ver"), Utf8(identity.protocolVersion));
    EXPECT_EQ(Str(body, "sdt"), "2026-12-14 09:00:00");
    EXPECT_EQ(Str(body, "edt"), "2026-12-14 11:30:00");
    EXPECT_EQ(Pending(), "");
}

// The report runs on timer threads, at a crash and in the exit sequence,
// so it never waits for (or needs) the stages' shared session.
TEST_F(UseTimeReportNetTest, ReportGoesOnASessionOfItsOwn) {
    WriteUseTime(L"PostJson", CString());
    g_pSharedCurl = new CMyCurl;
    Command(R"({"cmd":"route","path":"/v1/login","json":{"code":"00000"},)"
            R"("headers":{"Set-Cookie":"sid=abc123; Path=/"}})");
    CStringA response;
    CString error;
    const CString login(platform::FromUtf8(Sim().RestBase() + "/v1/login").c_str());
    ASSERT_EQ(CMyCurl::RequestJSON(0, login, L"{}", 0, 0, response, error), 0) << Utf8(error);
    const long long mark = Sim().Mark();
    const bool delivered = HttpUseTimeLog(kStart, kEnd, CString());
    delete g_pSharedCurl;
    g_pSharedCurl = nullptr;
    EXPECT_TRUE(delivered);
    const auto request = Sim().WaitEvent(R"({"type":"http","path":"/v1/useTimeLog"})", mark);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->at("headers").as_object().if_contains("cookie"), nullptr);
    EXPECT_EQ(Pending(), "");
}

TEST_F(UseTimeReportNetTest, AnswerDecidesWhetherTheBodyIsKept) {
    struct Case {
        const char* route;  // the simulator's answer, or "" for its own service
        bool delivered;
    };
    const Case cases[] = {
        {"", true},
        {R"({"json":{"code":"12345","message":"x"}})", false},
        {R"({"json":{}})", true},  // no code counts as delivered
        {R"({"body":"<html>busy</html>"})", false},
        {R"({"status":500,"json":{"message":"down"}})", false},
        // A redirect that leads nowhere is no answer of the service.
        {R"({"status":302,"json":{}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        ASSERT_TRUE(Sim().Reset());
        if (*c.route != '\0')
            Answer(c.route);
        WriteUseTime(L"PostJson", CString());

        EXPECT_EQ(HttpUseTimeLog(kStart, kEnd, CString()), c.delivered);

        const std::string pending = Pending();
        if (c.delivered) {
            EXPECT_EQ(pending, "");
        } else {
            EXPECT_NE(pending.find(R"("sdt":"2026-12-14 09:00:00","edt":"2026-12-14 11:30:00")"),
                      std::string::npos)
                << pending;
            // The token is a secret: the kept body goes to disk without it.
            EXPECT_EQ(pending.find("VT-secret-77"), std::string::npos) << pending;
        }
    }
}

TEST_F(UseTimeReportNetTest, KeptBodyGoesFirstWithItsOwnTimesAndTheTokenRestored) {
    Answer(R"({"json":{"code":"12345","message":"x"}})");
    ASSERT_FALSE(HttpUseTimeLog(kStart, kEnd, CString()));
    ASSERT_TRUE(Sim().Reset());
    const long long mark = Sim().Mark();

    // The caller hands the kept body in with the times of a newer period.
    EXPECT_TRUE(HttpUseTimeLog(L"2026-12-14 13:00:00", L"2026-12-14 14:00:00", ReadUseTime(L"PostJson")));

    const boost::json::object body = RestBody("/v1/useTimeLog", mark);
    EXPECT_EQ(Str(body, "sdt"), "2026-12-14 09:00:00");
    EXPECT_EQ(Str(body, "edt"), "2026-12-14 11:30:00");
    EXPECT_EQ(Str(body, "vornel_token"), "VT-secret-77");
    EXPECT_EQ(Pending(), "");
}

// A server that takes the report and never answers holds the caller (a
// timer thread, the crash or the exit) no longer than the upload time-out.
TEST_F(UseTimeReportNetTest, UnansweredReportEndsAtTheUploadTimeoutAndIsKept) {
    WriteUseTime(L"PostJson", CString());
    ASSERT_GE(Sim().AddFault(R"({"kind":"no_reply","server":"https","path":"/v1/useTimeLog","ms":20000})"),
              0);
    SetUseTimeUploadTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    const bool delivered = HttpUseTimeLog(kStart, kEnd, CString());
    const auto waited = std::chrono::steady_clock::now() - start;
    SetUseTimeUploadTimeout(20000);

    EXPECT_FALSE(delivered);
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_NE(Pending().find(R"("sdt":"2026-12-14 09:00:00")"), std::string::npos) << Pending();
}

TEST_F(UseTimeReportNetTest, WithoutAServerAddressNothingIsSentOrWritten) {
    StartupState::Record().tf.RemoveAll();
    WriteUseTime(L"PostJson", L"{\"sdt\":\"kept\"}");
    const long long mark = Sim().Mark();

    EXPECT_FALSE(HttpUseTimeLog(kStart, kEnd, CString()));

    EXPECT_TRUE(Sim().Events(R"({"type":"http","path":"/v1/useTimeLog"})", mark).empty());
    EXPECT_EQ(Pending(), R"({"sdt":"kept"})");
}

}  // namespace
