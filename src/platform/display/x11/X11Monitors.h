#pragma once
// The screen and its monitors as the desktop describes them: the screen's
// size, the monitors of XRandR 1.5 (one monitor, the screen, without it),
// each with the work area the window manager leaves free on it
// (_GTK_WORKAREAS_D<n> per monitor, else the monitor's part of
// _NET_WORKAREA), and the DPI (Xft.dpi, else the screen's physical size when
// that says it is dense). Changes of the layout (XRandR notices) and of the
// work areas (root window properties) are followed; the top-level windows
// hear of each as WM_DISPLAYCHANGE.

#include <mutex>
#include <vector>

#include "platform/display/Display.h"

struct _XDisplay;
union _XEvent;

namespace platform {

class X11Monitors {
public:
    X11Monitors(_XDisplay* display, int screenNumber, unsigned long root);

    X11Monitors(const X11Monitors&) = delete;
    X11Monitors& operator=(const X11Monitors&) = delete;

    // Reads the screen and its monitors anew and hands the screen's metrics
    // to GDI; true when something changed.
    bool Read();
    // The work area (ScreenInfo::workArea) is the primary monitor's.
    ScreenInfo Screen() const;
    // The primary monitor first.
    std::vector<DisplayMonitor> Monitors() const;
    // Takes XRandR's notices and the changes of the root window's work-area
    // and desktop properties: reads anew and tells the top-level windows.
    // False for every other event.
    bool HandleEvent(_XEvent& event);

private:
    std::vector<DisplayMonitor> ReadMonitors(int screenWidth, int screenHeight);
    // The work-area rectangles the root window's property holds (x, y,
    // width, height each); empty without it.
    std::vector<RECT> ReadRectangles(const char* property) const;
    long CurrentDesktop() const;
    int ReadDpi(int screenWidth) const;
    void TellTopLevels() const;
    unsigned long Intern(const char* name) const;

    _XDisplay* m_display;
    int m_screenNumber;
    unsigned long m_root;
    int m_randrEventBase = -1;   // -1 without XRandR
    bool m_randrMonitors = false;  // XRandR 1.5: monitors
    mutable std::mutex m_lock;
    ScreenInfo m_screen;                      // guarded by m_lock
    std::vector<DisplayMonitor> m_monitors;   // guarded by m_lock
    unsigned long m_workAreasAtom = 0;        // guarded by m_lock; the current desktop's per-monitor list
};

}  // namespace platform
