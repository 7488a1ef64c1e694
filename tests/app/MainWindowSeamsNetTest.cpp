// The behaviour-analysis client's place in the program: the main window's
// server-time synchronisation starts it (once, and only with its feature
// key), named by the synchronised date; the exit sequence stops it.

#include "app/MainWindowSeams.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <boost/json.hpp>

#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "core/centres/DebugManager.h"
#include "core/centres/SingletonManager.h"
#include "core/system/ComputerKey.h"
#include "net/BASocketManager.h"
#include "net/BehaviorAnalysis.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "startup/RZB.h"
#include "support/BehaviorTestKit.h"
#include "support/HeadlessTest.h"
#include "support/NetProgramFolder.h"
#include "support/SimProcess.h"

namespace {

// Runs the behaviour-analysis client against a simulator process shared by the whole suite and
// reset before each test. The fixture writes a program folder that points the client at the
// simulator's TLS port and CA file, then installs hooks for its identity, server time and timer.
// Each test passes a synchronised time text to the start function and looks at the global client
// pointer, and where a client is expected, at the events the simulator saw. The client, the hooks
// and several singletons outlive a test, so each must be stopped or put back before the next one.
constexpr long long kReportedServerTime = 1765700000;

class MainWindowSeamsNetTest : public testsupport::HeadlessTest {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess();
        ASSERT_TRUE(s_sim->Start());
    }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }

    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(s_sim->Reset());
        m_folder = std::make_unique<NetProgramFolder>(
            std::map<std::string, std::string>{{"NET/CA_FILE", s_sim->CaFile()}});
        // The address and the CA file must both come from this simulator, or the TLS connection to
        // it would not be accepted.
        m_folder->Folder().WriteFile("SYS/SET/RZB.ini", "[SYS]\r\nBehaviorAnalysis=127.0.0.1:" +
                                                            std::to_string(s_sim->BaTlsPort()) + "\r\n");
        // The window and the hook below report the same time, so the client gets one answer
        // whichever of them it asks.
        m_mainWindow = std::make_unique<ServerTimeMainWindow>(kReportedServerTime);
        // Needed for the debug log whose path the first-sync test reads; the flag sits in a
        // singleton, so TearDown clears it.
        CSingletonManager::GetInstance<CDebugManager>()->m_bBehaviorJsonLog = true;
        SBAClientHooks hooks;
        hooks.clientInfo = [] {
            SBAClientInfo info;
            info.hid = L"001A2B3C4D5E";
            info.mem = L"M0042";
            return info;
        };
        hooks.queryServerTime = [] { return kReportedServerTime; };
        hooks.timerInterval = 50;
        SetBAClientHooks(hooks);
    }
    void TearDown() override {
        // The client goes first, while the log, hooks, window and folder it was started with still
        // exist. This also runs after tests that made no client or have already stopped it.
        StopBehaviorAnalysisClient();
        CSingletonManager::GetInstance<CDebugManager>()->m_bBehaviorJsonLog = false;
        CSingletonManager::GetInstance<CBehaviorAnalysis>()->SetJsonLog(nullptr);
        SetBAClientHooks(SBAClientHooks{});
        m_mainWindow.reset();
        m_folder.reset();
        HeadlessTest::TearDown();
    }

    static SimProcess* s_sim;
    std::unique_ptr<NetProgramFolder> m_folder;
    std::unique_ptr<ServerTimeMainWindow> m_mainWindow;
};

SimProcess* MainWindowSeamsNetTest::s_sim = nullptr;

TEST_F(MainWindowSeamsNetTest, WithoutItsFeatureKeyNoClientIsCreated) {
    FeatureKeyScope off{L"behavioranalysis", false};
    // The text is 17 digits: date, time and milliseconds, here 2026-12-14 09:30:05.000.
    StartBehaviorAnalysisOnServerTimeSync(L"20261214093005000");
    EXPECT_EQ(g_pBASocketManager, nullptr);
}

