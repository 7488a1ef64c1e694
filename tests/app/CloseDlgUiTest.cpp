// The closing dialog: its look while data is saved, the dots that count the
// ticks, the exit sequence that ends it, and a dialog closed while the
// sequence still runs.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/CloseDlg.h"
#include "app/StartupSeams.h"
#include "net/RZBTcpManager.h"
#include "platform/sync/Event.h"
#include "platform/window/Message.h"
#include "platform/window/WinUser.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"
#include "support/WaitGuard.h"

namespace {

using testsupport::HeadlessTest;

class CloseDlgUiTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().UseClock(&Clock(), true);
    }

    std::uint32_t Pixel(HWND hwnd, int x, int y) {
        UpdateWindow(hwnd);
        return Display().Capture(hwnd).Pixel(x, y) & 0xFFFFFFu;
    }
};

TEST_F(CloseDlgUiTest, BodyTextCountsDotsModuloSeventeen) {
    EXPECT_EQ(CloseDlg::BodyText(0), CString(L"儲存程式資料中\n請稍候"));
    EXPECT_EQ(CloseDlg::BodyText(3), CString(L"儲存程式資料中\n請稍候..."));
    EXPECT_EQ(CloseDlg::BodyText(16), CString(L"儲存程式資料中\n請稍候................"));
    // Nine seconds of a slow exit sequence: 18 ticks, one dot.
    EXPECT_EQ(CloseDlg::BodyText(18), CString(L"儲存程式資料中\n請稍候."));
}

TEST_F(CloseDlgUiTest, PaintsTheTitleBandAndTheBody) {
    CloseDlg dialog;
    ASSERT_TRUE(dialog.Create(0));
    dialog.ShowWindow(SW_SHOW);
    const HWND hwnd = dialog.m_hWnd;
    CRect client;
    GetClientRect(hwnd, &client);
    ASSERT_GT(client.Height(), CloseDlg::kTitleHeight + 40);

    // The title band is 30 pixels high whatever the size; the body below it.
    const auto rgb = [](COLORREF colour) {
        return static_cast<std::uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 |
               GetBValue(colour);
    };
    EXPECT_EQ(Pixel(hwnd, 2, 0), rgb(CloseDlg::kTitleColor));
    EXPECT_EQ(Pixel(hwnd, 2, CloseDlg::kTitleHeight - 1), rgb(CloseDlg::kTitleColor));
    EXPECT_EQ(Pixel(hwnd, 2, CloseDlg::kTitleHeight), rgb(CloseDlg::kBodyColor));
    EXPECT_EQ(Pixel(hwnd, 2, client.bottom - 1), rgb(CloseDlg::kBodyColor));
    // Some of the title text is drawn in its light colour, the body text in black.
    const platform::Surface surface = Display().Capture(hwnd);
    int light = 0;
    int black = 0;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            const std::uint32_t pixel = surface.Pixel(x, y) & 0xFFFFFFu;
            light += (y < CloseDlg::kTitleHeight && pixel == rgb(CloseDlg::kTitleTextColor)) ? 1 : 0;
            black += (y >= CloseDlg::kTitleHeight && pixel == 0) ? 1 : 0;
        }
    }
    EXPECT_GT(light, 0);
    EXPECT_GT(black, 0);

    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "ClosingDialog.png").string();
    EXPECT_TRUE(Display().CaptureToPng(hwnd, path));
    dialog.DestroyWindow();
}

TEST_F(CloseDlgUiTest, RepaintTicksAddDots) {
    CloseDlg dialog;
    ASSERT_TRUE(dialog.Create(0));
    for (int tick = 0; tick < 3; ++tick) {
        dialog.SendMessage(WM_TIMER, CloseDlg::kTimerRepaint, 0);
    }
    EXPECT_EQ(dialog.GetTickCounter(), 3);
    dialog.DestroyWindow();
}

TEST_F(CloseDlgUiTest, ExitSequenceStopsTheManagersAndEndsTheDialogAsCancelled) {
    g_pRZBTcpManager = new CRZBTcpManager({}, false, L"", L"", L"", L"", L"", L"");  // never started
    CloseDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(g_pRZBTcpManager, nullptr);
    // Two seconds passed before the sequence started, ticking every 500 ms.
    EXPECT_GE(dialog.GetTickCounter(), 3);
}

// A closing dialog that tells the test its window, made on the UI thread.
std::atomic<HWND> g_closingWindow{nullptr};

class ToldCloseDlg : public CloseDlg {
public:
    BOOL OnInitDialog() override {
        g_closingWindow = m_hWnd;
        return CloseDlg::OnInitDialog();
    }
};

// An information-server manager, never started, that tells when the exit
// sequence deleted it: the sequence's last step before its post.
class ToldRZBTcpManager : public CRZBTcpManager {
public:
    explicit ToldRZBTcpManager(HANDLE gone)
        : CRZBTcpManager({}, false, L"", L"", L"", L"", L"", L""), m_gone(gone) {}
    ~ToldRZBTcpManager() override { SetEvent(m_gone); }

private:
    HANDLE m_gone;
};

// The closing dialog is closed (as by its window's close box) while the exit
// sequence still stops the services on its timer thread, and is deleted. The
// sequence goes on to its end and finds the window gone by its handle; it
// never reads the dialog.
TEST_F(CloseDlgUiTest, ADialogClosedWhileTheExitSequenceRunsIsLeftAlone) {
    StartupSeams& seams = GetStartupSeams();
    const std::function<void()> savedStop = seams.stopBehaviorAnalysisClient;
    const HANDLE goOn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE managerGone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The sequence's step that stops the behaviour-analysis client closes the
    // dialog and waits until the test has deleted it.
    seams.stopBehaviorAnalysisClient = [goOn] {
        PostMessageW(g_closingWindow.load(), WM_CLOSE, 0, 0);
        WaitForSingleObject(goOn, testsupport::kGuardMs);
    };
    g_pRZBTcpManager = new ToldRZBTcpManager(managerGone);

    auto dialog = std::make_unique<ToldCloseDlg>();
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    EXPECT_FALSE(IsWindow(g_closingWindow.load()));
    dialog.reset();
    SetEvent(goOn);
    EXPECT_EQ(WaitForSingleObject(managerGone, testsupport::kGuardMs), WAIT_OBJECT_0);
    seams.stopBehaviorAnalysisClient = savedStop;
    CloseHandle(managerGone);
    CloseHandle(goOn);
}

}  // namespace
