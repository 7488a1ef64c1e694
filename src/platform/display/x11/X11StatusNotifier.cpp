/*
 * Publishes tray icons as StatusNotifierItem objects on the session bus, each with a connection
 * and a bus name of its own. One thread runs a GLib main loop for the D-Bus work: Add, Change and
 * Remove hand it closures, and Add and Remove wait for the result within a time limit. The
 * desktop's calls arrive on that thread, are queued, and reach a window when its own thread calls
 * DeliverRequests. m_lock guards the item list, the requests and each item's picture, tip and
 * state; blocking bus calls are made without it.
 */
#include "platform/display/x11/X11StatusNotifier.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/gdi/GdiIcon.h"
#include "platform/string/Encoding.h"
#include "platform/window/InputRouter.h"
#include "platform/window/Message.h"
#include "platform/window/NotifyIcon.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
// Each call to the bus waits at most this long for its answer.
constexpr int kCallTimeoutMs = 1000;
// NIM_ADD waits at most this long for the bus: connecting, asking for the
// watcher, taking the name and registering.
constexpr unsigned kPublishBoundMs = 5000;
// Removing an icon waits at most this long for its connection to close.
constexpr unsigned kWithdrawBoundMs = 2000;
// RequestName: fail rather than wait in the queue; the answer "primary owner".
constexpr guint32 kNameDoNotQueue = 4;
constexpr guint32 kNamePrimaryOwner = 1;

// GDBus answers introspection from this description and checks incoming calls against it, so
// OnItemMethod can unpack its arguments without testing their types. A property added here also
// needs a branch in OnItemProperty.
constexpr char kItemXml[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The result belongs to the static node and must not be freed by callers. It is null when the
// description cannot be parsed.
GDBusInterfaceInfo* ItemInterfaceInfo() {
    // Parsed once, kept for the process: every item shares it.
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
    return node != nullptr ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// The reply of a call to the bus, or null (the error is logged).
GVariant* CallBus(GDBusConnection* connection, const char* destination, const char* path,
                  const char* interface, const char* method, GVariant* parameters, const char* replyType) {
    // The parameters may be a floating GVariant, which the call consumes. A non-null reply belongs
    // to the caller, who must unref it; a reply of a type other than replyType counts as a
    // failure.
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(connection, destination, path, interface, method, parameters,
                                    replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
        std::fprintf(stderr, "lumora: the status notifier's %s.%s failed: %s\n", interface, method,
                     error != nullptr ? error->message : "no answer");
        g_clear_error(&error);
    }
    return reply;
}

// The question goes to the bus itself, so asking does not start a watcher. A failed call counts as
// no watcher, and Publish then gives up.
bool WatcherRegistered(GDBusConnection* connection) {
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) {
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

// A watcher without a host shows nothing: an XEmbed tray is better then.
// A watcher that does not say counts as having one.
bool HostRegistered(GDBusConnection* connection) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) {
        return true;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // The type is tested first because g_variant_get_boolean may only be used on a boolean; a
    // value of another type counts as a host being there.
    const bool registered =
        !g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) || g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return registered;
}

// Any answer but primary owner is a failure, including the one that says another connection holds
// the name.
bool TakeName(GDBusConnection* connection, const std::string& name) {
    GVariant* reply =
        CallBus(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", name.c_str(), kNameDoNotQueue), "(u)");
    if (reply == nullptr) {
        return false;
    }
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    return answer == kNamePrimaryOwner;
}

// Runs on the bus thread, long after Publish may have returned. A refusal is only logged: the item
// stays published, and OnWatcherOwnerChanged registers it again when a new watcher appears.
void OnRegisteredWithWatcher(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
        std::fprintf(stderr, "lumora: the desktop's status-item watcher did not take the tray icon: %s\n",
                     error != nullptr ? error->message : "no answer");
        g_clear_error(&error);
        return;
    }
    g_variant_unref(reply);
}

// Not waited for: a watcher may look at the item (introspect it, read its
// properties) before it answers, and the item is served by this same thread.
void RegisterWithWatcher(GDBusConnection* connection, const std::string& service) {
    // The limit here is 5000 ms, five times the usual one, and no thread blocks on it. The
    // callback lands on the bus thread because that thread has made its context the default one.
    g_dbus_connection_call(connection, kWatcherName, kWatcherPath, kWatcherInterface,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", service.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs * 5, nullptr,
                           OnRegisteredWithWatcher, nullptr);
}

// The icon as the protocol carries it: ARGB32 with unpremultiplied
// channels, each pixel's bytes in network order (alpha first).
GVariant* PixmapsOf(int width, int height, const std::vector<std::uint32_t>& pixels) {
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    // A picture whose pixel count does not match its size gives an empty array of the right type,
    // not an error. Converting the width to size_t first keeps the product from overflowing an
    // int.
    if (width > 0 && height > 0 && pixels.size() == static_cast<std::size_t>(width) * height) {
        std::vector<guint8> bytes;
        bytes.reserve(pixels.size() * 4);
        for (const std::uint32_t pixel : pixels) {
            const std::uint32_t alpha = pixel >> 24;
            const auto unpremultiplied = [alpha](std::uint32_t channel) {
                // Channels come in multiplied by alpha and are divided back, rounding down. For
                // 0x80402010 alpha is 128, red 64 * 255 / 128 = 127, green 63 and blue 31, so the
                // bytes are 80 7F 3F 1F. The cap at 255 catches a channel larger than its alpha,
                // and alpha 0 would divide by zero.
                return static_cast<guint8>(alpha == 0 ? 0
                                                      : std::min<std::uint32_t>(255, channel * 255 / alpha));
            };
            bytes.push_back(static_cast<guint8>(alpha));
            bytes.push_back(unpremultiplied((pixel >> 16) & 0xFF));
            bytes.push_back(unpremultiplied((pixel >> 8) & 0xFF));
            bytes.push_back(unpremultiplied(pixel & 0xFF));
        }
        // GLib copies the bytes here, so the vector may go out of scope before the variant is
        // sent.
        GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
        g_variant_builder_add(&pixmaps, "(ii@ay)", width, height, data);
    }
    return g_variant_builder_end(&pixmaps);
}

// Carries a closure through GLib's untyped data pointer. RunBusWork calls it once and FreeBusWork
// deletes it, which also releases what the closure captured, such as an item's handle.
struct BusWork {
    std::function<void()> work;
};

gboolean RunBusWork(gpointer data) {
    static_cast<BusWork*>(data)->work();
    return G_SOURCE_REMOVE;
}

void FreeBusWork(gpointer data) {
    delete static_cast<BusWork*>(data);
}

}  // namespace

