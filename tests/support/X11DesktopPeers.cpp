/*
 * Plays the far side of two desktop protocols over Xlib connections supplied by the test. The tray
 * claims the tray selection, announces itself and docks icon windows on request; the drag source
 * claims the drag selection, sends the enter, move and drop messages, and hands over its list when
 * asked. Neither has a thread or loop of its own: incoming messages wait until Serve drains them,
 * so a test must keep calling it while it expects an answer. The connections are not closed here
 * and must outlive the objects.
 */
#include "support/X11DesktopPeers.h"

#include <X11/Xatom.h>

namespace testsupport {
namespace {

// False means the atom is created if it does not exist yet, so it does not matter which side names
// it first.
Atom AtomOf(::Display* connection, const char* name) {
    return XInternAtom(connection, name, False);
}

}  // namespace

TestSystemTray::TestSystemTray(::Display* connection, int x, int y, int width, int height, int side)
    : m_connection(connection), m_x(x), m_y(y), m_side(side), m_iconWidth(side), m_iconHeight(side) {
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or framing the strip, so it stays at the coordinates from
    // which the icon's centre is worked out.
    attributes.override_redirect = True;
    attributes.background_pixel = 0x202020;
    attributes.event_mask = SubstructureNotifyMask;
    m_window = XCreateWindow(connection, DefaultRootWindow(connection), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(connection, m_window);
    const Atom selection = AtomOf(connection, "_NET_SYSTEM_TRAY_S0");
    // Ownership comes before the announcement, so a client that reacts to the message already
    // finds the owner.
    XSetSelectionOwner(connection, selection, m_window, CurrentTime);
    // Announced as a tray that starts does.
    XEvent announce{};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = DefaultRootWindow(connection);
    announce.xclient.message_type = AtomOf(connection, "MANAGER");
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = static_cast<long>(selection);
    announce.xclient.data.l[2] = static_cast<long>(m_window);
    // Sent to the root window with this mask, the message reaches the clients that watch the root
    // for structure changes, which is how waiting icons learn of a new tray.
    XSendEvent(connection, DefaultRootWindow(connection), False, StructureNotifyMask, &announce);
    XSync(connection, False);
}

TestSystemTray::~TestSystemTray() {
    // The server drops a selection's owner when its window is destroyed, so this also gives up the
    // tray selection.
    XDestroyWindow(m_connection, m_window);
    XSync(m_connection, False);
}

void TestSystemTray::Serve() {
    const Atom opcode = AtomOf(m_connection, "_NET_SYSTEM_TRAY_OPCODE");
    // XNextEvent blocks on an empty queue; checking for pending events first makes this return
    // once the queue is drained.
    while (XPending(m_connection) > 0) {
        XEvent event;
        XNextEvent(m_connection, &event);
        // In an opcode message the second value is the request, where 0 asks to dock, and the
        // third is the icon's window.
        if (event.type == ClientMessage && event.xclient.window == m_window &&
            event.xclient.message_type == opcode && event.xclient.data.l[1] == 0) {
            const auto icon = static_cast<::Window>(event.xclient.data.l[2]);
            XReparentWindow(m_connection, icon, m_window, 0, 0);
            XResizeWindow(m_connection, icon, static_cast<unsigned>(m_iconWidth), static_cast<unsigned>(m_iconHeight));
            XMapRaised(m_connection, icon);
            XSync(m_connection, False);
            // Recorded after the sync, so once a test sees the icon as docked the server has
            // processed its reparenting, size and mapping.
            m_docked = icon;
        }
    }
}

void TestSystemTray::SetOrientation(bool vertical) {
    const long orientation = vertical ? 1 : 0;
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the value
    // must not be narrowed to int.
    XChangeProperty(m_connection, m_window, AtomOf(m_connection, "_NET_SYSTEM_TRAY_ORIENTATION"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&orientation), 1);
    XSync(m_connection, False);
}

void TestSystemTray::SetIconSize(int width, int height) {
    // Used at the next docking; an icon already docked keeps its size. Both values must be above
    // zero, as X refuses empty windows.
    m_iconWidth = width;
    m_iconHeight = height;
}

TestDragSource::TestDragSource(::Display* connection, std::string uriList)
    : m_connection(connection), m_list(std::move(uriList)) {
    // Never mapped: the window only owns the selection and receives answers. It selects no events
    // because client messages and selection requests arrive without a mask.
    m_window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(connection, AtomOf(connection, "XdndSelection"), m_window, CurrentTime);
    XSync(connection, False);
}

TestDragSource::~TestDragSource() {
    XDestroyWindow(m_connection, m_window);
    XSync(m_connection, False);
}

void TestDragSource::Send(::Window target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = AtomOf(m_connection, type);
    event.xclient.format = 32;
    // Each message this class sends carries the source window first, which tells the target where
    // to send its answers.
    event.xclient.data.l[0] = static_cast<long>(m_window);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask the message goes to the client that created the target window.
    XSendEvent(m_connection, target, False, NoEventMask, &event);
    XSync(m_connection, False);
}

void TestDragSource::Enter(::Window target) {
    // Version 5, three types at most: the list only.
    Send(target, "XdndEnter", 5L << 24, static_cast<long>(AtomOf(m_connection, "text/uri-list")), 0, 0);
}

void TestDragSource::MoveTo(::Window target, int rootX, int rootY) {
    // Clears the previous answer, so that a value seen after this move comes from a status message
    // served since.
    m_accepted.reset();
    // The position packs x into the high 16 bits and y into the low 16: (300, 200) becomes
    // 0x012C00C8. It relies on root coordinates that are not negative.
    Send(target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
         static_cast<long>(AtomOf(m_connection, "XdndActionCopy")));
}

void TestDragSource::Drop(::Window target) {
    Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
}

void TestDragSource::Serve() {
    while (XPending(m_connection) > 0) {
        XEvent event;
        XNextEvent(m_connection, &event);
        if (event.type == ClientMessage && event.xclient.message_type == AtomOf(m_connection, "XdndStatus")) {
            // The lowest bit is the target's yes or no; the other flag bits are ignored.
            m_accepted = (event.xclient.data.l[1] & 1) != 0;
        } else if (event.type == ClientMessage &&
                   event.xclient.message_type == AtomOf(m_connection, "XdndFinished")) {
            m_finished = (event.xclient.data.l[1] & 1) != 0;
        } else if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent answer{};
            answer.xselection.type = SelectionNotify;
            answer.xselection.requestor = request.requestor;
            answer.xselection.selection = request.selection;
            answer.xselection.target = request.target;
            answer.xselection.time = request.time;
            // No property in the answer means refusal, and this stands for any target other than
            // the URI list. An answer is sent either way, so the requestor is not left waiting.
            answer.xselection.property = 0;
            if (request.target == AtomOf(m_connection, "text/uri-list")) {
                // The data is stored on the requestor's window before the notification goes out,
                // because the requestor reads the property as soon as it is told.
                XChangeProperty(m_connection, request.requestor, request.property, request.target, 8,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(m_list.data()),
                                static_cast<int>(m_list.size()));
                answer.xselection.property = request.property;
            }
            XSendEvent(m_connection, request.requestor, False, NoEventMask, &answer);
            XSync(m_connection, False);
        }
    }
}

}  // namespace testsupport
