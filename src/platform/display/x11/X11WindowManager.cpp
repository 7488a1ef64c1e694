/*
 * Turns wishes about top-level windows into X requests: titles and types are written as
 * properties, while state changes, activation and restacking first ask the server whether a window
 * manager is there. If one is, SendToRoot carries the wish as a client message and the outcome is
 * the manager's decision; if not, the property, stacking order or focus is changed directly. The
 * property readers share one pattern: accept the reply only in format 32, copy what is needed,
 * then free Xlib's buffer. Nothing about a window is remembered between calls, so each answer
 * reflects the server at that moment.
 */
#include "platform/display/x11/X11WindowManager.h"

#include <cstdio>
#include <string>

#include "platform/string/Encoding.h"

// Xlib last: its macros (None, Status, Bool, ...) would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

namespace {

// Source indication of the EWMH messages. Its slot differs by message: l[3] in _NET_WM_STATE, but
// l[0] in _NET_ACTIVE_WINDOW and _NET_RESTACK_WINDOW.
constexpr long kSourceApplication = 1;
constexpr long kSourcePager = 2;  // what window managers honour for restacking
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;

// `window` names the window the message is about, while the event itself is delivered to the root,
// where a window manager listens. The fifth data slot, l[4], stays zero. XSendEvent only queues
// the event in Xlib's output buffer; a later flush or round trip sends it.
void SendToRoot(::Display* display, ::Window root, ::Window window, Atom type, long l0, long l1, long l2,
                long l3 = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    // A window manager selects SubstructureRedirect on the root, so this mask is what makes the
    // event reach it.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool IsLatin1(const std::wstring& text) {
    for (wchar_t c : text) {
        // The cast also turns a negative wchar_t into a large value, so it counts as outside
        // Latin-1. An empty title passes.
        if (static_cast<unsigned>(c) > 0xFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

X11WindowManager::X11WindowManager(_XDisplay* display, int screenNumber, unsigned long root)
    : m_display(display), m_screenNumber(screenNumber), m_root(root) {
    char selection[32];
    std::snprintf(selection, sizeof selection, "WM_S%d", screenNumber);
    // Screen 0 gives "WM_S0". The atom is interned once here because Running() needs it on each
    // call, so the display must already be open.
    m_managerSelection = AtomOf(selection);
}

unsigned long X11WindowManager::AtomOf(const char* name) const {
    // False means the atom is created when the server lacks it, so an unknown name still yields a
    // usable atom rather than None.
    return XInternAtom(m_display, name, False);
}

bool X11WindowManager::Running() const {
    return XGetSelectionOwner(m_display, m_managerSelection) != 0;
}

bool X11WindowManager::Supports(const char* name) const {
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    const ::Atom wanted = AtomOf(name);
    // Lengths are counted in 32-bit units, so up to 4096 atoms are looked at. A missing property
    // also returns Success, but with format 0, which the format test turns away.
    if (XGetWindowProperty(m_display, m_root, AtomOf("_NET_SUPPORTED"), 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands out format 32 data as an array of C longs, even where long has 64 bits, so
        // the elements are read as Atom and not as 32-bit integers.
        const auto* atoms = reinterpret_cast<const ::Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) {
            found = atoms[i] == wanted;
        }
    }
    if (data) {
        XFree(data);
    }
    return found;
}

void X11WindowManager::SetTitle(unsigned long window, const std::wstring& title) const {
    const std::string utf8 = ToUtf8(title);
    XChangeProperty(m_display, window, AtomOf("_NET_WM_NAME"), AtomOf("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XTextProperty name{};
    char* list[] = {const_cast<char*>(utf8.c_str())};
    const XICCEncodingStyle style = IsLatin1(title) ? XStringStyle : XCompoundTextStyle;
    // Negative results are errors; a positive one counts characters that could not be converted
    // and is still accepted, with substitutes in their place.
    if (Xutf8TextListToTextProperty(m_display, list, 1, style, &name) >= Success && name.value != nullptr) {
        XSetWMName(m_display, window, &name);
        XFree(name.value);
        return;
    }
    // Not convertible in this locale: the title's ASCII characters, typed STRING.
    std::string ascii;
    for (wchar_t c : title) {
        // "Zoë" becomes "Zo?" here; _NET_WM_NAME above keeps the full title.
        ascii += static_cast<unsigned>(c) < 0x80 ? static_cast<char>(c) : '?';
    }
    XChangeProperty(m_display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(ascii.data()), static_cast<int>(ascii.size()));
}

void X11WindowManager::SetWindowType(unsigned long window, const char* type) const {
    const ::Atom typeAtom = AtomOf(type);
    XChangeProperty(m_display, window, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&typeAtom), 1);
}

std::vector<unsigned long> X11WindowManager::States(unsigned long window) const {
    std::vector<unsigned long> states;
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, AtomOf("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const ::Atom*>(data);
        states.assign(atoms, atoms + count);
    }
    if (data) {
        XFree(data);
    }
    return states;
}

bool X11WindowManager::IsMaximised(const std::vector<unsigned long>& states) const {
    const ::Atom vertical = AtomOf("_NET_WM_STATE_MAXIMIZED_VERT");
    const ::Atom horizontal = AtomOf("_NET_WM_STATE_MAXIMIZED_HORZ");
    bool v = false;
    bool h = false;
    for (unsigned long state : states) {
        v = v || state == vertical;
        h = h || state == horizontal;
    }
    return v && h;
}

void X11WindowManager::ChangeStates(unsigned long window, bool managed, bool add,
                                    const std::vector<const char*>& names) const {
    if (managed && Running()) {
        // Two states per message, as the window manager takes them.
        for (std::size_t i = 0; i < names.size(); i += 2) {
            // An odd count leaves the last slot 0: three names go out as two messages, the second
            // with one state.
            const long second = i + 1 < names.size() ? static_cast<long>(AtomOf(names[i + 1])) : 0;
            SendToRoot(m_display, m_root, window, AtomOf("_NET_WM_STATE"), add ? kStateAdd : kStateRemove,
                       static_cast<long>(AtomOf(names[i])), second, kSourceApplication);
        }
        return;
    }
    std::vector<unsigned long> states = States(window);
    for (const char* name : names) {
        const ::Atom atom = AtomOf(name);
        // Erasing before adding keeps an atom from appearing twice and makes repeated calls
        // harmless; other states keep their order.
        std::erase(states, atom);
        if (add) {
            states.push_back(atom);
        }
    }
    XChangeProperty(m_display, window, AtomOf("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

long X11WindowManager::WmState(unsigned long window) const {
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long state = 0;
    const ::Atom wmState = AtomOf("WM_STATE");
    // The property's type is the WM_STATE atom itself. A property of another type comes back with
    // no items, which the count test catches, leaving 0.
    if (XGetWindowProperty(m_display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count >= 1) {
        state = reinterpret_cast<const long*>(data)[0];
    }
    if (data) {
        XFree(data);
    }
    return state;
}

void X11WindowManager::Iconify(unsigned long window) const {
    XIconifyWindow(m_display, window, m_screenNumber);
}

void X11WindowManager::Withdraw(unsigned long window) const {
    XWithdrawWindow(m_display, window, m_screenNumber);
}

void X11WindowManager::Activate(unsigned long window, unsigned long userTime, unsigned long current) const {
    if (Running()) {
        // l[1] is the time of the user's input and l[2] the requestor's currently active window; a
        // window manager may weigh both before it grants focus.
        SendToRoot(m_display, m_root, window, AtomOf("_NET_ACTIVE_WINDOW"), kSourceApplication,
                   static_cast<long>(userTime), static_cast<long>(current));
        return;
    }
    XRaiseWindow(m_display, window);
    // The server answers with BadMatch if the window is not viewable, so it has to be mapped
    // before this.
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
}

void X11WindowManager::RaiseAbove(unsigned long window, unsigned long sibling) const {
    // A window manager may run without knowing this message, so its _NET_SUPPORTED list is checked
    // too; otherwise the configure request below is used.
    if (Running() && Supports("_NET_RESTACK_WINDOW")) {
        SendToRoot(m_display, m_root, window, AtomOf("_NET_RESTACK_WINDOW"), kSourcePager,
                   static_cast<long>(sibling), Above);
        return;
    }
    // A configure request: the window manager's to grant, else done at once.
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = Above;
    // CWSibling is set only for a real sibling, since 0 is no valid window for the server. With
    // CWStackMode alone, Above means the top of the stack.
    XConfigureWindow(m_display, window, sibling ? (CWSibling | CWStackMode) : CWStackMode, &changes);
}

unsigned long X11WindowManager::ActiveWindow() const {
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long active = 0;
    if (XGetWindowProperty(m_display, m_root, AtomOf("_NET_ACTIVE_WINDOW"), 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1) {
        active = reinterpret_cast<const ::Window*>(data)[0];
    }
    if (data) {
        XFree(data);
    }
    return active;
}

}  // namespace platform
