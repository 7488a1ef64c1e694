#include "platform/display/x11/X11Monitors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/DeviceContext.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace platform {

X11Monitors::X11Monitors(_XDisplay* display, int screenNumber, unsigned long root)
    : m_display(display), m_screenNumber(screenNumber), m_root(root) {}

unsigned long X11Monitors::Intern(const char* name) const {
    return XInternAtom(m_display, name, False);
}

void X11Monitors::Read() {
    ScreenInfo screen;
    screen.width = DisplayWidth(m_display, m_screenNumber);
    screen.height = DisplayHeight(m_display, m_screenNumber);
    screen.workArea = RECT{0, 0, screen.width, screen.height};
    // The DPI the desktop asks for (Xft.dpi), else what the screen's size says.
    int dpi = 0;
    if (const char* resources = XResourceManagerString(m_display)) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value;
        if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
            dpi = static_cast<int>(std::lround(std::atof(value.addr)));
        }
        if (database) {
            XrmDestroyDatabase(database);
        }
    }
    const int widthMm = DisplayWidthMM(m_display, m_screenNumber);
    if (dpi <= 0 && widthMm > 0) {
        dpi = static_cast<int>(std::lround(screen.width * 25.4 / widthMm));
        // A made-up physical size (virtual servers) gives odd values; stay
        // with the standard DPI unless the screen really is dense.
        if (dpi < 120) {
            dpi = 96;
        }
    }
    screen.dpi = std::clamp(dpi > 0 ? dpi : 96, 48, 480);

    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, m_root, Intern("_NET_WORKAREA"), 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count >= 4) {
        const long* area = reinterpret_cast<const long*>(data);
        screen.workArea = RECT{static_cast<LONG>(area[0]), static_cast<LONG>(area[1]),
                               static_cast<LONG>(area[0] + area[2]), static_cast<LONG>(area[1] + area[3])};
    }
    if (data) {
        XFree(data);
    }
    {
        std::lock_guard lock(m_lock);
        m_screen = screen;
    }
    gdi::SetScreenMetrics(screen.width, screen.height, screen.dpi, screen.dpi);
}

ScreenInfo X11Monitors::Screen() const {
    std::lock_guard lock(m_lock);
    return m_screen;
}

}  // namespace platform
