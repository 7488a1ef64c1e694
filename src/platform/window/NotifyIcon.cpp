/*
 * Keeps the list of tray icons and passes changes to it on to the display. Shell_NotifyIconW adds,
 * modifies or deletes a record under g_iconLock, then tells the display with a copy once the lock
 * is released. Events go the other way through PostTrayMouseMessage, which looks up the callback
 * message and posts it to the owning window. RemoveTrayIconsOf clears out the icons of windows
 * that are going away.
 */
#include "platform/window/NotifyIcon.h"

#include <algorithm>
#include <mutex>

#include "platform/base/LastError.h"
#include "platform/display/Display.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

std::mutex g_iconLock;
std::vector<TrayIcon> g_icons;  // guarded by g_iconLock

// The caller must hold g_iconLock, and the iterator is good only until the list changes or the
// lock is released.
std::vector<TrayIcon>::iterator FindIcon(HWND window, UINT id) {
    return std::find_if(g_icons.begin(), g_icons.end(), [window, id](const TrayIcon& icon) {
        return icon.window == window && icon.id == id;
    });
}

// Copies only the fields whose flag is set, so a modify with NIF_TIP alone keeps the earlier icon
// and callback message.
void Apply(TrayIcon& icon, const NOTIFYICONDATAW& data) {
    if (data.uFlags & NIF_MESSAGE) {
        icon.callbackMessage = data.uCallbackMessage;
    }
    if (data.uFlags & NIF_ICON) {
        icon.icon = data.hIcon;
    }
    if (data.uFlags & NIF_TIP) {
        // The tip field holds 127 characters and the terminator; a longer
        // text cannot be in it.
        icon.tip.assign(data.szTip, std::find(data.szTip, data.szTip + 127, L'\0'));
    }
}

}  // namespace

// Returns a copy, so the caller can walk it without the lock while icons come and go.
std::vector<TrayIcon> TrayIcons() {
    std::lock_guard lock(g_iconLock);
    return g_icons;
}

bool PostTrayMouseMessage(HWND window, UINT id, UINT mouseMessage) {
    UINT callback = 0;
    {
        std::lock_guard lock(g_iconLock);
        const auto found = FindIcon(window, id);
        // A callback message of 0 means the icon was added without NIF_MESSAGE, so there is
        // nothing to post.
        if (found == g_icons.end() || !found->callbackMessage) {
            return false;
        }
        callback = found->callbackMessage;
    }
    return PostMessageW(window, callback, id, static_cast<LPARAM>(mouseMessage)) != FALSE;
}

void RemoveTrayIconsOf(const std::vector<HWND>& windows) {
    std::vector<TrayIcon> removed;
    {
        std::lock_guard lock(g_iconLock);
        // A partition, unlike std::remove_if, leaves the removed records intact at the tail, where
        // they are copied for the display calls below. Being stable, it also keeps the remaining
        // icons in order.
        const auto gone =
            std::stable_partition(g_icons.begin(), g_icons.end(), [&windows](const TrayIcon& icon) {
                return std::find(windows.begin(), windows.end(), icon.window) == windows.end();
            });
        removed.assign(gone, g_icons.end());
        g_icons.erase(gone, g_icons.end());
    }
    for (const TrayIcon& icon : removed) {
        CurrentDisplay().TrayIconRemoved(icon.window, icon.id);
    }
}

}  // namespace platform

// The display is told outside the icon lock: it may read the icons back
// from its event handling.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
    if (!data || !IsWindow(data->hWnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::TrayIcon changed;
    {
        std::lock_guard lock(platform::g_iconLock);
        auto found = platform::FindIcon(data->hWnd, data->uID);
        switch (message) {
            case NIM_ADD:
                if (found != platform::g_icons.end()) {
                    return FALSE;
                }
                changed.window = data->hWnd;
                changed.id = data->uID;
                platform::Apply(changed, *data);
                // Recorded before the display hears of it, so a display that reads the icons back
                // already finds this one.
                platform::g_icons.push_back(changed);
                break;
            case NIM_MODIFY:
                if (found == platform::g_icons.end()) {
                    return FALSE;
                }
                platform::Apply(*found, *data);
                changed = *found;
                break;
            case NIM_DELETE:
                if (found == platform::g_icons.end()) {
                    return FALSE;
                }
                changed = *found;
                platform::g_icons.erase(found);
                break;
            case NIM_SETFOCUS:
            case NIM_SETVERSION:
                // Neither message changes the record; the result only tells whether the icon
                // exists.
                return found != platform::g_icons.end();
            default:
                return FALSE;
        }
    }
    platform::IDisplay& display = platform::CurrentDisplay();
    switch (message) {
        case NIM_ADD:
            if (!display.TrayIconAdded(changed)) {
                // No notification area: the icon is not there.
                std::lock_guard lock(platform::g_iconLock);
                // Searched again because the lock was released for the display call, and the list
                // may have changed since.
                auto found = platform::FindIcon(changed.window, changed.id);
                if (found != platform::g_icons.end()) {
                    platform::g_icons.erase(found);
                }
                return FALSE;
            }
            return TRUE;
        case NIM_MODIFY:
            display.TrayIconChanged(changed);
            return TRUE;
        default:
            display.TrayIconRemoved(changed.window, changed.id);
            return TRUE;
    }
}
