// Product-tree reloads over REST asked for on two threads at once: the daily
// reload on the clock's thread and the user's (1334) on the UI thread run one
// after the other against the simulator, whichever comes first; both end,
// tell the main dialog, and leave the tree files and their versions as one
// complete download does. A reload the user asked for that fails is reported
// once as failed, never as done when the plug-ins answer its messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <boost/json.hpp>

#include "mainwnd/PluginHost.h"
#include "mainwnd/QXMainDlg.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/sync/Event.h"
#include "platform/timer/TimerQueue.h"
#include "startup/PatchFileList.h"
#include "startup/ProductTree.h"
#include "support/ClockReload.h"
#include "support/DialogTestKit.h"
#include "support/PluginStandIns.h"
#include "support/SimProcess.h"
#include "support/StartupState.h"
#include "support/WaitGuard.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::g_pluginCalls;
using testsupport::RecordPluginCall;

constexpr UINT kUserAsksForReload = 1334;
constexpr UINT kProductsReloaded = 1243;  // the plug-ins' word that their products are reloaded

// The main dialog that the stand-in quote plug-in answers, as a real one
// does once it has reloaded its products after 1176; null: it does not.
HWND g_answeringMainDialog = nullptr;

const wchar_t kReloadMainLayout[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg name=\"dlg_main\" width=\"320\" height=\"200\"><body/></dlg>";

int QuoteReloadDefWindowProc(UINT message, WPARAM, LPARAM) {
    if (message == WM_RELOAD_AA_TREE_DONE || message == WM_RELOAD_AA_TREE_QUOTE ||
        message == WM_RELOAD_AA_TREE_ORDER || message == kProductsReloaded) {
        RecordPluginCall(L"reload " + std::to_wstring(message));
    }
    if (message == WM_RELOAD_AA_TREE_QUOTE && g_answeringMainDialog != nullptr) {
        PostMessageW(g_answeringMainDialog, kProductsReloaded, 0, 0);
    }
    return 0;
}

// The simulator of the suite; a reload that has to wait for the one running
// lets the held list request go on.
std::atomic<SimProcess*> g_treeSim{nullptr};
std::atomic<int> g_reloadWaits{0};
std::atomic<int> g_releasedByWait{0};

void ReleaseHeldTreeRequest() {
    ++g_reloadWaits;
    if (SimProcess* sim = g_treeSim.load())
        g_releasedByWait += sim->ReleaseHeld();
}

// The simulator's requests since mark as "POST /v1/getTree", with "held" and
// "released <by>" where a request was held and let go.
std::vector<std::string> TreeReloadTraffic(SimProcess& sim, long long mark) {
    std::vector<std::string> traffic;
    for (const boost::json::object& event : sim.Events(R"({"server":"https"})", mark)) {
        const std::string type(event.at("type").as_string());
        if (type == "http")
            traffic.push_back(std::string(event.at("method").as_string()) + " " +
                              std::string(event.at("path").as_string()));
        else if (type == "held")
            traffic.push_back(type);
        else if (type == "released")
            traffic.push_back(type + " " + std::string(event.at("by").as_string()));
    }
    return traffic;
}

class ProductTreeReloadUiTest : public testsupport::DialogUiTest {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess;
        if (!s_sim->Start())
            ADD_FAILURE() << s_sim->Error();
        g_treeSim = s_sim;
    }
    static void TearDownTestSuite() {
        g_treeSim = nullptr;
        delete s_sim;
        s_sim = nullptr;
    }
    static SimProcess& Sim() { return *s_sim; }

    void SetUp() override {
        DialogUiTest::SetUp();
        g_pluginCalls.clear();
        m_quote.m_hModule = reinterpret_cast<HMODULE>(&m_quote);
        m_quote.QXDlg_DefWindowProc = &QuoteReloadDefWindowProc;
        m_quote.QXDlg_WriteLog = &testsupport::QuoteWriteLog;
        CQXMainDlg::Services services;
        services.quote = &m_quote;
        CQXMainDlg::SetServices(services);
        m_queue = CreateTimerQueue();
        m_clockReloadEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        SetAATreeReloadWaitHookForTesting(&ReleaseHeldTreeRequest);

        m_dialog = new CQXMainDlg;
        m_dialog->SetXmlContent(kReloadMainLayout);
        m_dialog->SetRecreated(true);  // the daily times stay unread
        DuiSystem::AddDuiDialog(m_dialog);
        ASSERT_TRUE(m_dialog->Create(CQXMainDlg::kTemplateId));
        Display().RunUntilIdle();
    }
    void TearDown() override {
        // A clock's reload still running ends, nothing held any longer.
        if (Sim().IsRunning())
            Sim().ReleaseHeld();
        DeleteTimerQueueEx(m_queue, INVALID_HANDLE_VALUE);
        CloseHandle(m_clockReloadEnded);
        SetAATreeReloadWaitHookForTesting(nullptr);
        g_answeringMainDialog = nullptr;
        GetAATreeList() = RZB::AATreeList{};
        DuiSystem::ClearDialogsAndHandlers();
        CQXMainDlg::SetServices({});
        DialogUiTest::TearDown();
    }

    // The simulator as it started, and the tree of an earlier session: a.tree
    // and the obsolete c.tree with their versions; REST against the
    // simulator, which it trusts.
    void PrepareSession() {
        ASSERT_TRUE(Sim().IsRunning()) << Sim().Error();
        ASSERT_TRUE(Sim().Reset());
        m_folder.Write("SYS/SET/SystemSetting.ini", "[NET]\r\nCA_FILE=" + Sim().CaFile() + "\r\n");
        std::filesystem::remove_all(m_folder.Native("DAT"));
        std::filesystem::remove_all(m_folder.Native("USER"));
        m_folder.Write("DAT/TREE/a.tree", "tree a v0");
        m_folder.Write("DAT/TREE/c.tree", "obsolete");
        m_folder.Write("USER/UPDATE/UpdateNote.ini",
                       "[AATreeVerInfo]\r\nAATreetimestamp=20260101000000\r\na.tree=0\r\nc.tree=1\r\n");
        StartupState::SetRestAt(Sim().RestBase(), Sim().FilesBase());
    }
    std::string Note(const wchar_t* key) const {
        wchar_t value[64] = {};
        GetPrivateProfileStringW(L"AATreeVerInfo", key, L"", value, 64, GetUpdateNotePath());
        return platform::ToUtf8(value);
    }

    void StartClockReload() {
        ASSERT_TRUE(testsupport::StartClockThreadReload(m_queue, m_clockReloadEnded, m_clockReload));
    }

    static SimProcess* s_sim;
    QuotePluginApi m_quote;
    CQXMainDlg* m_dialog = nullptr;
    HANDLE m_queue = nullptr;
    HANDLE m_clockReload = nullptr;
    HANDLE m_clockReloadEnded = nullptr;
};

