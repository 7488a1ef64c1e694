// The main window's handler on the shipped layouts: the main menu and its
// mode and split items by injected input, the order button, the product-tree
// reload's kept callback, the command line of a second instance, the skin
// settings, the named timers and the per-user split state.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "mainwnd/PluginHost.h"
#include "mainwnd/QXMainDlg.h"
#include "mainwnd/QXMainHandler.h"
#include "mainwnd/ToolbarSplit.h"
#include "net/BehaviorAnalysis.h"
#include "platform/mfc/WinApp.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "startup/ProductTree.h"
#include "startup/RZB.h"
#include "support/BehaviorTestKit.h"
#include "support/DialogTestKit.h"
#include "support/MadeUpImages.h"
#include "support/PluginStandIns.h"
#include "support/PopupWindows.h"
#include "ui/containers/DuiLayout.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgSkin.h"
#include "ui/toolkit/DuiIpcMessage.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::g_pluginCalls;
using testsupport::PluginDefWindowProc;
using testsupport::QuoteSaveLayout;
using testsupport::RecordPluginCall;

namespace fs = std::filesystem;

// The reload ends the jobs logged (their threads); what the stand-in
// plug-ins were told goes to g_pluginCalls (UI thread).
std::atomic<int> g_jobLogLines{0};

// Stands in for the quote plug-in's layout load. The panel is ignored and the answer is a fixed
// true; only the record matters, because the split test checks that "load layout" comes after
// "save layout".
bool QuoteLoadLayout(CDuiPanel*) {
    RecordPluginCall(L"load layout");
    return true;
}
// The number goes into the record as text, so the named-timer test can tell one timer from
// another: 1147 becomes "timer 1147", while a window message with the same number would be
// recorded as the bare "1147".
void QuoteOnTimer(unsigned int timer) {
    RecordPluginCall(L"timer " + std::to_wstring(timer));
}
void QuoteJobWriteLog(CString line, wchar_t, bool) {
    // The first main window of the process also writes here (its daily
    // clearing times), whichever test makes it: only a reload's end counts.
    if (line.Find(L"更新多筆下單商品") == 0) {
        // The match is at position 0 and on the part that the success and failure lines share, so
        // either outcome of a reload counts once. The counter is atomic because the reload jobs
        // write their lines from their own threads.
        ++g_jobLogLines;
    }
}
// Stands in for the quote plug-in's message procedure. It answers 1 for the messages it takes and
// 0 for the rest, and it records nothing for a message it does not take, so the tests can compare
// the whole call list.
int QuoteOrderDefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_OPEN_ORDER_WINDOW: {
            // The order window takes the record.
            std::unique_ptr<SOrderRecord> record(reinterpret_cast<SOrderRecord*>(wParam));
            // The entry is the message number, the record's first text and the LPARAM, so the
            // order button's opening click reads "1228 I 1". The text is copied character by
            // character into a wide string. The record is freed when the case is left, so nothing
            // may keep a pointer to it.
            RecordPluginCall(L"1228 " + std::wstring(record->m_texts[0].begin(), record->m_texts[0].end()) +
                             L" " + std::to_wstring(lParam));
            return 1;
        }
        case WM_CLOSE_ORDER_WINDOW:
        case WM_SHOW_ORDER_BAR:
        case WM_RESTORE_FULL_LAYOUT:
        case WM_CHANGE_FULL_LAYOUT:
        case WM_RELOAD_AA_TREE_QUOTE:
        case WM_RELOAD_AA_TREE_ORDER:
            // These messages carry nothing the tests look at, so the bare number is enough:
            // WM_CHANGE_FULL_LAYOUT is recorded as "1266" and WM_RESTORE_FULL_LAYOUT as "1265".
            RecordPluginCall(std::to_wstring(message));
            return 1;
        default:
            return 0;
    }
}

// Counts the reload ends that reach the window.
class CountingMainDlg : public CQXMainDlg {
public:
    // The count goes up before the base class handles the message, and the message is still passed
    // on, so the dialog behaves as an ordinary main dialog. The reload test reads the count only
    // between runs of the message queue, when the handling of a counted end is over.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_AA_TREE_RELOADED) {
            ++m_reloadEnds;
        }
        return CQXMainDlg::DefWindowProc(message, wParam, lParam);
    }
    int m_reloadEnds = 0;
};

