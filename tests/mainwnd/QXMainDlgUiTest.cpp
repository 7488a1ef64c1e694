// The main window: the plug-ins' life cycle over a mode switch, the mode
// file, the daily clearing times, the shell clock reaching the window, the
// daily product reload outlasting a mode switch, and the server time that
// the behaviour-analysis threads ask for while the mode switches.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>
#include "../support/HeadlessTest.h"

#include "core/centres/SingletonManager.h"
#include "mainwnd/MainClock.h"
#include "mainwnd/PluginHost.h"
#include "mainwnd/QXDlg.h"
#include "mainwnd/QXMainDlg.h"
#include "mainwnd/QXMainHandler.h"
#include "net/BASocketManager.h"
#include "net/BehaviorAnalysis.h"
#include "net/CheckConnect.h"
#include "net/KELTOTcpManager.h"
#include "platform/mfc/WinApp.h"
#include "platform/string/Encoding.h"
#include "platform/sync/Event.h"
#include "platform/timer/TimerQueue.h"
#include "platform/window/Message.h"
#include "startup/ProductTree.h"
#include "support/ClockReload.h"
#include "support/PluginStandIns.h"
#include "support/SimProcess.h"
#include "support/StartupState.h"
#include "support/ToolkitProgramFolder.h"
#include "support/WaitGuard.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::g_pluginCalls;
using testsupport::PluginDefWindowProc;
using testsupport::QuoteWriteLog;
using testsupport::RecordPluginCall;

void QuoteInit(CWnd*) {
    RecordPluginCall(L"QXDlg_Init");
}
void QuoteSetAppMainWnd(CWnd*) {
    RecordPluginCall(L"QXDlg_SetAppMainWnd");
}
void QuoteFinish(CWnd*) {
    RecordPluginCall(L"QXDlg_Finish");
}
void QuoteShowDone() {
    RecordPluginCall(L"QXDlg_OnShowMainWndDone");
}
int QuoteClockDefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SHELL_CLOCK_TICK) {
        const auto* text = reinterpret_cast<const CString*>(wParam);
        const auto* time = reinterpret_cast<const std::tm*>(lParam);
        RecordPluginCall(L"tick " + std::wstring(text->GetString()) + L" " + std::to_wstring(time->tm_sec));
        return 1;
    }
    if (message == WM_RELOAD_AA_TREE_DONE || message == WM_RELOAD_AA_TREE_QUOTE ||
        message == WM_RELOAD_AA_TREE_ORDER) {
        RecordPluginCall(L"reload " + std::to_wstring(message));
    }
    return 0;
}
void TradeSetDlgWnd(CWnd*) {
    RecordPluginCall(L"PQTrade_SetDlgWnd");
}
void TradeFinish(CWnd*) {
    RecordPluginCall(L"PQTrade_Finish");
}

