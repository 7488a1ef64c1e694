/*
 * Keeps the table from window handles to shared window objects and answers questions about
 * relations, stacking and screen geometry from it. Windows name their parent and owner by handle,
 * so each step along such a chain looks the handle up again and ends where it no longer resolves.
 * Add only enters a window in the table; PlaceInZOrder puts it in a sibling list, whose order is
 * its z-order, and Remove undoes both. The lock is not recursive: the last four methods take it
 * themselves and must not be called by code already holding it, while the rest expect the caller
 * to hold it.
 */
#include "platform/window/WindowManager.h"

#include <algorithm>
#include <cwctype>

#include "platform/window/SystemClasses.h"

namespace platform {

// Folds character by character, so the length stays the same: "Button" and "BUTTON" both become
// "button". The mapping of other letters follows the C locale in force.
std::wstring FoldCase(const std::wstring& text) {
    std::wstring folded = text;
    for (auto& c : folded) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return folded;
}

WindowManager& WindowManager::Instance() {
    // Never destroyed: threads may still end, and touch it, during exit.
    static WindowManager* instance = new WindowManager;
    return *instance;
}

// Runs inside the first Instance call, before another thread can reach the object, so AddClass
// needs no lock here. These classes take the first atoms and their names are then refused to later
// registrations.
WindowManager::WindowManager() {
    for (const WindowClassInfo& info : SystemClasses()) {
        AddClass(info);
    }
}

namespace {

// One counter per thread, so counting needs no synchronisation and other threads' lookups do not
// disturb a measurement.
thread_local std::uint64_t t_windowLookups = 0;

}  // namespace

std::uint64_t WindowLookupsMade() {
    return t_windowLookups;
}

// The pointer is borrowed: it holds only until the window is removed, so don't keep it after
// releasing the lock.
WindowObject* WindowManager::Get(HWND hwnd) {
    ++t_windowLookups;
    const auto found = m_windows.find(hwnd);
    return found == m_windows.end() ? nullptr : found->second.get();
}

// For callers that need the object beyond the lock. It stays in memory after Remove, though its
// handle no longer resolves.
std::shared_ptr<WindowObject> WindowManager::Shared(HWND hwnd) {
    ++t_windowLookups;
    const auto found = m_windows.find(hwnd);
    return found == m_windows.end() ? nullptr : found->second;
}

HWND WindowManager::Add(const std::shared_ptr<WindowObject>& window) {
    // Handles are never reused, so a stale handle stays invalid for good.
    const HWND hwnd = reinterpret_cast<HWND>(m_nextHandle);
    // The first window gets 0x10010, the second 0x10014.
    m_nextHandle += 4;
    window->handle = hwnd;
    m_windows[hwnd] = window;
    return hwnd;
}

// Clears the references other state holds to the window before dropping its table entry. Child
// windows are not removed along with it; an unknown handle is ignored.
void WindowManager::Remove(HWND hwnd) {
    WindowObject* window = Get(hwnd);
    if (!window) {
        return;
    }
    // Must happen while the window is still in the table, since its parent decides which list is
    // edited.
    auto& siblings = SiblingsOf(*window);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    // A window leaving with painting due would otherwise keep its thread's count above zero for
    // good.
    if (window->paintCounted) {
        window->paintCounted = false;
        --m_ui[window->threadId].paintPending;
    }
    m_referring.erase(hwnd);
    for (auto it = m_referring.begin(); it != m_referring.end();) {
        WindowObject* other = Get(*it);
        if (other && other->owner == hwnd) {
            other->owner = nullptr;
        }
        if (other && other->lastActivePopup == hwnd) {
            other->lastActivePopup = nullptr;
        }
        // Entries that refer to nothing any more leave the set, which keeps later removals short.
        if (!other || (!other->owner && !other->lastActivePopup)) {
            it = m_referring.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [thread, ui] : m_ui) {
        if (ui.active == hwnd)
            ui.active = nullptr;
        if (ui.focus == hwnd)
            ui.focus = nullptr;
        if (ui.capture == hwnd)
            ui.capture = nullptr;
        if (ui.caretWindow == hwnd)
            ui.caretWindow = nullptr;
    }
    if (m_input.leaveWindow == hwnd)
        m_input.leaveWindow = nullptr;
    if (m_input.hoverWindow == hwnd)
        m_input.hoverWindow = nullptr;
    if (m_input.pointerWindow == hwnd)
        m_input.pointerWindow = nullptr;
    if (m_input.clickWindow == hwnd)
        m_input.clickWindow = nullptr;
    if (m_input.foreground == hwnd)
        m_input.foreground = nullptr;
    if (m_input.sizeMoveWindow == hwnd)
        m_input.sizeMoveWindow = nullptr;
    // Last, because this may free the object that `window` points to.
    m_windows.erase(hwnd);
}

// paintCounted records whether this window is already in the count, so invalidating it twice adds
// one, not two, and validating it takes that one away.
void WindowManager::PaintStateChanged(WindowObject& window) {
    const bool pending = !window.invalid.empty() || window.internalPaint;
    if (pending != window.paintCounted) {
        window.paintCounted = pending;
        m_ui[window.threadId].paintPending += pending ? 1 : -1;
    }
}

// A child whose parent no longer resolves falls back to the top-level list. The choice follows the
// current parent, so take a window out of its old list before giving it a new parent.
std::vector<HWND>& WindowManager::SiblingsOf(const WindowObject& window) {
    if (window.IsChild()) {
        if (WindowObject* parent = Get(window.parent)) {
            return parent->children;
        }
    }
    return m_topLevels;
}

void WindowManager::PlaceInZOrder(WindowObject& window, HWND insertAfter) {
    auto& siblings = SiblingsOf(window);
    // Taken out first, so that every index below refers to the list without this window.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
    const bool topLevel = !window.IsChild();
    if (topLevel) {
        if (insertAfter == HWND_TOPMOST) {
            window.exStyle |= WS_EX_TOPMOST;
            insertAfter = HWND_TOP;
        } else if (insertAfter == HWND_NOTOPMOST) {
            window.exStyle &= ~WS_EX_TOPMOST;
            insertAfter = HWND_TOP;
        } else if (insertAfter == HWND_BOTTOM) {
            window.exStyle &= ~WS_EX_TOPMOST;
        }
    }
    const bool topmost = topLevel && (window.exStyle & WS_EX_TOPMOST);
    const auto isTopmost = [this](HWND hwnd) {
        WindowObject* other = Get(hwnd);
        return other && !other->IsChild() && (other->exStyle & WS_EX_TOPMOST);
    };
    // The band a top-level window may stand in: [bandBegin, bandEnd).
    std::size_t bandBegin = 0;
    std::size_t bandEnd = siblings.size();
    if (topLevel) {
        // With two topmost windows ahead of two normal ones, firstNormal is 2: a topmost window
        // may go to positions 0 to 2, a normal one to 2 to 4.
        std::size_t firstNormal = 0;
        while (firstNormal < siblings.size() && isTopmost(siblings[firstNormal])) {
            ++firstNormal;
        }
        if (topmost) {
            bandEnd = firstNormal;
        } else {
            bandBegin = firstNormal;
        }
    }
    // The top of the band is also the answer when `insertAfter` is not among the siblings.
    std::size_t position = bandBegin;
    if (insertAfter == HWND_BOTTOM) {
        position = bandEnd;
    } else if (insertAfter != HWND_TOP) {
        const auto found = std::find(siblings.begin(), siblings.end(), insertAfter);
        if (found != siblings.end()) {
            // One past the named window, kept within the band. With two topmost windows first, a
            // normal window placed after the one at index 0 gets 1, raised to 2.
            position = std::clamp<std::size_t>(static_cast<std::size_t>(found - siblings.begin()) + 1,
                                               bandBegin, bandEnd);
        }
    }
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), window.handle);

