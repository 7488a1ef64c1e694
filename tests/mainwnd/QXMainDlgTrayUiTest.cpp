// The main window on the shipped layouts outside its own area: the tray
// icon's clicks and its menu's items by injected input, the lite strip
// unfolding under the pointer, the display-change log line, the hidden
// notice dialog, and the layouts that the application messages open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwnd/PluginHost.h"
#include "mainwnd/QXMainDlg.h"
#include "mainwnd/QXMainHandler.h"
#include "platform/mfc/WinApp.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/Window.h"
#include "support/DialogTestKit.h"
#include "support/PluginStandIns.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::g_pluginCalls;
using testsupport::PluginDefWindowProc;
using testsupport::QuoteSaveLayout;
using testsupport::QuoteWriteLog;

// Opens real main windows on a simulated 1280 x 800 screen, works them with simulated mouse input
// and window messages, and checks their state, position and recorded plug-in calls. SetUp fills
// two plug-in tables with recording functions and hands them to the window class, so this must
// happen before Open builds a window. The tests share g_pluginCalls, where those functions leave
// their traces in order of arrival. Helpers that act on a window drain the message queue where the
// result depends on posted work, and TearDown removes whatever windows a test left.
class QXMainDlgTrayUiTest : public testsupport::DialogUiTest {
protected:
    void SetUp() override {
        DialogUiTest::SetUp();
        Display().SetScreen(1280, 800);
        g_pluginCalls.clear();
        // The table's own address serves as a non-null module handle. No library stands behind it,
        // so it must never be passed to a call that expects a loaded module.
        m_quote.m_hModule = reinterpret_cast<HMODULE>(&m_quote);
        m_quote.QXDlg_SaveLayoutSetting = &QuoteSaveLayout;
        m_quote.QXDlg_WriteLog = &QuoteWriteLog;
        m_quote.QXDlg_DefWindowProc = &PluginDefWindowProc;
        m_trade.m_hModule = reinterpret_cast<HMODULE>(&m_trade);
        m_trade.PQTrade_DefWindowProc = &PluginDefWindowProc;
        CQXMainDlg::Services services;
        // The services hold plain pointers into this fixture, not copies, so they are valid only
        // until TearDown replaces them.
        services.quote = &m_quote;
        services.trade = &m_trade;
        CQXMainDlg::SetServices(services);
    }
    void TearDown() override {
        m_app.m_pMainWnd = nullptr;
        // The windows go while the services are still set, because a closing main window may call
        // its plug-ins. Emptying the services first would take the tables away from it.
        DuiSystem::ClearDialogsAndHandlers();
        CQXMainDlg::SetServices({});
        DialogUiTest::TearDown();
    }