const wchar_t kStatusOnlyLayout[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg name=\"dlg_main\" width=\"640\" height=\"400\"><body>"
    L"<text name=\"status.text\" pos=\"0,0,200,20\" title=\"\"/>"
    L"<rect name=\"status.bk\" pos=\"0,20,200,40\" show=\"0\"/></body></dlg>";

class QXMainDlgUiTest : public testsupport::HeadlessTest {
protected:
    static void TearDownTestSuite() { s_sim.reset(); }
    // The simulator, started when a test of the suite first needs it.
    static SimProcess& Sim() {
        if (s_sim == nullptr) {
            s_sim = std::make_unique<SimProcess>();
            s_sim->Start();
        }
        return *s_sim;
    }

    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1280, 800);
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        g_pluginCalls.clear();
        m_quote.m_hModule = reinterpret_cast<HMODULE>(&m_quote);  // loaded, never freed
        m_quote.QXDlg_Init = &QuoteInit;
        m_quote.QXDlg_SetAppMainWnd = &QuoteSetAppMainWnd;
        m_quote.QXDlg_Finish = &QuoteFinish;
        m_quote.QXDlg_WriteLog = &QuoteWriteLog;
        m_quote.QXDlg_OnShowMainWndDone = &QuoteShowDone;
        m_quote.QXDlg_DefWindowProc = &QuoteClockDefWindowProc;
        m_trade.m_hModule = reinterpret_cast<HMODULE>(&m_trade);
        m_trade.PQTrade_SetDlgWnd = &TradeSetDlgWnd;
        m_trade.PQTrade_Finish = &TradeFinish;
        m_trade.PQTrade_DefWindowProc = &PluginDefWindowProc;
        m_queue = CreateTimerQueue();
        CQXMainDlg::Services services;
        services.quote = &m_quote;
        services.trade = &m_trade;
        services.timerQueue = [this] { return m_queue; };
        services.clockTimer = [this] { return &m_clockTimer; };
        services.modeFile = [this] { return CString(m_folder.Native("dialog_mode.ini").c_str()); };
        CQXMainDlg::SetServices(services);
        CQXMainDlg::ForgetDailyTimesForTesting();
    }
    void TearDown() override {
        if (s_sim != nullptr && s_sim->IsRunning())
            s_sim->ReleaseHeld();  // a reload still running ends
        StopClock();
        DuiSystem::ClearDialogsAndHandlers();
        CQXMainDlg::SetServices({});
        DeleteTimerQueueEx(m_queue, INVALID_HANDLE_VALUE);
        HeadlessTest::TearDown();
    }

    // Deletes the clock's timer, waiting for a running tick.
    void StopClock() {
        if (m_clockTimer != nullptr) {
            DeleteTimerQueueTimer(m_queue, m_clockTimer, INVALID_HANDLE_VALUE);
            m_clockTimer = nullptr;
        }
    }

    CQXMainDlg* Open(bool recreated) {
        auto* dialog = new CQXMainDlg;
        dialog->SetRecreated(recreated);
        dialog->SetXmlContent(kStatusOnlyLayout);
        DuiSystem::AddDuiDialog(dialog);
        EXPECT_TRUE(dialog->Create(CQXMainDlg::kTemplateId));
        Display().RunUntilIdle();
        return dialog;
    }
    int CountOf(const std::wstring& call) const {
        int count = 0;
        for (const std::wstring& c : g_pluginCalls) {
            count += c == call ? 1 : 0;
        }
        return count;
    }

    static inline std::unique_ptr<SimProcess> s_sim;
    ToolkitProgramFolder m_folder;
    QuotePluginApi m_quote;
    TradePluginApi m_trade;
    HANDLE m_queue = nullptr;
    HANDLE m_clockTimer = nullptr;
};