    if (!topLevel) {
        return;
    }
    // Owned windows stay above their owner, in their own order; a topmost
    // owner makes them topmost as well.
    std::vector<HWND> owned;
    for (HWND hwnd : siblings) {
        if (hwnd == window.handle) {
            continue;
        }
        // Follows the whole owner chain, so windows owned through another owned window are found
        // too.
        for (HWND owner = Get(hwnd) ? Get(hwnd)->owner : nullptr; owner;
             owner = Get(owner) ? Get(owner)->owner : nullptr) {
            if (owner == window.handle) {
                owned.push_back(hwnd);
                break;
            }
        }
    }
    if (owned.empty()) {
        return;
    }
    for (HWND hwnd : owned) {
        if (topmost) {
            // The bit is only ever added here; an owner that stops being topmost leaves its owned
            // windows' bits as they are.
            Get(hwnd)->exStyle |= WS_EX_TOPMOST;
        }
    }
    std::vector<HWND> above;
    std::vector<HWND> rest;
    for (HWND hwnd : siblings) {
        if (std::find(owned.begin(), owned.end(), hwnd) != owned.end()) {
            const auto ownerAt = std::find(siblings.begin(), siblings.end(), window.handle);
            const auto ownedAt = std::find(siblings.begin(), siblings.end(), hwnd);
            if (ownedAt > ownerAt) {
                above.push_back(hwnd);  // below its owner: must move up
                continue;
            }
        }
        rest.push_back(hwnd);
    }
    if (above.empty()) {
        return;
    }
    // Moves the collected windows directly above the owner in their existing order: A, owner, P, Q
    // becomes A, P, Q, owner.
    const auto ownerAt = std::find(rest.begin(), rest.end(), window.handle);
    rest.insert(ownerAt, above.begin(), above.end());
    siblings = std::move(rest);
}

// Stops at the last window that resolves if a parent is missing; null only when `hwnd` itself is
// unknown.
HWND WindowManager::TopLevelOf(HWND hwnd) {
    WindowObject* window = Get(hwnd);
    while (window && window->IsChild()) {
        WindowObject* parent = Get(window->parent);
        if (!parent) {
            break;
        }
        window = parent;
    }
    return window ? window->handle : nullptr;
}

