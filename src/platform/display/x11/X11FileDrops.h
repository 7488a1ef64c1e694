#pragma once
// Files dragged from other programs onto our windows, through the XDND
// protocol (version 5) as a drop target. A drag that offers "text/uri-list"
// is accepted over a window that takes files (DragAcceptFiles); the drop
// reads the list, turns its file URIs into paths and gives them to that
// window as WM_DROPFILES. A window that takes no files refuses the drop.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/WinUser.h"

struct _XDisplay;
union _XEvent;

namespace platform {

// The local paths of a "text/uri-list": lines apart (CR LF, or LF alone),
// comment lines ('#') and blank lines skipped; only "file:" URIs of this
// machine ("file:///p", "file://localhost/p", "file://<host name>/p",
// "file:/p") with a well-formed percent-encoding of an absolute UTF-8 path
// without NUL are kept, in their order.
std::vector<std::wstring> PathsFromUriList(std::string_view list, std::string_view hostName);

class X11FileDrops {
public:
    explicit X11FileDrops(_XDisplay* display);

    X11FileDrops(const X11FileDrops&) = delete;
    X11FileDrops& operator=(const X11FileDrops&) = delete;

    // Marks a new top-level X window as a drop target (XdndAware).
    void Advertise(unsigned long xid);
    // Takes the XDND messages sent to our windows and the answer of the
    // drag source's selection; false for every other event.
    bool HandleEvent(_XEvent& event);

    // The longest uri list read from a drag source.
    static constexpr long kMaxListBytes = 1 << 20;

private:
    struct Drag {
        unsigned long source = 0;  // the drag source's window
        unsigned long target = 0;  // our top-level X window under the pointer
        bool offersUris = false;
        POINT at{};  // the pointer on the screen
        bool accepted = false;
        bool dropping = false;  // waiting for the selection
    };

    void Enter(const _XEvent& event);
    void Position(const _XEvent& event);
    void Drop(const _XEvent& event);
    void ReadDropped(const _XEvent& event);
    // A client message of `type` from the drop target to the drag's source.
    _XEvent ReplyTo(const Drag& drag, const char* type) const;
    void SendStatus(const Drag& drag);
    void SendFinished(const Drag& drag, bool success);
    unsigned long Intern(const char* name) const;

    _XDisplay* m_display;
    std::mutex m_lock;
    Drag m_drag;  // guarded by m_lock; source 0 when no drag is over our windows
};

}  // namespace platform
