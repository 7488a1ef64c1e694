#pragma once
// The web engine for the x11 tests of the web controls: one private Xvfb
// per process (the engine keeps its first display), the engine's sandbox
// off (the test containers run without user namespaces), and the web-view
// library bound from the build's program folder, so that pages below it are
// the program folder's own. Pages are written to a folder of their own
// below the program folder and removed with the object. Downloads go to a
// folder of the process's own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class WebEngineX11 {
public:
    WebEngineX11();
    ~WebEngineX11();
    WebEngineX11(const WebEngineX11&) = delete;
    WebEngineX11& operator=(const WebEngineX11&) = delete;

    // False when Xvfb is missing or the engine did not start.
    static bool Start();

    // The engine's download folder: a folder of this process, named the
    // user's download folder before the engine starts, removed at exit.
    static std::filesystem::path DownloadFolder();

    // Gives the engine's X server another keyboard layout (see
    // XvfbServer::SetKeyboardLayout).
    static bool SetKeyboardLayout(const std::string& layout);

    // Writes a page (UTF-8) below the program folder; its absolute path.
    std::wstring WritePage(const std::string& name, const std::string& html) const;

    // Runs `step` until `done` holds, for up to 20 s.
    static bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step);

    // The engine's own pop-ups (its menus) shown now on its display, as
    // screen rectangles: the pages themselves are offscreen.
    struct Popup {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    static std::vector<Popup> Popups();

private:
    std::filesystem::path m_pages;
};

// Counts dark pixels (blue channel below 0x60) of a 0x00RRGGBB picture in a
// rectangle: text drawn there.
int CountDarkPixels(const std::vector<std::uint32_t>& pixels, int width, int left, int top, int right,
                    int bottom);

// Writes a 0x00RRGGBB picture as <build folder>/<name>.png.
void WritePng(const std::string& name, const std::vector<std::uint32_t>& pixels, int width, int height);

}  // namespace testsupport