class QXMainHandlerUiTest : public testsupport::DialogUiTest {
protected:
    void SetUp() override {
        DialogUiTest::SetUp();
        g_pluginCalls.clear();
        g_jobLogLines = 0;
        // A non-null handle that names no loaded module. The table's own address serves, which
        // also makes the quote and trade handles differ.
        m_quote.m_hModule = reinterpret_cast<HMODULE>(&m_quote);
        m_quote.QXDlg_SaveLayoutSetting = &QuoteSaveLayout;
        m_quote.QXDlg_LoadLayoutSetting = &QuoteLoadLayout;
        m_quote.QXDlg_OnTimer = &QuoteOnTimer;
        m_quote.QXDlg_WriteLog = &QuoteJobWriteLog;
        m_quote.QXDlg_DefWindowProc = &QuoteOrderDefWindowProc;
        m_trade.m_hModule = reinterpret_cast<HMODULE>(&m_trade);
        m_trade.PQTrade_DefWindowProc = &PluginDefWindowProc;
        CQXMainDlg::Services services;
        services.quote = &m_quote;
        services.trade = &m_trade;
        // The function captures this fixture, so it must not outlive it; TearDown replaces the
        // services with empty ones for that reason.
        services.modeFile = [this] { return CString(m_folder.Native("USER/SCR/dialog_mode.ini").c_str()); };
        CQXMainDlg::SetServices(services);
        CToolbarSplit::SetQuotePlugin(&m_quote);
        // As connecting the plug-ins does: reloads log to the quote plug-in.
        SetProductTreeLog(m_quote.QXDlg_WriteLog);
        auto record = CSingletonManager::GetInstance<RZB::_RZB>();
        // The record is a singleton that outlives the test, so the values found here are put back
        // in TearDown. With the pid and uid set below, the per-user files carry the prefix
        // "WZEP12345", which the split and custom-arrangement tests spell out.
        m_savedPid = record->pid;
        m_savedUid = record->uid;
        record->pid = L"ZEP";
        record->uid = L"U0012345";
        // The mode file named by the service above and the per-user split files are both in this
        // folder.
        m_folder.MakeFolder("USER/SCR");
    }
    void TearDown() override {
        m_app.m_pMainWnd = nullptr;
        // The dialogs go first, while the plug-in tables and services they use are still set; this
        // also covers the tests that end without calling Close. Only then are the pointers to the
        // fixture's members withdrawn.
        DuiSystem::ClearDialogsAndHandlers();
        CQXMainDlg::SetServices({});
        CToolbarSplit::SetQuotePlugin(nullptr);
        SetProductTreeLog(nullptr);
        auto record = CSingletonManager::GetInstance<RZB::_RZB>();
        record->pid = m_savedPid;
        record->uid = m_savedUid;
        DialogUiTest::TearDown();
    }

