// The main handler's jobs against the simulator: the portfolio download and
// upload report their results to the published main dialog, a failed
// upload tells the user first; the product-tree reload over telegram 207
// tells the plug-ins and ends with its result, which reaches the kept
// callback.

#include "mainwnd/QXMainHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/system/MainDialogWindow.h"
#include "mainwnd/QXDlg.h"
#include "mainwnd/QXMainDlg.h"
#include "net/KELTOTcpManager.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/window/Message.h"
#include "startup/ProductTree.h"
#include "startup/ServerConnections.h"
#include "support/FastTimings.h"
#include "support/HeadlessTest.h"
#include "support/StageNetFixture.h"
#include "support/StartupState.h"
#include "support/WaitGuard.h"

namespace {

using testsupport::FastTimings;

// The simulator whose held requests go on when a reload has to wait for
// the one running.
std::atomic<SimProcess*> g_heldSim{nullptr};

void ReleaseHeldWhenAReloadWaits() {
    if (SimProcess* sim = g_heldSim.load()) {
        sim->ReleaseHeld();
    }
}

// The lines of the reloads' log.
std::mutex g_treeLogLock;
std::vector<std::wstring> g_treeLogLines;

void RecordTreeLog(CString text, wchar_t, bool) {
    std::lock_guard lock(g_treeLogLock);
    g_treeLogLines.emplace_back(text.GetString());
}

std::vector<std::wstring> TreeLogLines() {
    std::lock_guard lock(g_treeLogLock);
    return g_treeLogLines;
}

// A main dialog's answer to the end of a reload: it tells the plug-ins.
std::optional<LRESULT> TellThePlugIns(HWND window, UINT message, WPARAM, LPARAM) {
    if (message != ProductTreeReloadedMessage()) {
        return std::nullopt;
    }
    TellProductTreeReloaded(window);
    return 1;
}

class QXMainHandlerNetTest : public StageNetFixture {
protected:
    void SetUp() override {
        StageNetFixture::SetUp();
        GetAATreeList() = RZB::AATreeList{};
        m_hwnd = m_window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
        ASSERT_NE(m_hwnd, nullptr);
        m_main.m_hWnd = m_hwnd;
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override {
        WithdrawMainDialogWindow(m_hwnd);  // when a test published it
        m_app.m_pMainWnd = nullptr;
        m_main.m_hWnd = nullptr;
        DeleteServerManagers();
        GetAATreeList() = RZB::AATreeList{};
        StageNetFixture::TearDown();
    }
    void UseMemberCentre() {
        auto* manager = new CKELTOTcpManager({{L"127.0.0.1", Sim().MemberTlsPort(), 0}}, true, L"ZEP",
                                             L"com.vornel.qxzep", L"6", L"WINDOWS",
                                             L"001A2B3C4D5E4C4C45440037", L"Windows 10");
        manager->SetTimings(FastTimings());
        manager->Start();
        g_pKELTOTcpManager = manager;
        StartupState::Record().mem = L"M0001";
    }
    struct Taken {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    // The window's messages until `last` came, each handled on the way; the
    // reload's end notice is handled but not listed. Empty when `last` did
    // not come within the guard.
    std::vector<Taken> TakeUntil(UINT last, HWND window = nullptr) {
        window = window != nullptr ? window : m_hwnd;
        constexpr UINT_PTR kGuardTimer = 0x7E57;
        ::SetTimer(window, kGuardTimer, testsupport::kGuardMs, nullptr);
        std::vector<Taken> taken;
        MSG message{};
        while (GetMessageW(&message, window, 0, 0) > 0) {
            if (message.message == WM_TIMER && message.wParam == kGuardTimer) {
                ADD_FAILURE() << "message " << last << " did not come";
                taken.clear();
                break;
            }
            ::DispatchMessageW(&message);
            if (message.message >= WM_USER && message.message != ProductTreeReloadedMessage()) {
                taken.push_back({message.message, message.wParam, message.lParam});
            }
            if (message.message == last) {
                break;
            }
        }
        ::KillTimer(window, kGuardTimer);
        return taken;
    }

    testsupport::MessageLog m_log;
    testsupport::TestWindow m_window{"main", &m_log};
    CWnd m_main;
    CWinApp m_app;
    HWND m_hwnd = nullptr;
};

TEST_F(QXMainHandlerNetTest, PortfolioResultsReachTheMainWindowAndAFailedUploadIsToldFirst) {
    UseMemberCentre();
    PublishMainDialogWindow(m_hwnd);
    CQXMainHandler::StartPortfolioUpload(new CString(L",\"data\":\"2330,2317\"}"));
    auto taken = TakeUntil(WM_PORTFOLIO_UPLOADED);
    ASSERT_EQ(taken.size(), 1u);
    delete reinterpret_cast<CStringA*>(taken[0].wParam);

    CQXMainHandler::StartPortfolioDownload(new CString(L"G1"));
    taken = TakeUntil(WM_PORTFOLIO_DOWNLOADED);
    ASSERT_EQ(taken.size(), 1u);
    std::unique_ptr<CStringA> downloaded(reinterpret_cast<CStringA*>(taken[0].wParam));
    ASSERT_NE(downloaded, nullptr);
    EXPECT_NE(std::string(downloaded->GetString()).find("2330,2317"), std::string::npos)
        << downloaded->GetString();

    ASSERT_GE(Sim().AddFault(R"({"kind":"close","server":"member","api":106})"), 0);
    CQXMainHandler::StartPortfolioUpload(new CString(L",\"data\":\"1101\"}"));
    taken = TakeUntil(WM_PORTFOLIO_UPLOADED);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_SHOW_MESSAGE));
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(taken[0].wParam));
    EXPECT_EQ(std::wstring(text->GetString()),
              L"自選股上傳失敗!\n請確認您的網路是否正常，\n或稍後再進行編輯，謝謝!");
    std::unique_ptr<CStringA> failed(reinterpret_cast<CStringA*>(taken[1].wParam));
    EXPECT_NE(failed, nullptr);
}

