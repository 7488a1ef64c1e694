#pragma once
// Popups seen from outside: the popup windows that exist on this thread, and
// a scope in which no popup window can be made (as when the owner of a
// popup is no longer a window), for the openers' failure paths.

#include <vector>

#include "platform/mfc/Wnd.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgPopup.h"

namespace testsupport {

// Every popup (menu, list, chooser...) that has a window now.
inline std::vector<CDlgPopup*> PopupsWithWindows() {
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    std::vector<CDlgPopup*> popups;
    for (HWND hwnd : windows) {
        if (auto* popup = dynamic_cast<CDlgPopup*>(CWnd::FromHandlePermanent(hwnd))) {
            popups.push_back(popup);
        }
    }
    return popups;
}

// While it lives, every popup window asked for on this thread is refused.
class RefusedPopupWindows {
public:
    RefusedPopupWindows() { CDlgPopup::RefuseWindowsForTesting(true); }
    ~RefusedPopupWindows() { CDlgPopup::RefuseWindowsForTesting(false); }
    RefusedPopupWindows(const RefusedPopupWindows&) = delete;
    RefusedPopupWindows& operator=(const RefusedPopupWindows&) = delete;
};

}  // namespace testsupport