    template <typename Dialog = CQXMainDlg>
    Dialog* Open(int mode) {
        // The dialog type is a parameter so that the reload test can open its counting subclass.
        // The mode is set before the layout is chosen, and both come from the same number. The
        // dialog is not the caller's to delete: Close or TearDown removes it through DuiSystem.
        auto* dialog = new Dialog;
        dialog->SetMode(mode);
        dialog->SetXmlName(CQXMainDlg::LayoutOfMode(mode));
        // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
        // cannot stand in a function that returns a pointer. A failed preparation is reported and
        // the dialog is still returned.
        EXPECT_TRUE(dialog->PrepareMainWindow());
        Display().RunUntilIdle();
        m_app.m_pMainWnd = dialog;
        return dialog;
    }
    // The application's main window pointer is cleared before the dialog is removed, so it does
    // not point at a dialog that is gone. The queue is then run dry, so what the removal left
    // behind does not spill into the next dialog's records.
    void Close(CQXMainDlg* dialog) {
        m_app.m_pMainWnd = nullptr;
        DuiSystem::RemoveDuiDialog(dialog);
        Display().RunUntilIdle();
    }
    // The screen point at the middle of a control of a dialog or popup.
    static POINT Middle(CControlBase* control) {
        // The control's rectangle is in its window's client coordinates, so the middle is worked
        // out there and converted last. A control from 10 to 30 across gives x = 10 + 20 / 2 = 20
        // before the conversion.
        const CRect rect(control->GetRect());
        POINT point{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
        control->ClientToScreen(point);
        return point;
    }
    void ClickControl(CControlBase* control) {
        // A null control is a fatal failure, but it leaves only this helper: the calling test goes
        // on after the call, so a caller that uses the control itself needs its own check.
        ASSERT_NE(control, nullptr);
        Display().Click(Middle(control));
        Display().RunUntilIdle();
    }
    // Reads the bytes as they are, without newline translation. A file that is missing or cannot
    // be opened gives an empty string, so a comparison with expected text fails instead of the
    // read.
    std::string ReadFile(const std::string& relative) const {
        std::ifstream in(m_folder.Native(relative), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The main menu that "button.menu" opened, found where it must be: its
    // top-left corner 75 pixels left of the button's bottom-right corner.
    CDuiMenu* OpenMainMenu(CQXMainDlg* dialog) {
        CControlBase* button = dialog->GetBaseControl(L"button.menu");
        if (button == nullptr) {
            button = dialog->GetControl(L"button.menu");  // lite mode: in the body
        }
        EXPECT_NE(button, nullptr);
        if (button == nullptr) {
            return nullptr;
        }
        ClickControl(button);
        const CRect rect(button->GetRect());
        POINT corner{rect.right - 75, rect.bottom};
        button->ClientToScreen(corner);
        // The window is looked up by screen position, which proves the menu is really on top
        // there. Four pixels inside the corner keeps the probe off the edge: for a button whose
        // right bottom is at 200,30 on the screen, the corner is 125,30 and the probe 129,34. The
        // cast gives null when another kind of window is found.
        auto* menu =
            dynamic_cast<CDuiMenu*>(CWnd::FromHandle(::WindowFromPoint({corner.x + 4, corner.y + 4})));
        EXPECT_NE(menu, nullptr) << "no menu at " << corner.x << "," << corner.y;
        if (menu != nullptr) {
            CRect window;
            menu->GetWindowRect(&window);
            EXPECT_EQ(window.left, corner.x);
            EXPECT_EQ(window.top, corner.y);
        }
        return menu;
    }

    CWinApp m_app;
    QuotePluginApi m_quote;
    TradePluginApi m_trade;
    CString m_savedPid;
    CString m_savedUid;
};

TEST_F(QXMainHandlerUiTest, MainMenuOpensUnderItsButtonAndAModeItemSwitchesMode) {
    struct Case {
        int from;
        const wchar_t* item;
        int mode;
    };
    // The three cases form a ring, 0 to 2 to 1 to 0, so each mode is left once and entered once.
    // Each round opens a new dialog in the mode that the round before chose.
    const Case cases[] = {
        {0, L"menuitem_mode.lite.mode", 2},
        {2, L"menuitem_mode.single.line.mode", 1},
        {1, L"menuitem_mode.normal.mode", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CQXMainDlg* dialog = Open(c.from);
        ASSERT_NE(dialog->GetMainHandler(), nullptr);
        // Cleared after the dialog is open, so that calls made while opening it are not mixed with
        // those the menu causes.
        g_pluginCalls.clear();
        CDuiMenu* menu = OpenMainMenu(dialog);
        ASSERT_NE(menu, nullptr);
        // Opening the menu saved the views' layout first (no split row in
        // lite mode: nothing to save there).
        if (c.from != 2) {
            EXPECT_EQ(g_pluginCalls, (std::vector<std::wstring>{L"save layout"}));
        }
        CControlBase* item = menu->GetControl(c.item);
        ASSERT_NE(item, nullptr);
        const CRect itemRect(item->GetRect());
        POINT middle{itemRect.left + itemRect.Width() / 2, itemRect.top + itemRect.Height() / 2};
        ::ClientToScreen(menu->GetSafeHwnd(), &middle);
        Display().MoveMouse(middle);
        Display().Click(middle);
        Display().RunUntilIdle();
        EXPECT_EQ(dialog->GetExitCode(), c.mode);
        // The default of -1 tells a missing key from a written mode 0, which is the expected value
        // in the last case.
        EXPECT_EQ(
            static_cast<int>(GetPrivateProfileIntW(
                L"dialog", L"next_mode", -1, CString(m_folder.Native("USER/SCR/dialog_mode.ini").c_str()))),
            c.mode);
        Close(dialog);
    }
}

// A main menu whose window cannot be made is deleted once, by the handler
// that opened it, and nothing shows; the button opens it the next time.
TEST_F(QXMainHandlerUiTest, AMainMenuWhoseWindowCannotBeMadeIsDeletedOnceAndTheButtonStillOpensIt) {
    CQXMainDlg* dialog = Open(0);
    CControlBase* button = dialog->GetBaseControl(L"button.menu");
    ASSERT_NE(button, nullptr);
    {
        // The refusal lasts only as long as this object, so the scope has to end before the menu
        // is opened again below.
        const testsupport::RefusedPopupWindows refused;
        ClickControl(button);
    }
    EXPECT_TRUE(testsupport::PopupsWithWindows().empty());
    CDuiMenu* menu = OpenMainMenu(dialog);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsWindowVisible());
    menu->DestroyWindow();
    Close(dialog);
}

TEST_F(QXMainHandlerUiTest, OrderButtonOpensTheOrderWindowAndThenClosesIt) {
    CQXMainDlg* dialog = Open(0);
    CControlBase* button = dialog->GetControl(L"statusbar_btn_order");

    ClickControl(button);
    // Opening changes the layout (1266) before the order window is asked for (1228). Closing below
    // runs the counterpart pair in the same order: the layout is restored (1265), then the window
    // is closed (1229).
    EXPECT_EQ(g_pluginCalls, (std::vector<std::wstring>{L"1266", L"1228 I 1"}));
    EXPECT_TRUE(dialog->GetMainHandler()->IsOrderWindowOpen());

    g_pluginCalls.clear();
    Display().AdvanceTime(1000);  // a second click, not a double click
    ClickControl(button);
    EXPECT_EQ(g_pluginCalls, (std::vector<std::wstring>{L"1265", L"1229"}));
    EXPECT_FALSE(dialog->GetMainHandler()->IsOrderWindowOpen());

    // The order bar's own close button only closes.
    g_pluginCalls.clear();
    // The order window is already closed at this point, so the button must not send a second close
    // or layout message to the plug-in; the empty record shows that.
    dialog->GetMainHandler()->OnDuiMessage(0, L"order.main.close", MSG_MOUSE_LDOWN, 0, 0);
    Display().RunUntilIdle();
    EXPECT_TRUE(g_pluginCalls.empty());
}

TEST_F(QXMainHandlerUiTest, ASecondReloadReplacesTheKeptCallbackAndOnlyTheNewestIsCalled) {
    auto* dialog = Open<CountingMainDlg>(0);
    std::vector<std::wstring> results;
    // After the reset below, the callback holds the only strong reference to this value. The weak
    // pointer therefore expires exactly when the older callback is destroyed, which shows that it
    // was freed and not merely left uncalled.
    auto first = std::make_shared<int>(0);
    std::weak_ptr<int> firstAlive = first;
    auto* older = new CQXMainHandler::TreeCallback([first, &results](bool ok) {
        results.push_back(std::wstring(L"first ") + (ok ? L"ok" : L"failed"));
    });
    first.reset();
    auto* newer = new CQXMainHandler::TreeCallback(
        [&results](bool ok) { results.push_back(std::wstring(L"newest ") + (ok ? L"ok" : L"failed")); });
    // The raw pointer travels in the LPARAM and the receiving side takes it over, so the test does
    // not delete it. Messages posted to one window keep their order, so the older callback is in
    // place when the newer one arrives.
    ASSERT_TRUE(
        ::PostMessageW(dialog->GetSafeHwnd(), WM_RECONNECT_AA_TREE, 0, reinterpret_cast<LPARAM>(older)));
    ASSERT_TRUE(
        ::PostMessageW(dialog->GetSafeHwnd(), WM_RECONNECT_AA_TREE, 0, reinterpret_cast<LPARAM>(newer)));
    Display().RunUntilIdle();
    EXPECT_TRUE(firstAlive.expired()) << "the replaced callback is dropped at once";

    // Both reloads run (without an information server: they fail) and end.
    Display().AdvanceTime(1);
    // The reloads run on threads of their own, so this limit is in real time and not in the
    // display's time, which the test advances by hand. The loop ends as soon as both ends were
    // counted; thirty seconds is only the upper bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dialog->m_reloadEnds < 2 && std::chrono::steady_clock::now() < deadline) {
        // No message handled means the jobs are still busy. Waiting for the next message then
        // spares the processor a busy loop, and a job's end wakes the thread because it arrives as
        // a message.
        if (Display().RunUntilIdle() == 0) {
            WaitMessage();
        }
    }
    ASSERT_EQ(dialog->m_reloadEnds, 2);
    // Two reloads ended but there is one result: the kept callback is used up by a single call,
    // and the replaced one is not called at all.
    EXPECT_EQ(results, (std::vector<std::wstring>{L"newest failed"}));
    EXPECT_EQ(g_jobLogLines.load(), 2);
    // Each reload told the plug-ins, the quote side before the order side.
    std::vector<std::wstring> reloads;
    // Other plug-in calls may lie between, so only the two reload messages are kept. Two reloads
    // give four entries, and the pairs may interleave as 1176, 1176, 1304, 1304, so only the first
    // and the last entry are checked for the order.
    for (const std::wstring& call : g_pluginCalls) {
        if (call == L"1176" || call == L"1304") {
            reloads.push_back(call);
        }
    }
    ASSERT_EQ(reloads.size(), 4u);
    EXPECT_EQ(reloads.front(), L"1176");
    EXPECT_EQ(reloads.back(), L"1304");
}

TEST_F(QXMainHandlerUiTest, CommandLineOfASecondInstanceIsShownAndAnEmptyOneOnlyRaisesTheWindow) {
    CQXMainDlg* dialog = Open(0);
    // Hidden first, so that the window being visible and in the foreground afterwards can only
    // come from the message.
    dialog->ShowWindow(SW_HIDE);
    Display().ClearMessageBoxes();
    DuiIpcMessage block{};
    ASSERT_TRUE(DuiIpcMessage::Build(0, 1116, 0, L"ZEP", L"", block));
    DuiSystem::CallDuiHandler(DuiIpcMessage::kControlId, CString(), 0, 1116,
                              reinterpret_cast<LPARAM>(&block));
    Display().RunUntilIdle();
    EXPECT_TRUE(Display().MessageBoxes().empty());
    EXPECT_TRUE(::IsWindowVisible(dialog->GetSafeHwnd()));
    EXPECT_EQ(GetForegroundWindow(), dialog->GetSafeHwnd());

    // The path has a space and a backslash in it, so the check below also shows that the command
    // line arrives whole, neither split nor escaped.
    ASSERT_TRUE(DuiIpcMessage::Build(0, 1116, 0, L"ZEP", L"C:\\a b.txt", block));
    DuiSystem::CallDuiHandler(DuiIpcMessage::kControlId, CString(), 0, 1116,
                              reinterpret_cast<LPARAM>(&block));
    const auto shown = Display().MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"執行了Command Line參數:C:\\a b.txt");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(QXMainHandlerUiTest, SkinSettingsAreReadAndWrittenInTheSkinSection) {
    CQXMainDlg* dialog = Open(0);
    CQXMainHandler* handler = dialog->GetMainHandler();
    // The suffix "\SYS\SET\QX.ini" is 15 characters long; the part before it is the test's own
    // folder and is not compared.
    EXPECT_EQ(handler->GetSettingsFile().Right(15), CString(L"\\SYS\\SET\\QX.ini"));
    // Sends a request as the skin window does. Message 1 reads the current kind through the
    // pointer in wParam, 2 reads the value of the kind in wParam through the pointer in lParam,
    // and 3 writes lParam as the value of that kind. A handled request answers 1.
    auto skin = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        return handler->OnDuiMessage(905, L"skin.wnd", message, wParam, lParam);
    };
    auto readKind = [&] {
        // Starts at -1 so that a default of 0 written by the handler differs from a value it never
        // wrote; readInt does the same.
        int kind = -1;
        EXPECT_EQ(skin(1, reinterpret_cast<WPARAM>(&kind), 0), 1);
        return kind;
    };
    auto readInt = [&](WPARAM which) {
        int value = -1;
        EXPECT_EQ(skin(2, which, reinterpret_cast<LPARAM>(&value)), 1);
        return value;
    };
    // Nothing written yet: the defaults.
    EXPECT_EQ(readKind(), 0);
    EXPECT_EQ(readInt(0), 0);
    EXPECT_EQ(readInt(1), 0);

    struct Case {
        WPARAM kind;
        LPARAM value;
        const char* line;
    };
    // The colour is stored in decimal: 0x203040 is 32 * 65536 + 48 * 256 + 64 = 2109504.
    const Case cases[] = {{0, 3, "BkPicRes=3"}, {1, 0x203040, "BkColor=2109504"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(skin(3, c.kind, c.value), 1);
        // Writing a value also makes its kind the current one, so a single request is enough to
        // change both.
        EXPECT_EQ(readKind(), static_cast<int>(c.kind));
        EXPECT_EQ(readInt(c.kind), static_cast<int>(c.value));
        EXPECT_NE(ReadFile("SYS/SET/QX.ini").find(c.line), std::string::npos) << ReadFile("SYS/SET/QX.ini");
    }
    const wchar_t* picture = L"D:\\圖片\\背景.png";
    // For kind 2 the value is text: the write takes a pointer to the characters in lParam, and the
    // read below fills a CString instead of an int.
    EXPECT_EQ(skin(3, 2, reinterpret_cast<LPARAM>(picture)), 1);
    EXPECT_EQ(readKind(), 2);
    CString file;
    EXPECT_EQ(skin(2, 2, reinterpret_cast<LPARAM>(&file)), 1);
    EXPECT_EQ(std::wstring(file.GetString()), picture);
    // The earlier values stay; other requests are not the handler's.
    EXPECT_EQ(readInt(0), 3);
    EXPECT_EQ(skin(4, 0, 0), 0);
}

TEST_F(QXMainHandlerUiTest, NamedTimersReachThePlugInOrPostTheirLayoutMessageOnce) {
    CQXMainDlg* dialog = Open(0);
    CQXMainHandler* handler = dialog->GetMainHandler();
    struct Case {
        const wchar_t* timer;
        const wchar_t* call;
    };
    const Case cases[] = {
        {L"WM_TIMER_SEC", L"timer 1147"}, {L"WM_TIMER_GET_LAST_NEWS", L"timer 1195"},
        {L"WM_TIMER_DDE", L"timer 1178"}, {L"RESTORE_FULL_LAYOUT", L"1265"},
        {L"CHANGE_FULL_LAYOUT", L"1266"}, {L"SHOW_ORDER_LAYOUT", L"1255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        g_pluginCalls.clear();
        // The handler is called directly with this id. The interval of 60000 milliseconds keeps
        // the timer from firing by itself, which would add a second call.
        const UINT id = DuiSystem::AddDuiTimer(60000, c.timer, 1);
        handler->OnTimer(id, c.timer);
        Display().RunUntilIdle();
        EXPECT_EQ(g_pluginCalls, (std::vector<std::wstring>{c.call}));
        DuiSystem::RemoveDuiTimerByName(c.timer);
    }
    g_pluginCalls.clear();
    handler->OnTimer(1, L"SOMETHING_ELSE");
    Display().RunUntilIdle();
    EXPECT_TRUE(g_pluginCalls.empty());
}

TEST_F(QXMainHandlerUiTest, SplitItemsApplyTheirPageAndTheChosenButtonIsKeptPerUser) {
    // The single line's menu: page 5, and its button shows page 5.
    CQXMainDlg* single = Open(1);
    auto* layout = dynamic_cast<CDuiPanel*>(single->GetControl(L"layout_full"));
    ASSERT_NE(layout, nullptr);
    g_pluginCalls.clear();
    // The number at the end of the item's name selects the page: 5 gives "layout_split_05" and the
    // button picture ending in "05". The answer 1 means applied; the item 11 below answers 0 and
    // leaves the page as it was.
    EXPECT_EQ(single->GetMainHandler()->OnDuiMessage(0, L"menuitem_split.5", MSG_BUTTON_UP, 0, 0), 1);
    EXPECT_EQ(std::wstring(layout->GetLayoutFile().GetString()), L"layout_split_05");
    // The order matters: the views' layout is saved while the old page is still shown, then loaded
    // for the new one.
    EXPECT_EQ(g_pluginCalls, (std::vector<std::wstring>{L"save layout", L"load layout"}));
    auto* splitButton = dynamic_cast<CControlBaseFont*>(single->GetBaseControl(L"dlg.split.btn"));
    ASSERT_NE(splitButton, nullptr);
    EXPECT_EQ(std::wstring(splitButton->GetSkinName().GetString()), L"IDB_PC_NAVI_ICON_STYLE05");
    // The panel keeps no handler of the item's.
    EXPECT_EQ(layout->GetDuiHandler(), nullptr);
    // An item out of range changes nothing.
    EXPECT_EQ(single->GetMainHandler()->OnDuiMessage(0, L"menuitem_split.11", MSG_BUTTON_UP, 0, 0), 0);
    EXPECT_EQ(std::wstring(layout->GetLayoutFile().GetString()), L"layout_split_05");
    Close(single);

    // Full mode: a click on the row's button 07 shows its page and marks it;
    // the confirmed close keeps it for this user only.
    CQXMainDlg* full = Open(0);
    auto* fullLayout = dynamic_cast<CDuiPanel*>(full->GetControl(L"layout_full"));
    ASSERT_NE(fullLayout, nullptr);
    ClickControl(full->GetControl(L"toolbar.split.07"));
    EXPECT_EQ(std::wstring(fullLayout->GetLayoutFile().GetString()), L"layout_split_07");
    EXPECT_EQ(full->GetControl(L"layout_full"), fullLayout);  // the panel keeps its name
    // The close check saves the row's selected button: the one clicked.
    full->GetMainHandler()->OnCloseCheck();
    EXPECT_EQ(ReadFile("USER/SCR/WZEP12345_toolbar_split.json"), "{\"button_name\":\"toolbar.split.07\"}");
    std::string saved;
    ASSERT_TRUE(LoadToolbarSplitButton(saved));
    EXPECT_EQ(saved, "toolbar.split.07");
    // Only the uid changes, and the file just written is no longer found, so one user's choice is
    // not shown to another. TearDown puts the record's uid back.
    CSingletonManager::GetInstance<RZB::_RZB>()->uid = L"U0099999";
    EXPECT_FALSE(LoadToolbarSplitButton(saved));
}

TEST_F(QXMainHandlerUiTest, ResetPutsThePagesDividersBackOnlyWhenConfirmed) {
    CQXMainDlg* dialog = Open(0);
    ClickControl(dialog->GetControl(L"toolbar.split.02"));
    auto* split = dynamic_cast<CDuiLayout*>(dialog->GetControl(L"split"));
    ASSERT_NE(split, nullptr);
    const int half = split->GetDivExtent(0);
    // The page's own divider position must be clearly different from the 100 set below, or a reset
    // could not be told from no reset.
    ASSERT_GT(half, 150);
    struct Case {
        UINT reply;
        bool reset;
    };
    for (const Case c : {Case{DUI_DIALOG_CANCEL, false}, Case{DUI_DIALOG_OK, true}}) {
        SCOPED_TRACE(c.reply);
        // Moved in each round, so the second round does not depend on what the first one left.
        split->SetDivPos(0, 100);
        ASSERT_EQ(split->GetDivExtent(0), 100);
        boxes.clear();
        // The reply is queued before the click, because the box is asked and answered while the
        // click is being handled.
        boxReplies.push_back(c.reply);
        Display().AdvanceTime(1000);  // not a double click
        ClickControl(dialog->GetControl(L"toolbar.split.reset"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"還原預設視窗大小");
        EXPECT_EQ(boxes[0].caption, L"訊息通知");
        EXPECT_EQ(split->GetDivExtent(0), c.reset ? half : 100);
    }
}

TEST_F(QXMainHandlerUiTest, TheFirstCustomArrangementFoundEnablesTheCustomButton) {
    // Three candidates in rising order: valid JSON without "splitXml", JSON that is cut short, and
    // a usable one. The search has to pass over the first two without stopping for the button to
    // be enabled.
    m_folder.Write("USER/SCR/WZEP12345_custom_1.json", "{\"other\":1}");
    m_folder.Write("USER/SCR/WZEP12345_custom_2.json", "{\"splitXml\":");
    m_folder.Write("USER/SCR/WZEP12345_custom_3.json", "{\"splitXml\":\"<div/>\"}");
    CQXMainDlg* dialog = Open(0);
    auto* custom = dynamic_cast<CControlBaseFont*>(dialog->GetControl(L"toolbar.split.custom"));
    ASSERT_NE(custom, nullptr);
    EXPECT_FALSE(custom->GetDisable());
    EXPECT_EQ(std::wstring(custom->GetTitle().GetString()), L"自訂模式");
}

TEST_F(QXMainHandlerUiTest, WithoutACustomArrangementTheCustomButtonStaysAsTheLayoutHasIt) {
    CQXMainDlg* dialog = Open(0);
    CControlBase* custom = dialog->GetControl(L"toolbar.split.custom");
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->GetDisable());
}

// What the member centre showed while it ran.
struct MemberCentreSeen {
    int runs = 0;
    std::wstring account;
    std::wstring way;
    std::wstring memberId;
    std::wstring uid;
    std::vector<std::wstring> buttons;  // the visible ones
};

TEST_F(QXMainHandlerUiTest, TheMemberButtonOpensTheMemberCentreWithTheSignedInMemberAndItsWay) {
    FeatureKeyScope behaviour(L"behavioranalysis", true);
    // Takes out the events recorded so far, so that the check in the loop below sees those of the
    // opened page.
    CSingletonManager::GetInstance<CBehaviorAnalysis>()->TakeEventsJson();
    auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    const CString savedAccount = record->account;
    const CString savedMember = record->mem;
    const CString savedHid = record->hid;
    const int savedWay = record->login_way;
    record->account = L"0912345678";
    record->mem = L"M0042";
    record->uid = L"U0012345";
    record->hid = L"001A2B3C4D5E";
    int restarts = 0;
    // SetServices replaces the whole set, so the plug-ins and the mode file of SetUp are named
    // again beside the added restart counter.
    CQXMainDlg::Services services;
    services.quote = &m_quote;
    services.trade = &m_trade;
    services.modeFile = [this] { return CString(m_folder.Native("USER/SCR/dialog_mode.ini").c_str()); };
    services.requestRestart = [&] { ++restarts; };
    CQXMainDlg::SetServices(services);

    static const wchar_t* const kButtons[] = {L"member.btn.modifyPwd", L"member.btn.deleteVerify",
                                              L"member.btn.changeNums", L"member.btn.pwdLogin",
                                              L"member.btn.otpLogin"};
    MemberCentreSeen seen;
    bool endWithOk = false;
    onInit = [&](testsupport::RoutedDialog& page) {
        if (page.GetName() != L"win_memberCenter") {
            return;
        }
        // The page runs inside the click that opens it, so the test cannot look at it from
        // outside. The reading is posted from the page's initialisation, runs once the page is up,
        // and ends the page itself; without that the click would not return.
        page.PostAction([&seen, &endWithOk, &page] {
            const auto title = [&page](const wchar_t* name) {
                auto* control = dynamic_cast<CControlBaseFont*>(page.GetControl(name));
                // A question mark stands for a control that is missing or of another type, so that
                // it differs from an empty title.
                return control != nullptr ? std::wstring(control->GetTitle().GetString())
                                          : std::wstring(L"?");
            };
            ++seen.runs;
            seen.account = title(L"member.phoneNums");
            seen.way = title(L"member.login.way");
            seen.memberId = title(L"member.memid");
            seen.uid = title(L"member.uid");
            for (const wchar_t* name : kButtons) {
                CControlBase* button = page.GetControl(name);
                if (button != nullptr && button->IsControlVisible()) {
                    // The names are collected in the order of kButtons, so the expected lists of
                    // the cases have to follow that order too.
                    seen.buttons.push_back(name);
                }
            }
            if (endWithOk) {
                page.DoOK();  // as a new sign-in from the page ends it
            } else {
                page.DoClose();
            }
        });
    };

    struct Case {
        int way;
        const wchar_t* account;
        const wchar_t* wayText;
        std::vector<std::wstring> buttons;
    };
    // The way of signing in decides the text and which two of the five buttons show. For way -1
    // the page shows its own wording in place of the account, although the record still holds the
    // number.
    const Case cases[] = {
        {0, L"0912345678", L"一般登入", {L"member.btn.modifyPwd", L"member.btn.deleteVerify"}},
        {1, L"0912345678", L"簡訊登入", {L"member.btn.deleteVerify", L"member.btn.changeNums"}},
        {-1, L"未認證", L"免費試用", {L"member.btn.pwdLogin", L"member.btn.otpLogin"}},
    };
    for (const int mode : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", way " + std::to_string(c.way));
            record->login_way = c.way;
            CQXMainDlg* dialog = Open(mode);
            dialog->ShowWindow(SW_SHOW);
            Display().RunUntilIdle();
            // The button names are appended, so what the round before saw has to be dropped first.
            seen = MemberCentreSeen{};
            ClickControl(dialog->GetControl(L"systembar_member"));
            EXPECT_EQ(seen.runs, 1);
            EXPECT_EQ(seen.account, c.account);
            EXPECT_EQ(seen.way, c.wayText);
            EXPECT_EQ(seen.memberId, L"M0042");
            EXPECT_EQ(seen.uid, L"uid: U0012345");
            EXPECT_EQ(seen.buttons, c.buttons);
            // The page was recorded by its behaviour key; a page closed
            // without a new sign-in restarts nothing.
            const CString events = CSingletonManager::GetInstance<CBehaviorAnalysis>()->TakeEventsJson();
            EXPECT_NE(events.Find(LR"("wnd":"1","key":"pc_v1101")"), -1)
                << platform::ToUtf8(events.GetString());
            EXPECT_EQ(restarts, 0);
            EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"win_memberCenter"), nullptr) << "removed after its run";
            Close(dialog);
        }
    }

    // A new sign-in from the page restarts the program: the restart is asked
    // for and the main window closes.
    record->login_way = 0;
    // The hook set above refers to this variable, so changing it here is enough to make the next
    // page end with OK.
    endWithOk = true;
    CQXMainDlg* dialog = Open(0);
    dialog->ShowWindow(SW_SHOW);
    Display().RunUntilIdle();
    seen = MemberCentreSeen{};
    ClickControl(dialog->GetControl(L"systembar_member"));
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(::IsWindowVisible(dialog->GetSafeHwnd()));
    Close(dialog);
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope.
    onInit = nullptr;
    record->account = savedAccount;
    record->mem = savedMember;
    record->hid = savedHid;
    record->login_way = savedWay;
}