SimProcess* ProductTreeReloadUiTest::s_sim = nullptr;

TEST_F(ProductTreeReloadUiTest, TheClocksReloadAndTheUsersRunOneAfterTheOther) {
    for (const bool clockFirst : {true, false}) {
        SCOPED_TRACE(clockFirst ? "the clock's reload first" : "the user's reload first");
        StartupState state;
        ASSERT_NO_FATAL_FAILURE(PrepareSession());
        g_pluginCalls.clear();
        boxes.clear();
        g_reloadWaits = 0;
        g_releasedByWait = 0;
        ResetEvent(m_clockReloadEnded);

        // The first reload's list request is held until the second reload
        // has to wait for it; the second one's request must not come before.
        const long long mark = Sim().Mark();
        ASSERT_GE(Sim().HoldNext("/v1/getTree", testsupport::kGuardMs), 0);
        if (clockFirst) {
            StartClockReload();
            ASSERT_TRUE(Sim().WaitHeld("/v1/getTree", mark, testsupport::kGuardMs));
            m_dialog->SendMessage(kUserAsksForReload, 0, 0);
        } else {
            // The UI thread is in the user's reload while its request is held.
            std::thread clockStarter([this, mark] {
                if (Sim().WaitHeld("/v1/getTree", mark, testsupport::kGuardMs))
                    StartClockReload();
            });
            m_dialog->SendMessage(kUserAsksForReload, 0, 0);
            clockStarter.join();
        }
        ASSERT_EQ(WaitForSingleObject(m_clockReloadEnded, testsupport::kGuardMs), WAIT_OBJECT_0);
        DeleteTimerQueueTimer(m_queue, m_clockReload, INVALID_HANDLE_VALUE);
        Display().RunUntilIdle();

        EXPECT_EQ(g_reloadWaits.load(), 1) << "the second reload waited for the first";
        EXPECT_EQ(g_releasedByWait.load(), 1) << "the first one's list request was held meanwhile";
        // One request at a time: nothing came while the first list request
        // was held, and the second reload asked for the list after the first
        // one's last download, naming the version that the first one stored.
        EXPECT_EQ(TreeReloadTraffic(Sim(), mark),
                  (std::vector<std::string>{"POST /v1/getTree", "held", "released command",
                                            "GET /files/tree/a.tree", "GET /files/tree/b.tree",
                                            "POST /v1/getTree"}));
        const auto lists = Sim().Events(R"({"type":"http","path":"/v1/getTree"})", mark);
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(boost::json::parse(lists[1].at("body").as_string()).as_object().at("tree_ver"),
                  "20261214000002");
        EXPECT_EQ(m_folder.ReadFile("DAT/TREE/a.tree"), "tree a v1");
        EXPECT_EQ(m_folder.ReadFile("DAT/TREE/b.tree"), "tree b v1");
        EXPECT_FALSE(m_folder.Exists("DAT/TREE/c.tree"));
        EXPECT_EQ(Note(L"a.tree"), "1");
        EXPECT_EQ(Note(L"b.tree"), "1");
        EXPECT_EQ(Note(L"c.tree"), "");
        EXPECT_EQ(Note(L"AATreetimestamp"), "20261214000002");
        // Only the question was shown: the user's reload succeeded.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(L"是否要重新下載報價商品檔?"), std::wstring::npos);
        // Each reload told the main dialog, which told the plug-ins.
        std::vector<std::wstring> told;
        std::copy_if(g_pluginCalls.begin(), g_pluginCalls.end(), std::back_inserter(told),
                     [](const std::wstring& call) { return call.rfind(L"reload ", 0) == 0; });
        std::sort(told.begin(), told.end());
        EXPECT_EQ(told, (std::vector<std::wstring>{L"reload 1176", L"reload 1176", L"reload 1295",
                                                   L"reload 1295", L"reload 1304", L"reload 1304"}));
    }
}

