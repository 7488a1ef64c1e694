// The closing dialog: its look while data is saved, the dots that count the
// ticks, and the exit sequence that ends it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/CloseDlg.h"
#include "net/RZBTcpManager.h"
#include "platform/window/WinUser.h"
#include "support/HeadlessTest.h"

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

}  // namespace
