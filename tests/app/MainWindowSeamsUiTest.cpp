// The main window as the application makes it (its seams): the shell
// clock's timer kept by the application and deleted by the closing dialog,
// the daily clearing that empties the day's active reports, and the
// single-line mode's toolbar split restored with or without its split button.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CloseDlg.h"
#include "app/MainWindowSeams.h"
#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "core/centres/ActiveReportCenter.h"
#include "core/centres/SingletonManager.h"
#include "mainwnd/MainClock.h"
#include "mainwnd/QXMainDlg.h"
#include "platform/timer/TimerQueue.h"
#include "support/ControlTestDoubles.h"
#include "support/HeadlessTest.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

class MainWindowSeamsUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().UseClock(&Clock(), true);
        const std::filesystem::path built = std::filesystem::path(LUMORA_PROGRAM_DIR) / "SYS/SET/QX.ui";
        ASSERT_TRUE(std::filesystem::exists(built)) << built << " is built with the program folder";
        m_folder.MakeFolder("SYS/SET");
        m_folder.MakeFolder("Log");
        std::filesystem::copy_file(built, m_folder.Native("SYS/SET/QX.ui"));
        m_app = std::make_unique<CQXApp>();
        ASSERT_TRUE(m_app->InitDuiSystem());
        InstallMainWindowSeams();
        m_app->m_hTimerQueue = CreateTimerQueue();
    }
    void TearDown() override {
        if (m_app->m_hClockTimer != nullptr) {
            DeleteTimerQueueTimer(m_app->m_hTimerQueue, m_app->m_hClockTimer, INVALID_HANDLE_VALUE);
            m_app->m_hClockTimer = nullptr;
        }
        if (m_app->m_hTimerQueue != nullptr) {
            DeleteTimerQueueEx(m_app->m_hTimerQueue, INVALID_HANDLE_VALUE);
            m_app->m_hTimerQueue = nullptr;
        }
        m_app->m_pMainWnd = nullptr;
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::SetDialogBuilder(nullptr);
        GetStartupSeams() = StartupSeams();
        CQXMainDlg::SetServices({});
        CMainClock::Instance().SetHooks({});
        m_app.reset();
        HeadlessTest::TearDown();
    }

    // The main window of a display mode, made as the main-window loop makes
    // it (not the process's first, so the daily times stay as set here).
    CDlgBase* MakeMainWindow(int mode) {
        CDlgBase* main = GetStartupSeams().createMainDialog(mode, true, CQXMainDlg::LayoutOfMode(mode));
        if (main != nullptr) {
            m_app->m_pMainWnd = main;
            main->ShowWindow(SW_SHOW);
            Display().RunUntilIdle();
        }
        return main;
    }
    static void Synchronise(CDlgBase* main, const wchar_t* text) {
        CString sync = text;
        main->SendMessage(WM_SERVER_TIME_SYNC, reinterpret_cast<WPARAM>(&sync), 0);
    }

    ToolkitProgramFolder m_folder;
    std::unique_ptr<CQXApp> m_app;
};

TEST_F(MainWindowSeamsUiTest, TheClockRunsOnTheApplicationsTimerWhichTheClosingDialogDeletes) {
    CDlgBase* main = MakeMainWindow(0);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(m_app->m_hClockTimer, nullptr);

    Synchronise(main, L"20261214093005000");
    EXPECT_NE(m_app->m_hClockTimer, nullptr);
    // A text that is not a time starts nothing new.
    const HANDLE running = m_app->m_hClockTimer;
    Synchronise(main, L"2026121409300500");
    EXPECT_EQ(m_app->m_hClockTimer, running);

    // The closing dialog's final shutdown deletes it with the queue.
    CloseDlg closing;
    EXPECT_EQ(closing.DoModal(), IDCANCEL);
    EXPECT_EQ(m_app->m_hClockTimer, nullptr);
    EXPECT_EQ(m_app->m_hTimerQueue, nullptr);
}

TEST_F(MainWindowSeamsUiTest, TheDailyClearingEmptiesTheActiveReportsBeforeTheRequery) {
    CDlgBase* main = MakeMainWindow(0);
    ASSERT_NE(main, nullptr);
    auto* recorder = new testsupport::RecordingHandler;  // the toolkit's from here
    DuiSystem::AddDuiHandler(recorder);
    const auto reports = CSingletonManager::GetInstance<CActiveReportCenter>();
    reports->m_mapReports[L"A123"] = {L"order 1", L"order 2"};
    CMainClock::Instance().SetDailyTimes(DailyTimes{{9, 0, 0}, {0, 1, 0}});

    Synchronise(main, L"20261214000059000");
    // The test ticks by hand from here.
    ASSERT_NE(m_app->m_hClockTimer, nullptr);
    DeleteTimerQueueTimer(m_app->m_hTimerQueue, m_app->m_hClockTimer, INVALID_HANDLE_VALUE);
    m_app->m_hClockTimer = nullptr;
    if (CMainClock::Instance().GetTime() == ClockTime{0, 0, 59}) {
        CMainClock::Instance().Tick();  // 00:01:00
    }
    Display().RunUntilIdle();

    EXPECT_TRUE(reports->m_mapReports.empty());
    int requeries = 0;
    for (const testsupport::RecordedEvent& event : recorder->events) {
        requeries += event.name == L"requery.report.history" ? 1 : 0;
    }
    EXPECT_EQ(requeries, 1);
    reports->m_mapReports.clear();
}

TEST_F(MainWindowSeamsUiTest, SingleLineModeRestoresTheSplitPageWithOrWithoutItsButton) {
    struct Case {
        const char* what;
        const wchar_t* layout;
    };
    const Case cases[] = {
        {"with the split button",
         L"<?xml version=\"1.0\"?><dlg name=\"main\" width=\"640\" height=\"400\"><body>"
         L"<button name=\"dlg.split.btn\" pos=\"0,0,30,30\"/><div name=\"layout_full\" pos=\"0,30,-0,-0\"/>"
         L"</body></dlg>"},
        {"without it",
         L"<?xml version=\"1.0\"?><dlg name=\"main\" width=\"640\" height=\"400\"><body>"
         L"<div name=\"layout_full\" pos=\"0,30,-0,-0\"/></body></dlg>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgBase* main = DuiSystem::CreateDuiDialog(c.layout, nullptr, L"main", FALSE);
        ASSERT_NE(main, nullptr);
        auto* layout = dynamic_cast<CDuiPanel*>(main->GetControl(L"layout_full"));
        ASSERT_NE(layout, nullptr);

        // No split saved for the member: the first page.
        GetStartupSeams().prepareMainPass(main, 1, false);

        EXPECT_EQ(layout->GetLayoutFile().Right(2), CString(L"01"));
        DuiSystem::RemoveDuiDialog(main);
    }
}

}  // namespace
