// The main dialog's tray icon on an X desktop: the icon docks into the
// desktop's system tray (a tray of the test's own on its private server),
// shows its picture there, and clicks on it reach the dialog as they do on
// any desktop: a left click reaches the handlers as "tray.icon", a right
// click opens the tray menu at the pointer, a double click brings the
// hidden window back. Without a tray the icon is refused.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/mfc/Wnd.h"
#include "platform/window/NotifyIcon.h"
#include "platform/window/Window.h"
#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "support/X11DesktopPeers.h"
#include "support/X11DesktopTest.h"
#include "support/XvfbServer.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using testsupport::PumpUntil;

constexpr int kTrayLeft = 1100;
constexpr int kTrayTop = 0;
constexpr std::uint32_t kIconColour = 0x3366CC;

// Takes the events of "tray.icon" only: the dialog's own controls report too.
class TrayEventHandler : public testsupport::RecordingHandler {
public:
    LRESULT OnDuiMessage(UINT id, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (name == L"tray.icon") {
            RecordingHandler::OnDuiMessage(id, name, message, wParam, lParam);
        }
        return 0;
    }
};

BOOL CALLBACK CollectTrayTestWindow(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

CDuiMenu* OpenTrayMenu() {
    std::vector<HWND> windows;
    EnumWindows(&CollectTrayTestWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows) {
        if (auto* menu = dynamic_cast<CDuiMenu*>(CWnd::FromHandlePermanent(hwnd))) {
            return menu;
        }
    }
    return nullptr;
}

class X11TrayIconsX11Test : public testsupport::X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (!DesktopReady()) {
            return;
        }
        m_folder.Write("skins/tray.png",
                       test::AsString(test::MakeSolidPng(16, 16, 0xFF000000u | kIconColour)));
        m_folder.Write("xml/menu_tray.xml", R"(<?xml version="1.0"?>
<menu width="160">
  <menuitem name="tray.show" title="Show"/>
  <menuitem name="tray.exit" title="Exit"/>
</menu>)");
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0"?><root>
<res type="img" name="IDB_TRAY_ICON" file="skins\tray.png"/>
<res type="xml" name="menu_tray" file="xml\menu_tray.xml"/>
<res type="cfg" name="trayDbClickMsg" value="0"/></root>)");
    }
    void TearDown() override {
        m_tray.reset();  // it speaks on the peer's connection
        X11DesktopTest::TearDown();
    }

    // The toolkit, its shown main dialog and the dialog's tray icon.
    CDlgBase* OpenMainWithTray(bool* added) {
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        CDlgBase* main = DuiSystem::CreateDuiDialog(
            L"<?xml version=\"1.0\"?><dlg name=\"main\" width=\"300\" height=\"200\" crbk=\"336699\"/>",
            nullptr, L"", FALSE);
        if (main == nullptr) {
            return nullptr;
        }
        main->ShowWindow(SW_SHOW);
        testsupport::Pump();
        m_handler = new TrayEventHandler;
        DuiSystem::AddDuiHandler(m_handler);  // owned by the toolkit
        *added = DuiSystem::Instance()->InitTray(&m_menuHandler, L"", L"Lumora", L"") != FALSE;
        return main;
    }

    // The screen's colour at a point, as the viewer sees it.
    std::uint32_t ScreenColour(int x, int y) {
        XImage* image = XGetImage(m_peer, DefaultRootWindow(m_peer), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return 0xFFFFFFFFu;
        }
        const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixel;
    }

    void Click(unsigned int button, int x, int y) {
        XTestFakeMotionEvent(m_peer, -1, x, y, 0);
        XTestFakeButtonEvent(m_peer, button, True, 0);
        XTestFakeButtonEvent(m_peer, button, False, 0);
        XFlush(m_peer);
    }

    // Docks the main dialog's icon into the test's tray and waits until it shows.
    bool DockIcon(CDlgBase* main) {
        if (!PumpUntil([&] {
                m_tray->Serve();
                return m_tray->Docked() != 0;
            })) {
            ADD_FAILURE() << "the icon never asked the tray to dock it";
            return false;
        }
        EXPECT_EQ(m_tray->Docked(), m_x11->NativeTrayIcon(main->GetSafeHwnd(), 1));
        if (!PumpUntil([&] {
                return testsupport::ChannelDistance(
                           ScreenColour(m_tray->IconCentreX(), m_tray->IconCentreY()), kIconColour) <= 8;
            })) {
            ADD_FAILURE() << "the docked icon never showed its picture";
            return false;
        }
        return true;
    }

    ToolkitProgramFolder m_folder;
    std::unique_ptr<testsupport::TestSystemTray> m_tray;
    TrayEventHandler* m_handler = nullptr;
    testsupport::RecordingHandler m_menuHandler;
};

TEST_F(X11TrayIconsX11Test, DockedIconShowsAndItsClicksReachTheDialog) {
    m_tray = std::make_unique<testsupport::TestSystemTray>(m_peer, kTrayLeft, kTrayTop, 160, 24);
    bool added = false;
    CDlgBase* main = OpenMainWithTray(&added);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(added);
    ASSERT_TRUE(DockIcon(main));

    // A left click: "tray.icon" reaches the handlers (through the action queue).
    Click(Button1, m_tray->IconCentreX(), m_tray->IconCentreY());
    ASSERT_TRUE(PumpUntil([&] { return !m_handler->events.empty(); }))
        << "the click never reached the handlers";
    EXPECT_EQ(m_handler->events[0].id, 800u);
    EXPECT_EQ(OpenTrayMenu(), nullptr);

    // A right click opens "menu_tray" at the pointer: its bottom would be at
    // the pointer, above the screen's top, so it moves down to 10 pixels.
    Click(Button3, m_tray->IconCentreX(), m_tray->IconCentreY());
    CDuiMenu* menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = OpenTrayMenu()) != nullptr && menu->IsWindowVisible(); }))
        << "the tray menu never opened";
    CRect placed;
    menu->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, m_tray->IconCentreX());
    EXPECT_EQ(placed.top, 10);
}

TEST_F(X11TrayIconsX11Test, DoubleClickBringsTheHiddenWindowBack) {
    m_tray = std::make_unique<testsupport::TestSystemTray>(m_peer, kTrayLeft, kTrayTop, 160, 24);
    bool added = false;
    CDlgBase* main = OpenMainWithTray(&added);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(added);
    ASSERT_TRUE(DockIcon(main));
    main->ShowWindow(SW_HIDE);
    testsupport::Pump();
    ASSERT_FALSE(main->IsWindowVisible());

    Click(Button1, m_tray->IconCentreX(), m_tray->IconCentreY());
    Click(Button1, m_tray->IconCentreX(), m_tray->IconCentreY());
    EXPECT_TRUE(PumpUntil([&] { return main->IsWindowVisible() != FALSE; })) << "the window stayed hidden";
}

TEST_F(X11TrayIconsX11Test, WithoutATrayTheIconIsRefused) {
    bool added = true;
    CDlgBase* main = OpenMainWithTray(&added);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(added);
    EXPECT_TRUE(platform::TrayIcons().empty());
    EXPECT_EQ(m_x11->NativeTrayIcon(main->GetSafeHwnd(), 1), 0u);
}

}  // namespace