TEST_F(QXMainDlgUiTest, DailyTimesAreReadOnceWithTheirFallbacks) {
    m_folder.Write("SYS/SET/SystemSetting.ini", "[PIKE]\r\nClearTime=2575\r\nRandom_CT=5\r\n");

    CQXMainDlg* first = Open(false);
    Open(false);  // a second first-pass window does not read them again

    ASSERT_GE(g_pluginCalls.size(), 4u);
    EXPECT_EQ(g_pluginCalls[0], L"QXDlg_Init");
    EXPECT_EQ(g_pluginCalls[1], L"PQTrade_SetDlgWnd");
    EXPECT_EQ(g_pluginCalls[2], L"log M 參數ClearTime:2575 Random_CT:180");
    // 08:20 plus an offset below 180 seconds, minutes carried.
    const DailyTimes times = CMainClock::Instance().GetDailyTimes();
    const int reload =
        times.productReload.hour * 3600 + times.productReload.minute * 60 + times.productReload.second;
    EXPECT_GE(reload, 8 * 3600 + 20 * 60);
    EXPECT_LT(reload, 8 * 3600 + 23 * 60);
    CString line;
    line.Format(L"log M 清盤斷線時間:%02d:%02d:%02d", times.productReload.hour, times.productReload.minute,
                times.productReload.second);
    EXPECT_EQ(g_pluginCalls[3], line.GetString());
    const int flash = times.flashClear.hour * 3600 + times.flashClear.minute * 60 + times.flashClear.second;
    EXPECT_EQ(flash - 60, reload - (8 * 3600 + 20 * 60));  // the same offset on 00:01
    int logLines = 0;
    for (const std::wstring& call : g_pluginCalls) {
        logLines += call.rfind(L"log M ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(logLines, 3);
    EXPECT_NE(first->GetSafeHwnd(), nullptr);
}

TEST_F(QXMainDlgUiTest, AModeSwitchKeepsThePlugInsAndOnlyTheProgramsEndFinishesThem) {
    CQXMainDlg* first = Open(false);
    first->SwitchMode(2);
    EXPECT_EQ(first->GetExitCode(), 2);
    std::ifstream in(m_folder.Native("dialog_mode.ini"));
    const std::string modes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(modes.find("next_mode=2"), std::string::npos) << modes;
    DuiSystem::RemoveDuiDialog(first);
    EXPECT_EQ(CountOf(L"QXDlg_Finish"), 0);
    EXPECT_EQ(CountOf(L"PQTrade_Finish"), 0);

    CQXMainDlg* second = Open(true);
    EXPECT_EQ(CountOf(L"QXDlg_Init"), 1);
    EXPECT_EQ(CountOf(L"QXDlg_SetAppMainWnd"), 1);
    EXPECT_EQ(CountOf(L"PQTrade_SetDlgWnd"), 2);
    EXPECT_EQ(second->GetExitCode(), CQXMainDlg::kExitProgram);
    DuiSystem::RemoveDuiDialog(second);
    EXPECT_EQ(CountOf(L"QXDlg_Finish"), 1);
    EXPECT_EQ(CountOf(L"PQTrade_Finish"), 1);
}

TEST_F(QXMainDlgUiTest, TheClockTicksIntoTheWindowAndNeverIntoOneThatWent) {
    CQXMainDlg* dialog = Open(false);
    CString sync = L"20261214093005000";
    dialog->SendMessage(WM_SERVER_TIME_SYNC, reinterpret_cast<WPARAM>(&sync), 0);
    EXPECT_NE(m_clockTimer, nullptr);  // the clock runs on the timer kept for it
    StopClock();                       // the test ticks by hand
    std::int64_t server = 0;
    dialog->SendMessage(WM_QUERY_SERVER_TIME, reinterpret_cast<WPARAM>(&server), 0);
    EXPECT_EQ(server, mainclock::ZoneTimeToSeconds({2026, 12, 14, 9, 30, 5, 0}, "Asia/Taipei"));
    // A text of the wrong length changes nothing.
    CString shortText = L"2026121410000000";
    dialog->SendMessage(WM_SERVER_TIME_SYNC, reinterpret_cast<WPARAM>(&shortText), 0);
    dialog->SendMessage(WM_SERVER_TIME_SYNC, 0, 0);
    std::int64_t again = 0;
    dialog->SendMessage(WM_QUERY_SERVER_TIME, reinterpret_cast<WPARAM>(&again), 0);
    EXPECT_EQ(again, server);
    dialog->SendMessage(WM_QUERY_SERVER_TIME, 0, 0);  // no answer wanted

    g_pluginCalls.clear();
    CMainClock::Instance().Tick();
    Display().RunUntilIdle();
    EXPECT_EQ(g_pluginCalls, (std::vector<std::wstring>{L"tick 09:30:06 6"}));

    // The window goes: the clock's next ticks reach nothing.
    DuiSystem::RemoveDuiDialog(dialog);
    g_pluginCalls.clear();
    CMainClock::Instance().Tick();
    Display().RunUntilIdle();
    EXPECT_TRUE(g_pluginCalls.empty());
}

// The daily product reload runs on the clock's timer thread, and a display
// mode switch during its downloads replaces the main window: the reload then
// tells the main dialog of that moment as the UI thread published it, never
// the one that went, and whether or not the main-window loop has made it the
// application's main window yet. It ends without the UI thread's help, which
// may be waiting for the clock's tick to end (the closing dialog deletes the
// clock's timer so).
TEST_F(QXMainDlgUiTest, ADailyReloadOutlastingAModeSwitchTellsTheNewMainWindow) {
    ASSERT_TRUE(Sim().IsRunning()) << Sim().Error();
    for (const bool madeMainWindow : {true, false}) {
        SCOPED_TRACE(madeMainWindow ? "the application's main window" : "not yet the application's");
        CWinApp app;
        StartupState state;
        ASSERT_TRUE(Sim().Reset());
        m_folder.Write("SYS/SET/SystemSetting.ini", "[NET]\r\nCA_FILE=" + Sim().CaFile() + "\r\n");
        StartupState::SetRestAt(Sim().RestBase(), Sim().FilesBase());
        // The simulator holds the reload's list request until the switch is done.
        const long long mark = Sim().Mark();
        ASSERT_GE(Sim().HoldNext("/v1/getTree", testsupport::kGuardMs), 0);
        CQXMainDlg* first = Open(true);
        app.m_pMainWnd = first;

        const HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE timer = nullptr;
        ASSERT_TRUE(testsupport::StartClockThreadReload(m_queue, ended, timer));
        ASSERT_TRUE(Sim().WaitHeld("/v1/getTree", mark, testsupport::kGuardMs));

        // The main-window loop lets the window go and makes the next mode's.
        app.m_pMainWnd = nullptr;
        DuiSystem::RemoveDuiDialog(first);
        CQXMainDlg* second = Open(true);
        if (madeMainWindow) {
            app.m_pMainWnd = second;
        }
        g_pluginCalls.clear();

        EXPECT_EQ(Sim().ReleaseHeld(), 1);
        EXPECT_EQ(WaitForSingleObject(ended, testsupport::kGuardMs), WAIT_OBJECT_0);
        DeleteTimerQueueTimer(m_queue, timer, INVALID_HANDLE_VALUE);
        CloseHandle(ended);
        Display().RunUntilIdle();
        EXPECT_EQ(g_pluginCalls, (std::vector<std::wstring>{L"reload 1295", L"reload 1176", L"reload 1304"}));
        app.m_pMainWnd = nullptr;
        DuiSystem::RemoveDuiDialog(second);
    }
}

// The portfolio jobs (1286, 1287) wait on their timers, which fire when the
// test's clock moves, while the display mode switches: their results (1347,
// 1348) and the failed upload's box (1353, told first) then reach the new
// main dialog, whether or not the main-window loop has made it the
// application's main window yet; nothing is lost on the window that went.
TEST_F(QXMainDlgUiTest, PortfolioResultsOutlastingAModeSwitchReachTheNewMainWindow) {
    ASSERT_EQ(g_pKELTOTcpManager, nullptr);  // no member centre: the upload fails
    const HANDLE neverSet = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (const bool madeMainWindow : {true, false}) {
        SCOPED_TRACE(madeMainWindow ? "the application's main window" : "not yet the application's");
        CWinApp app;
        CQXMainDlg* first = Open(true);
        app.m_pMainWnd = first;
        first->SendMessage(1286, reinterpret_cast<WPARAM>(new CString(L"G1")), 0);
        first->SendMessage(1287, reinterpret_cast<WPARAM>(new CString(L",\"data\":\"2330\"}")), 0);

        // The main-window loop lets the window go and makes the next mode's.
        app.m_pMainWnd = nullptr;
        DuiSystem::RemoveDuiDialog(first);
        CQXMainDlg* second = Open(true);
        if (madeMainWindow) {
            app.m_pMainWnd = second;
        }
        const HWND secondHwnd = second->GetSafeHwnd();
        Clock().Advance(1);

        // What reaches the new main dialog, taken off its queue; the heap
        // results are its own and freed here.
        std::vector<UINT> told;
        std::wstring box;
        for (DWORD waited = 0; told.size() < 3 && waited < testsupport::kGuardMs; ++waited) {
            MSG message{};
            while (told.size() < 3 && ::PeekMessageW(&message, nullptr, 1347, 1353, PM_REMOVE)) {
                EXPECT_EQ(message.hwnd, secondHwnd);
                told.push_back(message.message);
                if (message.message == WM_SHOW_MESSAGE) {
                    std::unique_ptr<CString> text(reinterpret_cast<CString*>(message.wParam));
                    box = text != nullptr ? text->GetString() : L"";
                } else if (message.message == WM_PORTFOLIO_DOWNLOADED ||
                           message.message == WM_PORTFOLIO_UPLOADED) {
                    delete reinterpret_cast<CStringA*>(message.wParam);
                }
            }
            if (told.size() < 3) {
                WaitForSingleObject(neverSet, 1);
            }
        }
        ASSERT_EQ(told.size(), 3u);
        EXPECT_EQ(std::count(told.begin(), told.end(), WM_PORTFOLIO_DOWNLOADED), 1);
        const auto boxAt = std::find(told.begin(), told.end(), WM_SHOW_MESSAGE);
        const auto uploadedAt = std::find(told.begin(), told.end(), WM_PORTFOLIO_UPLOADED);
        EXPECT_LT(boxAt, uploadedAt);
        EXPECT_NE(uploadedAt, told.end());
        EXPECT_EQ(box, L"自選股上傳失敗!\n請確認您的網路是否正常，\n或稍後再進行編輯，謝謝!");
        app.m_pMainWnd = nullptr;
        DuiSystem::RemoveDuiDialog(second);
    }
    CloseHandle(neverSet);
}

// The behaviour-analysis client and the event collector ask for the server
// time (1326) from threads of their own while the UI thread switches the
// display mode. They ask the main dialog that the UI thread published, never
// the window object that the switch deletes: a dialog published before the
// main-window loop made it the application's main window answers already,
// while none is published nobody is asked, and a dialog that goes while
// asked refuses the question (0).
TEST_F(QXMainDlgUiTest, TheServerTimeIsAskedOfThePublishedMainDialogWhileTheModeSwitches) {
    SetBAClientHooks(SBAClientHooks{});  // the client asks the main window
    CWinApp app;
    const auto client = std::make_unique<CBASocketManager>(L"20260101");  // its threads are the test's
    const auto collector = CSingletonManager::GetInstance<CBehaviorAnalysis>();
    constexpr long long kSomeTimeIn2023 = 1700000000;
    const HANDLE asked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Asks from a thread while this one answers, as the UI thread does.
    const auto askFromAThread = [&](auto ask) {
        decltype(ask()) answer{};
        std::thread asker([&] {
            answer = ask();
            SetEvent(asked);
        });
        while (WaitForSingleObject(asked, 1) == WAIT_TIMEOUT)
            Display().RunUntilIdle();
        asker.join();
        return answer;
    };
    const auto clientTime = [&] { return client->QueryServerTime(); };
    const auto collectorTime = [&] { return std::wstring(collector->GetTimeText().GetString()); };

    CQXMainDlg* dialog = Open(true);
    app.m_pMainWnd = dialog;
    EXPECT_GT(askFromAThread(clientTime), kSomeTimeIn2023);
    // The main-window loop lets the window go and makes the next mode's.
    app.m_pMainWnd = nullptr;
    DuiSystem::RemoveDuiDialog(dialog);
    EXPECT_EQ(askFromAThread(clientTime), 0);
    EXPECT_EQ(askFromAThread(collectorTime), L"");
    dialog = Open(true);
    EXPECT_GT(askFromAThread(clientTime), kSomeTimeIn2023);
    EXPECT_GT(std::wcstoll(askFromAThread(collectorTime).c_str(), nullptr, 10), kSomeTimeIn2023);
    app.m_pMainWnd = dialog;

    // Both ask without a pause while the mode switches again and again.
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    const HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::wstring> wrong;  // the asker's until it ended
    std::thread asker([&] {
        while (!stop.load()) {
            const long long time = client->QueryServerTime();
            const std::wstring text(collector->GetTimeText().GetString());
            if (time != 0 && time <= kSomeTimeIn2023)
                wrong.push_back(L"client " + std::to_wstring(time));
            if (!text.empty() && text != L"0" && std::wcstoll(text.c_str(), nullptr, 10) <= kSomeTimeIn2023)
                wrong.push_back(L"collector " + text);
            answered += time != 0 ? 1 : 0;
        }
        SetEvent(ended);
    });
    for (int run = 0; run < 8; ++run) {
        app.m_pMainWnd = nullptr;
        DuiSystem::RemoveDuiDialog(dialog);
        dialog = Open(true);
        app.m_pMainWnd = dialog;
    }
    // Until some questions were answered (each wait 1 ms at most), then the
    // asker stops.
    for (DWORD waited = 0; answered.load() < 3 && waited < testsupport::kGuardMs; ++waited) {
        WaitForSingleObject(ended, 1);
        Display().RunUntilIdle();
    }
    stop = true;
    while (WaitForSingleObject(ended, 1) == WAIT_TIMEOUT)
        Display().RunUntilIdle();
    asker.join();
    CloseHandle(ended);
    CloseHandle(asked);
    EXPECT_GE(answered.load(), 3);
    EXPECT_TRUE(wrong.empty()) << platform::ToUtf8(wrong.front().c_str());
    app.m_pMainWnd = nullptr;
}

}  // namespace

namespace {

TEST(QXMainDlgMenuTest, OverflowMenuKeepsEveryTitleAsText) {
    const CString xml = CQXMainDlg::BuildOverflowMenuXml({{L"A & B <C> \"D\"", L"systembar_a", L""},
                                                          {L"自選", L"systembar_b", L"menu:menu_watch"},
                                                          {L"說明", L"systembar_c", L"open:help"}});
    EXPECT_EQ(xml.Find(L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"), 0);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(platform::ToUtf8(xml.GetString()).c_str()));
    const pugi::xml_node menu = document.child("menu");
    EXPECT_STREQ(menu.attribute("item-height").value(), "25");
    EXPECT_STREQ(menu.attribute("img-popuparrow").value(), "skin:IDB_ICON_ARROW");
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node item : menu.children("menuitem")) {
        items.push_back(item);
    }
    ASSERT_EQ(items.size(), 3u);
    EXPECT_STREQ(items[0].attribute("title").value(), "A & B <C> \"D\"");
    EXPECT_STREQ(items[0].attribute("taskmsg").value(), "1");
    EXPECT_FALSE(items[0].first_child());
    EXPECT_STREQ(items[1].child("menuitem").attribute("menu").value(), "menu_watch");
    EXPECT_FALSE(items[1].attribute("action"));
    EXPECT_STREQ(items[2].attribute("action").value(), "open:help");
}

const wchar_t kSystemBarLayout[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg name=\"dlg_main\" width=\"640\" height=\"400\"><body>"
    L"<div name=\"systembar.pannel\" pos=\"100,0,300,25\">"
    L"<textbtn name=\"systembar_a\" pos=\"0,0,40,-0\" title=\"A\"/>"
    L"<textbtn name=\"systembar_b\" pos=\"45,0,85,-0\" title=\"B\"/>"
    L"<textbtn name=\"systembar_c\" pos=\"90,0,130,-0\" title=\"C\"/>"
    L"<textbtn name=\"systembar_d\" pos=\"135,0,175,-0\" title=\"D\" action=\"menu:menu_d\"/>"
    L"<imgbtn name=\"systembar_youtube\" pos=\"180,0,220,-0\"/>"
    L"</div></body></dlg>";

TEST_F(QXMainDlgUiTest, SystemBarButtonsPastTheEdgeMoveIntoTheMoreMenu) {
    auto* dialog = new CQXMainDlg;
    dialog->SetXmlContent(kSystemBarLayout);
    DuiSystem::AddDuiDialog(dialog);
    ASSERT_TRUE(dialog->Create(CQXMainDlg::kTemplateId));
    Display().RunUntilIdle();
    dialog->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));

    // Panel 100..300, step 45: a (right 140), b (185) and c (230) fit; d
    // (275) does not, and the last button then follows it into the menu
    // although it would have stayed alone.
    for (const wchar_t* name : {L"systembar_a", L"systembar_b", L"systembar_c"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(dialog->GetControl(name), nullptr);
        EXPECT_TRUE(dialog->GetControl(name)->GetVisible());
    }
    EXPECT_FALSE(dialog->GetControl(L"systembar_d")->GetVisible());
    EXPECT_FALSE(dialog->GetControl(L"systembar_youtube")->GetVisible());
    CControlBase* more = dialog->GetControl(L"systembar_more");
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->GetVisible());
    // Five pixels after the last button that stayed, one step wide.
    EXPECT_EQ(CRect(more->GetRect()).left, 235);
    EXPECT_EQ(CRect(more->GetRect()).Width(), 45);

    // Wide enough again: everything shows and the "more" button goes.
    dialog->GetControl(L"systembar.pannel")->SetAttribute(L"pos", L"100,0,400,25", FALSE);
    dialog->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));
    EXPECT_TRUE(dialog->GetControl(L"systembar_youtube")->GetVisible());
    EXPECT_FALSE(more->GetVisible());
}

}  // namespace