// The job tells the main dialog of the reload's end first, with its outcome,
// and the dialog tells the plug-ins (as the main dialog does): a failure
// reaches the dialog before the plug-ins can answer the reload's messages.
// The job ends with the result, which reaches the kept callback.
TEST_F(QXMainHandlerNetTest, TreeReloadTellsThePlugInsAndEndsWithItsResult) {
    UseTelegrams();
    UseRest();  // the files' download base; the list comes by telegram
    StartupState::SetRest(false);
    PublishMainDialogWindow(m_hwnd);
    std::vector<WPARAM> told;
    m_window.SetHandler([&told](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != ProductTreeReloadedMessage())
            return std::nullopt;
        told.push_back(wParam);
        TellProductTreeReloaded(window);
        return 1;
    });
    for (const bool fileRefused : {true, false}) {
        SCOPED_TRACE(fileRefused ? "a tree file refused" : "every file downloaded");
        if (fileRefused) {
            ASSERT_GE(
                Sim().AddFault(
                    R"({"kind":"status","server":"https","path":"/files/tree/b.tree","status":404,"times":0})"),
                0);
        } else {
            ASSERT_TRUE(Sim().ClearFaults());
        }
        told.clear();
        m_log.Clear();
        CQXMainHandler handler(CString(), nullptr);
        std::vector<bool> results;
        handler.OnDuiMessage(0, L"Reconnect.TCPRZBGetAATree", 0, 0,
                             reinterpret_cast<LPARAM>(
                                 new CQXMainHandler::TreeCallback([&](bool ok) { results.push_back(ok); })));
        const auto taken = TakeUntil(WM_AA_TREE_RELOADED);
        EXPECT_EQ(told, std::vector<WPARAM>{fileRefused ? 0u : 1u});
        // 1295 was sent, so only the posted ones are taken here.
        ASSERT_EQ(taken.size(), 3u);
        EXPECT_EQ(taken[0].message, WM_RELOAD_AA_TREE_QUOTE);
        EXPECT_EQ(taken[1].message, WM_RELOAD_AA_TREE_ORDER);
        EXPECT_EQ(m_log.Count("main", WM_RELOAD_AA_TREE_DONE), 1);
        handler.OnProductTreeReloaded(taken[2].wParam != 0, taken[2].lParam != 0);
        EXPECT_EQ(results, std::vector<bool>{!fileRefused});
    }
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/b.tree"), "tree b v1");
    WithdrawMainDialogWindow(m_hwnd);
}