    // Mode 0 gives the full window and mode 2 the lite strip. Mode, recreated flag and layout name
    // are set before PrepareMainWindow, which builds the window from them. The caller gets a plain
    // pointer: DuiSystem::RemoveDuiDialog or TearDown disposes of the window, never a delete in
    // the test.
    CQXMainDlg* Open(int mode) {
        auto* dialog = new CQXMainDlg;
        dialog->SetMode(mode);
        dialog->SetRecreated(true);  // the daily times stay out of the log
        dialog->SetXmlName(CQXMainDlg::LayoutOfMode(mode));
        EXPECT_TRUE(dialog->PrepareMainWindow());
        dialog->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        m_app.m_pMainWnd = dialog;
        return dialog;
    }
    static CRect WindowRect(CWnd* window) {
        CRect rect;
        window->GetWindowRect(&rect);
        return rect;
    }
    // Asks both lookups, since a name may be known to only one of them. A name that neither knows
    // counts as not visible.
    static bool Visible(CDlgBase* dialog, const wchar_t* name) {
        CControlBase* control = dialog->GetBaseControl(name);
        if (control == nullptr) {
            control = dialog->GetControl(name);
        }
        return control != nullptr && control->GetVisible();
    }
    // The lite strip folded to its edge, as losing the pointer leaves it.
    void Collapse(CQXMainDlg* dialog) {
        dialog->CollapseLite();
        Display().RunUntilIdle();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(dialog->IsLiteCollapsed());
        ASSERT_TRUE(Visible(dialog, L"expand.lite.popup"));
    }
    // The numbers follow from SetUp's screen: 360 wide with the right edge at 1280 puts the left
    // edge at 920. A change of the screen size there has to be carried over here.
    void ExpectExpanded(CQXMainDlg* dialog) {
        const CRect rect = WindowRect(dialog);
        EXPECT_EQ(rect.Width(), 360);
        EXPECT_EQ(rect.right, 1280);  // at the work area's right edge
        EXPECT_EQ(rect.top, 0);
        EXPECT_FALSE(dialog->IsLiteCollapsed());
        for (const wchar_t* name : {L"button.close", L"button.max.lite", L"button.min", L"button.skin",
                                    L"title", L"dlg.mode.btn", L"layout_lite"}) {
            EXPECT_TRUE(Visible(dialog, name)) << name;
        }
        EXPECT_FALSE(Visible(dialog, L"expand.lite.popup"));
    }
    // The tray menu opens with its bottom at the cursor.
    CDuiMenu* OpenTrayMenu(CQXMainDlg* dialog) {
        const POINT cursor{900, 600};
        Display().MoveMouse(cursor);
        EXPECT_TRUE(Display().ClickTrayIcon(dialog->GetSafeHwnd(), 1, platform::MouseButton::Right));
        // Looks 4 pixels right of the cursor and 6 above it, at (904, 594), which lies inside a
        // menu whose bottom is at 600. Any other window there fails the cast and gives null, so
        // callers check the result before using it.
        return dynamic_cast<CDuiMenu*>(CWnd::FromHandle(::WindowFromPoint({cursor.x + 4, cursor.y - 6})));
    }
    void ClickMenuItem(CDuiMenu* menu, const wchar_t* name) {
        CControlBase* item = menu->GetControl(name);
        ASSERT_NE(item, nullptr) << name;
        // The item's rectangle is in the menu's client coordinates while the mouse input takes
        // screen coordinates, hence the conversion of the middle point. An item with left 10 and
        // width 100 is clicked at client x 60.
        const CRect rect(item->GetRect());
        POINT middle{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
        ::ClientToScreen(menu->GetSafeHwnd(), &middle);
        Display().MoveMouse(middle);
        Display().Click(middle);
        // Lets the chosen item's action finish before the caller checks its effect.
        Display().RunUntilIdle();
    }

    CWinApp m_app;
    // Both tables must outlive every window of the test, as the services point at them.
    QuotePluginApi m_quote;
    TradePluginApi m_trade;
};

TEST_F(QXMainDlgTrayUiTest, ATrayClickMaximisesTheFullWindowAndUnfoldsTheLiteStrip) {
    for (const bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double click" : "click");
        CQXMainDlg* full = Open(0);
        // Starting minimised makes the click prove both steps, bringing the window back and
        // maximising it.
        full->ShowWindow(SW_MINIMIZE);
        Display().RunUntilIdle();
        ASSERT_TRUE(
            Display().ClickTrayIcon(full->GetSafeHwnd(), 1, platform::MouseButton::Left, doubleClick));
        EXPECT_TRUE(full->IsWindowVisible());
        EXPECT_TRUE(full->IsZoomed());
        DuiSystem::RemoveDuiDialog(full);

        CQXMainDlg* lite = Open(2);
        Collapse(lite);
        ASSERT_TRUE(
            Display().ClickTrayIcon(lite->GetSafeHwnd(), 1, platform::MouseButton::Left, doubleClick));
        ExpectExpanded(lite);
        EXPECT_FALSE(lite->IsZoomed());  // the strip is never maximised
        DuiSystem::RemoveDuiDialog(lite);
        m_app.m_pMainWnd = nullptr;
    }
}

TEST_F(QXMainDlgTrayUiTest, TheFoldedLiteStripUnfoldsWhenThePointerEntersIt) {
    CQXMainDlg* lite = Open(2);
    Collapse(lite);
    // Taken while folded, because both pointer targets below are relative to the narrow strip and
    // the rectangle changes once it unfolds.
    const CRect folded = WindowRect(lite);
    // Outside the strip nothing happens.
    Display().MoveMouse({folded.left - 20, folded.top + 100});
    Display().RunUntilIdle();
    EXPECT_TRUE(lite->IsLiteCollapsed());

    Display().MoveMouse({folded.left + folded.Width() / 2, folded.top + 100});
    Display().RunUntilIdle();
    ExpectExpanded(lite);

    // Unfolded, it stays where it is under the pointer.
    const CRect expanded = WindowRect(lite);
    // With the left edge at 920 this is (960, 200), well inside the unfolded strip.
    Display().MoveMouse({expanded.left + 40, expanded.top + 200});
    Display().RunUntilIdle();
    EXPECT_EQ(WindowRect(lite), expanded);
}

TEST_F(QXMainDlgTrayUiTest, ATrayRightClickKeepsTheLayoutAndItsMenuShowsOrClosesTheWindow) {
    CQXMainDlg* dialog = Open(0);
    // "tray.show" brings the minimised window back, maximised.
    dialog->ShowWindow(SW_MINIMIZE);
    Display().RunUntilIdle();
    CDuiMenu* menu = OpenTrayMenu(dialog);
    ASSERT_NE(menu, nullptr);
    // The list is compared whole and was last cleared in SetUp, so opening, showing and minimising
    // the window must have recorded nothing either. This relies on the recreated flag set in Open.
    EXPECT_EQ(g_pluginCalls, (std::vector<std::wstring>{L"save layout"}));
    ClickMenuItem(menu, L"tray.show");
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(dialog->IsZoomed());

    // The menu left the main handler with its window.
    EXPECT_EQ(dialog->GetMainHandler()->GetDuiObject(), static_cast<CDuiObject*>(dialog));

    // "tray.exit" closes it as its close button does: the program ends.
    menu = OpenTrayMenu(dialog);
    ASSERT_NE(menu, nullptr);
    ClickMenuItem(menu, L"tray.exit");
    EXPECT_FALSE(dialog->IsWindowVisible());
    // The exit code is read from the window after it closed, so the object has to outlive its
    // closing; TearDown removes it.
    EXPECT_EQ(dialog->GetExitCode(), CQXMainDlg::kExitProgram);
}

TEST_F(QXMainDlgTrayUiTest, ADisplayChangeIsLoggedWithTheMonitorsSize) {
    CQXMainDlg* dialog = Open(0);
    // Drops whatever opening the window recorded, so that the comparison below sees the display
    // change alone.
    g_pluginCalls.clear();
    Display().SetScreen(1600, 900);
    // For this message wParam is the colour depth in bits, and lParam packs the width in its low
    // word and the height in its high word.
    dialog->SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(1600, 900));
    EXPECT_EQ(g_pluginCalls, (std::vector<std::wstring>{L"log M 螢幕解析改變(1600 x 900)"}));
}

