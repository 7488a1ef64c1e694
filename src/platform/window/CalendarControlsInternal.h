// What the month calendar's and the date-time picker's window procedures
// share: the state each window keeps, painting of plain boxes, date checks
// and how a notification travels.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/WinGdi.h"
#include "platform/window/EditControl.h"
#include "platform/window/Message.h"
#include "platform/window/MonthCalendar.h"
#include "platform/window/Window.h"

namespace platform::calendar_controls {

// The state of every window of one control class, found by its handle; each
// state is used only by its window's thread.
template <class State>
class WindowStates {
public:
    State* Find(HWND hwnd) {
        std::lock_guard lock(lock_);
        auto it = states_.find(hwnd);
        return it == states_.end() ? nullptr : it->second.get();
    }

    void Add(HWND hwnd, std::unique_ptr<State> state) {
        std::lock_guard lock(lock_);
        states_[hwnd] = std::move(state);
    }

    // Takes the window's state out; the caller lets it go outside the lock.
    std::unique_ptr<State> Take(HWND hwnd) {
        std::lock_guard lock(lock_);
        auto it = states_.find(hwnd);
        if (it == states_.end()) {
            return nullptr;
        }
        std::unique_ptr<State> gone = std::move(it->second);
        states_.erase(it);
        return gone;
    }

private:
    std::mutex lock_;
    std::map<HWND, std::unique_ptr<State>> states_;  // guarded by lock_
};

inline void FillBox(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

inline bool IsValidDate(const SYSTEMTIME& date) {
    return date.wMonth >= 1 && date.wMonth <= 12 && date.wDay >= 1 &&
           date.wDay <= DaysInMonth(date.wYear, date.wMonth);
}

// Fills in the header of a notification from the control and offers it to
// the control itself, then, unless the control took it or is gone, to its
// parent.
template <class Notification>
void OfferNotification(HWND hwnd, UINT code, Notification& notification) {
    NMHDR& header = notification.nmhdr;
    header.hwndFrom = hwnd;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    header.code = code;
    const auto lParam = reinterpret_cast<LPARAM>(&notification);
    if (SendMessageW(hwnd, OCM_NOTIFY, header.idFrom, lParam) != 0 || !IsWindow(hwnd)) {
        return;
    }
    if (HWND parent = GetParent(hwnd)) {
        SendMessageW(parent, WM_NOTIFY, header.idFrom, lParam);
    }
}

}  // namespace platform::calendar_controls
