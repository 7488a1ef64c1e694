/*
 * Gathers the screen size, the DPI and the monitor list from the X server and keeps them for
 * readers on other threads. Read queries the server first, then compares and stores the result
 * under m_lock and passes the metrics to GDI. HandleEvent turns RandR notices and root window
 * property changes into another Read, and when that finds a difference, WM_DISPLAYCHANGE is posted
 * to the top-level windows. Read has to run once before the monitor list holds anything.
 */
#include "platform/display/x11/X11Monitors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

namespace platform {
namespace {

// The most work-area rectangles read from one property (a few per desktop).
constexpr long kMaxRectangles = 256;

// Disjoint rectangles give an inverted result, with right before left or bottom before top;
// IsEmptyRect reports it as empty and Area counts it as 0.
RECT Intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

long long Area(const RECT& r) {
    return IsEmptyRect(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// This form of std::equal compares the lengths as well, so an added or removed monitor counts as a
// difference, and so does a changed order.
bool SameMonitors(const std::vector<DisplayMonitor>& a, const std::vector<DisplayMonitor>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DisplayMonitor& x, const DisplayMonitor& y) {
        return SameRect(x.area, y.area) && SameRect(x.workArea, y.workArea) && x.primary == y.primary;
    });
}

// The work area on one monitor: the rectangle of `areas` that covers most of
// it, cut to the monitor; the whole monitor when none does.
RECT WorkAreaOn(const RECT& monitor, const std::vector<RECT>& areas) {
    RECT best = monitor;
    long long bestArea = 0;
    for (const RECT& area : areas) {
        const RECT part = Intersection(monitor, area);
        // Strictly greater, so a rectangle that misses the monitor cannot win and the first of two
        // equal ones stays. On a 1920x1080 monitor, an area from y 32 down to 1080 leaves
        // 1920x1048.
        if (Area(part) > bestArea) {
            best = part;
            bestArea = Area(part);
        }
    }
    return best;
}

struct DisplayChange {
    WPARAM bitsPerPixel;
    LPARAM size;
};

// The LPARAM points at a DisplayChange on the stack of TellTopLevels, which is still there because
// EnumWindows returns only after its last callback. Returning TRUE carries the enumeration on to
// the next window.
BOOL PostDisplayChange(HWND hwnd, LPARAM change) {
    const auto* message = reinterpret_cast<const DisplayChange*>(change);
    PostMessageW(hwnd, WM_DISPLAYCHANGE, message->bitsPerPixel, message->size);
    return TRUE;
}

}  // namespace

X11Monitors::X11Monitors(_XDisplay* display, int screenNumber, unsigned long root)
    : m_display(display), m_screenNumber(screenNumber), m_root(root) {
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (XRRQueryExtension(m_display, &m_randrEventBase, &errorBase) && XRRQueryVersion(m_display, &major, &minor)) {
        // Version 1.4 leaves this false; 1.5 and 2.0 set it.
        m_randrMonitors = major > 1 || (major == 1 && minor >= 5);
        XRRSelectInput(m_display, m_root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    } else {
        m_randrEventBase = -1;
    }
    // The work areas are root window properties; other parts of the
    // display listen on the root window too.
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, m_root, &attributes);
    // XSelectInput replaces the mask this client has on the window, so the bits already selected
    // are carried over. PropertyChangeMask alone would cut off the display's other listeners.
    XSelectInput(m_display, m_root, attributes.your_event_mask | PropertyChangeMask);
}

unsigned long X11Monitors::Intern(const char* name) const {
    return XInternAtom(m_display, name, False);
}

int X11Monitors::ReadDpi(int screenWidth) const {
    // The DPI the desktop asks for (Xft.dpi), else what the screen's size says.
    int dpi = 0;
    if (const char* resources = XResourceManagerString(m_display)) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value;
        if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
            // Text that is no number gives 0 here, which leads on to the physical size below.
            dpi = static_cast<int>(std::lround(std::atof(value.addr)));
        }
        if (database) {
            XrmDestroyDatabase(database);
        }
    }
    const int widthMm = DisplayWidthMM(m_display, m_screenNumber);
    if (dpi <= 0 && widthMm > 0) {
        // At 25.4 mm to the inch, 1920 pixels over 344 mm give 142, which is kept; over 508 mm
        // they give 96, which is under the limit of 120.
        dpi = static_cast<int>(std::lround(screenWidth * 25.4 / widthMm));
        // A made-up physical size (virtual servers) gives odd values; stay
        // with the standard DPI unless the screen really is dense.
        if (dpi < 120) {
            dpi = 96;
        }
    }
    // The bounds hold for the desktop's own setting too: 30 becomes 48 and 1000 becomes 480.
    return std::clamp(dpi > 0 ? dpi : 96, 48, 480);
}

std::vector<RECT> X11Monitors::ReadRectangles(const char* property) const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<RECT> rectangles;
    if (XGetWindowProperty(m_display, m_root, Intern(property), 0, kMaxRectangles * 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib delivers format 32 data as an array of long, even where long has 64 bits, so the
        // values must not be read through a 32-bit type.
        const long* values = reinterpret_cast<const long*>(data);
        // An incomplete group at the end is dropped: ten values give two rectangles.
        for (unsigned long i = 0; i + 4 <= count; i += 4) {
            // The limits come before the additions: with position and size within 2^20, the right
            // and bottom edges stay within 2^21 and fit a LONG.
            const long width = std::clamp(values[i + 2], 0L, 1L << 20);
            const long height = std::clamp(values[i + 3], 0L, 1L << 20);
            const long x = std::clamp(values[i], -(1L << 20), 1L << 20);
            const long y = std::clamp(values[i + 1], -(1L << 20), 1L << 20);
            rectangles.push_back(RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width),
                                      static_cast<LONG>(y + height)});
        }
    }
    if (data) {
        XFree(data);
    }
    return rectangles;
}