// One published icon. The connection and the registrations are made and
// dropped on the bus thread; the picture and tip are read there too, under
// the notifier's lock.
struct X11StatusNotifier::Item {
    // Items start as Pending. The bus thread moves them to Published or Failed; Add moves them to
    // Abandoned when its wait runs out, and the bus thread then cleans up and sets Failed.
    enum class State { Pending, Published, Failed, Abandoned };

    // From here to service, the fields are set in Add before the bus thread learns of the item and
    // do not change afterwards, so they are read without the lock.
    X11StatusNotifier* owner = nullptr;
    HWND window = nullptr;
    UINT id = 0;
    DWORD thread = 0;
    std::string service;

    // Bus thread only.
    GDBusConnection* connection = nullptr;
    // For both ids 0 means not registered; Withdraw tests for it and so can undo a publication
    // that stopped halfway.
    guint registration = 0;
    guint watcherSubscription = 0;

    // Guarded by the owner's lock.
    State state = State::Pending;
    std::wstring tip;
    int iconWidth = 0;
    int iconHeight = 0;
    std::vector<std::uint32_t> pixels;
};

namespace {

using ItemHandle = std::shared_ptr<X11StatusNotifier::Item>;

// Each registration with GDBus owns a heap copy of the shared pointer, so the item outlives its
// callbacks; GDBus calls this when it drops the registration.
void FreeItemHandle(gpointer data) {
    delete static_cast<ItemHandle*>(data);
}

X11StatusNotifier::Item& ItemOf(gpointer data) {
    return **static_cast<ItemHandle*>(data);
}

}  // namespace

// The lock of the picture and tip of an icon.
std::mutex& ItemLock(X11StatusNotifier::Item& item) {
    return item.owner->m_lock;
}