TEST_F(MainWindowSeamsNetTest, FirstSyncStartsTheClientAndTheExitSequenceStopsIt) {
    FeatureKeyScope on{L"behavioranalysis", true};
    // Taken before the start, so that a sign-in arriving at once still counts as after the mark.
    const long long mark = s_sim->Mark();
    StartBehaviorAnalysisOnServerTimeSync(L"20261214093005000");
    CBASocketManager* client = g_pBASocketManager;
    ASSERT_NE(client, nullptr);
    // The simulator's acceptance and the client's own signed-in state are checked apart, since the
    // client learns of it only when the reply arrives.
    EXPECT_TRUE(s_sim->WaitEvent(R"({"type":"ba_auth","code":"00000"})", mark).has_value());
    ASSERT_TRUE(client->WaitForSignIn(10000));
    // The debug log is named by the date of the synchronised time.
    const std::wstring logPath = client->GetJsonLogPath().GetString();
    EXPECT_NE(logPath.find(L"20261214.json"), std::wstring::npos) << logPath;

    // Later synchronisations keep the one client.
    StartBehaviorAnalysisOnServerTimeSync(L"20261215000000000");
    // The later date, 20261215, must not replace the running client; the pointer stays the same.
    EXPECT_EQ(g_pBASocketManager, client);

    // Calling an empty std::function throws, so the seam is checked first.
    ASSERT_TRUE(static_cast<bool>(GetStartupSeams().stopBehaviorAnalysisClient));
    GetStartupSeams().stopBehaviorAnalysisClient();
    EXPECT_EQ(g_pBASocketManager, nullptr);
}

// The machine key that the start-up makes reaches the behaviour-analysis
// profile ("pckey") through the server record.
TEST_F(MainWindowSeamsNetTest, TheProfileSendsTheMachineKeyTheStartUpMade) {
    FeatureKeyScope on{L"behavioranalysis", true};
    // The settings come before InitClientIdentity, which is to find the hardware id there.
    m_folder->WriteSettings({{"NET/CA_FILE", s_sim->CaFile()}, {"IDENTITY/HID", "001A2B3C4D5E"}});
    InitClientIdentity();  // the update window's identity
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    record->mem = L"M0042";
    record->uid = L"A123";
    CQXApp::RecordComputerKey();  // start-up step 21
    ASSERT_FALSE(g_strComputerKey.IsEmpty());
    SBAClientHooks hooks;
    // Replaces the fixture's fixed identity, which carries no machine key, with the function that
    // reads the server record.
    hooks.clientInfo = BehaviorClientInfo;  // what the application sends
    hooks.queryServerTime = [] { return kReportedServerTime; };
    hooks.timerInterval = 50;
    // The hooks must be in place before the synchronisation below creates the client.
    SetBAClientHooks(hooks);

    const long long mark = s_sim->Mark();
    StartBehaviorAnalysisOnServerTimeSync(L"20261214093005000");
    ASSERT_NE(g_pBASocketManager, nullptr);
    const auto begin = s_sim->WaitEvent(R"({"type":"ba_message","session_type":"session_b"})", mark);
    ASSERT_TRUE(begin.has_value());
    // The event holds the message body as a string, so it is parsed a second time to reach
    // log.pckey.
    const boost::json::object body = boost::json::parse(begin->at("body").as_string()).as_object();
    const std::string sent(body.at("log").at("pckey").as_string());
    // Without this check, two empty keys would pass the comparison below.
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(sent, platform::ToUtf8(MakeBehaviorMachineKey(g_strComputerKey).GetString()));

    // Stopped before the record and the global strings are emptied, so that no client is running
    // while they change. They are process-wide and would otherwise reach later tests.
    StopBehaviorAnalysisClient();
    *record = RZB::_RZB();
    g_strComputerKey.Empty();
    g_strHardwareId.Empty();
    g_strProgramFolder.Empty();
}

}  // namespace
