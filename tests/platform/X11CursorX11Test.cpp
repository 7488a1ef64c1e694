// The program's own cursors on the X11 backend under a private Xvfb: a
// cursor made from a picture shows as that picture with its hot spot while
// the pointer is over the window, and a system cursor takes its place again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace {

using testsupport::PumpUntil;

constexpr int kCursorLeft = 100;
constexpr int kCursorTop = 80;

LRESULT CALLBACK CursorWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// What the X server shows as the pointer: size, hot spot and one pixel.
struct ShownCursor {
    unsigned width = 0;
    unsigned height = 0;
    unsigned hotX = 0;
    unsigned hotY = 0;
    std::uint32_t probe = 0;  // the ARGB pixel at (5, 5)
};

ShownCursor Shown(::Display* viewer) {
    ShownCursor shown;
    if (XFixesCursorImage* image = XFixesGetCursorImage(viewer)) {
        shown.width = image->width;
        shown.height = image->height;
        shown.hotX = image->xhot;
        shown.hotY = image->yhot;
        if (image->width > 5 && image->height > 5)
            shown.probe = static_cast<std::uint32_t>(image->pixels[5 * image->width + 5]);
        XFree(image);
    }
    return shown;
}

TEST(X11CursorX11Test, PictureCursorShowsWithItsHotSpotAndGivesWayToASystemCursor) {
    const std::string program = testsupport::FindXvfb();
    if (program.empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Start(program)) << "no Xvfb could be started";
    std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(server.Name().c_str());
    ASSERT_TRUE(opened);
    platform::X11Display* x11 = opened.get();
    platform::InstallDisplay(std::move(opened));

    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = CursorWindowProc;
    kind.lpszClassName = L"X11CursorTest";
    RegisterClassExW(&kind);
    const HWND hwnd = CreateWindowExW(0, L"X11CursorTest", L"cursor", WS_POPUP, kCursorLeft, kCursorTop, 200,
                                      150, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return x11->IsShownOnScreen(hwnd); }));
    ::Display* viewer = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(viewer, nullptr);
    int eventBase = 0;
    int errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(viewer, &eventBase, &errorBase));
    XTestFakeMotionEvent(viewer, -1, kCursorLeft + 50, kCursorTop + 50, 0);
    XFlush(viewer);

    // A 24 x 20 picture, opaque orange, hot spot (3, 4).
    const std::vector<std::uint32_t> pixels(24 * 20, 0xFFE08020u);
    const HCURSOR own = platform::gdi::CreateCursorFromPixels(24, 20, pixels.data(), 3, 4);
    ASSERT_NE(own, nullptr);
    SetCursor(own);
    ShownCursor shown;
    const bool ownShown = PumpUntil([&] {
        shown = Shown(viewer);
        return shown.width == 24 && shown.height == 20;
    });
    EXPECT_TRUE(ownShown) << shown.width << " x " << shown.height;
    EXPECT_EQ(shown.hotX, 3u);
    EXPECT_EQ(shown.hotY, 4u);
    EXPECT_EQ(shown.probe, 0xFFE08020u);

    // A system cursor replaces it; the picture can go.
    SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    EXPECT_TRUE(PumpUntil([&] {
        shown = Shown(viewer);
        return shown.width != 24 || shown.height != 20;
    }));
    EXPECT_NE(shown.probe, 0xFFE08020u);
    EXPECT_TRUE(DestroyCursor(own));
    EXPECT_TRUE(DestroyCursor(LoadCursorW(nullptr, IDC_SIZEALL)));  // shared, kept

    XCloseDisplay(viewer);
    DestroyWindow(hwnd);
    platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
}

}  // namespace
