#pragma once
// Window managers the X11 tests run on their private server: openbox, a
// real EWMH window manager, started with a minimal configuration; and a
// window manager of the test's own that takes map requests only when told,
// the way a busy window manager answers late.

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

// Xlib last: its macros would spoil headers included after this one.
#include <X11/Xlib.h>

namespace testsupport {

// The installed openbox program; empty when there is none.
std::string FindOpenbox();

class OpenboxSession {
public:
    OpenboxSession() = default;
    ~OpenboxSession();
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    // Starts openbox on the display and waits until it manages the screen
    // (owns WM_S0); false when it did not within 20 s.
    bool Start(const std::string& program, const std::string& displayName, const std::string& folder);

private:
    pid_t m_pid = 0;
};

// Redirects the screen's top-level windows as a window manager does, without
// frames. Configure requests are granted at once; map requests wait for
// GrantMaps, which then handles what came in the order it came, as a
// window manager that falls behind does. Synthetic UnmapNotify events
// (ICCCM withdrawal) are recorded and otherwise left alone.
class LateWindowManager {
public:
    explicit LateWindowManager(::Display* connection);
    ~LateWindowManager();

    // Reads what reached the manager; map requests are queued.
    void Serve();
    // Handles the queued map requests and withdrawals in their order.
    void GrantMaps();
    bool HasMapRequest(::Window window) const;
    // Windows whose client told the manager it withdrew them.
    const std::set<::Window>& Withdrawn() const { return m_withdrawn; }

private:
    ::Display* m_connection;
    ::Window m_owner = 0;
    std::vector<XEvent> m_queued;
    std::set<::Window> m_withdrawn;
};

// Whether the server shows the window (map state IsViewable).
bool IsMappedOnScreen(::Display* connection, ::Window window);

}  // namespace testsupport