// Gives 0 when the property is absent or has another form. The result is used both as a property
// name's suffix and as an index, so it is kept between 0 and 255.
long X11Monitors::CurrentDesktop() const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long desktop = 0;
    if (XGetWindowProperty(m_display, m_root, Intern("_NET_CURRENT_DESKTOP"), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1) {
        desktop = std::clamp(*reinterpret_cast<const long*>(data), 0L, kMaxRectangles - 1);
    }
    if (data) {
        XFree(data);
    }
    return desktop;
}

// The list returned is never empty: when RandR offers no monitor with an extent, the whole screen
// stands in. Read and TellTopLevels rely on this when they take the front element.
std::vector<DisplayMonitor> X11Monitors::ReadMonitors(int screenWidth, int screenHeight) {
    const RECT screen{0, 0, screenWidth, screenHeight};
    std::vector<DisplayMonitor> monitors;
    if (m_randrMonitors) {
        int count = 0;
        if (XRRMonitorInfo* found = XRRGetMonitors(m_display, m_root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                const RECT area{found[i].x, found[i].y, found[i].x + found[i].width, found[i].y + found[i].height};
                if (!IsEmptyRect(area)) {
                    monitors.push_back(DisplayMonitor{area, area, found[i].primary != 0});
                }
            }
            XRRFreeMonitors(found);
        }
    }
    if (monitors.empty()) {
        monitors.push_back(DisplayMonitor{screen, screen, true});
    }
    // The primary monitor first; without one marked, the first is.
    std::stable_partition(monitors.begin(), monitors.end(), [](const DisplayMonitor& m) { return m.primary; });
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        monitors[i].primary = i == 0;
    }

    // Work areas: per monitor from the toolkit's list for the current
    // desktop; else the desktop's one work area, cut to each monitor.
    const long desktop = CurrentDesktop();
    const std::string perMonitor = "_GTK_WORKAREAS_D" + std::to_string(desktop);
    {
        std::lock_guard lock(m_lock);
        // HandleEvent compares property changes with this atom, which differs per desktop: desktop
        // 2 gives _GTK_WORKAREAS_D2.
        m_workAreasAtom = Intern(perMonitor.c_str());
    }
    std::vector<RECT> areas = ReadRectangles(perMonitor.c_str());
    if (areas.empty()) {
        const std::vector<RECT> desktops = ReadRectangles("_NET_WORKAREA");
        if (!desktops.empty()) {
            // When the list is shorter than the desktop's number asks for, its first rectangle
            // serves: with one entry and desktop 3, entry 0 is used.
            areas.push_back(desktops[static_cast<std::size_t>(desktop) < desktops.size()
                                         ? static_cast<std::size_t>(desktop)
                                         : 0]);
        }
    }
    for (DisplayMonitor& monitor : monitors) {
        monitor.workArea = WorkAreaOn(monitor.area, areas);
    }
    return monitors;
}

bool X11Monitors::Read() {
    ScreenInfo screen;
    screen.width = DisplayWidth(m_display, m_screenNumber);
    screen.height = DisplayHeight(m_display, m_screenNumber);
    screen.dpi = ReadDpi(screen.width);
    // The server is queried before the lock is taken, so Screen and Monitors on other threads do
    // not wait for these round trips.
    std::vector<DisplayMonitor> monitors = ReadMonitors(screen.width, screen.height);
    screen.workArea = monitors.front().workArea;
    bool changed = false;
    {
        std::lock_guard lock(m_lock);
        changed = screen.width != m_screen.width || screen.height != m_screen.height ||
                  !SameMonitors(monitors, m_monitors);
        m_screen = screen;
        m_monitors = std::move(monitors);
    }
    gdi::SetScreenMetrics(screen.width, screen.height, screen.dpi, screen.dpi);
    return changed;
}

ScreenInfo X11Monitors::Screen() const {
    std::lock_guard lock(m_lock);
    return m_screen;
}

std::vector<DisplayMonitor> X11Monitors::Monitors() const {
    std::lock_guard lock(m_lock);
    return m_monitors;
}

bool X11Monitors::HandleEvent(XEvent& event) {
    bool ours = false;
    if (m_randrEventBase >= 0 &&
        (event.type == m_randrEventBase + RRScreenChangeNotify || event.type == m_randrEventBase + RRNotify)) {
        // Keeps Xlib's idea of the screen size in step.
        XRRUpdateConfiguration(&event);
        ours = true;
    } else if (event.type == PropertyNotify && event.xproperty.window == m_root) {
        const Atom atom = event.xproperty.atom;
        std::lock_guard lock(m_lock);
        ours = atom == m_workAreasAtom || atom == Intern("_NET_WORKAREA") || atom == Intern("_NET_CURRENT_DESKTOP");
    }
    // m_lock has to be free again here: Read and TellTopLevels both take it, and a std::mutex
    // cannot be locked twice by one thread.
    if (ours && Read()) {
        TellTopLevels();
    }
    return ours;
}

void X11Monitors::TellTopLevels() const {
    // WM_DISPLAYCHANGE: the bits per pixel, and the primary monitor's size.
    RECT primary{};
    {
        std::lock_guard lock(m_lock);
        primary = m_monitors.front().area;
    }
    // The width is the low word and the height the high word: 1920x1080 packs as 0x04380780.
    const DisplayChange change{
        static_cast<WPARAM>(DefaultDepth(m_display, m_screenNumber)),
        MAKELPARAM(static_cast<WORD>(primary.right - primary.left), static_cast<WORD>(primary.bottom - primary.top))};
    EnumWindows(PostDisplayChange, reinterpret_cast<LPARAM>(&change));
}

}  // namespace platform