// A reload asked for while the telegram job of another downloads does not
// empty the list the job walks: the job of the new reload empties it, after
// the running one. The simulator holds the first download until the second
// reload has been asked for.
TEST_F(QXMainHandlerNetTest, ATelegramReloadAskedForDuringAnotherLeavesItsListAlone) {
    UseTelegrams();
    UseRest();  // the files' download base; the list comes by telegram
    StartupState::SetRest(false);
    const long long mark = Sim().Mark();
    ASSERT_GE(Sim().HoldNext("/files/tree/a.tree", testsupport::kGuardMs), 0);
    PublishMainDialogWindow(m_hwnd);

    CQXMainHandler handler(CString(), nullptr);
    handler.OnDuiMessage(0, L"Reconnect.TCPRZBGetAATree", 0, 0, 0);
    ASSERT_TRUE(Sim().WaitHeld("/files/tree/a.tree", mark, testsupport::kGuardMs));
    RefreshProductTree(new std::function<void(bool)>([](bool) {}));
    EXPECT_EQ(GetAATreeList().entries.GetSize(), 2);
    // The second reload was asked of the main window; its callback goes here.
    MSG asked{};
    EXPECT_TRUE(::PeekMessageW(&asked, m_hwnd, WM_RECONNECT_AA_TREE, WM_RECONNECT_AA_TREE, PM_REMOVE));
    delete reinterpret_cast<std::function<void(bool)>*>(asked.lParam);

    EXPECT_EQ(Sim().ReleaseHeld(), 1);
    const auto taken = TakeUntil(WM_AA_TREE_RELOADED);
    WithdrawMainDialogWindow(m_hwnd);
    ASSERT_FALSE(taken.empty());
    EXPECT_NE(taken.back().wParam, 0u);
    std::vector<std::string> fetched;
    for (const boost::json::object& request : Sim().Events(R"({"type":"http"})", mark))
        fetched.push_back(std::string(request.at("method").as_string()) + " " +
                          std::string(request.at("path").as_string()));
    EXPECT_EQ(fetched, (std::vector<std::string>{"GET /files/tree/a.tree", "GET /files/tree/b.tree"}));
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/b.tree"), "tree b v1");
}

// The clock's daily reload over telegrams has no callback: when it fails,
// the callback kept for the user's reload, which waited behind it, is left
// to that reload's end. Each end tells the main dialog whose reload it was.
TEST_F(QXMainHandlerNetTest, AFailedDailyTelegramReloadLeavesTheUsersCallbackToTheUsersReload) {
    UseTelegrams();
    UseRest();  // the files' download base; the list comes by telegram
    StartupState::SetRest(false);
    PublishMainDialogWindow(m_hwnd);
    std::vector<std::pair<WPARAM, LPARAM>> told;
    m_window.SetHandler([&told](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == ProductTreeReloadedMessage()) {
            told.emplace_back(wParam, lParam);
        }
        return TellThePlugIns(window, message, wParam, lParam);
    });
    // The daily reload's first download is held until the user's reload
    // waits for it; its second one is refused.
    const long long mark = Sim().Mark();
    ASSERT_GE(Sim().HoldNext("/files/tree/a.tree", testsupport::kGuardMs), 0);
    ASSERT_GE(Sim().AddFault(
                  R"({"kind":"status","server":"https","path":"/files/tree/b.tree","status":404,"times":1})"),
              0);
    g_heldSim = &Sim();
    SetAATreeReloadWaitHookForTesting(&ReleaseHeldWhenAReloadWaits);

    CQXMainHandler handler(CString(), nullptr);
    handler.OnDuiMessage(0, L"Reconnect.TCPRZBGetAATree", 0, 0, 0);  // the clock's: no callback
    ASSERT_TRUE(Sim().WaitHeld("/files/tree/a.tree", mark, testsupport::kGuardMs));
    std::vector<bool> results;
    handler.OnDuiMessage(
        0, L"Reconnect.TCPRZBGetAATree", 0, 0,
        reinterpret_cast<LPARAM>(new CQXMainHandler::TreeCallback([&](bool ok) { results.push_back(ok); })));
    // Each end reaches the handler as the main dialog passes it on.
    for (int end = 0; end < 2; ++end) {
        const auto taken = TakeUntil(WM_AA_TREE_RELOADED);
        ASSERT_FALSE(taken.empty());
        handler.OnProductTreeReloaded(taken.back().wParam != 0, taken.back().lParam != 0);
    }
    SetAATreeReloadWaitHookForTesting(nullptr);
    g_heldSim = nullptr;
    WithdrawMainDialogWindow(m_hwnd);

    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}, {1, 1}}));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/b.tree"), "tree b v1");
}

