#pragma once
// Notification-area icons on desktops that show StatusNotifierItems (D-Bus)
// instead of an XEmbed tray. Each icon is published on the session bus as an
// item of its own (its own connection and "org.kde.StatusNotifierItem-<pid>-<n>"
// name, the item at "/StatusNotifierItem") and registered with the desktop's
// "org.kde.StatusNotifierWatcher"; its picture, title and tip are the icon's.
//
// The bus is served by one thread of this class, which iterates a GLib main
// context of its own. What the desktop asks of an icon (Activate: the icon
// was clicked; ContextMenu: its menu is wanted) reaches the icon's window as
// its callback message, with the mouse message a double click
// (WM_LBUTTONDBLCLK) or a right click (WM_RBUTTONUP) gives: the bus thread
// queues the request and wakes the window's thread, whose event polling
// (DeliverRequests) moves the pointer where the desktop says and posts it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/WinUser.h"

namespace platform {

struct TrayIcon;

class X11StatusNotifier {
public:
    // `busAddress`: the session bus to publish on; empty: none, every icon
    // is refused.
    explicit X11StatusNotifier(std::string busAddress);
    ~X11StatusNotifier();

    X11StatusNotifier(const X11StatusNotifier&) = delete;
    X11StatusNotifier& operator=(const X11StatusNotifier&) = delete;

    // The session bus of this login ("DBUS_SESSION_BUS_ADDRESS", else the
    // user's bus socket under XDG_RUNTIME_DIR); empty when there is none.
    // No bus is ever started for it.
    static std::string SessionBusAddress();

    // Publishes the icon; false when no watcher is registered on the bus
    // (or it refused the item): the icon is then not published.
    bool Add(const TrayIcon& icon);
    // False when the icon is not one of these.
    bool Change(const TrayIcon& icon);
    bool Remove(HWND window, UINT id);

    // The threads of the published icons' windows.
    std::set<DWORD> OwnerThreads() const;
    // On the calling thread: posts the requests the desktop made of that
    // thread's icons. `pointer` tells where the pointer is, for a request
    // that names no place.
    // True when it posted any.
    bool DeliverRequests(const std::function<POINT()>& pointer);

    // The bus name an icon is published under; empty when it is not.
    std::string ServiceName(HWND window, UINT id) const;

    struct Item;

private:
    struct Request {
        HWND window = nullptr;
        UINT id = 0;
        DWORD thread = 0;
        UINT mouseMessage = 0;
        POINT at{};
        bool placed = false;  // the desktop named where
    };

    // Runs `work` on the bus thread and waits for it at most `bound`
    // milliseconds; false when it did not finish in time.
    bool RunOnBusThread(std::function<void()> work, unsigned bound);
    void StartBusThread();
    // Called under m_lock.
    static void TakeIcon(Item& item, const TrayIcon& icon);
    // Bus thread: connects the icon, takes its name, puts it on the bus and
    // asks the watcher to take it; false when any step before that fails.
    bool Publish(const std::shared_ptr<Item>& item);
    // Bus thread: takes the icon off the bus and closes its connection.
    static void Withdraw(Item& item);
    // Tells the desktop, from the bus thread, that something of the icon changed.
    void Emit(const std::shared_ptr<Item>& item, const char* signal);
    void Queue(const Request& request);
    friend void QueueItemRequest(Item& item, UINT mouseMessage, int x, int y);
    friend std::mutex& ItemLock(Item& item);

    std::string m_address;
    void* m_context = nullptr;  // GMainContext* iterated by m_thread
    void* m_loop = nullptr;     // GMainLoop*
    std::thread m_thread;

    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<Item>> m_items;  // guarded by m_lock
    std::vector<Request> m_requests;             // guarded by m_lock
    std::condition_variable m_published;         // an icon's publishing ended
    unsigned m_nextNumber = 1;                   // guarded by m_lock
};

}  // namespace platform
