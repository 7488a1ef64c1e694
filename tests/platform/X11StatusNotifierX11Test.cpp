// The main dialog's tray icon on a desktop that shows status items on the
// session bus: with a StatusNotifierWatcher on the bus (the test's own, on a
// private bus daemon) the icon registers there with its picture and tip, and
// what the desktop asks of it reaches the dialog as tray clicks do: Activate
// brings the hidden window back, ContextMenu opens the tray menu where the
// desktop says. Without a watcher the icon docks into the XEmbed tray.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/Wnd.h"
#include "platform/window/NotifyIcon.h"
#include "platform/window/Window.h"
#include "support/ChildProcess.h"
#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"
// Xlib last: its macros would spoil the headers above.
#include "support/X11DesktopPeers.h"
#include "support/X11DesktopTest.h"
#include "support/XvfbServer.h"

extern char** environ;

namespace {

using testsupport::PumpUntil;

// Red, green and blue without alpha: SetUp adds 0xFF000000 to paint the picture opaque, and the
// pixel check expects the bytes FF 33 66 CC.
constexpr std::uint32_t kIconColour = 0x3366CC;

// A bus daemon of the test's own; its address is empty when none started.
class PrivateBus {
public:
    // Starts the daemon and reads the address it prints into a pipe. Every failure on the way
    // leaves m_address empty, which SetUp turns into a skipped test.
    PrivateBus() {
        int address[2];
        if (pipe(address) != 0) {
            return;
        }
        // The child inherits the pipe's write end under the same number, as pipe() sets no
        // close-on-exec flag. With address[1] equal to 6 the argument is "--print-address=6".
        const std::string printTo = "--print-address=" + std::to_string(address[1]);
        // --nofork keeps the daemon in the spawned process, so m_pid is the process the destructor
        // has to end. With tmpdir the daemon picks an unused socket name itself, so daemons
        // running side by side don't collide.
        const char* argv[] = {"dbus-daemon", "--session",     "--nofork",
                              "--nopidfile", printTo.c_str(), "--address=unix:tmpdir=/tmp",
                              nullptr};
        if (posix_spawnp(&m_pid, "dbus-daemon", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
            0) {
            // Zero stands for "no child": it skips the reading loop below and the destructor's
            // EndChild.
            m_pid = 0;
        }
        // With the parent's copy closed, a daemon that exits early ends the pipe and read returns
        // 0. Were it left open, the loop would sit out its 10 second poll instead.
        close(address[1]);
        std::string text;
        pollfd ready{address[0], POLLIN, 0};
        char buffer[256];
        // The address may arrive in pieces, so the text grows until a newline completes it. Each
        // wait is limited to 10 seconds, and a timeout ends the loop.
        while (m_pid != 0 && text.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0) {
            const ssize_t got = read(address[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
        close(address[0]);
        // Text without a newline is a cut-off address and is dropped; otherwise the newline itself
        // is left out.
        if (const auto end = text.find('\n'); end != std::string::npos) {
            m_address = text.substr(0, end);
        }
    }
    // Goes by the process and not by the address, so a daemon that started but never printed an
    // address is ended too.
    ~PrivateBus() {
        if (m_pid != 0) {
            testsupport::EndChild(m_pid);
        }
    }
    const std::string& Address() const { return m_address; }

private:
    pid_t m_pid = 0;
    std::string m_address;
};

// The desktop's side: owns "org.kde.StatusNotifierWatcher", records the
// items that register and calls them as a desktop's panel does. Served by a
// thread of its own, as a desktop's shell is another process.
class TestStatusNotifierWatcher {
public:
    // Connects, exports the object, takes the name and starts the serving thread last. When the
    // connection fails it returns early with no thread and m_owned false, a state the destructor
    // copes with.
    explicit TestStatusNotifierWatcher(const std::string& address) {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        // A message bus connection says hello to the daemon and gets a unique name, which the name
        // request and the calls to items below need.
        m_connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (m_connection == nullptr) {
            return;
        }
        // GDBus checks incoming calls against this description before it calls back, so OnMethod
        // sees just these two methods and OnProperty just these three properties.
        static const char kXml[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>)xml";
        m_node = g_dbus_node_info_new_for_xml(kXml, nullptr);
        // There is no setter, as every property above is read-only.
        static const GDBusInterfaceVTable vtable = {OnMethod, OnProperty, nullptr, {}};
        // Its calls are served on its thread's context.
        g_main_context_push_thread_default(m_context);
        // The object is exported before the name is requested, so a program that sees the name
        // finds the object behind it. The callbacks get this pointer, so they must have stopped
        // before the watcher goes.
        g_dbus_connection_register_object(m_connection, "/StatusNotifierWatcher", m_node->interfaces[0],
                                          &vtable, this, nullptr, nullptr);
        g_main_context_pop_thread_default(m_context);
        // This blocking call works before the thread below runs, because GDBus reads the socket on
        // a worker thread of its own.
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply != nullptr) {
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            // Answer 1 means this connection is now the name's primary owner; any other answer, or
            // no reply, leaves Ready() false.
            m_owned = answer == 1;
            g_variant_unref(reply);
        }
        // Calls that came in since the registration wait on m_context until this loop runs.
        m_thread = std::thread([this] {
            g_main_context_push_thread_default(m_context);
            g_main_loop_run(m_loop);
            g_main_context_pop_thread_default(m_context);
        });
    }
    // Stops the serving thread before anything its callbacks use is released.
    ~TestStatusNotifierWatcher() {
        if (m_thread.joinable()) {
            // The quit is queued on the loop's own context. A direct g_main_loop_quit could come
            // before g_main_loop_run, which would then start anyway and leave the join waiting
            // forever.
            g_main_context_invoke(
                m_context,
                [](gpointer loop) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                m_loop);
            m_thread.join();
        }
        if (m_connection != nullptr) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
        if (m_node != nullptr) {
            g_dbus_node_info_unref(m_node);
        }
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    // Needs no lock: m_owned is set before the thread starts and doesn't change afterwards.
    bool Ready() const { return m_owned; }
    std::vector<std::string> Items() const {
        // Returns a copy made under the lock, since OnMethod may append on the watcher's thread at
        // the same time.
        std::lock_guard lock(m_lock);
        return m_items;
    }
    // Whether a bus name has an owner now.
    bool HasOwner(const std::string& name) const {
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
            5000, nullptr, nullptr);
        // The format "b" writes a gboolean, which is an int, so a C++ bool here would be overrun.
        // A failed call reads as "no owner".
        gboolean owned = FALSE;
        if (reply != nullptr) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        return owned != FALSE;
    }
    // Calls a method of a registered item; true when it answered.
    bool CallItem(const std::string& service, const char* method, int x, int y) const {
        // Blocks the test thread without pumping its messages, so the item has to answer from
        // another thread. A true result says that the call was answered, not that the dialog has
        // acted on it; callers pump for that.
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
            g_variant_new("(ii)", x, y), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply == nullptr) {
            return false;
        }
        g_variant_unref(reply);
        return true;
    }
    // A property of a registered item; null when it has none (owned by the caller).
    GVariant* ItemProperty(const std::string& service, const char* property) const {
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, service.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.kde.StatusNotifierItem", property), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply == nullptr) {
            return nullptr;
        }
        GVariant* value = nullptr;
        // Unpacking "v" yields a reference of its own, so the value outlives the reply released
        // next.
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }

private:
    // Runs on the watcher's thread. RegisterStatusNotifierHost is acknowledged and otherwise
    // ignored.
    static void OnMethod(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                         const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                         gpointer data) {
        auto* self = static_cast<TestStatusNotifierWatcher*>(data);
        if (std::string(method) == "RegisterStatusNotifierItem") {
            // Borrowed from the parameters, which belong to the invocation, so the name is copied
            // into m_items before the reply gives the invocation up.
            const gchar* service = nullptr;
            g_variant_get(parameters, "(&s)", &service);
            std::lock_guard lock(self->m_lock);
            // An item may register with an object path instead of a bus name; the sender is then
            // the name to call. "/StatusNotifierItem" sent by ":1.5" is stored as ":1.5", while a
            // plain bus name is stored as it came.
            self->m_items.push_back(service[0] == '/' ? std::string(sender) : std::string(service));
        }
        // Neither method has a result, so the reply is empty. It follows the append, so a caller
        // that has its answer is already in the list.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError**, gpointer data) {
        auto* self = static_cast<TestStatusNotifierWatcher*>(data);
        const std::string name = property;
        if (name == "IsStatusNotifierHostRegistered") {
            // Claims a host whether or not one has registered.
            return g_variant_new_boolean(TRUE);
        }
        if (name == "ProtocolVersion") {
            return g_variant_new_int32(0);
        }
        // What is left is RegisteredStatusNotifierItems. The builder is given its type up front,
        // so an empty list still makes a valid empty array.
        GVariantBuilder items;
        g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
        std::lock_guard lock(self->m_lock);
        for (const std::string& item : self->m_items) {
            g_variant_builder_add(&items, "s", item.c_str());
        }
        return g_variant_builder_end(&items);
    }

    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_connection = nullptr;
    GDBusNodeInfo* m_node = nullptr;
    bool m_owned = false;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<std::string> m_items;  // guarded by m_lock
};

BOOL CALLBACK CollectStatusItemTestWindow(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

// Finds the menu by walking the top-level windows. A window without a permanent CWnd gives null,
// which dynamic_cast passes on, and a menu that exists but is hidden doesn't count.
CDuiMenu* ShownTrayMenu() {
    std::vector<HWND> windows;
    EnumWindows(&CollectStatusItemTestWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows) {
        auto* menu = dynamic_cast<CDuiMenu*>(CWnd::FromHandlePermanent(hwnd));
        if (menu != nullptr && menu->IsWindowVisible()) {
            return menu;
        }
    }
    return nullptr;
}

class X11StatusNotifierX11Test : public testsupport::X11DesktopTest {
protected:
    void SetUp() override {
        if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            // Copied, because the setenv below may invalidate the pointer from getenv.
            m_savedAddress = address;
        }
        m_bus = std::make_unique<PrivateBus>();
        if (m_bus->Address().empty()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // The session bus of the program: the private one.
        setenv("DBUS_SESSION_BUS_ADDRESS", m_bus->Address().c_str(), 1);
        // Comes after the setenv, so whatever looks for the session bus from here on reads the
        // private address.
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
        // Ties the two files above to the names IDB_TRAY_ICON and menu_tray.
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0"?><root>
<res type="img" name="IDB_TRAY_ICON" file="skins\tray.png"/>
<res type="xml" name="menu_tray" file="xml\menu_tray.xml"/>
<res type="cfg" name="trayDbClickMsg" value="0"/></root>)");
    }
    void TearDown() override {
        m_tray.reset();              // it speaks on the peer's connection
        X11DesktopTest::TearDown();  // the display, and with it the icons' bus thread, first
        // The watcher closes its connection while the daemon still runs; the daemon goes last.
        m_watcher.reset();
        m_bus.reset();
        if (m_savedAddress.empty()) {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        } else {
            setenv("DBUS_SESSION_BUS_ADDRESS", m_savedAddress.c_str(), 1);
        }
    }

    // Returns once the name is owned or refused, so a test that goes on after true has the watcher
    // in place before the icon is added.
    bool StartWatcher() {
        m_watcher = std::make_unique<TestStatusNotifierWatcher>(m_bus->Address());
        return m_watcher->Ready();
    }

    // The toolkit, its shown main dialog and the dialog's tray icon.
    CDlgBase* OpenMainWithTray(bool* added) {
        // Reached from here on through DuiSystem::Instance().
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        CDlgBase* main = DuiSystem::CreateDuiDialog(
            L"<?xml version=\"1.0\"?><dlg name=\"main\" width=\"300\" height=\"200\" crbk=\"336699\"/>",
            nullptr, L"", FALSE);
        // Leaves *added untouched, so callers set it beforehand and check the dialog first.
        if (main == nullptr) {
            return nullptr;
        }
        main->ShowWindow(SW_SHOW);
        testsupport::Pump();
        *added = DuiSystem::Instance()->InitTray(&m_menuHandler, L"", L"Lumora quotes", L"") != FALSE;
        return main;
    }

    std::string m_savedAddress;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<TestStatusNotifierWatcher> m_watcher;
    std::unique_ptr<testsupport::TestSystemTray> m_tray;
    ToolkitProgramFolder m_folder;
    testsupport::RecordingHandler m_menuHandler;
};

TEST_F(X11StatusNotifierX11Test, TheIconRegistersWithTheWatcherWithItsPictureAndTip) {
    ASSERT_TRUE(StartWatcher());
    // An XEmbed tray runs too: the desktop's watcher is asked first.
    m_tray = std::make_unique<testsupport::TestSystemTray>(m_peer, 1100, 0, 160, 24);
    bool added = false;
    CDlgBase* main = OpenMainWithTray(&added);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(added);
    // The 1 is the icon's id within its window, the same uID the removal below uses.
    const std::string service = m_x11->TrayStatusItemService(main->GetSafeHwnd(), 1);
    ASSERT_FALSE(service.empty());
    // The registration travels over the bus to another thread, so it is waited for.
    EXPECT_TRUE(PumpUntil([&] { return !m_watcher->Items().empty(); })) << "the icon never registered";
    // Comparing the whole list also catches a second registration of the same icon.
    EXPECT_EQ(m_watcher->Items(), std::vector<std::string>{service});
    // No native window: the icon did not also go to the XEmbed tray that is running.
    EXPECT_EQ(m_x11->NativeTrayIcon(main->GetSafeHwnd(), 1), 0u);
    EXPECT_TRUE(m_watcher->HasOwner(service));

    // The picture: 16 x 16 ARGB pixels, alpha first.
    GVariant* pixmaps = m_watcher->ItemProperty(service, "IconPixmap");
    ASSERT_NE(pixmaps, nullptr);
    ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    // "@ay" hands out the pixel array as a new reference, hence its own unref below.
    g_variant_get_child(pixmaps, 0, "(ii@ay)", &width, &height, &bytes);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    gsize count = 0;
    // The pointer leads into bytes, so it is good until that is released.
    const auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &count, 1));
    ASSERT_EQ(count, 16u * 16u * 4u);
    // The picture is one solid colour, so its first pixel, 0xFF3366CC, speaks for the rest.
    // Comparing single bytes pins their order whatever the machine's byte order is.
    EXPECT_EQ((std::vector<guint8>{data[0], data[1], data[2], data[3]}),
              (std::vector<guint8>{0xFF, 0x33, 0x66, 0xCC}));
    g_variant_unref(bytes);
    g_variant_unref(pixmaps);

