// The behaviour-analysis client against the simulator: sign-in, the session
// begin message, events sent on the (shortened) interval, the session end
// past the deadline, refused and dropped exchanges, the TLS and plain
// channels, the stop, and the debug log as one JSON array.

#include "net/BASocketManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/json.hpp>

#include "core/centres/DebugManager.h"
#include "core/centres/SingletonManager.h"
#include "core/system/SystemInfo.h"
#include "net/BehaviorAnalysis.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "support/BehaviorTestKit.h"
#include "support/HeadlessTest.h"
#include "support/NetProgramFolder.h"
#include "support/SimProcess.h"

namespace {

// The deadline tests give the simulator this same value as its server_time, so with deadline_s at
// 5 a client clock of kStartServerTime + 6 lies past the deadline.
constexpr long long kStartServerTime = 1765700000;

// One simulator process serves the whole suite and is reset before each test, while the program
// folder, main window, hooks and collector state are renewed every time. The client is not started
// in SetUp, so that a test can first change the channel, a hook or a simulator fault. Two clocks
// are in play: m_mainWindow gives the time the collector stamps on events, and m_serverTime is
// what the client gets from its hook. Tests move only the second one.
class BASocketManagerNetTest : public testsupport::HeadlessTest {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess();
        ASSERT_TRUE(s_sim->Start());
    }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }

    // The settings folder and the hooks have to be in place before StartClient.
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(s_sim->Reset());
        UseChannel(true);
        m_mainWindow = std::make_unique<ServerTimeMainWindow>(kStartServerTime);
        CSingletonManager::GetInstance<CDebugManager>()->m_bBehaviorJsonLog = true;
        m_serverTime = kStartServerTime;
        SBAClientHooks hooks;
        hooks.clientInfo = [] {
            SBAClientInfo info;
            info.hid = L"001A2B3C4D5E";
            info.mem = L"M0042";
            info.uid = L"A123";
            info.model = L"Windows 10";
            info.osVersion = L"10.0.19045";
            info.vn = L"1.0.0";
            info.pckey = L"5f2b9c";
            return info;
        };
        // The hook captures the fixture and can be called off the test thread while a test changes
        // the value, hence the atomic. The client must therefore be gone before the fixture is.
        hooks.queryServerTime = [this] { return m_serverTime.load(); };
        hooks.timerInterval = 50;
        // In milliseconds: the retry test sets 150 and measures gaps of at least 0.14 seconds.
        hooks.retryPause = 20;
        SetBAClientHooks(hooks);
        // The copy lets a test change one hook and install the whole set again.
        m_hooks = hooks;
        // The collector is shared by the whole process, so events left by an earlier test are
        // taken out here. Otherwise they could turn up in this test's first session_d message,
        // where the tests look at entry 0.
        Collector()->TakeEventsJson();
    }
    // The client goes first, because it works with the hooks, the folder and the window that are
    // taken down after it. The log is then detached from the collector, which lives on into the
    // next test.
    void TearDown() override {
        m_client.reset();
        CSingletonManager::GetInstance<CDebugManager>()->m_bBehaviorJsonLog = false;
        Collector()->SetJsonLog(nullptr);
        // Installing empty hooks drops the lambda that holds a pointer to this fixture.
        SetBAClientHooks(SBAClientHooks{});
        m_mainWindow.reset();
        m_folder.reset();
        HeadlessTest::TearDown();
    }

    // The program folder with the server address: the TLS port, or the
    // plain port with the development setting.
    void UseChannel(bool tls) {
        // Assigning over the pointer would build the new folder before destroying the old one.
        // Resetting it first means that two program folders never exist together.
        m_folder.reset();
        std::map<std::string, std::string> settings{{"NET/CA_FILE", s_sim->CaFile()}};
        if (!tls)
            settings["BATCP/PLAIN"] = "1";
        // The port must agree with the setting above: BATCP/PLAIN goes with the plain port, its
        // absence with the TLS port.
        m_folder = std::make_unique<NetProgramFolder>(settings);
        const int port = tls ? s_sim->BaTlsPort() : s_sim->BaPort();
        m_folder->Folder().WriteFile("SYS/SET/RZB.ini",
                                     "[SYS]\r\nBehaviorAnalysis=127.0.0.1:" + std::to_string(port) + "\r\n");
    }

    void StartClient() {
        // A second call builds the new client before the old one is destroyed, so tests that start
        // twice stop or reset the earlier client first. The date names the client's debug log.
        m_client = std::make_unique<CBASocketManager>(L"20261214");
        m_client->Start();
    }

    static std::shared_ptr<CBehaviorAnalysis> Collector() {
        return CSingletonManager::GetInstance<CBehaviorAnalysis>();
    }

    // The next accepted session message of a type after mark, parsed.
    boost::json::object Message(const std::string& type, long long mark) {
        // For session_b the filter becomes {"type":"ba_message","session_type":"session_b"}. Only
        // events after mark count, so an earlier session's message is not taken for the new one.
        const auto event = s_sim->WaitEvent(R"({"type":"ba_message","session_type":")" + type + "\"}", mark);
        // An empty object means that no such message came within the wait. Callers check for it,
        // or for a member, before they read on.
        if (!event)
            return {};
        return boost::json::parse(event->at("body").as_string()).as_object();
    }

    static SimProcess* s_sim;
    SBAClientHooks m_hooks;
    std::unique_ptr<NetProgramFolder> m_folder;
    std::unique_ptr<ServerTimeMainWindow> m_mainWindow;
    std::atomic<long long> m_serverTime{kStartServerTime};
    std::unique_ptr<CBASocketManager> m_client;
    // With this switch off the collector records nothing, and no session_d message would have
    // events to carry.
    FeatureKeyScope m_switch{L"behavioranalysis", true};
};