// The skin chooser that "button.skin" opened: below the button, reaching 95
// pixels back to its left.
CDlgSkin* OpenSkinChooser(CQXMainDlg* dialog, platform::HeadlessDisplay& display) {
    // Gives null when the button is missing or when the window found at the expected place is not
    // the chooser. The probe lies two pixels inside the corner: for a button whose left bottom is
    // at 300,28 on the screen, the corner is 205,28 and the probe 207,30.
    CControlBase* button = dialog->GetBaseControl(L"button.skin");
    EXPECT_NE(button, nullptr);
    if (button == nullptr) {
        return nullptr;
    }
    const CRect rect(button->GetRect());
    POINT middle = rect.CenterPoint();
    button->ClientToScreen(middle);
    display.Click(middle);
    display.RunUntilIdle();
    POINT corner{rect.left - 95, rect.bottom};
    button->ClientToScreen(corner);
    return dynamic_cast<CDlgSkin*>(CWnd::FromHandle(::WindowFromPoint({corner.x + 2, corner.y + 2})));
}

// Clicks a cell (row by row) of a control of the chooser divided into
// rows x columns cells; a plain control is one cell.
void ClickChooser(CDlgSkin* chooser, const wchar_t* name, int cell, int rows, int columns,
                  platform::HeadlessDisplay& display) {
    CControlBase* control = chooser->GetControl(name);
    ASSERT_NE(control, nullptr) << platform::ToUtf8(name);
    const CRect rect(control->GetRect());
    // Aims at the middle of the cell by counting half cells. Cell 1 of 2 rows by 4 columns is
    // column 1, row 0, so x is 3/8 of the width and y 1/4 of the height. Multiplying before
    // dividing keeps the integer rounding below one pixel.
    POINT point{rect.left + (2 * (cell % columns) + 1) * rect.Width() / (2 * columns),
                rect.top + (2 * (cell / columns) + 1) * rect.Height() / (2 * rows)};
    ::ClientToScreen(chooser->GetSafeHwnd(), &point);
    display.MoveMouse(point);
    display.Click(point);
    display.RunUntilIdle();
}