// Climbs parents, not owners, so an owned popup does not count as inside its owner.
bool WindowManager::IsAncestorOrSelf(HWND ancestor, HWND hwnd) {
    for (WindowObject* window = Get(hwnd); window;
         window = window->IsChild() ? Get(window->parent) : nullptr) {
        if (window->handle == ancestor) {
            return true;
        }
    }
    return false;
}

bool WindowManager::IsShown(const WindowObject& window) {
    for (const WindowObject* w = &window; w; w = w->IsChild() ? Get(w->parent) : nullptr) {
        if (!w->IsVisibleFlag()) {
            return false;
        }
    }
    return true;
}

bool WindowManager::IsEnabledChain(const WindowObject& window) {
    for (const WindowObject* w = &window; w; w = w->IsChild() ? Get(w->parent) : nullptr) {
        if (w->style & WS_DISABLED) {
            return false;
        }
    }
    return true;
}

// A child's rectangle is relative to its parent's client area, so this and ClientOrigin call each
// other up to the top level. With a parent at x 100 whose client area starts 8 in, a child at 10
// lands at 118.
RECT WindowManager::ScreenRect(const WindowObject& window) {
    RECT rect = window.rect;
    if (window.IsChild()) {
        if (WindowObject* parent = Get(window.parent)) {
            const POINT origin = ClientOrigin(*parent);
            rect.left += origin.x;
            rect.right += origin.x;
            rect.top += origin.y;
            rect.bottom += origin.y;
        }
    }
    return rect;
}

POINT WindowManager::ClientOrigin(const WindowObject& window) {
    const RECT screen = ScreenRect(window);
    return POINT{screen.left + window.client.left, screen.top + window.client.top};
}

// Direct ownership only, unlike the chain walk in PlaceInZOrder.
std::vector<HWND> WindowManager::OwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    for (HWND hwnd : m_topLevels) {
        WindowObject* window = Get(hwnd);
        if (window && window->owner == owner) {
            owned.push_back(hwnd);
        }
    }
    return owned;
}

// Returns a copy in no particular order, which lets ThreadEnded remove windows while going through
// it.
std::vector<HWND> WindowManager::ThreadWindows(DWORD threadId) {
    std::vector<HWND> result;
    for (auto& [hwnd, window] : m_windows) {
        if (window->threadId == threadId) {
            result.push_back(hwnd);
        }
    }
    return result;
}

HWND WindowManager::CaptureOwner() {
    for (auto& [thread, ui] : m_ui) {
        if (ui.capture && Get(ui.capture)) {
            return ui.capture;
        }
    }
    return nullptr;
}

std::shared_ptr<const WindowClassInfo> WindowManager::FindClass(const std::wstring& name) {
    const auto found = m_classes.find(FoldCase(name));
    return found == m_classes.end() ? nullptr : found->second;
}

// Returns 0 when the folded name is taken. The stored copy gets a fresh atom, whatever `info`
// carried.
ATOM WindowManager::AddClass(const WindowClassInfo& info) {
    const std::wstring key = FoldCase(info.name);
    if (m_classes.count(key)) {
        return 0;
    }
    auto stored = std::make_shared<WindowClassInfo>(info);
    stored->atom = m_nextAtom++;
    m_classes[key] = stored;
    return stored->atom;
}

bool WindowManager::RemoveClass(const std::wstring& name) {
    const std::wstring key = FoldCase(name);
    const auto found = m_classes.find(key);
    if (found == m_classes.end()) {
        return false;
    }
    for (auto& [hwnd, window] : m_windows) {
        // Compares the class object itself, which windows share with the table, not its name.
        if (window->windowClass == found->second) {
            return false;  // still in use, as on Windows
        }
    }
    m_classes.erase(found);
    return true;
}

// The answer can be out of date once the lock is released, if another thread removes the window.
bool WindowManager::IsWindowAlive(HWND hwnd) {
    std::lock_guard lock(m_lock);
    return Get(hwnd) != nullptr;
}

DWORD WindowManager::WindowThread(HWND hwnd) {
    std::lock_guard lock(m_lock);
    WindowObject* window = Get(hwnd);
    return window ? window->threadId : 0;
}

std::vector<HWND> WindowManager::WindowAndDescendants(HWND hwnd) {
    std::lock_guard lock(m_lock);
    std::vector<HWND> result;
    if (!Get(hwnd)) {
        return result;
    }
    result.push_back(hwnd);
    // The list grows while it is walked, so it is indexed: push_back may invalidate iterators.
    // Parents come before their children, level by level.
    for (std::size_t i = 0; i < result.size(); ++i) {
        for (HWND child : Get(result[i])->children) {
            result.push_back(child);
        }
    }
    return result;
}

void WindowManager::ThreadEnded(DWORD threadId) {
    std::lock_guard lock(m_lock);
    for (HWND hwnd : ThreadWindows(threadId)) {
        Remove(hwnd);
    }
    // After the removals, because Remove may look up this thread's entry to lower its paint count
    // and would create it anew.
    m_ui.erase(threadId);
}

}  // namespace platform
