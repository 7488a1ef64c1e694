// Window properties: named values kept in the window object.

#include <mutex>

#include "platform/base/LastError.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "platform/window/WindowObject.h"

// Sets, reads and removes named handles in a window's property map. The three functions take the
// window manager's lock before the lookup and hold it until they return, so finding the window and
// touching its map are one step for other threads using that lock.
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
    auto& manager = platform::WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    platform::WindowObject* window = manager.Get(hwnd);
    if (window == nullptr || name == nullptr) {
        SetLastError(window == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    window->properties[name] = data;
    return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
    auto& manager = platform::WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    platform::WindowObject* window = manager.Get(hwnd);
    if (window == nullptr || name == nullptr) {
        return nullptr;
    }
    const auto found = window->properties.find(name);
    // Null can mean an unknown window, a null or absent name, or a stored null.
    return found != window->properties.end() ? found->second : nullptr;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
    auto& manager = platform::WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    platform::WindowObject* window = manager.Get(hwnd);
    if (window == nullptr || name == nullptr) {
        return nullptr;
    }
    const auto found = window->properties.find(name);
    if (found == window->properties.end()) {
        return nullptr;
    }
    // Copied out first because erase invalidates the iterator; the handle itself is not closed.
    HANDLE data = found->second;
    window->properties.erase(found);
    return data;
}