SimProcess* BASocketManagerNetTest::s_sim = nullptr;

TEST_F(BASocketManagerNetTest, SignsInThenSendsTheProfileAndTheEventsOnItsInterval) {
    // The mark is taken before the client starts, so that even a very quick sign-in falls after
    // it.
    const long long mark = s_sim->Mark();
    // The negative value makes the later checks meaningful: they pass only if building the profile
    // has measured the memory and stored the result.
    CSingletonManager::GetInstance<CSystemInfo>()->m_dAvailableMemoryGb = -1.0;  // not measured yet
    StartClient();
    const auto auth = s_sim->WaitEvent(R"({"type":"ba_auth","code":"00000"})", mark);
    ASSERT_TRUE(auth.has_value());
    EXPECT_EQ(auth->at("tls"), true);
    EXPECT_EQ(auth->at("hid"), "001A2B3C4D5E");
    const boost::json::object begin = Message("session_b", mark);
    ASSERT_FALSE(begin.empty());
    // The session key handed out at sign-in has to come back in the message that opens the
    // session.
    EXPECT_EQ(begin.at("session_key"), auth->at("session_key"));
    EXPECT_EQ(begin.at("uid"), "A123");
    const auto& profile = begin.at("log").as_object();
    EXPECT_EQ(profile.at("time"), kStartServerTime);
    EXPECT_EQ(profile.at("pckey"), "5f2b9c");
    EXPECT_EQ(profile.at("metrics").at("_hid"), "001A2B3C4D5E");
    EXPECT_EQ(profile.at("metrics").at("_res"), "1920 * 1080 (100%)");  // the headless screen
    EXPECT_TRUE(profile.at("metrics").at("_ap_monitors").is_int64());
    const auto& metrics = profile.at("metrics").as_object();
    for (const char* key : {"_dpi", "_browser", "_cpu", "_memory_total", "_memory_available", "_ap_ver_QX",
                            "_ap_ver_QXQuote", "_ap_ver_PQtrade"}) {
        EXPECT_TRUE(metrics.contains(key) && metrics.at(key).is_string()) << key;
    }
    // The available memory of the profile is kept in the system description.
    char available[32];
    // The expected text is formed from the stored number with two decimals, so 1.5 gives "1.50
    // GB". This shows that the profile and the system description hold the same measurement.
    std::snprintf(available, sizeof available, "%.2f GB",
                  CSingletonManager::GetInstance<CSystemInfo>()->m_dAvailableMemoryGb);
    EXPECT_EQ(metrics.at("_memory_available"), available);
    EXPECT_GE(CSingletonManager::GetInstance<CSystemInfo>()->m_dAvailableMemoryGb, 0.0);
    const auto& settings = metrics.at("settings").as_object();
    EXPECT_EQ(settings.size(), 15u);
    EXPECT_EQ(settings.at("TAEven"), 1);
    EXPECT_EQ(settings.at("OrderTrigger"), 1);
    EXPECT_TRUE(profile.at("ip").is_string());

    // Events taken while the client is not signed in are dropped.
    ASSERT_TRUE(m_client->WaitForSignIn(10000));
    // The leading 1 is the window marker and is cut off, and the text after the comma becomes the
    // extra. The quotes in it check that escaping survives the way to the server and back through
    // the parser.
    Collector()->AddBehaviorKey(L"1pc_v1101,say \"hi\"");
    const boost::json::object events = Message("session_d", mark);
    ASSERT_FALSE(events.empty());
    const auto& event = events.at("log").at("events").as_array().at(0).as_object();
    EXPECT_EQ(event.at("key"), "pc_v1101");
    EXPECT_EQ(event.at("extra"), "say \"hi\"");

    // The path is asked for while the client is running, but the file is read only after Stop,
    // when nothing more is written and the text has to parse as one complete array.
    const std::string logPath = platform::ResolvePath(m_client->GetJsonLogPath());
    m_client->Stop();
    std::ifstream in(logPath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The error code form does not throw, so a broken log fails the assertion below and its text
    // is printed.
    boost::system::error_code error;
    const boost::json::value log = boost::json::parse(text, error);
    ASSERT_FALSE(error) << text;
    const auto& entries = log.as_array();
    // Entry 0 is an empty object, so this asks for at least three entries with content after it.
    ASSERT_GE(entries.size(), 4u);
    EXPECT_TRUE(entries.at(0).as_object().empty());
    EXPECT_EQ(text.find(std::string(auth->at("session_key").as_string())), std::string::npos)
        << "the session key stays out of the log";
}

TEST_F(BASocketManagerNetTest, ExchangesFromTwoThreadsDoNotOverlap) {
    const long long mark = s_sim->Mark();
    StartClient();
    const auto auth = s_sim->WaitEvent(R"({"type":"ba_auth","code":"00000"})", mark);
    ASSERT_TRUE(auth.has_value());
    // The session must be open before the test sends messages of its own under that session key.
    ASSERT_FALSE(Message("session_b", mark).empty());
    const CString sessionKey(platform::FromUtf8(std::string(auth->at("session_key").as_string())).c_str());
    JsonValueMap log;
    log[L"events"] = std::vector<CString>{L"x"};
    const CString text = m_client->BuildSessionJson(L"session_d", sessionKey, log);
    std::atomic<int> sent{0};
    // Both threads use the same client, and so the same connection. A send and the reading of its
    // reply have to form one unit: if two exchanges mixed, a thread could read the other's reply
    // or part of a frame, and its count would fall short.
    auto send = [&] {
        for (int i = 0; i < 20; ++i) {
            SBAQueueItem reply;
            // Success needs both a completed exchange and a reply of type 0. Twenty rounds on each
            // of two threads give the 40 expected below.
            if (m_client->SendReceiveMessage(SBAQueueItem{0, text}, reply) && reply.type == 0)
                ++sent;
        }
    };
    // The test thread runs the same loop at the same time. The join comes before the count is read
    // and before the captured locals go out of scope.
    std::thread other(send);
    send();
    other.join();
    EXPECT_EQ(sent.load(), 40);
}

// Neither a refusal nor a dropped connection on the very first sign-in is retried. This differs
// from a sign-in that fails after a session has existed, which the next test covers.
TEST_F(BASocketManagerNetTest, FirstSignInThatFailsEndsTheSender) {
    const char* faults[] = {R"({"cmd":"ba","reject_auth":1})", R"({"cmd":"ba","drop":1})"};
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(s_sim->Command(fault).at("ok").as_bool());
        const long long mark = s_sim->Mark();
        StartClient();
        EXPECT_TRUE(m_client->WaitForSenderEnd(10000));
        // Exactly one frame since the mark shows that there was one attempt and no second one.
        EXPECT_EQ(s_sim->Events(R"({"type":"ba_frame","api":1101})", mark).size(), 1u);
        EXPECT_FALSE(m_client->IsSignedIn());
        // The client is destroyed before the simulator is reset, so nothing of this run reaches
        // the simulator once it is set up for the next fault.
        m_client.reset();
        ASSERT_TRUE(s_sim->Reset());
    }
}

