// The main dialog's tray icon: clicks reach the handlers later through the
// action-task queue, a double click restores the window or is reported, and
// a right click opens the tray menu above the cursor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "../../support/MadeUpImages.h"
#include "../../support/PopupWindows.h"
#include "platform/mfc/Wnd.h"
#include "platform/thread/Thread.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/TaskRecorder.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/containers/DuiMenu.h"
#include "ui/containers/MenuItem.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTaskQueue.h"

namespace {

using testsupport::RecordingHandler;

// Takes the events of "tray.icon" only: the dialog's own controls report too.
class TrayHandler : public RecordingHandler {
public:
    LRESULT OnDuiMessage(UINT id, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (name == L"tray.icon") {
            threads.push_back(GetCurrentThreadId());
            RecordingHandler::OnDuiMessage(id, name, message, wParam, lParam);
        }
        return 0;
    }
    std::vector<DWORD> threads;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

class DlgBaseTrayUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1024, 768);
        Display().SetWorkArea(RECT{0, 0, 1024, 728});
        m_folder.MakeFolder("Log");
        m_folder.Write("skins/tray.png", test::AsString(test::MakeSolidPng(16, 16, 0xFF3366CCu)));
        m_folder.Write("xml/menu_tray.xml", R"(<?xml version="1.0"?>
<menu width="160">
  <menuitem name="tray.show" title="Show"/>
  <menuitem name="tray.quit" title="Quit"/>
</menu>)");
    }
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    // The toolkit with the given "trayDbClickMsg", a shown main dialog and
    // its tray icon.
    CDlgBase* Build(const std::string& doubleClickMessage, const CString& menuName = CString()) {
        m_folder.Write("xml/resource.xml",
                       R"(<?xml version="1.0"?><root>
<res type="img" name="IDB_TRAY_ICON" file="skins\tray.png"/>
<res type="xml" name="menu_tray" file="xml\menu_tray.xml"/>
<res type="cfg" name="logfile" value="Log\dui.log"/>
<res type="cfg" name="trayDbClickMsg" value=")" +
                           doubleClickMessage + R"("/></root>)");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        CDlgBase* main = DuiSystem::CreateDuiDialog(
            L"<?xml version=\"1.0\"?><dlg name=\"main\" width=\"300\" height=\"200\"/>", nullptr, L"", FALSE);
        if (main == nullptr) {
            return nullptr;
        }
        main->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        m_handler = new TrayHandler;
        DuiSystem::AddDuiHandler(m_handler);  // owned by the toolkit
        EXPECT_TRUE(DuiSystem::Instance()->InitTray(&m_menuHandler, L"", L"tip", menuName));
        return main;
    }

    // Clicks the icon while the worker is held back, so that nothing it posts
    // can run inside the click.
    void ClickIcon(CDlgBase* main, platform::MouseButton button, bool doubleClick = false) {
        CDuiTaskQueue& queue = DuiSystem::Instance()->GetTaskQueue();
        queue.Lock();
        EXPECT_TRUE(Display().ClickTrayIcon(main->GetSafeHwnd(), 1, button, doubleClick));
        queue.Unlock();
    }

    // Waits until the worker has posted every queued task, then handles the
    // posted messages.
    void DeliverQueuedTasks() {
        testsupport::TaskJournal journal;
        auto* marker = new testsupport::RecordingTask(journal, "marker", 0x7FFFFFFF);
        CDuiTaskQueue& queue = DuiSystem::Instance()->GetTaskQueue();
        queue.Lock();
        queue.AddTask(marker);
        queue.Unlock();
        queue.WakeUp();
        ASSERT_TRUE(testsupport::Recorded(journal, "marker:deleted"));
        Display().RunUntilIdle();
    }

    static CDuiMenu* OpenMenu() {
        std::vector<HWND> windows;
        EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
        for (HWND hwnd : windows) {
            if (auto* menu = dynamic_cast<CDuiMenu*>(CWnd::FromHandlePermanent(hwnd))) {
                return menu;
            }
        }
        return nullptr;
    }

    // Lines of the toolkit's log that hold the text.
    int LogLinesWith(const std::string& text) {
        const std::string log = m_folder.ReadFile("Log/dui.log");
        int lines = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++lines;
        }
        return lines;
    }

    ToolkitProgramFolder m_folder;
    TrayHandler* m_handler = nullptr;
    RecordingHandler m_menuHandler;
};

TEST_F(DlgBaseTrayUiTest, ClickReachesTheHandlersLaterOnTheDialogsThread) {
    CDlgBase* main = Build("0");
    ASSERT_NE(main, nullptr);
    ClickIcon(main, platform::MouseButton::Left);
    EXPECT_TRUE(m_handler->events.empty());  // not inside the click

    DeliverQueuedTasks();
    ASSERT_EQ(m_handler->events.size(), 1u);
    EXPECT_EQ(m_handler->events[0].id, 800u);
    EXPECT_EQ(m_handler->events[0].message, static_cast<UINT>(MSG_BUTTON_UP));
    EXPECT_EQ(m_handler->threads[0], GetCurrentThreadId());
    EXPECT_EQ(OpenMenu(), nullptr);
}

