// The edit class under a private Xvfb: keys typed with XTest reach an edit
// through the X input context (Xutf8LookupString), a compose sequence of the
// local input method included.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/window/EditControl.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using testsupport::Pump;
using testsupport::PumpUntil;

std::wstring TextOf(HWND edit) {
    wchar_t buffer[64] = {};
    GetWindowTextW(edit, buffer, 64);
    return buffer;
}

// Gives a keycode without symbols the compose key, so that the local input
// method sees compose sequences; 0 when every keycode is taken.
KeyCode MapComposeKey(::Display* display) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
    KeyCode spare = 0;
    for (int code = last; code >= first && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i) {
            empty = empty && map[(code - first) * perCode + i] == NoSymbol;
        }
        if (empty) {
            spare = static_cast<KeyCode>(code);
        }
    }
    XFree(map);
    if (spare != 0) {
        KeySym compose = XK_Multi_key;
        XChangeKeyboardMapping(display, spare, 1, &compose, 1);
        XSync(display, False);
    }
    return spare;
}

void Tap(::Display* display, KeyCode code) {
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(EditX11Test, TypedKeysAndAComposeSequenceReachTheEditThroughTheInputContext) {
    const std::string program = testsupport::FindXvfb();
    if (program.empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Start(program)) << "no Xvfb could be started";
    ::Display* viewer = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(viewer, nullptr);
    const KeyCode compose = MapComposeKey(viewer);
    ASSERT_NE(compose, 0);

    std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(server.Name().c_str());
    ASSERT_TRUE(opened);
    platform::X11Display* x11 = opened.get();
    platform::InstallDisplay(std::move(opened));

    WNDCLASSEXW frameClass{};
    frameClass.cbSize = sizeof frameClass;
    frameClass.lpfnWndProc = FrameProc;
    frameClass.lpszClassName = L"EditX11TestFrame";
    RegisterClassExW(&frameClass);
    HWND frame = CreateWindowExW(0, L"EditX11TestFrame", L"edit", WS_POPUP, 100, 100, 300, 80, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 280, 28, frame, nullptr,
                                nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return x11->IsShownOnScreen(frame); }));
    XSetInputFocus(viewer, x11->NativeWindow(frame), RevertToParent, CurrentTime);
    XSync(viewer, False);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == frame; }));
    SetFocus(edit);

    Tap(viewer, XKeysymToKeycode(viewer, XK_a));
    Tap(viewer, XKeysymToKeycode(viewer, XK_b));
    Tap(viewer, compose);
    Tap(viewer, XKeysymToKeycode(viewer, XK_apostrophe));
    Tap(viewer, XKeysymToKeycode(viewer, XK_e));
    XFlush(viewer);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(edit) == L"ab\u00E9"; }))
        << "the edit holds " << TextOf(edit).size() << " characters";

    DestroyWindow(frame);
    XCloseDisplay(viewer);
    platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
}

// The input method shows its candidates where the text goes: every caret
// move of the focused edit is sent as the input context's spot location,
// the caret's bottom left in the top-level X window.
TEST(EditX11Test, InputMethodSpotFollowsTheCaret) {
    const std::string program = testsupport::FindXvfb();
    if (program.empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Start(program)) << "no Xvfb could be started";
    ::Display* viewer = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(viewer, nullptr);
    std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(server.Name().c_str());
    ASSERT_TRUE(opened);
    platform::X11Display* x11 = opened.get();
    platform::InstallDisplay(std::move(opened));

    WNDCLASSEXW frameClass{};
    frameClass.cbSize = sizeof frameClass;
    frameClass.lpfnWndProc = FrameProc;
    frameClass.lpszClassName = L"EditX11TestSpotFrame";
    RegisterClassExW(&frameClass);
    HWND frame = CreateWindowExW(0, L"EditX11TestSpotFrame", L"edit", WS_POPUP, 100, 100, 300, 80, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE, 10, 20, 280, 28, frame, nullptr,
                                nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return x11->IsShownOnScreen(frame); }));
    XSetInputFocus(viewer, x11->NativeWindow(frame), RevertToParent, CurrentTime);
    XSync(viewer, False);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == frame; }));
    SetFocus(edit);

    // The caret in the frame's coordinates (the X window's origin).
    const auto caretInFrame = [&] {
        POINT caret{};
        GetCaretPos(&caret);
        ClientToScreen(edit, &caret);
        return POINT{caret.x - 100, caret.y - 100};
    };
    Tap(viewer, XKeysymToKeycode(viewer, XK_a));
    XFlush(viewer);
    ASSERT_TRUE(PumpUntil([&] { return TextOf(edit) == L"a"; }));
    const POINT first = caretInFrame();
    std::optional<POINT> spot = x11->SpotLocation(frame);
    ASSERT_TRUE(spot.has_value()) << "the input context was never told where the caret is";
    EXPECT_EQ(spot->x, first.x);
    EXPECT_GT(spot->y, first.y);       // below the caret's top: its bottom
    EXPECT_LE(spot->y, first.y + 28);  // within the edit's line
    EXPECT_GT(first.x, 10);            // after the typed letter

    Tap(viewer, XKeysymToKeycode(viewer, XK_b));
    Tap(viewer, XKeysymToKeycode(viewer, XK_c));
    XFlush(viewer);
    ASSERT_TRUE(PumpUntil([&] { return TextOf(edit) == L"abc"; }));
    const POINT later = caretInFrame();
    spot = x11->SpotLocation(frame);
    ASSERT_TRUE(spot.has_value());
    EXPECT_GT(later.x, first.x);
    EXPECT_EQ(spot->x, later.x);

    DestroyWindow(frame);
    XCloseDisplay(viewer);
    platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
}

}  // namespace