TEST_F(BASocketManagerNetTest, LaterSignInsThatFailAreRetriedWithAGrowingPause) {
    // The 20 ms from SetUp would be too short to tell the growing pause from ordinary delay. The
    // hooks are installed again before the client starts.
    m_hooks.retryPause = 150;
    SetBAClientHooks(m_hooks);
    const long long mark = s_sim->Mark();
    StartClient();
    ASSERT_FALSE(Message("session_b", mark).empty());
    ASSERT_TRUE(m_client->WaitForSignIn(10000));

    // A dropped message ends the session; the next two sign-ins are refused.
    ASSERT_TRUE(s_sim->Command(R"({"cmd":"ba","drop":1,"reject_auth":2})").at("ok").as_bool());
    const long long dropped = s_sim->Mark();
    // The event gives the client something to send, and that message is the one the simulator
    // drops.
    Collector()->AddBehaviorKey(L"0pc_v1203");
    const auto signedIn = s_sim->WaitEvent(R"({"type":"ba_auth","code":"00000"})", dropped);
    ASSERT_TRUE(signedIn.has_value());
    // This list is read only after the successful sign-in was seen, so both refusals are already
    // recorded.
    const auto refused = s_sim->Events(R"({"type":"ba_auth","code":"90003"})", dropped);
    ASSERT_EQ(refused.size(), 2u);
    const double first = refused[0].at("time").to_number<double>();
    const double second = refused[1].at("time").to_number<double>();
    const double third = signedIn->at("time").to_number<double>();
    // The limits lie 10 ms under the pauses: 150 ms is checked as 0.14 s, and the doubled 300 ms
    // as 0.29 s.
    EXPECT_GE(second - first, 0.14);
    EXPECT_GE(third - second, 0.29);  // twice the first pause
    // Using the sequence number of the sign-in as the mark leaves out the session_b of the first
    // session.
    EXPECT_FALSE(Message("session_b", signedIn->at("seq").as_int64()).empty());
}

