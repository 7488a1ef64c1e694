/*
 * Puts notification icons on an X11 desktop, through the status notifier where it accepts them and
 * otherwise as one small window per icon, docked into the window that owns the screen's tray
 * selection. Add creates and docks such a window; from then on HandleEvent drives it, storing the
 * size the tray gives, painting on exposure and turning button and pointer events into tray mouse
 * messages. The windows outlive a tray: they are hidden when it ends and dock again when another
 * announces itself. m_lock guards the icon table and the current tray, and the drawing, sizing and
 * docking helpers expect it to be held.
 */
#include "platform/display/x11/X11TrayIcons.h"

#include <algorithm>
#include <cstdio>

#include "platform/display/Surface.h"
#include "platform/display/x11/X11Image.h"
#include "platform/display/x11/X11StatusNotifier.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/string/Encoding.h"
#include "platform/window/InputRouter.h"
#include "platform/window/Metrics.h"
#include "platform/window/NotifyIcon.h"
#include "platform/window/Window.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {
namespace {

// The size an icon window asks for until the tray gives it its own.
constexpr int kFirstIconSide = 24;
// _NET_SYSTEM_TRAY_ORIENTATION of a tray that lays its icons out in a column.
constexpr long kTrayVertical = 1;
// The tray protocol's request to dock a window.
constexpr long kRequestDock = 0;
// _XEMBED_INFO: protocol version 0, mapped by the embedder.
constexpr long kXEmbedMapped = 1;

// The icon scaled into a square of `side` pixels: each target pixel is the
// average of the source pixels it covers (premultiplied, so edges stay clean).
Surface ScaledIcon(int width, int height, const std::vector<std::uint32_t>& pixels, int side) {
    Surface scaled(side, side);
    // An empty picture or square returns the surface as constructed; the code below divides by
    // side and reads from the pixel list.
    if (width <= 0 || height <= 0 || side <= 0) {
        return scaled;
    }
    for (int y = 0; y < side; ++y) {
        // Rows top to bottom - 1 of the source feed target row y. Shrinking 32 rows to 24, y = 2
        // gives 64/24 = 2 and 96/24 = 4, so rows 2 and 3 are averaged. Enlarging 16 to 24, y = 0
        // gives 0 and 16/24 = 0, and the max raises bottom to 1. Each target pixel thus covers at
        // least one source pixel, which keeps count above zero.
        const int top = y * height / side;
        const int bottom = std::max(top + 1, (y + 1) * height / side);
        for (int x = 0; x < side; ++x) {
            const int left = x * width / side;
            const int right = std::max(left + 1, (x + 1) * width / side);
            std::uint32_t sum[4] = {};
            int count = 0;
            for (int sy = top; sy < bottom; ++sy) {
                for (int sx = left; sx < right; ++sx) {
                    const std::uint32_t pixel = pixels[static_cast<std::size_t>(sy) * width + sx];
                    for (int channel = 0; channel < 4; ++channel) {
                        sum[channel] += (pixel >> (channel * 8)) & 0xFF;
                    }
                    ++count;
                }
            }
            std::uint32_t average = 0;
            for (int channel = 0; channel < 4; ++channel) {
                // The division drops the fraction: 255, 255 and 0 average to 170, and 255 and 0 to
                // 127. Alpha is averaged like the colours.
                average |= (sum[channel] / static_cast<std::uint32_t>(count)) << (channel * 8);
            }
            scaled.SetPixel(x, y, average);
        }
    }
    return scaled;
}

}  // namespace

X11TrayIcons::X11TrayIcons(::Display* display, int screenNumber, unsigned long root)
    : m_display(display),
      m_screenNumber(screenNumber),
      m_root(root),
      m_statusItems(std::make_unique<X11StatusNotifier>(X11StatusNotifier::SessionBusAddress())) {
    char name[32];
    // The tray selection is per screen: screen 0 gives "_NET_SYSTEM_TRAY_S0".
    std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screenNumber);
    m_selection = Intern(name);
    // A tray that starts announces itself to the root window's structure listeners.
    XWindowAttributes attributes{};
    // XSelectInput replaces this client's whole event mask on a window, so the mask already
    // selected on the root is read first and kept. Without it, other root events this connection
    // listens for would stop arriving.
    XGetWindowAttributes(m_display, m_root, &attributes);
    XSelectInput(m_display, m_root, attributes.your_event_mask | StructureNotifyMask);
}