namespace {

TEST(QXMainDlgTradeHostTest, ShortHostAndMaskOfTheAddress) {
    struct Case {
        const wchar_t* address;
        const wchar_t* shortHost;
        const wchar_t* masked;
    };
    const Case cases[] = {
        {L"203.66.1.25:8443", L"1.25", L"2*****.1.25:8443"},
        {L"10.0.0.7", L"0.7", L"1***.0.7"},
        {L"trade.example.tw:443", L"tw", L"t************.tw:443"},
        {L"localhost:9000", L"localhost", L"l********:9000"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(std::wstring(CQXMainDlg::ShortHostOfAddress(c.address).GetString()), c.shortHost);
        EXPECT_EQ(std::wstring(CQXMainDlg::MaskTradeAddress(c.address).GetString()), c.masked);
    }
}

TEST_F(QXMainDlgUiTest, TradeHostStatusShowsInTheStatusBarAndTheRecord) {
    CQXMainDlg* dialog = Open(false);
    auto post = [&](const wchar_t* address, int connected) {
        auto* text = new wchar_t[64];
        wcscpy(text, address);
        ASSERT_TRUE(::PostMessageW(dialog->GetSafeHwnd(), WM_TRADE_HOST_STATUS,
                                   reinterpret_cast<WPARAM>(text), connected));
        Display().RunUntilIdle();
    };
    auto* status = dynamic_cast<CControlBaseFont*>(dialog->GetControl(L"status.text"));
    ASSERT_NE(status, nullptr);

    post(L"203.66.1.25:8443", 0);
    EXPECT_EQ(std::wstring(status->GetTitle().GetString()), L"交帳主機連線異常(1.25)");
    EXPECT_TRUE(dialog->GetControl(L"status.bk")->GetVisible());
    EXPECT_EQ(g_checkConnect.trade, 0);

    post(L"203.66.1.25:8443", 1);
    EXPECT_EQ(std::wstring(status->GetTitle().GetString()), L"交帳主機連線成功(1.25)");
    EXPECT_FALSE(dialog->GetControl(L"status.bk")->GetVisible());
    EXPECT_EQ(g_checkConnect.trade, 1);
    EXPECT_EQ(std::wstring(g_checkConnect.tradeAddress.GetString()), L"2*****.1.25:8443");
    g_checkConnect = {};
}

}  // namespace

namespace {

TEST_F(QXMainDlgUiTest, LogOutDeletesTheSavedSignInOrReportsThatItStays) {
    int restarts = 0;
    CQXMainDlg::Services services;
    services.quote = &m_quote;
    services.trade = &m_trade;
    services.requestRestart = [&] { ++restarts; };
    CQXMainDlg::SetServices(services);
    CQXMainDlg* dialog = Open(false);

    // The file is found under the program folder, not the working folder.
    m_folder.Write("USER/SET/VRXLogin.ini", "[LOGIN]\r\nID=A123\r\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    EXPECT_TRUE(dialog->LogOutConfirmed());
    std::filesystem::current_path(before);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Native("USER/SET/VRXLogin.ini")));

    // Something that cannot be deleted stays, and the log-out says so.
    m_folder.Write("USER/SET/VRXLogin.ini/held", "x");
    EXPECT_FALSE(dialog->LogOutConfirmed());
    EXPECT_TRUE(std::filesystem::exists(m_folder.Native("USER/SET/VRXLogin.ini")));

    dialog->SendMessage(WM_RESTART_APP, 0, 0);
    EXPECT_EQ(restarts, 1);
}

}  // namespace
