#pragma once
// Notification-area icons on an X desktop: each icon of the window layer is
// a small X window docked into the desktop's system tray through the XEmbed
// tray protocol (the owner of the "_NET_SYSTEM_TRAY_S<screen>" selection).
// Pointer events on a docked icon reach the icon's window as its callback
// message, as on any desktop: WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
// WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP and the middle button's.
// An icon window asks for a square (WM_NORMAL_HINTS) and follows the size
// the tray gives it: the side is the tray's height in a horizontal tray, its
// width in a vertical one (_NET_SYSTEM_TRAY_ORIENTATION). Without a tray an
// icon is refused; icons shown when a tray goes away dock again into the
// next one that starts.
//
// Where the session bus has a StatusNotifierWatcher (desktops that show
// D-Bus status items rather than an XEmbed tray), icons are published there
// instead (X11StatusNotifier).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/window/WinUser.h"

struct _XDisplay;
union _XEvent;

namespace platform {

struct TrayIcon;
class X11StatusNotifier;

class X11TrayIcons {
public:
    X11TrayIcons(_XDisplay* display, int screenNumber, unsigned long root);
    ~X11TrayIcons();

    X11TrayIcons(const X11TrayIcons&) = delete;
    X11TrayIcons& operator=(const X11TrayIcons&) = delete;

    // Makes the icon's window and asks the tray to dock it; false when no
    // tray runs on the screen.
    bool Add(const TrayIcon& icon);
    void Change(const TrayIcon& icon);
    void Remove(HWND window, UINT id);

    // Takes the events of the icon windows, of the tray and the tray
    // announcements on the root window; false for every other event.
    bool HandleEvent(_XEvent& event);

    // The threads of the icons' windows: they read the icons' events.
    std::set<DWORD> OwnerThreads() const;
    // On an icon window's thread: posts what the desktop asked of its
    // status items; true when there was any.
    bool DeliverStatusItemRequests();
    // The X window showing an icon; 0 when it has none.
    unsigned long NativeIcon(HWND window, UINT id) const;
    // The session-bus name of an icon published as a status item; empty
    // when it is not one.
    std::string StatusItemService(HWND window, UINT id) const;

private:
    struct Entry {
        HWND window = nullptr;
        UINT id = 0;
        int iconWidth = 0;
        int iconHeight = 0;
        std::vector<std::uint32_t> pixels;  // premultiplied ARGB, top row first
        std::wstring tip;
        int width = 0;  // of the X window, as the tray sized it
        int height = 0;
        int hintedSide = 0;  // the square WM_NORMAL_HINTS asks for
        bool argb = false;
        unsigned long lastLeftPress = 0;  // server time of the last left press, for double clicks
        bool lastLeftWasDouble = false;
    };

    unsigned long TrayOwner() const;
    unsigned long CreateIconWindow(bool* argb);
    void RequestDock(unsigned long tray, unsigned long xid);
    // Asks the tray for a square of `side` pixels.
    void HintSize(unsigned long xid, Entry& entry, int side);
    // Asks for the square the tray's size gives the icon. Under m_lock.
    void FollowTraySize(unsigned long xid, Entry& entry);
    // Reads whether the tray lays its icons out vertically. Under m_lock.
    void ReadOrientation();
    void TakeIcon(Entry& entry, const TrayIcon& icon);
    void Paint(unsigned long xid, Entry& entry);
    unsigned long Intern(const char* name) const;

    _XDisplay* m_display;
    int m_screenNumber;
    unsigned long m_root;
    unsigned long m_selection;  // _NET_SYSTEM_TRAY_S<n>

    mutable std::mutex m_lock;
    std::map<unsigned long, Entry> m_icons;  // by X window; guarded by m_lock
    unsigned long m_tray = 0;                // the tray we docked into; guarded by m_lock
    void* m_trayVisual = nullptr;            // Visual* of depth 32 the tray offers; guarded by m_lock
    unsigned long m_trayColormap = 0;        // guarded by m_lock
    bool m_trayVertical = false;             // guarded by m_lock
    std::unique_ptr<X11StatusNotifier> m_statusItems;
};

}  // namespace platform