X11TrayIcons::~X11TrayIcons() {
    // Ended before m_lock is taken, so the notifier's teardown does not run under this lock.
    m_statusItems.reset();
    std::lock_guard lock(m_lock);
    for (const auto& [xid, entry] : m_icons) {
        XDestroyWindow(m_display, xid);
    }
    // Freed after the windows, which were created with it.
    if (m_trayColormap) {
        XFreeColormap(m_display, m_trayColormap);
    }
}

unsigned long X11TrayIcons::Intern(const char* name) const {
    // False creates an atom that does not exist yet instead of returning None, so names can be
    // compared and set before any tray has used them.
    return XInternAtom(m_display, name, False);
}

unsigned long X11TrayIcons::TrayOwner() const {
    // Zero when no client owns the selection, that is, when no tray is running.
    return XGetSelectionOwner(m_display, m_selection);
}

// True means the icon is on the bus or its window has asked to dock; the tray's answer is not
// waited for. Nothing is drawn here, since the first exposure does that. No entry with the same
// window and id is looked for, while Change, Remove and NativeIcon act on the first match they
// find.
bool X11TrayIcons::Add(const TrayIcon& icon) {
    // A desktop that shows status items on the bus shows no XEmbed icons,
    // or shows them through a stand-in: the bus first.
    if (m_statusItems->Add(icon)) {
        return true;
    }
    // Taken only after the bus attempt, so event handling is not held up while the notifier works.
    std::lock_guard lock(m_lock);
    const ::Window tray = TrayOwner();
    if (!tray) {
        return false;
    }
    // Also covers a tray that was already running when this object was made, whose announcement
    // was therefore not seen. m_tray has to be set before ReadOrientation and CreateIconWindow,
    // which read the tray's properties through it.
    if (tray != m_tray) {
        m_tray = tray;
        // Told when it ends, so that the icons can wait for the next tray,
        // and when it turns.
        XSelectInput(m_display, tray, StructureNotifyMask | PropertyChangeMask);
        ReadOrientation();
    }
    Entry entry;
    entry.window = icon.window;
    entry.id = icon.id;
    TakeIcon(entry, icon);
    const ::Window xid = CreateIconWindow(&entry.argb);
    entry.width = kFirstIconSide;
    entry.height = kFirstIconSide;
    // Without size hints a tray of GTK sockets gives the icon one pixel.
    HintSize(xid, entry, kFirstIconSide);
    const std::string tip = ToUtf8(entry.tip);
    XChangeProperty(m_display, xid, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(tip.data()), static_cast<int>(tip.size()));
    // Entered before the dock request and under the lock, so the events docking causes find their
    // entry in HandleEvent. The entry is moved from here, so its tip and argb flag have to be used
    // earlier.
    m_icons.emplace(xid, std::move(entry));
    RequestDock(tray, xid);
    // Sends the queued requests now; otherwise they could sit in Xlib's buffer until something
    // else flushes it.
    XFlush(m_display);
    return true;
}

void X11TrayIcons::Change(const TrayIcon& icon) {
    if (m_statusItems->Change(icon)) {
        return;
    }
    std::lock_guard lock(m_lock);
    for (auto& [xid, entry] : m_icons) {
        if (entry.window == icon.window && entry.id == icon.id) {
            TakeIcon(entry, icon);
            const std::string tip = ToUtf8(entry.tip);
            XChangeProperty(m_display, xid, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(tip.data()), static_cast<int>(tip.size()));
            // New contents cause no exposure by themselves, so the window is redrawn here. If it
            // is not viewable, Paint does nothing and the later exposure shows the new picture.
            Paint(xid, entry);
            XFlush(m_display);
            return;
        }
    }
}

void X11TrayIcons::Remove(HWND window, UINT id) {
    if (m_statusItems->Remove(window, id)) {
        return;
    }
    std::lock_guard lock(m_lock);
    for (auto it = m_icons.begin(); it != m_icons.end(); ++it) {
        if (it->second.window == window && it->second.id == id) {
            XDestroyWindow(m_display, it->first);
            XFlush(m_display);
            // The erase invalidates the iterator, hence the return right after it. Events still
            // queued for the destroyed window then find no entry, and HandleEvent reports them as
            // not its own.
            m_icons.erase(it);
            return;
        }
    }
}

std::set<DWORD> X11TrayIcons::OwnerThreads() const {
    // Asked before m_lock is taken, so the two locks are not nested. A thread with icons of both
    // kinds appears once in the set.
    std::set<DWORD> threads = m_statusItems->OwnerThreads();
    std::lock_guard lock(m_lock);
    for (const auto& [xid, entry] : m_icons) {
        threads.insert(GetWindowThreadProcessId(entry.window, nullptr));
    }
    return threads;
}