TEST_F(BASocketManagerNetTest, SessionBodiesWriteTheirMembersInKeyOrder) {
    ASSERT_TRUE(s_sim->Command(R"({"cmd":"ba","deadline_s":5,"server_time":1765700000})").at("ok").as_bool());
    const long long mark = s_sim->Mark();
    StartClient();
    // A parsed object keeps its members in the order of the text, so this list shows the order in
    // which the client wrote them.
    const auto keys = [](const boost::json::object& body) {
        std::vector<std::string> names;
        for (const auto& member : body)
            names.emplace_back(member.key());
        return names;
    };
    const boost::json::object begin = Message("session_b", mark);
    // This also catches the empty object that Message returns when nothing arrived, which would
    // otherwise count as sorted.
    ASSERT_TRUE(begin.contains("log"));
    std::vector<std::string> names = keys(begin);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << boost::json::serialize(begin);
    // Moving the client's clock past the 5-second deadline is what brings the session_e message,
    // without any real waiting for the deadline.
    m_serverTime = kStartServerTime + 6;
    const boost::json::object end = Message("session_e", mark);
    ASSERT_TRUE(end.contains("log"));
    names = keys(end);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << boost::json::serialize(end);
}

TEST_F(BASocketManagerNetTest, SessionEndsPastTheDeadlineAndTheNextSignInFollows) {
    ASSERT_TRUE(s_sim->Command(R"({"cmd":"ba","deadline_s":5,"server_time":1765700000})").at("ok").as_bool());
    const long long mark = s_sim->Mark();
    StartClient();
    ASSERT_FALSE(Message("session_b", mark).empty());
    m_serverTime = kStartServerTime + 6;
    const boost::json::object end = Message("session_e", mark);
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.at("log").at("time"), kStartServerTime + 6);
    // The identifiers go with the session: the next message is refused and
    // the client signs in again.
    const long long afterEnd = s_sim->Mark();
    // The clock goes back before the deadline, so that the session opened by the next sign-in is
    // not over as soon as it starts.
    m_serverTime = kStartServerTime;
    Collector()->AddBehaviorKey(L"0pc_v1203");
    EXPECT_TRUE(s_sim->WaitEvent(R"({"type":"ba_auth","code":"00000"})", afterEnd).has_value());
}