// The user's reload fails on its list or on a tree file; the plug-ins are
// told all the same (1295, 1176, 1304) and answer with 1243. The user sees
// the failure once and nothing reports the reload as done; a later reload
// that works is reported as done, once.
TEST_F(ProductTreeReloadUiTest, AFailedReloadIsReportedOnceAndNeverAsDone) {
    struct Case {
        const char* name;
        std::string fault;
    };
    const Case cases[] = {
        {"the list refused",
         R"({"kind":"status","server":"https","path":"/v1/getTree","status":404,"times":0})"},
        {"a tree file refused",
         R"({"kind":"status","server":"https","path":"/files/tree/b.tree","status":404,"times":0})"},
    };
    const std::wstring question =
        L"是否要重新下載報價商品檔?\n按下[確認]會短暫斷線\n花費數秒鐘進行商品重載。";
    const auto texts = [this] {
        std::vector<std::wstring> shown;
        for (const testsupport::MessageBoxSeen& box : boxes) {
            // The time in front of a report is left out.
            const std::size_t time = box.text.find(L"\n\n");
            shown.push_back(time == std::wstring::npos ? box.text : box.text.substr(time + 2));
        }
        return shown;
    };
    const auto seen = [](const wchar_t* call) {
        return std::count(g_pluginCalls.begin(), g_pluginCalls.end(), std::wstring(call));
    };
    // The user asks for a reload and says OK; what follows runs its course.
    const auto userReloads = [this] {
        g_pluginCalls.clear();
        boxes.clear();
        m_dialog->SendMessage(kUserAsksForReload, 0, 0);
        Display().RunUntilIdle();
    };
    g_answeringMainDialog = m_dialog->GetSafeHwnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupState state;
        ASSERT_NO_FATAL_FAILURE(PrepareSession());
        ASSERT_GE(Sim().AddFault(c.fault), 0);
        userReloads();
        EXPECT_EQ(texts(), (std::vector<std::wstring>{question, L"商品重載失敗\n建議您退出重登， 謝謝 !!"}));
        EXPECT_EQ(seen(L"log M 商品重載成功!"), 0);
        // The plug-ins were told, and their answer went by.
        EXPECT_EQ(seen(L"reload 1176"), 1);
        EXPECT_EQ(seen(L"reload 1243"), 1);
        EXPECT_EQ(Note(L"AATreetimestamp"), "00000000000000");

        // The next reload works and is reported as it always was.
        ASSERT_TRUE(Sim().ClearFaults());
        userReloads();
        EXPECT_EQ(texts(), (std::vector<std::wstring>{question, L"商品重載完成!"}));
        EXPECT_EQ(seen(L"log M 商品重載成功!"), 1);
        EXPECT_EQ(m_folder.ReadFile("DAT/TREE/b.tree"), "tree b v1");
    }
}