unsigned long X11TrayIcons::NativeIcon(HWND window, UINT id) const {
    std::lock_guard lock(m_lock);
    for (const auto& [xid, entry] : m_icons) {
        if (entry.window == window && entry.id == id) {
            return xid;
        }
    }
    // An icon published on the bus has no window of its own and also gives 0.
    return 0;
}

std::string X11TrayIcons::StatusItemService(HWND window, UINT id) const {
    return m_statusItems->ServiceName(window, id);
}

bool X11TrayIcons::DeliverStatusItemRequests() {
    return m_statusItems->DeliverRequests([this] {
        // A desktop that names no place: where the pointer is now.
        ::Window root = 0;
        ::Window child = 0;
        int x = 0;
        int y = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        // Only x and y are used: they are relative to the root window, the same space as the
        // x_root and y_root positions HandleEvent passes on.
        XQueryPointer(m_display, m_root, &root, &child, &x, &y, &windowX, &windowY, &mask);
        return POINT{x, y};
    });
}

void X11TrayIcons::HintSize(unsigned long xid, Entry& entry, int side) {
    // Noted even if the allocation below fails, so FollowTraySize does not ask for the same side
    // again at every resize.
    entry.hintedSide = side;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
        return;
    }
    hints->flags = PSize | PMinSize | PBaseSize;
    hints->width = hints->min_width = hints->base_width = side;
    hints->height = hints->min_height = hints->base_height = side;
    XSetWMNormalHints(m_display, xid, hints);
    XFree(hints);
}

void X11TrayIcons::FollowTraySize(unsigned long xid, Entry& entry) {
    // A row of icons gives them its height, a column its width: that is
    // the side of the square asked for next.
    const int side = m_trayVertical ? entry.width : entry.height;
    // Asks only when the side changed, which ends the exchange with the tray. In a row, a window
    // made 24 wide and 32 high asks for 32; once it is 32 by 32 the side equals the hint and
    // nothing more is sent. Asking each time could have tray and icon answer each other without
    // end.
    if (side > 0 && side != entry.hintedSide) {
        HintSize(xid, entry, side);
    }
}

void X11TrayIcons::ReadOrientation() {
    // A row is assumed unless the tray says otherwise, so a missing or malformed property also
    // resets what an earlier tray had set.
    m_trayVertical = false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, m_tray, Intern("_NET_SYSTEM_TRAY_ORIENTATION"), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits.
        m_trayVertical = *reinterpret_cast<const long*>(data) == kTrayVertical;
    }
    // Outside the check above, because Xlib can return a buffer even when the type or count is not
    // the one wanted.
    if (data) {
        XFree(data);
    }
}

void X11TrayIcons::TakeIcon(Entry& entry, const TrayIcon& icon) {
    entry.tip = icon.tip;
    // A handle that gives no picture leaves the previous picture and its size in place; the tip is
    // replaced either way.
    if (const gdi::GdiIcon* picture = gdi::IconFromHandle(icon.icon)) {
        entry.iconWidth = picture->Width();
        entry.iconHeight = picture->Height();
        entry.pixels = picture->Pixels();
    }
}

