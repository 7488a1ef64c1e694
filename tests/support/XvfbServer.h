#pragma once
// A private Xvfb for the tests of the X11 display backend: started on a free
// display number that the server chooses, stopped when the object goes; and
// the message pumping of those tests.

#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

namespace testsupport {

// The installed Xvfb program; empty when there is none.
std::string FindXvfb();
// The installed setxkbmap program; empty when there is none.
std::string FindSetXkbMap();

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts `program` with one 24-bit screen of the given size and waits
    // (up to 20 s) until it takes connections.
    bool Start(const std::string& program, int width = 1280, int height = 800);
    // ":<number>", for XOpenDisplay.
    const std::string& Name() const { return m_name; }
    // Gives the server's keyboard another XKB layout ("de", "fr", ...) with
    // setxkbmap and waits until it is in force; false when setxkbmap is not
    // installed or fails. Clients hear of it through MappingNotify.
    bool SetKeyboardLayout(const std::string& layout) const;

private:
    pid_t m_pid = 0;
    std::string m_name;
};

// The largest difference of the red, green and blue channels of two
// 0x??RRGGBB pixels.
int ChannelDistance(std::uint32_t a, std::uint32_t b);

// Handles the calling thread's queued messages.
void Pump();
// Handles messages until `done` holds; false after 30 s, a generous bound
// for loaded machines.
bool PumpUntil(const std::function<bool()>& done);

}  // namespace testsupport
