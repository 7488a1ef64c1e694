// The main handler's jobs against the simulator: the portfolio download and
// upload report their results to the application's main window, a failed
// upload tells the user first; the product-tree reload over telegram 207
// tells the plug-ins and ends with its result, which reaches the kept
// callback.

#include "mainwnd/QXMainHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
    // The main window's messages until `last` came (sent ones are handled
    // on the way); each as number and wParam.
    std::vector<std::pair<UINT, WPARAM>> TakeUntil(UINT last) {
        std::vector<std::pair<UINT, WPARAM>> taken;
        MSG message{};
        while (GetMessageW(&message, m_hwnd, 0, 0) > 0) {
            if (message.message >= WM_USER) {
                taken.emplace_back(message.message, message.wParam);
            }
            if (message.message == last) {
                break;
            }
        }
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
    CQXMainHandler::StartPortfolioUpload(new CString(L",\"data\":\"2330,2317\"}"));
    auto taken = TakeUntil(WM_PORTFOLIO_UPLOADED);
    ASSERT_EQ(taken.size(), 1u);
    delete reinterpret_cast<CStringA*>(taken[0].second);

    CQXMainHandler::StartPortfolioDownload(new CString(L"G1"));
    taken = TakeUntil(WM_PORTFOLIO_DOWNLOADED);
    ASSERT_EQ(taken.size(), 1u);
    std::unique_ptr<CStringA> downloaded(reinterpret_cast<CStringA*>(taken[0].second));
    ASSERT_NE(downloaded, nullptr);
    EXPECT_NE(std::string(downloaded->GetString()).find("2330,2317"), std::string::npos)
        << downloaded->GetString();

    ASSERT_GE(Sim().AddFault(R"({"kind":"close","server":"member","api":106})"), 0);
    CQXMainHandler::StartPortfolioUpload(new CString(L",\"data\":\"1101\"}"));
    taken = TakeUntil(WM_PORTFOLIO_UPLOADED);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].first, static_cast<UINT>(WM_SHOW_MESSAGE));
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(taken[0].second));
    EXPECT_EQ(std::wstring(text->GetString()),
              L"自選股上傳失敗!\n請確認您的網路是否正常，\n或稍後再進行編輯，謝謝!");
    std::unique_ptr<CStringA> failed(reinterpret_cast<CStringA*>(taken[1].second));
    EXPECT_NE(failed, nullptr);
}

// The job tells the main window of the reload's end first, with its outcome,
// and the window tells the plug-ins (as the main dialog does): a failure
// reaches the window before the plug-ins can answer the reload's messages.
// The job ends with the result, which reaches the kept callback.
TEST_F(QXMainHandlerNetTest, TreeReloadTellsThePlugInsAndEndsWithItsResult) {
    UseTelegrams();
    UseRest();  // the files' download base; the list comes by telegram
    StartupState::SetRest(false);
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
        EXPECT_EQ(taken[0].first, WM_RELOAD_AA_TREE_QUOTE);
        EXPECT_EQ(taken[1].first, WM_RELOAD_AA_TREE_ORDER);
        EXPECT_EQ(m_log.Count("main", WM_RELOAD_AA_TREE_DONE), 1);
        handler.OnProductTreeReloaded(taken[2].second != 0);
        EXPECT_EQ(results, std::vector<bool>{!fileRefused});
    }
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/b.tree"), "tree b v1");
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
    WithdrawMainDialogWindow(m_hwnd);

    EXPECT_EQ(Sim().ReleaseHeld(), 1);
    const auto taken = TakeUntil(WM_AA_TREE_RELOADED);
    ASSERT_FALSE(taken.empty());
    EXPECT_NE(taken.back().second, 0u);
    std::vector<std::string> fetched;
    for (const boost::json::object& request : Sim().Events(R"({"type":"http"})", mark))
        fetched.push_back(std::string(request.at("method").as_string()) + " " +
                          std::string(request.at("path").as_string()));
    EXPECT_EQ(fetched, (std::vector<std::string>{"GET /files/tree/a.tree", "GET /files/tree/b.tree"}));
    EXPECT_EQ(Folder().ReadFile("DAT/TREE/b.tree"), "tree b v1");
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
