/*
 * Starts a web engine once per process on a private X server and gives tests pages to load, a
 * bounded wait and a view of the engine's pop-ups. The first start finds and launches the server,
 * sets the environment the engine will read, and only then binds the web-view library. Server,
 * display name and user folders are function-local statics shared by the whole process, while each
 * object owns just its page folder. Two free helpers examine or save rendered pixels.
 */
#include "support/WebEngineX11.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/string/Encoding.h"
#include "platform/webview/WkeLibrary.h"
#include "support/MadeUpImages.h"
#include "support/XvfbServer.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
    return fs::path(LUMORA_PROGRAM_DIR);
}

// The engine's display: it keeps the first one it opened, whatever other
// tests of the process set DISPLAY to later.
std::string& EngineDisplay() {
    static std::string name;
    return name;
}

// The engine's X server: it lives as long as the engine.
XvfbServer& EngineServer() {
    static XvfbServer server;
    return server;
}

// The process's own settings folder, holding the user folders file that
// names the download folder; removed at exit.
class UserFolders {
public:
    // The process id keeps test programs that run at the same time out of each other's folders.
    UserFolders() : m_root(fs::temp_directory_path() / ("lumora-web-user-" + std::to_string(getpid()))) {
        fs::create_directories(m_root / "config");
        fs::create_directories(m_root / "Downloads");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the engine can look for it.
        std::ofstream(m_root / "config" / "user-dirs.dirs")
            << "XDG_DOWNLOAD_DIR=\"" << (m_root / "Downloads").string() << "\"\n";
    }
    ~UserFolders() {
        // With an error code the removal reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    fs::path Config() const { return m_root / "config"; }
    fs::path Downloads() const { return m_root / "Downloads"; }

private:
    fs::path m_root;
};

UserFolders& Folders() {
    static UserFolders folders;
    return folders;
}

}  // namespace

fs::path WebEngineX11::DownloadFolder() {
    return Folders().Downloads();
}

bool WebEngineX11::Start() {
    // The initializer runs on the first call only, and its result is kept. A failed start is
    // therefore not retried: later calls return the same false.
    static const bool started = [] {
        const std::string program = FindXvfb();
        if (program.empty()) {
            return false;
        }
        XvfbServer& server = EngineServer();
        if (!server.Start(program)) {
            return false;
        }
        // The environment has to be complete before the library is bound below, because the engine
        // takes its display and settings from it.
        setenv("DISPLAY", server.Name().c_str(), 1);
        EngineDisplay() = server.Name();
        setenv("LUMORA_WEB_SANDBOX", "0", 1);
        // Downloads land in the process's own folder, never the user's.
        setenv("XDG_CONFIG_HOME", Folders().Config().c_str(), 1);
        // Classic scroll bars, which stay shown: overlay ones fade out a
        // while after the page last scrolled.
        setenv("GTK_OVERLAY_SCROLLING", "0", 1);
        const std::wstring folder = ProgramFolder().wstring() + L"/";
        return platform::WkeLibrary::Instance(CString(folder.c_str())).Ready();
    }();
    return started;
}

bool WebEngineX11::SetKeyboardLayout(const std::string& layout) {
    // Starting first matters: the server has no display to change until then.
    return Start() && EngineServer().SetKeyboardLayout(layout);
}

WebEngineX11::WebEngineX11() : m_pages(ProgramFolder() / "USER" / ("web-test-" + std::to_string(getpid()))) {
    fs::create_directories(m_pages);
}

WebEngineX11::~WebEngineX11() {
    std::error_code error;
    fs::remove_all(m_pages, error);
}

std::wstring WebEngineX11::WritePage(const std::string& name, const std::string& html) const {
    std::ofstream(m_pages / name, std::ios::binary) << html;
    return (m_pages / name).wstring();
}

bool WebEngineX11::WaitFor(const std::function<bool()>& done, const std::function<void()>& step) {
    // The steady clock keeps the limit unaffected by changes to the system time. The limit is
    // looked at only between steps, so a step that blocks is not cut short.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        step();
        std::this_thread::yield();
    }
    return true;
}

std::vector<WebEngineX11::Popup> WebEngineX11::Popups() {
    std::vector<Popup> popups;
    // The name stays empty until the server has started, and opening an empty name would not reach
    // the engine's display.
    if (EngineDisplay().empty()) {
        return popups;
    }
    ::Display* display = XOpenDisplay(EngineDisplay().c_str());
    if (display == nullptr) {
        return popups;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Only direct children of the root are listed, so their x and y are already screen
    // coordinates.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            // GTK's own helper windows are 10x10 at most.
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && attributes.override_redirect && attributes.width > 10 &&
                attributes.height > 10) {
                popups.push_back({attributes.x, attributes.y, attributes.width, attributes.height});
            }
        }
        // Xlib allocated the child list, and the caller has to free it.
        XFree(children);
    }
    XCloseDisplay(display);
    return popups;
}

int CountDarkPixels(const std::vector<std::uint32_t>& pixels, int width, int left, int top, int right,
                    int bottom) {
    int dark = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // Only the low byte is tested: white 0xFFFFFF is not dark, but pure red 0xFF0000 is,
            // as its blue is 0. Rows are stored one after another, so with a width of 400 the
            // pixel (10, 2) is at index 810. Right and bottom are exclusive, and the rectangle
            // must lie inside the picture.
            dark += (pixels[static_cast<std::size_t>(y) * width + x] & 0xff) < 0x60 ? 1 : 0;
        }
    }
    return dark;
}

void WritePng(const std::string& name, const std::vector<std::uint32_t>& pixels, int width, int height) {
    const std::vector<std::uint8_t> png = test::MakePng(width, height, [&](int x, int y) {
        // The picture's top byte is unused, so full alpha is set here to keep the image from
        // coming out transparent.
        return 0xff000000u | pixels[static_cast<std::size_t>(y) * width + x];
    });
    std::ofstream(ProgramFolder().parent_path() / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace testsupport