TEST_F(QXMainHandlerUiTest, ASkinChoiceRepaintsTheMainWindowIsSavedAndTheNextMainWindowShowsIt) {
    // A picture of one colour, so that the pixel under the probe is known: the top byte is the
    // opacity, and the remaining 0xC08020 is what the third case expects.
    m_folder.Write("pictures/mine.png", test::AsString(test::MakeSolidPng(600, 400, 0xFFC08020u)));
    const std::wstring mine = platform::FromUtf8(m_folder.Native("pictures/mine.png"));
    struct Case {
        const char* what;
        std::function<void(CDlgSkin*)> choose;
        POINT probe;           // in the window's client area, on its own background
        std::uint32_t colour;  // expected there; 0: only "changed and kept"
        const char* saved;     // in the skin section of QX.ini
    };
    platform::HeadlessDisplay& display = Display();
    // The cells count from zero, so "the second colour" is cell 1 and "the third picture" is cell
    // 2, saved as "skin_pic_2.png". The cases build on each other, since the folder keeps QX.ini:
    // each one starts with the choice of the case before and has to change the probed pixel again.
    const Case cases[] = {
        {"the second colour",
         [&](CDlgSkin* chooser) {
             ClickChooser(chooser, L"skin.button.color", 0, 1, 1, display);
             ClickChooser(chooser, L"skin.box.color", 1, 2, 4, display);
         },
         {640, 40},
         0x1C3A5E,
         "BkType=1"},
        {"the third picture",
         [&](CDlgSkin* chooser) { ClickChooser(chooser, L"skin.box.image", 2, 2, 2, display); },
         {640, 40},
         0,
         "skin_pic_2.png"},
        {"a picture file of the user's",
         [&](CDlgSkin* chooser) {
             // The answer has to be in place before the click, because the click itself asks for
             // the file.
             display.SetOpenFileAnswer(mine);
             ClickChooser(chooser, L"skin.button.customize", 0, 1, 1, display);
         },
         {100, 40},
         0xC08020,
         "mine.png"},
    };
    const auto pixel = [&](CQXMainDlg* dialog, POINT at) {
        // The mask drops the top byte, so only the red, green and blue parts are compared.
        return display.Capture(dialog->GetSafeHwnd()).Pixel(at.x, at.y) & 0xFFFFFFu;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CQXMainDlg* dialog = Open(0);
        dialog->ShowWindow(SW_SHOW);
        display.RunUntilIdle();
        const std::uint32_t before = pixel(dialog, c.probe);
        CDlgSkin* chooser = OpenSkinChooser(dialog, display);
        ASSERT_NE(chooser, nullptr);
        // A choice may close the chooser, which deletes itself with its window.
        const HWND chooserWindow = chooser->GetSafeHwnd();
        c.choose(chooser);
        display.RunUntilIdle();
        const std::uint32_t chosen = pixel(dialog, c.probe);
        EXPECT_NE(chosen, before);
        if (c.colour != 0) {
            EXPECT_EQ(chosen, c.colour);
        }
        EXPECT_NE(ReadFile("SYS/SET/QX.ini").find(c.saved), std::string::npos) << ReadFile("SYS/SET/QX.ini");
        if (::IsWindow(chooserWindow)) {
            chooser->CloseWindow();
        }
        Close(dialog);

        // The next main window (as at the next start) reads the choice back.
        dialog = Open(0);
        dialog->ShowWindow(SW_SHOW);
        display.RunUntilIdle();
        // Compared with the pixel seen after the choice and not with the table, so the picture
        // case, which names no colour, is checked as well.
        EXPECT_EQ(pixel(dialog, c.probe), chosen);
        Close(dialog);
    }
    // The file was asked for as the skin's own question.
    const std::vector<platform::OpenFileRequest> requests = display.OpenFileRequests();
    // One request for all three cases: choosing a colour or a built-in picture must not ask for a
    // file.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, L"Open");
    EXPECT_EQ(requests[0].filter, L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg");
}

}  // namespace
