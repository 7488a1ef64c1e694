#pragma once
// The screen as the desktop describes it: its size, the work area the
// window manager leaves free (_NET_WORKAREA) and the DPI (Xft.dpi, else the
// screen's physical size when that says it is dense).

#include <mutex>

#include "platform/display/Display.h"

struct _XDisplay;

namespace platform {

class X11Monitors {
public:
    X11Monitors(_XDisplay* display, int screenNumber, unsigned long root);

    X11Monitors(const X11Monitors&) = delete;
    X11Monitors& operator=(const X11Monitors&) = delete;

    // Reads the screen anew and hands its metrics to GDI.
    void Read();
    ScreenInfo Screen() const;

private:
    unsigned long Intern(const char* name) const;

    _XDisplay* m_display;
    int m_screenNumber;
    unsigned long m_root;
    mutable std::mutex m_lock;
    ScreenInfo m_screen;  // guarded by m_lock
};

}  // namespace platform
