#include "platform/display/x11/X11Clipboard.h"

#include <unistd.h>

#include <cstdio>

#include "platform/string/Encoding.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {
namespace {

// How long reading another program's clipboard may take.
constexpr int kSelectionWaitMs = 1000;

}  // namespace

X11Clipboard::X11Clipboard(_XDisplay* display, unsigned long root) : m_display(display) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    m_window = XCreateWindow(m_display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                             CWEventMask, &attributes);
}

X11Clipboard::~X11Clipboard() {
    XDestroyWindow(m_display, m_window);
}

unsigned long X11Clipboard::Intern(const char* name) const {
    return XInternAtom(m_display, name, False);
}

bool X11Clipboard::HandleEvent(const XEvent& event) {
    if (event.type == SelectionRequest) {
        AnswerSelectionRequest(event);
        return true;
    }
    if (event.type == SelectionClear && event.xselectionclear.window == m_window) {
        std::lock_guard lock(m_lock);
        m_owned = false;
        m_text.reset();
        return true;
    }
    return false;
}

void X11Clipboard::AnswerSelectionRequest(const XEvent& event) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = 0;
    std::optional<std::wstring> text;
    {
        std::lock_guard lock(m_lock);
        text = m_text;
    }
    const Atom utf8 = Intern("UTF8_STRING");
    const Atom property = request.property ? request.property : request.target;
    if (text && request.target == Intern("TARGETS")) {
        const Atom targets[] = {Intern("TARGETS"), utf8, XA_STRING, Intern("TEXT")};
        XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 4);
        reply.property = property;
    } else if (text && (request.target == utf8 || request.target == XA_STRING || request.target == Intern("TEXT"))) {
        const std::string bytes = ToUtf8(*text);
        XChangeProperty(m_display, request.requestor, property, request.target == XA_STRING ? XA_STRING : utf8, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        reply.property = property;
    }
    XEvent answer{};
    answer.xselection = reply;
    XSendEvent(m_display, request.requestor, False, 0, &answer);
    XFlush(m_display);
}

std::optional<std::wstring> X11Clipboard::Text() const {
    {
        std::lock_guard lock(m_lock);
        if (m_owned) {
            return m_text;
        }
    }
    const Atom clipboard = Intern("CLIPBOARD");
    if (XGetSelectionOwner(m_display, clipboard) == 0) {
        return std::nullopt;
    }
    const Atom target = Intern("UTF8_STRING");
    const Atom property = Intern("LUMORA_CLIPBOARD");
    XConvertSelection(m_display, clipboard, target, property, m_window, CurrentTime);
    XFlush(m_display);
    XEvent event;
    for (int waited = 0; waited < kSelectionWaitMs; waited += 10) {
        if (XCheckTypedWindowEvent(m_display, m_window, SelectionNotify, &event)) {
            if (event.xselection.property == 0) {
                return std::nullopt;
            }
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            std::optional<std::wstring> text;
            if (XGetWindowProperty(m_display, m_window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data) == Success &&
                data && format == 8) {
                text = FromUtf8(std::string(reinterpret_cast<const char*>(data), count));
            }
            if (data) {
                XFree(data);
            }
            return text;
        }
        usleep(10000);
    }
    std::fprintf(stderr, "lumora x11: the clipboard owner did not answer\n");
    return std::nullopt;
}

void X11Clipboard::SetText(std::optional<std::wstring> text) {
    bool owned = false;
    {
        std::lock_guard lock(m_lock);
        m_text = std::move(text);
        m_owned = m_text.has_value();
        owned = m_owned;
    }
    const Atom clipboard = Intern("CLIPBOARD");
    if (owned) {
        XSetSelectionOwner(m_display, clipboard, m_window, CurrentTime);
    } else if (XGetSelectionOwner(m_display, clipboard) == m_window) {
        XSetSelectionOwner(m_display, clipboard, 0, CurrentTime);
    }
    XFlush(m_display);
}

}  // namespace platform
