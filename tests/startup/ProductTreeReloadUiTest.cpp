// Product-tree reloads over REST asked for on two threads at once: the daily
// reload on the clock's thread and the user's (1334) on the UI thread run one
// after the other against a loopback HTTPS server, whichever comes first;
// both end, tell the main dialog, and leave the tree files and their
// versions as one complete download does.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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
#include "support/LoopbackHttps.h"
#include "support/PluginStandIns.h"
#include "support/StartupState.h"
#include "support/WaitGuard.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::g_pluginCalls;
using testsupport::RecordPluginCall;

constexpr UINT kUserAsksForReload = 1334;

const char kTreeReply[] = R"({"code":"00000","ver":"20261214000002","path":"files/","list":[)"
                          R"({"treeID":"1","func":"f","type":"t","ver":"1","fileName":"a.tree"},)"
                          R"({"treeID":"2","func":"f","type":"t","ver":"2","fileName":"b.tree"}]})";

const wchar_t kReloadMainLayout[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg name=\"dlg_main\" width=\"320\" height=\"200\"><body/></dlg>";

int QuoteReloadDefWindowProc(UINT message, WPARAM, LPARAM) {
    if (message == WM_RELOAD_AA_TREE_DONE || message == WM_RELOAD_AA_TREE_QUOTE ||
        message == WM_RELOAD_AA_TREE_ORDER) {
        RecordPluginCall(L"reload " + std::to_wstring(message));
    }
    return 0;
}

// The server of the running case; a reload that has to wait for the one
// running lets the held request go on.
std::atomic<LoopbackHttps*> g_treeServer{nullptr};
std::atomic<int> g_reloadWaits{0};

void ReleaseHeldTreeRequest() {
    ++g_reloadWaits;
    if (LoopbackHttps* server = g_treeServer.load()) {
        server->Release();
    }
}

class ProductTreeReloadUiTest : public testsupport::DialogUiTest {
protected:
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
        // A clock's reload still running ends before its server goes.
        DeleteTimerQueueEx(m_queue, INVALID_HANDLE_VALUE);
        CloseHandle(m_clockReloadEnded);
        SetAATreeReloadWaitHookForTesting(nullptr);
        g_treeServer = nullptr;
        m_server.reset();
        GetAATreeList() = RZB::AATreeList{};
        DuiSystem::ClearDialogsAndHandlers();
        CQXMainDlg::SetServices({});
        DialogUiTest::TearDown();
    }

    // A new server, and the tree of an earlier session: a.tree and the
    // obsolete c.tree with their versions; REST against the server, which it
    // trusts.
    void PrepareSession() {
        m_server = std::make_unique<LoopbackHttps>(CertificateFile());
        ASSERT_NE(m_server->Port(), 0);
        g_treeServer = m_server.get();
        m_server->Answer("/v1/getTree", kTreeReply);
        m_server->Answer("/files/a.tree", "tree a v1");
        m_server->Answer("/files/b.tree", "tree b v2");
        m_folder.Write("SYS/SET/SystemSetting.ini", "[NET]\r\nCA_FILE=" + CertificateFile() + "\r\n");
        std::filesystem::remove_all(m_folder.Native("DAT"));
        std::filesystem::remove_all(m_folder.Native("USER"));
        m_folder.Write("DAT/TREE/a.tree", "tree a v0");
        m_folder.Write("DAT/TREE/c.tree", "obsolete");
        m_folder.Write("USER/UPDATE/UpdateNote.ini",
                       "[AATreeVerInfo]\r\nAATreetimestamp=20260101000000\r\na.tree=0\r\nc.tree=1\r\n");
        StartupState::SetRest(true);
        RZB::_RZB& record = StartupState::Record();
        record.tf.Add(m_server->Base());
        record.tf_index = 0;
        record.cdn.Add(m_server->Base() + L"/");
    }
    std::string CertificateFile() const { return m_folder.Native("SYS/SET/loopback.pem"); }
    std::string Note(const wchar_t* key) const {
        wchar_t value[64] = {};
        GetPrivateProfileStringW(L"AATreeVerInfo", key, L"", value, 64, GetUpdateNotePath());
        return platform::ToUtf8(value);
    }

    void StartClockReload() {
        ASSERT_TRUE(testsupport::StartClockThreadReload(m_queue, m_clockReloadEnded, m_clockReload));
    }

    QuotePluginApi m_quote;
    CQXMainDlg* m_dialog = nullptr;
    std::unique_ptr<LoopbackHttps> m_server;
    HANDLE m_queue = nullptr;
    HANDLE m_clockReload = nullptr;
    HANDLE m_clockReloadEnded = nullptr;
};

TEST_F(ProductTreeReloadUiTest, TheClocksReloadAndTheUsersRunOneAfterTheOther) {
    for (const bool clockFirst : {true, false}) {
        SCOPED_TRACE(clockFirst ? "the clock's reload first" : "the user's reload first");
        StartupState state;
        ASSERT_NO_FATAL_FAILURE(PrepareSession());
        LoopbackHttps& server = *m_server;
        g_pluginCalls.clear();
        boxes.clear();
        g_reloadWaits = 0;
        ResetEvent(m_clockReloadEnded);

        // The first reload's list request is held until the second reload
        // has to wait for it; the second one's request must not come before.
        if (clockFirst) {
            server.HoldNext("/v1/getTree");
            StartClockReload();
            ASSERT_TRUE(server.WaitHeld(testsupport::kGuardMs));
            m_dialog->SendMessage(kUserAsksForReload, 0, 0);
        } else {
            server.HoldNext("/v1/getTree", [this] { StartClockReload(); });
            m_dialog->SendMessage(kUserAsksForReload, 0, 0);
        }
        ASSERT_EQ(WaitForSingleObject(m_clockReloadEnded, testsupport::kGuardMs), WAIT_OBJECT_0);
        DeleteTimerQueueTimer(m_queue, m_clockReload, INVALID_HANDLE_VALUE);
        Display().RunUntilIdle();

        EXPECT_FALSE(server.SawTwoOpenAtOnce());
        EXPECT_EQ(g_reloadWaits.load(), 1) << "the second reload waited for the first";
        // The user's reload asked the server again for everything; the
        // first reload fetched it, the second found it current.
        EXPECT_EQ(server.Requests(), (std::vector<std::string>{"POST /v1/getTree", "GET /files/a.tree",
                                                               "GET /files/b.tree", "POST /v1/getTree"}));
        EXPECT_EQ(m_folder.ReadFile("DAT/TREE/a.tree"), "tree a v1");
        EXPECT_EQ(m_folder.ReadFile("DAT/TREE/b.tree"), "tree b v2");
        EXPECT_FALSE(m_folder.Exists("DAT/TREE/c.tree"));
        EXPECT_EQ(Note(L"a.tree"), "1");
        EXPECT_EQ(Note(L"b.tree"), "2");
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

}  // namespace
