// The X11 display backend under a private Xvfb: a window painted with GDI
// shows on the X screen as the headless backend renders it, and a click
// injected with XTest reaches the window procedure of its child button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using testsupport::Pump;
using testsupport::PumpUntil;

// Place and size in screen pixels. The screenshot rectangle and the injected pointer positions are
// computed from these same constants, so they follow the window when it is moved.
constexpr int kWindowLeft = 120;
constexpr int kWindowTop = 90;
constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 160;
// The drag test uses the window points 20,20 to 70,45, which must stay outside this rectangle:
// over the child, the messages would go to ButtonProc and not to g_pictureMouse.
constexpr RECT kButton{150, 110, 220, 140};  // client coordinates of the child

// Counted by ButtonProc and not set back by any test. The click test waits for exactly one press
// and one release, so no earlier test may click the child.
int g_buttonDowns = 0;
int g_buttonUps = 0;

// Left-button and move messages of the picture window, as "down 10,10".
std::vector<std::string> g_pictureMouse;

// Notes the mouse messages and still hands them on to DefWindowProcW; only WM_PAINT is answered
// here. The picture is built from constants alone, so both backends are asked to draw the same
// thing.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        const char* name = message == WM_MOUSEMOVE ? "move " : message == WM_LBUTTONDOWN ? "down " : "up ";
        // The coordinates are signed 16-bit halves of lParam. Without the cast to short, a point 5
        // pixels left of the client area would be noted as 65531 and not as -5.
        g_pictureMouse.push_back(name + std::to_string(static_cast<short>(LOWORD(lParam))) + "," +
                                 std::to_string(static_cast<short>(HIWORD(lParam))));
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        const RECT all{0, 0, kWindowWidth, kWindowHeight};
        const RECT band{10, 10, 110, 60};
        const RECT block{30, 80, 90, 150};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        HBRUSH red = CreateSolidBrush(RGB(200, 30, 40));
        HBRUSH green = CreateSolidBrush(RGB(20, 160, 60));
        // The white fill has to come first because it covers the whole client area, including the
        // places of the band and the block.
        FillRect(dc, &all, white);
        FillRect(dc, &band, red);
        FillRect(dc, &block, green);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 128));
        // The count is in characters: six letters, a space and three digits make 10. The text
        // starts at x 120, right of the band that ends at 110, and the transparent mode leaves the
        // white behind the glyphs.
        TextOutW(dc, 120, 20, L"Lumora 123", 10);
        DeleteObject(white);
        DeleteObject(red);
        DeleteObject(green);
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Counts the two button messages and ends them here with 0. Moves and everything else take the
// default handling, so a click adds exactly one to each counter.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            ++g_buttonDowns;
            return 0;
        case WM_LBUTTONUP:
            ++g_buttonUps;
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            // A window paints in its own client coordinates, so the child's rectangle starts at
            // 0,0 and not at 150,110: it is 70 wide and 30 high.
            const RECT all{0, 0, kButton.right - kButton.left, kButton.bottom - kButton.top};
            HBRUSH blue = CreateSolidBrush(RGB(40, 60, 220));
            FillRect(dc, &all, blue);
            DeleteObject(blue);
            EndPaint(hwnd, &paint);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Window classes belong to the process, and registering a name twice fails, so the static flag
// limits this to the first call however many tests create windows.
void RegisterClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    WNDCLASSEXW picture{};
    picture.cbSize = sizeof picture;
    picture.lpfnWndProc = PictureProc;
    picture.lpszClassName = L"X11TestPicture";
    RegisterClassExW(&picture);
    WNDCLASSEXW button{};
    button.cbSize = sizeof button;
    button.lpfnWndProc = ButtonProc;
    button.lpszClassName = L"X11TestButton";
    RegisterClassExW(&button);
}