    // The tip is its title and its tool tip.
    GVariant* title = m_watcher->ItemProperty(service, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(g_variant_get_string(title, nullptr), "Lumora quotes");
    g_variant_unref(title);
    GVariant* tip = m_watcher->ItemProperty(service, "ToolTip");
    ASSERT_NE(tip, nullptr);
    const gchar* tipTitle = nullptr;
    // The tool tip is a structure of icon name, pictures, title and text, so index 2 is the title.
    // The borrowed string is compared before the tip is released.
    g_variant_get_child(tip, 2, "&s", &tipTitle);
    EXPECT_STREQ(tipTitle, "Lumora quotes");
    g_variant_unref(tip);

    // Removing the icon takes it off the bus.
    NOTIFYICONDATAW removal{};
    removal.hWnd = main->GetSafeHwnd();
    removal.uID = 1;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &removal));
    EXPECT_TRUE(m_x11->TrayStatusItemService(main->GetSafeHwnd(), 1).empty());
    // Nothing is pumped in between, so the name has to be gone by the time Shell_NotifyIcon
    // returns.
    EXPECT_FALSE(m_watcher->HasOwner(service));
}

TEST_F(X11StatusNotifierX11Test, ActivateBringsTheWindowBackAndContextMenuOpensTheTrayMenu) {
    ASSERT_TRUE(StartWatcher());
    bool added = false;
    CDlgBase* main = OpenMainWithTray(&added);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(added);
    const std::string service = m_x11->TrayStatusItemService(main->GetSafeHwnd(), 1);
    ASSERT_FALSE(service.empty());

    main->ShowWindow(SW_HIDE);
    testsupport::Pump();
    ASSERT_FALSE(main->IsWindowVisible());
    ASSERT_TRUE(m_watcher->CallItem(service, "Activate", 0, 0));
    EXPECT_TRUE(PumpUntil([&] { return main->IsWindowVisible() != FALSE; })) << "the window stayed hidden";
    // Activate must act as a click that restores the window, without opening the menu as well.
    EXPECT_EQ(ShownTrayMenu(), nullptr);

    // The menu opens as on a right click at the place the desktop names:
    // its bottom there.
    ASSERT_TRUE(m_watcher->CallItem(service, "ContextMenu", 600, 500));
    CDuiMenu* menu = nullptr;
    // The predicate keeps the menu it finds, so the same window is measured below.
    ASSERT_TRUE(PumpUntil([&] { return (menu = ShownTrayMenu()) != nullptr; }))
        << "the tray menu never opened";
    CRect placed;
    menu->GetWindowRect(&placed);
    // The menu grows up and to the right from the point (600, 500): x is its left edge and y its
    // bottom.
    EXPECT_EQ(placed.left, 600);
    EXPECT_EQ(placed.bottom, 500);
}

TEST_F(X11StatusNotifierX11Test, WithoutAWatcherTheIconDocksIntoTheXEmbedTray) {
    m_tray = std::make_unique<testsupport::TestSystemTray>(m_peer, 1100, 0, 160, 24);
    bool added = false;
    CDlgBase* main = OpenMainWithTray(&added);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(added);
    EXPECT_TRUE(m_x11->TrayStatusItemService(main->GetSafeHwnd(), 1).empty());
    // The tray is served by the test's own thread, so each round has to call Serve for a dock
    // request to be taken up.
    EXPECT_TRUE(PumpUntil([&] {
        m_tray->Serve();
        return m_tray->Docked() != 0;
    })) << "the icon never asked the XEmbed tray to dock it";
    // The docked window must be this icon's own, not just any window.
    EXPECT_EQ(m_tray->Docked(), m_x11->NativeTrayIcon(main->GetSafeHwnd(), 1));
}

}  // namespace
