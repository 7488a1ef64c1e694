#pragma once
// Desktop programs that the X11 tests play on their private server: a
// system tray that docks icons (XEmbed tray protocol) and a file manager
// that drags files onto a window (XDND source). Both speak on a connection
// of their own, like the programs they stand for.

#include <optional>
#include <string>

// Xlib last: its macros would spoil headers included after this one.
#include <X11/Xlib.h>

namespace testsupport {

// Owns "_NET_SYSTEM_TRAY_S0" with a strip at the given place and docks
// every icon that asks, side by side from its left, each `side` pixels square.
class TestSystemTray {
public:
    TestSystemTray(::Display* connection, int x, int y, int width, int height, int side = 24);
    ~TestSystemTray();

    // Handles what reached the tray; call it while waiting.
    void Serve();
    // Says how it lays its icons out (_NET_SYSTEM_TRAY_ORIENTATION: a row,
    // or a column when `vertical`).
    void SetOrientation(bool vertical);
    // Gives the next icons that dock `width` x `height` pixels instead of
    // the square.
    void SetIconSize(int width, int height);
    // The last icon window docked; 0 until one is.
    ::Window Docked() const { return m_docked; }
    // The screen point at the middle of the docked icon.
    int IconCentreX() const { return m_x + m_side / 2; }
    int IconCentreY() const { return m_y + m_side / 2; }

private:
    ::Display* m_connection;
    ::Window m_window = 0;
    int m_x;
    int m_y;
    int m_side;
    int m_iconWidth;
    int m_iconHeight;
    ::Window m_docked = 0;
};

// A drag source offering "text/uri-list" with the given list.
class TestDragSource {
public:
    TestDragSource(::Display* connection, std::string uriList);
    ~TestDragSource();

    void Enter(::Window target);
    void MoveTo(::Window target, int rootX, int rootY);
    void Drop(::Window target);
    // Handles what reached the source: the target's answers, and its request
    // for the dragged list.
    void Serve();

    // The target's last answer to a move: would it take the drop?
    std::optional<bool> Accepted() const { return m_accepted; }
    // The target's answer to the drop: did it take the files?
    std::optional<bool> Finished() const { return m_finished; }

private:
    void Send(::Window target, const char* type, long l1, long l2, long l3, long l4);

    ::Display* m_connection;
    std::string m_list;
    ::Window m_window = 0;
    std::optional<bool> m_accepted;
    std::optional<bool> m_finished;
};

}  // namespace testsupport
