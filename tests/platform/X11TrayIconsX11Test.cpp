// The main dialog's tray icon on an X desktop: the icon docks into the
// desktop's system tray (a tray of the test's own on its private server),
// shows its picture there, and clicks on it reach the dialog as they do on
// any desktop: a left click reaches the handlers as "tray.icon", a right
// click opens the tray menu at the pointer, a double click brings the
// hidden window back. Without a tray the icon is refused. Docked into
// `trayer` (a tray of GTK sockets, as desktops run it) the icon gets a
// square and shows on the screen; its menu opens inside the work area.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/mfc/Wnd.h"
#include "platform/window/NotifyIcon.h"
#include "platform/window/Window.h"
#include "support/ChildProcess.h"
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

// `trayer` on the test's server, at the bottom right corner; not started
// when it is not installed.
class Trayer {
public:
    Trayer(const std::string& display, int height) {
        std::vector<std::string> environment = testsupport::EnvironmentWith({"DISPLAY=" + display});
        std::vector<char*> envp = testsupport::PointersTo(environment);
        const std::string side = std::to_string(height);
        const char* argv[] = {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                              "--height", side.c_str(), "--SetDockType", "false", "--SetPartialStrut", "false",
                              "--transparent", "false", "--tint", "0x202020", nullptr};
        if (posix_spawnp(&m_pid, "trayer", nullptr, nullptr, const_cast<char* const*>(argv), envp.data()) != 0) {
            m_pid = 0;
        }
    }
    ~Trayer() {
        if (m_pid != 0) {
            testsupport::EndChild(m_pid);
        }
    }
    bool Started() const { return m_pid != 0; }

private:
    pid_t m_pid = 0;
};

bool TrayerInstalled() {
    return std::system("command -v trayer > /dev/null 2>&1") == 0;
}

class X11TrayIconsX11Test : public testsupport::X11DesktopTest {
protected:
    void SetUp() override {
        // No status-item watcher answers: the icons go to the XEmbed tray.
        if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            m_savedAddress = address;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumora-tray-test-bus", 1);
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
        m_trayer.reset();
        if (m_savedAddress.empty()) {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        } else {
            setenv("DBUS_SESSION_BUS_ADDRESS", m_savedAddress.c_str(), 1);
        }
    }

    // The square an icon window asks the tray for (WM_NORMAL_HINTS); 0 when
    // it asks for none.
    int HintedSide(::Window icon) {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(m_peer, icon, &hints, &supplied) || !(hints.flags & PMinSize) ||
            hints.min_width != hints.min_height) {
            return 0;
        }
        return hints.min_width;
    }

    // Where an icon window is on the screen.
    CRect ScreenRect(::Window icon) {
        XWindowAttributes attributes{};
        int x = 0;
        int y = 0;
        ::Window child = 0;
        if (!XGetWindowAttributes(m_peer, icon, &attributes) ||
            !XTranslateCoordinates(m_peer, icon, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child)) {
            return CRect();
        }
        if (attributes.map_state != IsViewable) {
            return CRect();
        }
        return CRect(x, y, x + attributes.width, y + attributes.height);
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

    std::string m_savedAddress;
    ToolkitProgramFolder m_folder;
    std::unique_ptr<Trayer> m_trayer;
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

TEST_F(X11TrayIconsX11Test, TheIconAsksForASquareAndFollowsTheTraysSizeAndOrientation) {
    m_tray = std::make_unique<testsupport::TestSystemTray>(m_peer, kTrayLeft, kTrayTop, 160, 40);
    // A row 28 pixels high that gives the icon a narrower cell at first.
    m_tray->SetIconSize(20, 28);
    bool added = false;
    CDlgBase* main = OpenMainWithTray(&added);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(added);
    const ::Window icon = m_x11->NativeTrayIcon(main->GetSafeHwnd(), 1);
    ASSERT_NE(icon, 0u);
    // Before the tray saw it: a square of the usual size.
    EXPECT_EQ(HintedSide(icon), 24);
    ASSERT_TRUE(PumpUntil([&] {
        m_tray->Serve();
        return HintedSide(icon) == 28;
    })) << "a row's icon asks for a square of the row's height, it asks for " << HintedSide(icon);
    // The tray turns into a column: the cell's width is the side now.
    m_tray->SetOrientation(true);
    EXPECT_TRUE(PumpUntil([&] { return HintedSide(icon) == 20; }))
        << "a column's icon asks for a square of the column's width, it asks for " << HintedSide(icon);
}

TEST_F(X11TrayIconsX11Test, DockedInTrayerTheIconShowsAsASquareAndItsMenuStaysOnTheScreen) {
    if (!TrayerInstalled()) {
        GTEST_SKIP() << "trayer is not installed";
    }
    m_trayer = std::make_unique<Trayer>(m_server.Name(), 32);
    ASSERT_TRUE(m_trayer->Started());
    const Atom selection = XInternAtom(m_peer, "_NET_SYSTEM_TRAY_S0", False);
    ASSERT_TRUE(PumpUntil([&] { return XGetSelectionOwner(m_peer, selection) != 0; })) << "trayer never started";
    bool added = false;
    CDlgBase* main = OpenMainWithTray(&added);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(added);
    const ::Window icon = m_x11->NativeTrayIcon(main->GetSafeHwnd(), 1);
    ASSERT_NE(icon, 0u);

    // A square of the tray's height (within its border), at the screen's
    // bottom right, showing the icon's picture.
    CRect placed;
    ASSERT_TRUE(PumpUntil([&] {
        placed = ScreenRect(icon);
        return placed.Width() >= 24 && placed.Width() == placed.Height();
    })) << "the docked icon is " << placed.Width() << " x " << placed.Height();
    EXPECT_GE(placed.top, 800 - 32 - 2);
    EXPECT_GE(placed.right, 1280 - 40);
    const CPoint centre = placed.CenterPoint();
    EXPECT_TRUE(PumpUntil([&] {
        return testsupport::ChannelDistance(ScreenColour(centre.x, centre.y), kIconColour) <= 8;
    })) << "the icon's picture never showed in trayer";

    // A right click opens the tray menu above the icon, whole on the screen.
    Click(Button3, centre.x, centre.y);
    CDuiMenu* menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = OpenTrayMenu()) != nullptr && menu->IsWindowVisible(); }))
        << "the tray menu never opened";
    CRect shown;
    menu->GetWindowRect(&shown);
    EXPECT_EQ(shown.Width(), 160);
    EXPECT_GE(shown.left, 0);
    EXPECT_LE(shown.right, 1280);
    EXPECT_GE(shown.top, 0);
    EXPECT_LE(shown.bottom, 800);
    EXPECT_EQ(shown.bottom, centre.y);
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