TEST_F(QXMainDlgTrayUiTest, TheMainWindowPreparesItsNoticeHidden) {
    Open(0);
    // The test never creates the notice itself. Finding it by name shows that preparing the main
    // window registered it.
    CDlgBase* notice = DuiSystem::GetDuiDialogByName(L"dlg_notifymsg");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->IsWindowVisible());
    EXPECT_NE(notice->GetControl(L"notifymsg.text"), nullptr);
}

TEST_F(QXMainDlgTrayUiTest, TheLayoutsThatMessagesOpenCarryTheControlsTheyAreAskedFor) {
    struct Case {
        const wchar_t* layout;
        const wchar_t* control;
    };
    // Each row pairs a layout with one control that must exist once the layout is built.
    const Case cases[] = {
        {L"dlg_notifymsg", L"notifymsg.text"},
        {L"dlg_ErrMsgBox", L"button.no"},
        {L"dlg_news", L"view_newsbody"},
        {L"win_stock_order", L"view_main_order"},
        {L"win_stock_trade_query", L"view_stock_trade_query"},
        {L"win_fo_trade_query", L"view_fo_trade_query"},
        {L"win_sub_trade_query", L"view_sub_trade_query"},
        {L"dlg_quotesdetail", L"view_adstkref_stkID"},
        {L"dlg_fo_quotesdetail", L"view_adstkref_stkID"},
    };
    DuiRegisterApplicationControls();  // the plug-in views
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(c.layout, nullptr, CString(), FALSE);
        // Ends the whole test, as the lines below use the pointer. A missing control is only an
        // EXPECT, so the remaining layouts are still checked.
        ASSERT_NE(dialog, nullptr);
        CControlBase* control = dialog->GetControl(c.control);
        if (control == nullptr) {
            control = dialog->GetBaseControl(c.control);
        }
        EXPECT_NE(control, nullptr) << c.control;
        // Every title is the package's own text, not a key left unresolved.
        EXPECT_EQ(CString(dialog->GetTitle()).Find(L'['), -1);
        DuiSystem::RemoveDuiDialog(dialog);
    }
    // The price pop-ups have the widths the main window places them by.
    for (const auto& [layout, width] :
         {std::pair{L"dlg_quotesdetail", 800}, std::pair{L"dlg_fo_quotesdetail", 404}}) {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(layout, nullptr, CString(), FALSE);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetDesignSize().cx, width);
        DuiSystem::RemoveDuiDialog(dialog);
    }
}

}  // namespace