// The bus thread: a request of the desktop, for the icon's window thread.
void QueueItemRequest(X11StatusNotifier::Item& item, UINT mouseMessage, int x, int y) {
    X11StatusNotifier::Request request;
    request.window = item.window;
    request.id = item.id;
    request.thread = item.thread;
    request.mouseMessage = mouseMessage;
    request.at = POINT{x, y};
    // Hosts that do not know where the click was say (0, 0).
    request.placed = x != 0 || y != 0;
    item.owner->Queue(request);
}

namespace {

// Runs on the bus thread, so it touches no window: it only queues the request and answers at once.
// Each method gets its empty reply, also those that do nothing, since the caller may be waiting
// for one.
void OnItemMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    X11StatusNotifier::Item& item = ItemOf(data);
    const std::string name = method;
    if (name == "Activate" || name == "ContextMenu") {
        gint32 x = 0;
        gint32 y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        // Activate: what a double click on an XEmbed icon does (the window
        // comes back); ContextMenu: what a right click does (the tray menu).
        QueueItemRequest(item, name == "Activate" ? WM_LBUTTONDBLCLK : WM_RBUTTONUP, x, y);
    }
    // SecondaryActivate and Scroll mean nothing to the window.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

// The fields are copied under the lock and the variant is built after it is released, so Change on
// a window thread is held up only for the copy and the reply shows one consistent state.
GVariant* OnItemProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                         GError** error, gpointer data) {
    X11StatusNotifier::Item& item = ItemOf(data);
    const std::string name = property;
    std::wstring tip;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    {
        std::lock_guard lock(ItemLock(item));
        tip = item.tip;
        width = item.iconWidth;
        height = item.iconHeight;
        pixels = item.pixels;
    }
    // The tip serves as both the title and the tooltip's heading; the fixed name stands in while
    // it is empty.
    const std::string title = tip.empty() ? std::string("Lumora") : ToUtf8(tip);
    if (name == "Category") {
        return g_variant_new_string("ApplicationStatus");
    }
    if (name == "Id") {
        return g_variant_new_string("lumora");
    }
    if (name == "Title") {
        return g_variant_new_string(title.c_str());
    }
    if (name == "Status") {
        return g_variant_new_string("Active");
    }
    if (name == "WindowId") {
        return g_variant_new_int32(0);
    }
    if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName") {
        return g_variant_new_string("");
    }
    if (name == "IconPixmap") {
        return PixmapsOf(width, height, pixels);
    }
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
        return PixmapsOf(0, 0, {});
    }
    if (name == "ToolTip") {
        return g_variant_new("(s@a(iiay)ss)", "", PixmapsOf(0, 0, {}), title.c_str(), "");
    }
    if (name == "ItemIsMenu") {
        return g_variant_new_boolean(FALSE);
    }
    // GDBus needs the error set whenever this callback returns null.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return nullptr;
}

// There is no setter because the description declares each property as read-only.
const GDBusInterfaceVTable kItemVTable = {OnItemMethod, OnItemProperty, nullptr, {}};

// A watcher that starts (again: the desktop's shell restarted) learns of the item.
void OnWatcherOwnerChanged(GDBusConnection* connection, const gchar*, const gchar*, const gchar*,
                           const gchar*, GVariant* parameters, gpointer data) {
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    // With &s the strings are borrowed from the parameters, so they are not freed and are valid
    // only during this call.
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    // An empty new owner means that the watcher has gone. There is nobody to register with until
    // the next such signal names one.
    if (newOwner == nullptr || *newOwner == '\0') {
        return;
    }
    RegisterWithWatcher(connection, ItemOf(data).service);
}

}  // namespace

// ---- The notifier ---------------------------------------------------------------------------

X11StatusNotifier::X11StatusNotifier(std::string busAddress) : m_address(std::move(busAddress)) {}