// A display-mode switch while a telegram reload downloads makes a new main
// dialog: the reload's end goes to that one, as a REST reload's does, which
// tells the plug-ins; the kept callback hears of it through it.
TEST_F(QXMainHandlerNetTest, ATelegramReloadTellsTheMainDialogPublishedWhenItsDownloadsEnd) {
    UseTelegrams();
    UseRest();  // the files' download base; the list comes by telegram
    StartupState::SetRest(false);
    {
        std::lock_guard lock(g_treeLogLock);
        g_treeLogLines.clear();
    }
    SetProductTreeLog(&RecordTreeLog);
    m_window.SetHandler(&TellThePlugIns);
    PublishMainDialogWindow(m_hwnd);
    const long long mark = Sim().Mark();
    ASSERT_GE(Sim().HoldNext("/files/tree/a.tree", testsupport::kGuardMs), 0);

    CQXMainHandler handler(CString(), nullptr);
    std::vector<bool> results;
    handler.OnDuiMessage(
        0, L"Reconnect.TCPRZBGetAATree", 0, 0,
        reinterpret_cast<LPARAM>(new CQXMainHandler::TreeCallback([&](bool ok) { results.push_back(ok); })));
    ASSERT_TRUE(Sim().WaitHeld("/files/tree/a.tree", mark, testsupport::kGuardMs));
    // The switch: the main dialog goes, and the new one is published.
    WithdrawMainDialogWindow(m_hwnd);
    ::DestroyWindow(m_hwnd);
    testsupport::TestWindow next{"next", &m_log};
    const HWND nextHwnd = next.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    ASSERT_NE(nextHwnd, nullptr);
    next.SetHandler(&TellThePlugIns);
    m_main.m_hWnd = nextHwnd;
    PublishMainDialogWindow(nextHwnd);

    EXPECT_EQ(Sim().ReleaseHeld(), 1);
    const auto taken = TakeUntil(WM_AA_TREE_RELOADED, nextHwnd);
    WithdrawMainDialogWindow(nextHwnd);
    SetProductTreeLog(nullptr);
    // 1295 was sent, so only the posted ones are taken here.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].message, WM_RELOAD_AA_TREE_QUOTE);
    EXPECT_EQ(taken[1].message, WM_RELOAD_AA_TREE_ORDER);
    EXPECT_EQ(m_log.Count("next", WM_RELOAD_AA_TREE_DONE), 1);
    handler.OnProductTreeReloaded(taken[2].wParam != 0, taken[2].lParam != 0);
    EXPECT_EQ(results, std::vector<bool>{true});
    const std::vector<std::wstring> lines = TreeLogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"更新多筆下單商品成功"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"更新多筆下單商品失敗"), 0);
}

// Over REST the reload itself tells the published main dialog of its end;
// the window acts on it only when it answers the message, as this one does
// the second time.
TEST_F(QXMainHandlerNetTest, RestTreeReloadTellsOnlyTheMainDialog) {
    UseRest();
    PublishMainDialogWindow(m_hwnd);
    auto toldOf = [this](UINT message) {
        MSG queued{};
        return ::PeekMessageW(&queued, m_hwnd, message, message, PM_REMOVE) != FALSE;
    };
    RefreshProductTree(nullptr);
    EXPECT_EQ(m_log.Count("main", WM_RELOAD_AA_TREE_DONE), 0);
    EXPECT_FALSE(toldOf(WM_RELOAD_AA_TREE_QUOTE));
    EXPECT_FALSE(toldOf(WM_RELOAD_AA_TREE_ORDER));

    m_window.SetHandler([](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == ProductTreeReloadedMessage()) {
            TellProductTreeReloaded(window);
            return 1;
        }
        return std::nullopt;
    });
    RefreshProductTree(nullptr);
    EXPECT_EQ(m_log.Count("main", WM_RELOAD_AA_TREE_DONE), 1);
    EXPECT_TRUE(toldOf(WM_RELOAD_AA_TREE_QUOTE));
    EXPECT_TRUE(toldOf(WM_RELOAD_AA_TREE_ORDER));
    WithdrawMainDialogWindow(m_hwnd);
}

}  // namespace
