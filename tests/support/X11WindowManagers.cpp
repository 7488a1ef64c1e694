/*
 * Gives X11 tests a window manager in two ways. OpenboxSession writes a small configuration,
 * spawns openbox and watches over a connection of its own, first until WM_S0 has an owner and then
 * until a probe window is managed; the child runs until the session object goes. LateWindowManager
 * plays the manager itself on the caller's connection: Serve sorts the arrived events into a queue
 * and GrantMaps plays that queue back, so the test decides when a window appears.
 */
#include "support/X11WindowManagers.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "support/ChildProcess.h"

namespace testsupport {

namespace {

// Just enough for the tests: one desktop, new windows take the focus,
// click to focus.
constexpr const char* kOpenboxRc = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
</openbox_config>
)";

// The server answers 0 (None) while nobody owns the selection. The name is fixed to screen 0,
// whatever the connection's default screen is.
bool OwnsScreen(::Display* connection) {
    return XGetSelectionOwner(connection, XInternAtom(connection, "WM_S0", False)) != 0;
}

// Whether the window manager put WM_STATE on the window (it manages it).
bool HasWmState(::Display* connection, ::Window window) {
    const Atom wmState = XInternAtom(connection, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with a count of 0, so the count decides. WM_STATE
    // holds two 32-bit items, hence the length of 2.
    const bool has = XGetWindowProperty(connection, window, wmState, 0, 2, False, wmState, &type, &format, &count,
                                        &after, &data) == Success &&
                     data != nullptr && count >= 1;
    // Xlib may hand out a buffer even when the count is 0, so it is freed whatever the answer was.
    if (data != nullptr) {
        XFree(data);
    }
    return has;
}

}  // namespace

// Looks at two fixed places, not at PATH; the first executable one wins.
std::string FindOpenbox() {
    for (const char* path : {"/usr/bin/openbox", "/usr/local/bin/openbox"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

OpenboxSession::~OpenboxSession() {
    // The pid stays 0 until a spawn succeeds. After a Start that timed out it is set, so that
    // child is ended here too.
    if (m_pid > 0) {
        EndChild(m_pid);
    }
}

bool OpenboxSession::Start(const std::string& program, const std::string& displayName, const std::string& folder) {
    ::Display* watcher = XOpenDisplay(displayName.c_str());
    if (watcher == nullptr) {
        return false;
    }
    // The manager announces itself with a MANAGER message to the root
    // (ICCCM): listened for before it starts, so that it cannot be missed.
    XSelectInput(watcher, DefaultRootWindow(watcher), StructureNotifyMask);
    // XSelectInput only fills the output buffer; the round trip makes the server take it before
    // openbox runs.
    XSync(watcher, False);
    const std::string rc = folder + "/rc.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // openbox reads it.
    std::ofstream(rc) << kOpenboxRc;
    std::vector<std::string> environment =
        EnvironmentWith({"DISPLAY=" + displayName, "XDG_CONFIG_HOME=" + folder, "XDG_CACHE_HOME=" + folder});
    std::vector<char*> envp = PointersTo(environment);
    std::vector<std::string> args{program, "--config-file", rc, "--sm-disable"};
    std::vector<char*> argv = PointersTo(args);
    if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        // A failed spawn leaves the pid unspecified; without the reset the destructor could end an
        // unrelated process.
        m_pid = 0;
        XCloseDisplay(watcher);
        return false;
    }
    // One deadline for both waits below: if the selection is taken after 15 s, the probe has 5 s
    // left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool managing = OwnsScreen(watcher);
    while (!managing && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{ConnectionNumber(watcher), POLLIN, 0};
        poll(&fd, 1, 200);
        // The events serve only to wake the poll and are dropped; the selection's owner is what
        // counts. The 200 ms limit looks again even when no event came.
        while (XPending(watcher) > 0) {
            XEvent event;
            XNextEvent(watcher, &event);
        }
        managing = OwnsScreen(watcher);
    }
    // Owning the selection comes early in its start: it is ready once it
    // manages a window mapped now. A map request that reaches it while it
    // still starts can go unanswered: the probe asks again each second.
    if (managing) {
        const ::Window probe = XCreateSimpleWindow(watcher, DefaultRootWindow(watcher), 0, 0, 10, 10, 0, 0, 0);
        managing = false;
        // The clock's zero point normally lies more than a second back, so the first pass asks at
        // once.
        auto asked = std::chrono::steady_clock::time_point{};
        while (!managing && std::chrono::steady_clock::now() < deadline) {
            if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(1)) {
                // Mapping a window that is already mapped does nothing, so it is unmapped first to
                // make the next map a new request.
                XUnmapWindow(watcher, probe);
                XMapWindow(watcher, probe);
                XSync(watcher, False);
                asked = std::chrono::steady_clock::now();
            }
            managing = HasWmState(watcher, probe);
            if (!managing) {
                pollfd fd{ConnectionNumber(watcher), POLLIN, 0};
                poll(&fd, 1, 50);
            }
        }
        XDestroyWindow(watcher, probe);
        XSync(watcher, False);
    }
    XCloseDisplay(watcher);
    return managing;
}

LateWindowManager::LateWindowManager(::Display* connection) : m_connection(connection) {
    const ::Window root = DefaultRootWindow(connection);
    // The server lets one client at a time redirect a window's children, so no other manager may
    // run on this display. The call also replaces the event mask this connection had on the root.
    XSelectInput(connection, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // A selection needs a window as its owner; this one is never mapped.
    m_owner = XCreateSimpleWindow(connection, root, -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(connection, XInternAtom(connection, "WM_S0", False), m_owner, CurrentTime);
    XSync(connection, False);
}

LateWindowManager::~LateWindowManager() {
    XSelectInput(m_connection, DefaultRootWindow(m_connection), 0);
    // The selection loses its owner with this window, so WM_S0 is free again.
    XDestroyWindow(m_connection, m_owner);
    XSync(m_connection, False);
}

void LateWindowManager::Serve() {
    while (XPending(m_connection) > 0) {
        XEvent event;
        XNextEvent(m_connection, &event);
        if (event.type == ConfigureRequest) {
            // All fields are copied, but value_mask names those that apply: a pure move has the
            // mask CWX | CWY (3), and the size is ignored.
            XWindowChanges changes{};
            changes.x = event.xconfigurerequest.x;
            changes.y = event.xconfigurerequest.y;
            changes.width = event.xconfigurerequest.width;
            changes.height = event.xconfigurerequest.height;
            changes.sibling = event.xconfigurerequest.above;
            changes.stack_mode = event.xconfigurerequest.detail;
            XConfigureWindow(m_connection, event.xconfigurerequest.window,
                             static_cast<unsigned>(event.xconfigurerequest.value_mask), &changes);
        } else if (event.type == MapRequest || (event.type == UnmapNotify && event.xunmap.send_event)) {
            // Both kinds share one queue to keep their order. An UnmapNotify from the server
            // itself has send_event unset and is dropped.
            m_queued.push_back(event);
        }
    }
    XFlush(m_connection);
}

void LateWindowManager::GrantMaps() {
    // Takes in what has just arrived, so that it is granted in this round as well.
    Serve();
    for (const XEvent& event : m_queued) {
        if (event.type == MapRequest) {
            // The redirecting client's own map request is carried out directly and does not come
            // back as a MapRequest.
            XMapWindow(m_connection, event.xmaprequest.window);
        } else {
            m_withdrawn.insert(event.xunmap.window);
        }
    }
    m_queued.clear();
    XSync(m_connection, False);
}

// Sees only what Serve has queued and reads nothing itself, so call Serve first; after GrantMaps
// it is false until new requests are read.
bool LateWindowManager::HasMapRequest(::Window window) const {
    for (const XEvent& event : m_queued) {
        if (event.type == MapRequest && event.xmaprequest.window == window) {
            return true;
        }
    }
    return false;
}

bool IsMappedOnScreen(::Display* connection, ::Window window) {
    XWindowAttributes attributes{};
    // The test for 0 comes first, since asking about window 0 would raise an X error. A mapped
    // window under an unmapped parent is not IsViewable.
    return window != 0 && XGetWindowAttributes(connection, window, &attributes) &&
           attributes.map_state == IsViewable;
}

}  // namespace testsupport
