/*
 * Delivers dropped files to windows that opted in through an extended style bit. A drop is built
 * on the heap, entered in a locked set of live handles and posted as WM_DROPFILES; the receiver
 * then queries it and finishes it. Queries look the handle up in that set before touching its
 * memory, and finishing removes it from the set before deleting it.
 */
#include "platform/window/DropFiles.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

struct HDROP__ {
    std::vector<std::wstring> files;
    // In the target window's client coordinates, so it can be negative for a drop on the frame.
    POINT point;
    bool inClient = true;
};

namespace {

// Live drops, so a finished or foreign handle is refused.
std::mutex g_dropLock;
std::set<HDROP> g_drops;  // guarded by g_dropLock

bool IsLive(HDROP drop) {
    std::lock_guard lock(g_dropLock);
    return g_drops.count(drop) != 0;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE,
                   accept ? (exStyle | static_cast<LONG>(WS_EX_ACCEPTFILES))
                          : (exStyle & ~static_cast<LONG>(WS_EX_ACCEPTFILES)));
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
    if (!IsLive(drop)) {
        return 0;
    }
    if (index == 0xFFFFFFFFu) {
        return static_cast<UINT>(drop->files.size());
    }
    if (index >= drop->files.size()) {
        return 0;
    }
    const std::wstring& path = drop->files[index];
    if (!buffer || size == 0) {
        return static_cast<UINT>(path.size());
    }
    // The size includes the terminator: a 10-character path with size 5 copies 4 characters and
    // returns 4.
    const std::size_t count = std::min<std::size_t>(path.size(), size - 1);
    std::copy_n(path.begin(), count, buffer);
    buffer[count] = L'\0';
    return static_cast<UINT>(count);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
    if (!IsLive(drop) || !point) {
        return FALSE;
    }
    *point = drop->point;
    return drop->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) {
    {
        std::lock_guard lock(g_dropLock);
        // Only the call that removes the entry deletes the drop, so finishing a handle twice does
        // nothing the second time.
        if (!g_drops.erase(drop)) {
            return;
        }
    }
    delete drop;
}

namespace platform {

HWND FileDropTargetAt(POINT screen) {
    LRESULT hit = HTNOWHERE;
    HWND target = HitTestScreen(screen, &hit);
    while (target && !(static_cast<DWORD>(GetWindowLongW(target, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES)) {
        // The climb stops at a non-child window, for which GetParent could return the owner.
        target =
            (static_cast<DWORD>(GetWindowLongW(target, GWL_STYLE)) & WS_CHILD) ? GetParent(target) : nullptr;
    }
    return target;
}

bool DropFilesAt(POINT screen, const std::vector<std::wstring>& paths) {
    const HWND target = FileDropTargetAt(screen);
    if (!target) {
        return false;
    }
    auto* drop = new HDROP__;
    drop->files = paths;
    drop->point = screen;
    ScreenToClient(target, &drop->point);
    RECT client;
    GetClientRect(target, &client);
    drop->inClient = drop->point.x >= 0 && drop->point.y >= 0 && drop->point.x < client.right &&
                     drop->point.y < client.bottom;
    {
        std::lock_guard lock(g_dropLock);
        // Registered before posting, because the receiver may query the handle at once.
        g_drops.insert(drop);
    }
    // Once posted, the drop belongs to the receiver; if posting fails it is freed here.
    if (!PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        DragFinish(drop);
        return false;
    }
    return true;
}

}  // namespace platform
