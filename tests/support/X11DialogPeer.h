#pragma once
// A person at an X screen, for the tests of the desktop's own dialogs (the
// message box, the file chooser) and of programs that show them: finds a
// dialog by its title, reads its pixels, clicks and types with XTest. It
// speaks on a connection of its own, from a thread of the test's own while
// the program's thread waits in the dialog.

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Xlib last: its macros would spoil headers included after this one.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testsupport {

class X11DialogPeer {
public:
    struct Place {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    explicit X11DialogPeer(::Display* connection) : m_connection(connection) {
        XSelectInput(m_connection, DefaultRootWindow(m_connection), SubstructureNotifyMask);
        XSync(m_connection, False);
    }

    // Waits (up to `seconds`) until `done` holds, looking again whenever the
    // server reports a change of the screen's windows, and at least every
    // 20 ms (another program's drawing reports nothing).
    bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pollfd watched{ConnectionNumber(m_connection), POLLIN, 0};
            poll(&watched, 1, 20);
            while (XPending(m_connection) > 0) {
                XEvent event;
                XNextEvent(m_connection, &event);
            }
        }
        return true;
    }

    // The viewable window whose title (_NET_WM_NAME, else WM_NAME) is
    // `title` (UTF-8); 0 when there is none.
    ::Window FindWindow(const std::string& title) {
        return Search(DefaultRootWindow(m_connection), title, 0);
    }

    // Waits for the window titled `title`; 0 when none came.
    ::Window WaitForWindow(const std::string& title, int seconds = 20) {
        ::Window found = 0;
        WaitFor([&] { return (found = FindWindow(title)) != 0; }, seconds);
        return found;
    }

    // The window's place on the screen and its size.
    Place Geometry(::Window window) {
        Place place;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_connection, window, &attributes) == 0) {
            return place;
        }
        ::Window child = 0;
        XTranslateCoordinates(m_connection, window, DefaultRootWindow(m_connection), 0, 0, &place.x, &place.y,
                              &child);
        place.width = attributes.width;
        place.height = attributes.height;
        return place;
    }

    // The screen's pixels (0x00RRGGBB) of a window, row by row.
    std::vector<std::uint32_t> Pixels(::Window window, int* width = nullptr, int* height = nullptr) {
        const Place place = Geometry(window);
        std::vector<std::uint32_t> pixels;
        if (width != nullptr) {
            *width = place.width;
        }
        if (height != nullptr) {
            *height = place.height;
        }
        if (place.width <= 0 || place.height <= 0) {
            return pixels;
        }
        XImage* image = XGetImage(m_connection, DefaultRootWindow(m_connection), place.x, place.y,
                                  static_cast<unsigned>(place.width), static_cast<unsigned>(place.height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) {
            return pixels;
        }
        pixels.reserve(static_cast<std::size_t>(place.width) * static_cast<std::size_t>(place.height));
        for (int y = 0; y < place.height; ++y) {
            for (int x = 0; x < place.width; ++x) {
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    void Click(int screenX, int screenY) {
        XTestFakeMotionEvent(m_connection, -1, screenX, screenY, 0);
        XTestFakeButtonEvent(m_connection, 1, True, 0);
        XTestFakeButtonEvent(m_connection, 1, False, 0);
        XFlush(m_connection);
    }

    // Presses and releases a key, with `held` (a modifier's keysym) down
    // around it when given; the server takes the press `delayMs` after the
    // key before (a person's pace: programs may act on one key before the next).
    void Press(KeySym symbol, KeySym held = 0, unsigned long delayMs = 0) {
        KeyCode heldCode = held != 0 ? XKeysymToKeycode(m_connection, held) : 0;
        KeyCode code = XKeysymToKeycode(m_connection, symbol);
        // A symbol on the key's shifted level needs Shift.
        if (held == 0 && code != 0 && XkbKeycodeToKeysymCompat(code, 0) != symbol) {
            heldCode = XKeysymToKeycode(m_connection, XK_Shift_L);
        }
        if (heldCode != 0) {
            XTestFakeKeyEvent(m_connection, heldCode, True, delayMs);
            delayMs = 0;
        }
        XTestFakeKeyEvent(m_connection, code, True, delayMs);
        XTestFakeKeyEvent(m_connection, code, False, 0);
        if (heldCode != 0) {
            XTestFakeKeyEvent(m_connection, heldCode, False, 0);
        }
        XFlush(m_connection);
    }

    // Types plain ASCII text key by key, `delayMs` apart.
    void Type(const std::string& text, unsigned long delayMs = 0) {
        for (const char c : text) {
            const char name[2] = {c, 0};
            KeySym symbol = c == '/'   ? XK_slash
                            : c == '.' ? XK_period
                            : c == '-' ? XK_minus
                            : c == '_' ? XK_underscore
                                       : XStringToKeysym(name);
            Press(symbol, 0, delayMs);
        }
    }

    // Gives the keyboard focus to a window, as a window manager would.
    void Focus(::Window window) {
        XSetInputFocus(m_connection, window, RevertToParent, CurrentTime);
        XSync(m_connection, False);
    }
    ::Window FocusedWindow() {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_connection, &focus, &revert);
        return focus;
    }

    ::Display* Connection() const { return m_connection; }

private:
    KeySym XkbKeycodeToKeysymCompat(KeyCode code, int level) {
        int perCode = 0;
        KeySym* symbols = XGetKeyboardMapping(m_connection, code, 1, &perCode);
        const KeySym symbol = symbols != nullptr && level < perCode ? symbols[level] : NoSymbol;
        if (symbols != nullptr) {
            XFree(symbols);
        }
        return symbol;
    }

    std::string TitleOf(::Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string title;
        const Atom netName = XInternAtom(m_connection, "_NET_WM_NAME", False);
        if (XGetWindowProperty(m_connection, window, netName, 0, 1024, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr && format == 8) {
            title.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        if (title.empty()) {
            char* name = nullptr;
            if (XFetchName(m_connection, window, &name) != 0 && name != nullptr) {
                title = name;
                XFree(name);
            }
        }
        return title;
    }

    ::Window Search(::Window under, const std::string& title, int depth) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_connection, under, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        ::Window found = 0;
        for (unsigned i = count; i-- > 0 && found == 0;) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(m_connection, children[i], &attributes) == 0 ||
                attributes.map_state != IsViewable) {
                continue;
            }
            if (TitleOf(children[i]) == title) {
                found = children[i];
            } else if (depth < 2) {
                found = Search(children[i], title, depth + 1);  // under a window manager's frame
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    ::Display* m_connection;
};

}  // namespace testsupport
