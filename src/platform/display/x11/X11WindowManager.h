#pragma once
// The conventions between our top-level X windows and the window manager
// (ICCCM and EWMH): titles, window types, _NET_WM_STATE (maximised, above,
// hidden), activation and stacking requests, iconifying and withdrawing.
// Without a window manager the same calls act on the server directly, so
// that the X windows end as the window layer wants them either way.
//
// Called by X11Display under its lock; holds no state of its own windows.

#include <string>
#include <vector>

// Xlib's types, declared here so its macros stay out of this header.
struct _XDisplay;

namespace platform {

class X11WindowManager {
public:
    X11WindowManager(_XDisplay* display, int screenNumber, unsigned long root);

    X11WindowManager(const X11WindowManager&) = delete;
    X11WindowManager& operator=(const X11WindowManager&) = delete;

    // Whether a window manager owns WM_S<screen> now.
    bool Running() const;

    // _NET_WM_NAME (UTF8_STRING) and WM_NAME typed as ICCCM asks: STRING when
    // the title is Latin-1, COMPOUND_TEXT otherwise.
    void SetTitle(unsigned long window, const std::wstring& title) const;
    // _NET_WM_WINDOW_TYPE, one of "_NET_WM_WINDOW_TYPE_..." names.
    void SetWindowType(unsigned long window, const char* type) const;

    // The _NET_WM_STATE atoms the window carries.
    std::vector<unsigned long> States(unsigned long window) const;
    bool IsMaximised(const std::vector<unsigned long>& states) const;
    // Adds or removes states: a request to the window manager while the
    // window is managed, else the property itself (read at the next map).
    void ChangeStates(unsigned long window, bool managed, bool add, const std::vector<const char*>& names) const;
    // The ICCCM WM_STATE of the window: 1 normal, 3 iconic, 0 withdrawn or unknown.
    long WmState(unsigned long window) const;

    // Asks for the window to be iconified (WM_CHANGE_STATE through XIconifyWindow).
    void Iconify(unsigned long window) const;
    // Unmaps the window and tells the window manager, also when it has not
    // yet handled the map request (ICCCM withdrawal: a synthetic UnmapNotify
    // to the root).
    void Withdraw(unsigned long window) const;
    // The window comes to the front with the keyboard: _NET_ACTIVE_WINDOW
    // (from an application, with the time of the user's last input) where a
    // window manager runs; raised and focused directly otherwise.
    void Activate(unsigned long window, unsigned long userTime, unsigned long current) const;
    // Puts the window right above `sibling`, or on top when it is 0.
    void RaiseAbove(unsigned long window, unsigned long sibling) const;

    // The window manager's active window (_NET_ACTIVE_WINDOW of the root); 0 when none.
    unsigned long ActiveWindow() const;

    unsigned long AtomOf(const char* name) const;

private:
    bool Supports(const char* name) const;

    _XDisplay* m_display;
    int m_screenNumber;
    unsigned long m_root;
    unsigned long m_managerSelection;
};

}  // namespace platform