TEST_F(DlgBaseTrayUiTest, DoubleClickRestoresTheWindowOrIsReported) {
    struct Case {
        const char* config;
        bool restored;
        std::vector<UINT> reported;
    };
    const Case cases[] = {
        {"0", true, {MSG_BUTTON_UP}},
        {"1", false, {MSG_BUTTON_UP, MSG_BUTTON_DOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        CDlgBase* main = Build(c.config);
        ASSERT_NE(main, nullptr);
        main->ShowWindow(SW_HIDE);
        ClickIcon(main, platform::MouseButton::Left, true);
        EXPECT_EQ(main->IsWindowVisible() != FALSE, c.restored);  // at once, inside the notice
        DeliverQueuedTasks();
        EXPECT_EQ(m_handler->Messages(), c.reported);
        EXPECT_EQ(main->IsWindowVisible() != FALSE, c.restored);
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::Release();
    }
}

TEST_F(DlgBaseTrayUiTest, RightClickOpensTheTrayMenuAboveTheCursorOnTheScreen) {
    CDlgBase* main = Build("0");
    ASSERT_NE(main, nullptr);
    struct Case {
        POINT cursor;
        int left;    // of a 160-pixel-wide menu
        int top;     // -1: its bottom is `bottom`
        int bottom;
    };
    for (const Case& c : {Case{{500, 400}, 500, -1, 400},
                          // Over the task bar: the menu stays above it, in the work area.
                          Case{{1000, 760}, 840, -1, 728},
                          // Pushed down onto the screen.
                          Case{{200, 30}, 200, 10, -1}}) {
        SCOPED_TRACE(c.cursor.x);
        SetCursorPos(c.cursor.x, c.cursor.y);
        ClickIcon(main, platform::MouseButton::Right);
        CDuiMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->IsWindowVisible());
        EXPECT_TRUE(menu->IsAutoClose());
        EXPECT_EQ(menu->GetParent(), static_cast<CDuiObject*>(main));
        EXPECT_EQ(menu->GetDuiHandler(), &m_menuHandler);
        CRect window;
        menu->GetWindowRect(&window);
        EXPECT_EQ(window.Width(), 160);
        EXPECT_EQ(window.left, c.left);
        if (c.top < 0) {
            EXPECT_EQ(window.bottom, c.bottom);
        } else {
            EXPECT_EQ(window.top, c.top);
        }
        menu->DestroyWindow();
        Display().RunUntilIdle();
    }

    // A click on an item reaches the tray menu's handler and closes the menu.
    SetCursorPos(500, 400);
    ClickIcon(main, platform::MouseButton::Right);
    CDuiMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    CControlBase* quit = menu->GetControl(L"tray.quit");
    ASSERT_NE(quit, nullptr);
    CRect rc(quit->GetRect());
    POINT centre{rc.CenterPoint().x, rc.CenterPoint().y};
    ::ClientToScreen(menu->GetSafeHwnd(), &centre);
    const HWND hwnd = menu->GetSafeHwnd();
    Display().MoveMouse(centre);
    Display().Click(centre);
    ASSERT_EQ(m_menuHandler.events.size(), 1u);
    EXPECT_EQ(m_menuHandler.events[0].name, L"tray.quit");
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(DlgBaseTrayUiTest, TrayMenuThatCannotLoadLeavesNoWindow) {
    CDlgBase* main = Build("0", L"menu_missing");
    ASSERT_NE(main, nullptr);
    ClickIcon(main, platform::MouseButton::Right);
    EXPECT_EQ(OpenMenu(), nullptr);
    // The named menu replaces "menu_tray" even when it cannot be found.
    EXPECT_EQ(main->GetTrayMenuName(), CString(L"menu_missing"));
    EXPECT_EQ(LogLinesWith("Tray menu menu_missing could not be opened"), 1)
        << m_folder.ReadFile("Log/dui.log");
}

// A tray menu whose window cannot be made is deleted once, by the dialog
// that opened it, and nothing shows; the next right click opens the menu.
TEST_F(DlgBaseTrayUiTest, ATrayMenuWhoseWindowCannotBeMadeIsDeletedOnceAndTheNextClickOpensIt) {
    CDlgBase* main = Build("0");
    ASSERT_NE(main, nullptr);
    SetCursorPos(500, 400);
    {
        const testsupport::RefusedPopupWindows refused;
        ClickIcon(main, platform::MouseButton::Right);
        Display().RunUntilIdle();
    }
    EXPECT_TRUE(testsupport::PopupsWithWindows().empty());
    EXPECT_EQ(LogLinesWith("Tray menu menu_tray could not be opened"), 1) << m_folder.ReadFile("Log/dui.log");

    ClickIcon(main, platform::MouseButton::Right);
    CDuiMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsWindowVisible());
    menu->DestroyWindow();
    Display().RunUntilIdle();
}

}  // namespace
