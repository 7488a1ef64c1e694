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

// A frame with an edit on a private Xvfb, the frame holding the X focus and
// the edit the window layer's focus.
class EditX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = testsupport::FindXvfb();
        if (program.empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_TRUE(m_server.Start(program)) << "no Xvfb could be started";
        m_viewer = XOpenDisplay(m_server.Name().c_str());
        ASSERT_NE(m_viewer, nullptr);
        // Mapped before the display opens its connection, which then knows it.
        m_compose = MapComposeKey(m_viewer);
        std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(m_server.Name().c_str());
        ASSERT_TRUE(opened);
        m_x11 = opened.get();
        platform::InstallDisplay(std::move(opened));

        WNDCLASSEXW frameClass{};
        frameClass.cbSize = sizeof frameClass;
        frameClass.lpfnWndProc = FrameProc;
        frameClass.lpszClassName = L"EditX11TestFrame";
        RegisterClassExW(&frameClass);
        m_frame = CreateWindowExW(0, L"EditX11TestFrame", L"edit", WS_POPUP, 100, 100, 300, 80, nullptr,
                                  nullptr, nullptr, nullptr);
        m_edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 280, 28, m_frame, nullptr,
                                 nullptr, nullptr);
        ShowWindow(m_frame, SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return m_x11->IsShownOnScreen(m_frame); }));
        XSetInputFocus(m_viewer, m_x11->NativeWindow(m_frame), RevertToParent, CurrentTime);
        XSync(m_viewer, False);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == m_frame; }));
        SetFocus(m_edit);
    }
    void TearDown() override {
        if (m_frame != nullptr) {
            DestroyWindow(m_frame);
        }
        if (m_viewer != nullptr) {
            XCloseDisplay(m_viewer);
        }
        platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
    }

    testsupport::XvfbServer m_server;
    ::Display* m_viewer = nullptr;  // the keyboard's connection
    platform::X11Display* m_x11 = nullptr;
    HWND m_frame = nullptr;
    HWND m_edit = nullptr;
    KeyCode m_compose = 0;  // a keycode given the compose key
};

TEST_F(EditX11Test, TypedKeysAndAComposeSequenceReachTheEditThroughTheInputContext) {
    const KeyCode compose = m_compose;
    ASSERT_NE(compose, 0);
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_a));
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_b));
    Tap(m_viewer, compose);
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_apostrophe));
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_e));
    XFlush(m_viewer);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(m_edit) == L"ab\u00E9"; }))
        << "the edit holds " << TextOf(m_edit).size() << " characters";
}

// With a German keyboard the keys type what they show there, through the
// window layer's translation of the keys: letters at other places, shifted
// digits, an umlaut and the at sign on AltGr.
TEST_F(EditX11Test, KeysTypeWhatTheyShowInAGermanLayout) {
    if (testsupport::FindSetXkbMap().empty()) {
        GTEST_SKIP() << "setxkbmap is not installed";
    }
    // The keys' places, read while the keyboard is a US one.
    const KeyCode shift = XKeysymToKeycode(m_viewer, XK_Shift_L);
    const KeyCode rightAlt = XKeysymToKeycode(m_viewer, XK_Alt_R);
    const KeyCode y = XKeysymToKeycode(m_viewer, XK_y);
    const KeyCode three = XKeysymToKeycode(m_viewer, XK_3);
    const KeyCode apostrophe = XKeysymToKeycode(m_viewer, XK_apostrophe);
    const KeyCode q = XKeysymToKeycode(m_viewer, XK_q);
    ASSERT_TRUE(m_server.SetKeyboardLayout("de"));
    Tap(m_viewer, y);
    XTestFakeKeyEvent(m_viewer, shift, True, 0);
    Tap(m_viewer, three);
    XTestFakeKeyEvent(m_viewer, shift, False, 0);
    Tap(m_viewer, apostrophe);
    XTestFakeKeyEvent(m_viewer, rightAlt, True, 0);
    Tap(m_viewer, q);
    XTestFakeKeyEvent(m_viewer, rightAlt, False, 0);
    XFlush(m_viewer);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(m_edit) == L"z\u00A7\u00E4@"; }))
        << "the edit holds " << TextOf(m_edit).size() << " characters";
}

// With Num Lock on a keypad key is the keypad digit (VK_NUMPAD1), typed where
// the caret is, not the navigation key printed under it.
TEST_F(EditX11Test, KeypadKeysWithNumLockAreDigits) {
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_a));
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_b));
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_Home));
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_Num_Lock));
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_KP_1));
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_Num_Lock));
    XFlush(m_viewer);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(m_edit) == L"1ab"; }))
        << "the edit holds " << TextOf(m_edit).size() << " characters";
}

// The input method shows its candidates where the text goes: every caret
// move of the focused edit is sent as the input context's spot location,
// the caret's bottom left in the top-level X window.
TEST_F(EditX11Test, InputMethodSpotFollowsTheCaret) {
    // The caret in the frame's coordinates (the X window's origin).
    const auto caretInFrame = [&] {
        POINT caret{};
        GetCaretPos(&caret);
        ClientToScreen(m_edit, &caret);
        return POINT{caret.x - 100, caret.y - 100};
    };
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_a));
    XFlush(m_viewer);
    ASSERT_TRUE(PumpUntil([&] { return TextOf(m_edit) == L"a"; }));
    const POINT first = caretInFrame();
    std::optional<POINT> spot = m_x11->SpotLocation(m_frame);
    ASSERT_TRUE(spot.has_value()) << "the input context was never told where the caret is";
    EXPECT_EQ(spot->x, first.x);
    EXPECT_GT(spot->y, first.y);       // below the caret's top: its bottom
    EXPECT_LE(spot->y, first.y + 28);  // within the edit's line
    EXPECT_GT(first.x, 10);            // after the typed letter

    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_b));
    Tap(m_viewer, XKeysymToKeycode(m_viewer, XK_c));
    XFlush(m_viewer);
    ASSERT_TRUE(PumpUntil([&] { return TextOf(m_edit) == L"abc"; }));
    const POINT later = caretInFrame();
    spot = m_x11->SpotLocation(m_frame);
    ASSERT_TRUE(spot.has_value());
    EXPECT_GT(later.x, first.x);
    EXPECT_EQ(spot->x, later.x);
}

}  // namespace