TEST_F(BASocketManagerNetTest, PlainChannelOnlyThroughTheDevelopmentSetting) {
    // This replaces the TLS folder made in SetUp, and has to come before the client reads its
    // settings.
    UseChannel(false);
    const long long mark = s_sim->Mark();
    StartClient();
    const auto auth = s_sim->WaitEvent(R"({"type":"ba_auth","code":"00000"})", mark);
    ASSERT_TRUE(auth.has_value());
    EXPECT_EQ(auth->at("tls"), false);
    m_client->Stop();

    // Without it the client speaks TLS, which a plain server cannot answer.
    m_folder->WriteSettings({{"NET/CA_FILE", s_sim->CaFile()}});
    // Only the settings were rewritten. The address in RZB.ini still names the plain port, so the
    // opening bytes of the TLS handshake arrive there and are reported as a bad frame.
    const long long tlsMark = s_sim->Mark();
    StartClient();
    EXPECT_TRUE(s_sim->WaitEvent(R"({"type":"bad_frame","server":"ba"})", tlsMark).has_value());
}

TEST_F(BASocketManagerNetTest, WithoutAnAddressTheClientStopsAtOnce) {
    // An address without a port names no server.
    m_folder->Folder().WriteFile("SYS/SET/RZB.ini", "[SYS]\r\nBehaviorAnalysis=127.0.0.1\r\n");
    const long long mark = s_sim->Mark();
    StartClient();
    // The sender ends by itself, nobody asked it to stop; the bound is far
    // above the time it needs.
    EXPECT_TRUE(m_client->WaitForSenderEnd(10000)) << "the sender still runs";
    // Host and port are taken together or not at all: the host part alone is valid here, yet it is
    // not kept.
    EXPECT_TRUE(m_client->GetServerHost().IsEmpty());
    EXPECT_EQ(m_client->GetServerPort(), 0);
    EXPECT_FALSE(m_client->IsSignedIn());
    // An event recorded now goes nowhere, and the stop returns.
    Collector()->AddBehaviorKey(L"1pc_v1101");
    m_client->Stop();
    m_client.reset();
    // The filter names only the server, so an event of any type from it would fail the test.
    EXPECT_TRUE(s_sim->Events(R"({"server":"ba"})", mark).empty()) << "something reached the server";
}

}  // namespace