// The top-level window is created without WS_VISIBLE, so the child is already in place when
// ShowWindow first shows it, and UpdateWindow paints without waiting for the message loop. The
// child goes when the returned window is destroyed.
HWND CreatePicture(HWND* button) {
    RegisterClasses();
    const HWND hwnd = CreateWindowExW(0, L"X11TestPicture", L"X11 test", WS_POPUP, kWindowLeft, kWindowTop,
                                      kWindowWidth, kWindowHeight, nullptr, nullptr, nullptr, nullptr);
    *button = CreateWindowExW(0, L"X11TestButton", L"", WS_CHILD | WS_VISIBLE, kButton.left, kButton.top,
                              kButton.right - kButton.left, kButton.bottom - kButton.top, hwnd, nullptr, nullptr,
                              nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return hwnd;
}

using testsupport::ChannelDistance;

TEST(X11DisplayX11Test, WindowShowsAsRenderedHeadlessAndTakesInjectedClicks) {
    const std::string program = testsupport::FindXvfb();
    if (program.empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Start(program)) << "no Xvfb could be started";

    // The reference: the same window rendered by the headless backend.
    platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
    HWND button = nullptr;
    HWND hwnd = CreatePicture(&button);
    // Taken before DestroyWindow because it needs the live window. The surface is kept for the
    // comparison after the X11 backend has replaced the headless one.
    const platform::Surface expected = platform::CaptureWindow(hwnd);
    DestroyWindow(hwnd);
    ASSERT_EQ(expected.Width(), kWindowWidth);
    ASSERT_EQ(expected.Height(), kWindowHeight);

    std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(server.Name().c_str());
    ASSERT_TRUE(opened);
    // InstallDisplay takes the ownership, so this plain pointer is kept for the X11-only
    // questions. It must not be used once another display is installed.
    platform::X11Display* x11 = opened.get();
    platform::InstallDisplay(std::move(opened));
    EXPECT_STREQ(platform::CurrentDisplay().Name(), "x11");
    EXPECT_EQ(platform::CurrentDisplay().Screen().width, 1280);
    EXPECT_EQ(platform::CurrentDisplay().Screen().height, 800);

    // The same function with the same constants as for the reference, so a pixel at x,y in one
    // picture belongs to x,y in the other.
    hwnd = CreatePicture(&button);
    ASSERT_NE(x11->NativeWindow(hwnd), 0u);
    ASSERT_TRUE(PumpUntil([&] { return x11->IsShownOnScreen(hwnd); }));

    // A screenshot of the X screen where the window is.
    ::Display* viewer = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(viewer, nullptr);
    // Reads the root window over a connection of its own, so the picture holds what the server
    // shows, the child included, and not what the backend believes it has drawn.
    XImage* shot = XGetImage(viewer, DefaultRootWindow(viewer), kWindowLeft, kWindowTop, kWindowWidth,
                             kWindowHeight, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    int different = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            const auto seen = static_cast<std::uint32_t>(XGetPixel(shot, x, y));
            if (ChannelDistance(seen, expected.Pixel(x, y)) > 8) {
                ++different;
            }
        }
    }
    XDestroyImage(shot);
    // One pixel in a hundred may differ by more than the tolerance of 8: 240 * 160 / 100 = 384 of
    // 38400.
    EXPECT_LE(different, kWindowWidth * kWindowHeight / 100)
        << "pixels differing from the headless rendering";
    // Probes: the red band and the child button.
    EXPECT_EQ(expected.Pixel(50, 30) & 0xFFFFFF, 0xC81E28u);
    // Surface pixels read as 0xRRGGBB: the button's RGB(40, 60, 220) is 28, 3C, DC in hexadecimal.
    // The mask drops the top byte. The point is 155,115 in the window, so this also shows that the
    // child is part of the reference.
    EXPECT_EQ(expected.Pixel(kButton.left + 5, kButton.top + 5) & 0xFFFFFF, 0x283CDCu);

    // A click injected at the button's centre reaches its procedure.
    const int clickX = kWindowLeft + (kButton.left + kButton.right) / 2;
    // XTest takes screen coordinates: 120 + 185 = 305 across and 90 + 125 = 215 down.
    const int clickY = kWindowTop + (kButton.top + kButton.bottom) / 2;
    XTestFakeMotionEvent(viewer, -1, clickX, clickY, 0);
    XTestFakeButtonEvent(viewer, 1, True, 0);
    XTestFakeButtonEvent(viewer, 1, False, 0);
    // Xlib only buffers the three requests. Nothing else is asked on this connection before the
    // wait, so without the flush the click might never leave the process.
    XFlush(viewer);
    EXPECT_TRUE(PumpUntil([] { return g_buttonDowns == 1 && g_buttonUps == 1; }))
        << "downs " << g_buttonDowns << ", ups " << g_buttonUps;
    XCloseDisplay(viewer);

    // Hiding and destroying take the X window away.
    ShowWindow(hwnd, SW_HIDE);
    Pump();
    EXPECT_FALSE(x11->IsShownOnScreen(hwnd));
    DestroyWindow(hwnd);
    EXPECT_EQ(x11->NativeWindow(hwnd), 0u);
    // Puts the headless backend back while the server object is still in scope, so later tests do
    // not find a display of this server installed.
    platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
}

TEST(X11DisplayX11Test, MovesInABurstKeepTheirPlaceBetweenButtonEvents) {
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
    HWND button = nullptr;
    HWND hwnd = CreatePicture(&button);
    ASSERT_TRUE(PumpUntil([&] { return x11->IsShownOnScreen(hwnd); }));
    ::Display* viewer = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(viewer, nullptr);

    // A press, a drag in several moves and a release, all queued before the
    // window thread looks: consecutive moves may merge, but none may jump
    // over a button event.
    Pump();
    // Emptied after the pump, so messages caused by the window's appearance do not get into the
    // comparison.
    g_pictureMouse.clear();
    XTestFakeMotionEvent(viewer, -1, kWindowLeft + 20, kWindowTop + 20, 0);
    XTestFakeButtonEvent(viewer, 1, True, 0);
    XTestFakeMotionEvent(viewer, -1, kWindowLeft + 40, kWindowTop + 30, 0);
    XTestFakeMotionEvent(viewer, -1, kWindowLeft + 60, kWindowTop + 40, 0);
    XTestFakeButtonEvent(viewer, 1, False, 0);
    XTestFakeMotionEvent(viewer, -1, kWindowLeft + 70, kWindowTop + 45, 0);
    // Unlike a flush, this waits until the server has handled all six requests, so the whole burst
    // has been produced before the window thread pumps again.
    XSync(viewer, False);
    // The last move serves as the end mark: events keep their order, so once it is noted the
    // earlier ones have been noted too.
    EXPECT_TRUE(PumpUntil([] { return !g_pictureMouse.empty() && g_pictureMouse.back() == "move 70,45"; }));
    // The middle move merges with the next one when both were read together.
    std::erase(g_pictureMouse, std::string("move 40,30"));
    // The whole list is compared, order included. A move merged across the press would lose "move
    // 20,20", and one merged across the release would lose "move 60,40".
    const std::vector<std::string> expected{"move 20,20", "down 20,20", "move 60,40", "up 60,40", "move 70,45"};
    EXPECT_EQ(g_pictureMouse, expected);
    XCloseDisplay(viewer);
    DestroyWindow(hwnd);
    platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
}

}  // namespace