// Connections may only be touched on the bus thread, so the items are withdrawn there, and the
// loop is told to quit only after the last one. The time limit ends just the first wait; join
// still waits for the thread, so the loop and context are not released while in use.
X11StatusNotifier::~X11StatusNotifier() {
    if (!m_thread.joinable()) {
        return;
    }
    std::vector<std::shared_ptr<Item>> items;
    {
        // Taking the list out in one swap lets the lock go before the blocking withdrawals.
        std::lock_guard lock(m_lock);
        items.swap(m_items);
    }
    auto* loop = static_cast<GMainLoop*>(m_loop);
    RunOnBusThread(
        [items, loop] {
            for (const auto& item : items) {
                Withdraw(*item);
            }
            g_main_loop_quit(loop);
        },
        kWithdrawBoundMs);
    m_thread.join();
    // What the loop left (the registrations' own clean-up) runs here.
    auto* context = static_cast<GMainContext*>(m_context);
    // GDBus releases the callbacks' user data through this context, so without these turns the
    // handles, and with them the items, would leak. The bus thread has ended, so this thread may
    // run the context.
    while (g_main_context_pending(context)) {
        g_main_context_iteration(context, FALSE);
    }
    g_main_loop_unref(loop);
    g_main_context_unref(context);
}

// An address in the environment wins. Otherwise the socket in the runtime directory is used, if it
// really is a socket and belongs to this user. An empty result makes Add return false at once.
std::string X11StatusNotifier::SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address != nullptr && *address != '\0') {
        return address;
    }
    // The user's bus of systemd and dbus-user-session; nothing is started.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        const std::string path = std::string(runtime) + "/bus";
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_uid == getuid()) {
            return "unix:path=" + path;
        }
    }
    return {};
}

// Add calls this each time, and a joinable m_thread marks the work as done. An object that never
// adds an icon has no thread, and its destructor returns early.
void X11StatusNotifier::StartBusThread() {
    if (m_thread.joinable()) {
        return;
    }
    auto* context = g_main_context_new();
    auto* loop = g_main_loop_new(context, FALSE);
    m_context = context;
    m_loop = loop;
    m_thread = std::thread([context, loop] {
        // GDBus delivers method calls, signals and asynchronous replies to the context that is the
        // thread's default when they are set up. Without this they would go to the global context,
        // which this loop does not run.
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });
}

// True when the work finished within the limit in milliseconds. On false it is not cancelled and
// may still run later, so it must own what it uses and not refer to the caller's locals. Do not
// call this with m_lock held: callbacks on the bus thread need that lock.
bool X11StatusNotifier::RunOnBusThread(std::function<void()> work, unsigned bound) {
    struct Completion {
        std::mutex lock;
        std::condition_variable signal;
        bool done = false;
    };
    // Shared by both sides, so work that ends after the wait was given up still finds a live lock
    // and signal.
    auto completion = std::make_shared<Completion>();
    auto* task = new BusWork{[work = std::move(work), completion] {
        work();
        std::lock_guard lock(completion->lock);
        completion->done = true;
        completion->signal.notify_all();
    }};
    g_main_context_invoke_full(static_cast<GMainContext*>(m_context), G_PRIORITY_DEFAULT, RunBusWork, task,
                               FreeBusWork);
    std::unique_lock lock(completion->lock);
    return completion->signal.wait_for(lock, std::chrono::milliseconds(bound),
                                       [&] { return completion->done; });
}

// The caller holds m_lock. When the handle gives no picture the previous one stays, so a change of
// the tip alone does not clear the icon.
void X11StatusNotifier::TakeIcon(Item& item, const TrayIcon& icon) {
    item.tip = icon.tip;
    if (const gdi::GdiIcon* picture = gdi::IconFromHandle(icon.icon)) {
        item.iconWidth = picture->Width();
        item.iconHeight = picture->Height();
        item.pixels = picture->Pixels();
    }
}