// Needs m_tray, whose visual property it reads. The window is created under the root and is not
// mapped here: the _XEMBED_INFO flag leaves that to the tray. *argb tells Paint whether the window
// carries its own alpha.
unsigned long X11TrayIcons::CreateIconWindow(bool* argb) {
    // The tray may offer a visual with alpha for its icons; otherwise the
    // icon is drawn over the tray's own background.
    Visual* visual = DefaultVisual(m_display, m_screenNumber);
    int depth = DefaultDepth(m_display, m_screenNumber);
    *argb = false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, m_tray, Intern("_NET_SYSTEM_TRAY_VISUAL"), 0, 1, False, XA_VISUALID,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1) {
        XVisualInfo wanted{};
        wanted.visualid = *reinterpret_cast<const unsigned long*>(data);
        wanted.screen = m_screenNumber;
        int found = 0;
        XVisualInfo* info = XGetVisualInfo(m_display, VisualIDMask | VisualScreenMask, &wanted, &found);
        if (info && found > 0 && info->depth == 32) {
            // One colormap serves the icons that share a visual; it is made anew only when a tray
            // offers a different one.
            if (m_trayVisual != info->visual) {
                if (m_trayColormap) {
                    XFreeColormap(m_display, m_trayColormap);
                }
                m_trayVisual = info->visual;
                m_trayColormap = XCreateColormap(m_display, m_root, info->visual, AllocNone);
            }
            // The Visual belongs to the display connection, so the pointer stays valid after the
            // info list is freed.
            visual = info->visual;
            depth = 32;
            *argb = true;
        }
        if (info) {
            XFree(info);
        }
    }
    if (data) {
        XFree(data);
    }
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBorderPixel;
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
    // A window whose depth differs from its parent's needs an explicit border pixel and a colormap
    // of its own visual; with the inherited defaults XCreateWindow fails with BadMatch.
    attributes.border_pixel = 0;
    if (*argb) {
        attributes.colormap = m_trayColormap;
        attributes.background_pixel = 0;
        mask |= CWColormap | CWBackPixel;
    } else {
        // ParentRelative requires the same depth as the parent, so it is kept to the default
        // visual. It makes XClearWindow in Paint bring up the tray's background.
        attributes.background_pixmap = ParentRelative;
        mask |= CWBackPixmap;
    }
    const ::Window xid = XCreateWindow(m_display, m_root, 0, 0, kFirstIconSide, kFirstIconSide, 0, depth,
                                       InputOutput, visual, mask, &attributes);
    // Longs, because Xlib expects format 32 data as an array of longs whatever their size.
    const long info[2] = {0, kXEmbedMapped};
    const Atom xembed = Intern("_XEMBED_INFO");
    XChangeProperty(m_display, xid, xembed, xembed, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    XClassHint classHint{const_cast<char*>("lumora"), const_cast<char*>("Lumora")};
    XSetClassHint(m_display, xid, &classHint);
    return xid;
}

void X11TrayIcons::RequestDock(unsigned long tray, unsigned long xid) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = tray;
    event.xclient.message_type = Intern("_NET_SYSTEM_TRAY_OPCODE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = kRequestDock;
    event.xclient.data.l[2] = static_cast<long>(xid);
    // With an empty event mask the server sends the message to the client that created the tray
    // window, whatever events that client selected.
    XSendEvent(m_display, tray, False, NoEventMask, &event);
}

void X11TrayIcons::Paint(unsigned long xid, Entry& entry) {
    if (entry.width <= 0 || entry.height <= 0) {
        return;
    }
    XWindowAttributes attributes{};
    // XGetImage below fails with BadMatch on a window that is not viewable, so the server is asked
    // for the current state.
    if (!XGetWindowAttributes(m_display, xid, &attributes) || attributes.map_state != IsViewable) {
        return;  // painted at its first exposure
    }
    Surface canvas(entry.width, entry.height);
    if (!entry.argb) {
        // The tray's background under the icon, so that soft edges blend into it.
        XClearWindow(m_display, xid);
        // Clearing generates no Expose event, so painting does not set itself off again. The image
        // is read back after the clear and therefore holds the background without the previous
        // icon.
        if (XImage* under = XGetImage(m_display, xid, 0, 0, static_cast<unsigned>(entry.width),
                                      static_cast<unsigned>(entry.height), AllPlanes, ZPixmap)) {
            const Visual* visual = attributes.visual;
            // Extracts one colour by its mask and stretches it to 0..255. With mask 0xF800 both
            // are shifted down 11 bits, the mask becomes 31, and a component of 16 gives 16 * 255
            // / 31 = 131. An empty mask gives 0.
            const auto channel = [](unsigned long value, unsigned long mask) {
                while (mask && !(mask & 1)) {
                    mask >>= 1;
                    value >>= 1;
                }
                return mask ? static_cast<std::uint32_t>((value & mask) * 255 / mask) : 0u;
            };
            for (int y = 0; y < entry.height; ++y) {
                for (int x = 0; x < entry.width; ++x) {
                    const unsigned long value = XGetPixel(under, x, y);
                    canvas.SetPixel(x, y,
                                    0xFF000000u | channel(value, visual->red_mask) << 16 |
                                        channel(value, visual->green_mask) << 8 |
                                        channel(value, visual->blue_mask));
                }
            }
            XDestroyImage(under);
        }
    }
    const int side = std::min(entry.width, entry.height);
    const Surface icon = ScaledIcon(entry.iconWidth, entry.iconHeight, entry.pixels, side);
    // The square is centred: in a window 40 wide and 24 high the side is 24 and the icon starts at
    // x = 8, y = 0.
    canvas.Blend(icon, (entry.width - side) / 2, (entry.height - side) / 2,
                 RECT{0, 0, entry.width, entry.height});
    PutSurface(m_display, xid, attributes.visual, attributes.depth, canvas);
}