// The user asks for a reload while the clock's daily reload runs; the
// daily one fails (a tree file refused) and the user's, which waited behind
// it, works. The daily reload's end does not end the user's: the user sees
// "商品重載完成!" once, and no failure.
TEST_F(ProductTreeReloadUiTest, AUsersReloadBehindAFailedDailyReloadIsReportedAsDone) {
    StartupState state;
    ASSERT_NO_FATAL_FAILURE(PrepareSession());
    g_pluginCalls.clear();
    boxes.clear();
    g_answeringMainDialog = m_dialog->GetSafeHwnd();
    ResetEvent(m_clockReloadEnded);
    // The daily reload's list request is held until the user's reload waits
    // for it, and its first tree file is refused. The user's list request is
    // held in turn until the daily reload has ended, so that the daily
    // reload's end waits in the queue while the user's reload ends.
    const long long mark = Sim().Mark();
    ASSERT_GE(Sim().HoldNext("/v1/getTree", testsupport::kGuardMs), 0);
    ASSERT_GE(Sim().AddFault(
                  R"({"kind":"status","server":"https","path":"/files/tree/a.tree","status":404,"times":1})"),
              0);
    StartClockReload();
    ASSERT_TRUE(Sim().WaitHeld("/v1/getTree", mark, testsupport::kGuardMs));
    const long long usersMark = Sim().Mark();
    ASSERT_GE(Sim().HoldNext("/v1/getTree", testsupport::kGuardMs), 0);
    std::thread releaser([this, usersMark] {
        if (WaitForSingleObject(m_clockReloadEnded, testsupport::kGuardMs) == WAIT_OBJECT_0 &&
            Sim().WaitHeld("/v1/getTree", usersMark, testsupport::kGuardMs))
            Sim().ReleaseHeld();
    });
    m_dialog->SendMessage(kUserAsksForReload, 0, 0);
    releaser.join();
    DeleteTimerQueueTimer(m_queue, m_clockReload, INVALID_HANDLE_VALUE);
    Display().RunUntilIdle();

    const auto lists = Sim().Events(R"({"type":"http","path":"/v1/getTree"})", mark);
    ASSERT_EQ(lists.size(), 2u) << "both reloads asked for the list";
    std::vector<std::wstring> shown;
    for (const testsupport::MessageBoxSeen& box : boxes) {
        const std::size_t time = box.text.find(L"\n\n");
        shown.push_back(time == std::wstring::npos ? box.text : box.text.substr(time + 2));
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{
                         L"是否要重新下載報價商品檔?\n按下[確認]會短暫斷線\n花費數秒鐘進行商品重載。",
                         L"商品重載完成!"}));
    EXPECT_EQ(std::count(g_pluginCalls.begin(), g_pluginCalls.end(), std::wstring(L"log M 商品重載成功!")),
              1);
    // Both reloads told the plug-ins.
    EXPECT_EQ(std::count(g_pluginCalls.begin(), g_pluginCalls.end(), std::wstring(L"reload 1176")), 2);
    EXPECT_EQ(m_folder.ReadFile("DAT/TREE/a.tree"), "tree a v1");
    EXPECT_EQ(Note(L"AATreetimestamp"), "20261214000002");
}

}  // namespace