// Runs on the bus thread and may block for several calls. The order matters: the name is taken and
// the object registered before the watcher is told, since the watcher may look at the item at
// once. On false, whatever was already set up stays in the item, and Add's task calls Withdraw to
// release it.
bool X11StatusNotifier::Publish(const std::shared_ptr<Item>& handle) {
    Item& item = *handle;
    GError* error = nullptr;
    // A private connection rather than the process's shared one, so Withdraw can close it without
    // touching other items.
    item.connection = g_dbus_connection_new_for_address_sync(
        m_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (item.connection == nullptr) {
        std::fprintf(stderr, "lumora: no session bus for the tray icon: %s\n",
                     error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return false;
    }
    if (!WatcherRegistered(item.connection) || !HostRegistered(item.connection)) {
        return false;  // no desktop shows such items: the XEmbed tray then
    }
    if (!TakeName(item.connection, item.service)) {
        return false;
    }
    item.registration =
        g_dbus_connection_register_object(item.connection, kItemPath, ItemInterfaceInfo(), &kItemVTable,
                                          new ItemHandle(handle), FreeItemHandle, &error);
    if (item.registration == 0) {
        std::fprintf(stderr, "lumora: the tray icon could not be put on the bus: %s\n",
                     error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return false;
    }
    // The match on the watcher's name limits the signal to that one name. Subscribing before the
    // registration below means that a watcher starting in between is noticed.
    item.watcherSubscription = g_dbus_connection_signal_subscribe(
        item.connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", kWatcherName, G_DBUS_SIGNAL_FLAGS_NONE, OnWatcherOwnerChanged,
        new ItemHandle(handle), FreeItemHandle);
    RegisterWithWatcher(item.connection, item.service);
    return true;
}

// Bus thread only. It may be called twice or on a half-published item, because each id and the
// connection are cleared once released. The caller must hold a handle of its own, as GDBus gives
// up its handles here.
void X11StatusNotifier::Withdraw(Item& item) {
    if (item.connection == nullptr) {
        return;
    }
    if (item.watcherSubscription != 0) {
        g_dbus_connection_signal_unsubscribe(item.connection, item.watcherSubscription);
        item.watcherSubscription = 0;
    }
    if (item.registration != 0) {
        g_dbus_connection_unregister_object(item.connection, item.registration);
        item.registration = 0;
    }
    // Closing gives the name up: the watcher forgets the item.
    g_dbus_connection_close_sync(item.connection, nullptr, nullptr);
    g_object_unref(item.connection);
    item.connection = nullptr;
}

// Queues the signal and returns without waiting. It sends no arguments, so it suits the New
// signals for title, icon and tooltip but not NewStatus, which carries a string.
void X11StatusNotifier::Emit(const std::shared_ptr<Item>& handle, const char* signal) {
    std::string name = signal;
    auto* task = new BusWork{[handle, name] {
        // The check belongs on the bus thread: a withdrawal may have run between the request and
        // this moment.
        if (handle->connection != nullptr) {
            g_dbus_connection_emit_signal(handle->connection, nullptr, kItemPath, kItemInterface,
                                          name.c_str(), nullptr, nullptr);
        }
    }};
    g_main_context_invoke_full(static_cast<GMainContext*>(m_context), G_PRIORITY_DEFAULT, RunBusWork, task,
                               FreeBusWork);
}

// True means that the item is on the bus and in m_items; false leaves nothing listed, and the
// caller can turn to another tray. The registration with the watcher may still be under way when
// this returns true.
bool X11StatusNotifier::Add(const TrayIcon& icon) {
    if (m_address.empty()) {
        return false;
    }
    StartBusThread();
    auto item = std::make_shared<Item>();
    item->owner = this;
    item->window = icon.window;
    item->id = icon.id;
    item->thread = GetWindowThreadProcessId(icon.window, nullptr);
    {
        std::lock_guard lock(m_lock);
        TakeIcon(*item, icon);
        char service[96];
        // The process id and a running number keep names apart between processes and between
        // icons: process 4242 with number 3 gives org.kde.StatusNotifierItem-4242-3.
        std::snprintf(service, sizeof service, "org.kde.StatusNotifierItem-%d-%u", static_cast<int>(getpid()),
                      m_nextNumber++);
        item->service = service;
    }
    auto* task = new BusWork{[this, item] {
        // Publish runs without the lock, since it can block for seconds while other threads need
        // the item list.
        const bool published = Publish(item);
        std::unique_lock lock(m_lock);
        // This test and the timeout in Add run under the same lock, so the two sides agree: either
        // Add sees Published, or this task sees Abandoned and takes the item down.
        if (item->state == Item::State::Abandoned || !published) {
            // Set before the lock is released for Withdraw, so that an Add whose wait ends
            // meanwhile already finds the result.
            item->state = Item::State::Failed;
            lock.unlock();
            Withdraw(*item);
            lock.lock();
        } else {
            item->state = Item::State::Published;
        }
        m_published.notify_all();
    }};
    g_main_context_invoke_full(static_cast<GMainContext*>(m_context), G_PRIORITY_DEFAULT, RunBusWork, task,
                               FreeBusWork);
    std::unique_lock lock(m_lock);
    // The state is tested before the first sleep, so a task that finished before this point is not
    // missed.
    if (!m_published.wait_for(lock, std::chrono::milliseconds(kPublishBoundMs),
                              [&] { return item->state != Item::State::Pending; })) {
        // The bus is too slow: the XEmbed tray serves; what the bus thread
        // still does for this icon is undone when it is done.
        item->state = Item::State::Abandoned;
        return false;
    }
    if (item->state != Item::State::Published) {
        return false;
    }
    m_items.push_back(item);
    return true;
}

bool X11StatusNotifier::Change(const TrayIcon& icon) {
    std::shared_ptr<Item> item;
    {
        std::lock_guard lock(m_lock);
        for (const auto& candidate : m_items) {
            if (candidate->window == icon.window && candidate->id == icon.id) {
                item = candidate;
                break;
            }
        }
        if (!item) {
            return false;
        }
        // The new values are stored before the signals go out, because a host answers a signal by
        // reading the properties again.
        TakeIcon(*item, icon);
    }
    Emit(item, "NewIcon");
    Emit(item, "NewTitle");
    Emit(item, "NewToolTip");
    return true;
}

// The item leaves the list first, so no other call can find it while it is being withdrawn. The
// answer is true once it was found, even when the connection takes longer to close than the limit.
bool X11StatusNotifier::Remove(HWND window, UINT id) {
    std::shared_ptr<Item> item;
    {
        std::lock_guard lock(m_lock);
        const auto found =
            std::find_if(m_items.begin(), m_items.end(), [&](const std::shared_ptr<Item>& candidate) {
                return candidate->window == window && candidate->id == id;
            });
        if (found == m_items.end()) {
            return false;
        }
        item = *found;
        m_items.erase(found);
        // Requests still queued for it have nobody to go to.
        m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(),
                                        [&](const Request& request) {
                                            return request.window == window && request.id == id;
                                        }),
                         m_requests.end());
    }
    // The captured handle keeps the item alive if the wait ends before the bus thread gets to it.
    RunOnBusThread([item] { Withdraw(*item); }, kWithdrawBoundMs);
    return true;
}

// A thread that owns several icons appears once.
std::set<DWORD> X11StatusNotifier::OwnerThreads() const {
    std::set<DWORD> threads;
    std::lock_guard lock(m_lock);
    for (const auto& item : m_items) {
        threads.insert(item->thread);
    }
    return threads;
}

std::string X11StatusNotifier::ServiceName(HWND window, UINT id) const {
    std::lock_guard lock(m_lock);
    for (const auto& item : m_items) {
        if (item->window == window && item->id == id) {
            return item->service;
        }
    }
    return {};
}

// Called on the bus thread. The lock is released before the wake-up, so the woken thread does not
// run straight into it.
void X11StatusNotifier::Queue(const Request& request) {
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back(request);
    }
    WakeMessageQueue(request.thread);
}

// For the window threads: each call takes only the requests of the calling thread and leaves the
// others queued. True when at least one was delivered. The pointer function is asked only for
// requests without a position.
bool X11StatusNotifier::DeliverRequests(const std::function<POINT()>& pointer) {
    const DWORD thread = CurrentThreadId();
    std::vector<Request> due;
    {
        std::lock_guard lock(m_lock);
        if (m_requests.empty()) {
            return false;
        }
        // Other threads' requests move to the front and this thread's to the back, both in their
        // old order. With requests for threads 7, 9 and 7 and thread 7 calling, the one for 9
        // stays and the other two are taken, oldest first.
        const auto mine =
            std::stable_partition(m_requests.begin(), m_requests.end(),
                                  [thread](const Request& request) { return request.thread != thread; });
        due.assign(mine, m_requests.end());
        m_requests.erase(mine, m_requests.end());
    }
    // Delivery happens without the lock, on the local copy, so the routing code may call back into
    // the notifier.
    for (const Request& request : due) {
        // The pointer is where the desktop says: a menu the request opens is placed there.
        RouteMouseMove(request.placed ? request.at : pointer());
        PostTrayMouseMessage(request.window, request.id, request.mouseMessage);
    }
    return !due.empty();
}

}  // namespace platform