// True when the event concerned the tray or one of the icon windows, even if nothing was done with
// it; false leaves it to the caller.
bool X11TrayIcons::HandleEvent(XEvent& event) {
    if (event.type == ClientMessage && event.xclient.window == m_root) {
        // A tray started: the icons dock into it.
        if (event.xclient.message_type != Intern("MANAGER") ||
            static_cast<Atom>(event.xclient.data.l[1]) != m_selection) {
            return false;
        }
        std::lock_guard lock(m_lock);
        m_tray = static_cast<::Window>(event.xclient.data.l[2]);
        if (m_tray) {
            XSelectInput(m_display, m_tray, StructureNotifyMask | PropertyChangeMask);
            ReadOrientation();
            // Windows from an earlier tray are docked again as they are, keeping the visual they
            // were created with.
            for (const auto& [xid, entry] : m_icons) {
                RequestDock(m_tray, xid);
            }
            XFlush(m_display);
        }
        return true;
    }
    // A unique_lock, since mouse events release it before they are passed on.
    std::unique_lock lock(m_lock);
    if (event.type == DestroyNotify && m_tray && event.xdestroywindow.window == m_tray) {
        // The tray ended: its icons come back to the root window; hide them
        // until another tray takes them.
        m_tray = 0;
        for (const auto& [xid, entry] : m_icons) {
            XUnmapWindow(m_display, xid);
        }
        XFlush(m_display);
        return true;
    }
    if (event.type == PropertyNotify && m_tray && event.xproperty.window == m_tray) {
        if (event.xproperty.atom == Intern("_NET_SYSTEM_TRAY_ORIENTATION")) {
            // The tray turned: each icon asks for the square its new side gives.
            ReadOrientation();
            for (auto& [xid, entry] : m_icons) {
                FollowTraySize(xid, entry);
            }
            XFlush(m_display);
        }
        // Other property changes of the tray are consumed without effect.
        return true;
    }
    auto it = m_icons.find(event.xany.window);
    if (it == m_icons.end()) {
        return false;
    }
    Entry& entry = it->second;
    UINT message = 0;
    switch (event.type) {
        case Expose:
            // The count tells how many exposures of the same batch still follow. Paint redraws the
            // whole window, so once at the last one is enough.
            if (event.xexpose.count == 0) {
                Paint(it->first, entry);
                XFlush(m_display);
            }
            return true;
        case ConfigureNotify:
            entry.width = event.xconfigure.width;
            entry.height = event.xconfigure.height;
            FollowTraySize(it->first, entry);
            XFlush(m_display);
            return true;  // an exposure follows
        case ButtonPress:
            switch (event.xbutton.button) {
                case Button1: {
                    const unsigned long time = event.xbutton.time;
                    // A press that completed a double click cannot start another. With a limit of
                    // 500 ms, presses at 1000, 1300, 1500 and 1700 give down, double, down,
                    // double. A lastLeftPress of zero means there was no press before.
                    const bool doubled = !entry.lastLeftWasDouble && entry.lastLeftPress &&
                                         time - entry.lastLeftPress <= GetDoubleClickTime();
                    entry.lastLeftPress = time;
                    entry.lastLeftWasDouble = doubled;
                    message = doubled ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
                    break;
                }
                case Button2:
                    message = WM_MBUTTONDOWN;
                    break;
                case Button3:
                    message = WM_RBUTTONDOWN;
                    break;
                default:
                    // Wheel steps arrive as buttons from 4 up and give the icon no message.
                    return true;
            }
            break;
        case ButtonRelease:
            switch (event.xbutton.button) {
                case Button1:
                    message = WM_LBUTTONUP;
                    break;
                case Button2:
                    message = WM_MBUTTONUP;
                    break;
                case Button3:
                    message = WM_RBUTTONUP;
                    break;
                default:
                    return true;
            }
            break;
        case MotionNotify:
            message = WM_MOUSEMOVE;
            break;
        default:
            return true;
    }
    // Copied while the lock is held: once it is released, another thread may remove the entry. The
    // calls below run unlocked, so whatever they lead to can take m_lock itself.
    const HWND window = entry.window;
    const UINT id = entry.id;
    lock.unlock();
    // Only motion and button events get this far, so anything that is not motion can be read as a
    // button event.
    const POINT at = event.type == MotionNotify ? POINT{event.xmotion.x_root, event.xmotion.y_root}
                                                : POINT{event.xbutton.x_root, event.xbutton.y_root};
    // The pointer is where the desktop says: a menu the click opens is placed there.
    RouteMouseMove(at);
    PostTrayMouseMessage(window, id, message);
    return true;
}

}  // namespace platform
