// Pointer and keyboard input on the headless display: routing, double
// clicks, wheel, leave and hover tracking, cursors, keys and characters,
// focus, activation, capture, non-client hit-testing with moving and sizing,
// and click-through areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/gdi/Rect.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"

using platform::MouseButton;
using testsupport::HeadlessTest;
using testsupport::MessageLog;
using testsupport::MessageRecord;
using testsupport::TestWindow;

namespace {

// Filter for MessageLog::Sequence: only these messages take part in the comparison. WM_KILLFOCUS,
// WM_NCHITTEST and WM_MOUSEMOVE are left out, so tests using this set say nothing about when those
// arrive.
const std::set<UINT> kButtonMessages = {WM_MOUSEACTIVATE, WM_NCACTIVATE,  WM_ACTIVATE,  WM_SETFOCUS,
                                        WM_SETCURSOR,     WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};

class InputUiTest : public HeadlessTest {
protected:
    // WS_VISIBLE shows the window as it is created, which also activates it unless exStyle holds
    // WS_EX_NOACTIVATE. Tests rely on this: the popup created last is the active one. The
    // rectangle is in screen coordinates, and the order of style, exStyle and rect differs from
    // that of CreateWindowExW.
    HWND Popup(TestWindow& window, RECT rect, DWORD exStyle = 0) {
        return window.Create(WS_POPUP | WS_VISIBLE, exStyle, rect);
    }
};

TEST_F(InputUiTest, ClickActivatesAnInactiveWindowThenDeliversThePress) {
    MessageLog log;
    TestWindow a("a", &log);
    TestWindow b("b", &log);
    const HWND first = Popup(a, RECT{0, 0, 100, 100});
    const HWND second = Popup(b, RECT{200, 0, 300, 100});
    ASSERT_EQ(GetActiveWindow(), second);
    // Both windows logged activation messages while being created; they must go, or the exact
    // sequence below would not match.
    log.Clear();

    Display().Click(POINT{30, 40});

    // The pointer reaches the window first, so one WM_SETCURSOR comes before the activation and a
    // second one just ahead of the press. The old window is deactivated before the new one is
    // activated, and the press arrives only after the focus has moved.
    EXPECT_EQ(log.Sequence(kButtonMessages),
              (std::vector<std::string>{"a:WM_SETCURSOR", "a:WM_MOUSEACTIVATE", "b:WM_NCACTIVATE",
                                        "b:WM_ACTIVATE", "a:WM_NCACTIVATE", "a:WM_ACTIVATE", "a:WM_SETFOCUS",
                                        "a:WM_SETCURSOR", "a:WM_LBUTTONDOWN", "a:WM_LBUTTONUP"}));
    EXPECT_EQ(GetActiveWindow(), first);
    // The low word of wParam holds the kind of activation; the high word tells whether the window
    // is minimised, so it is masked off.
    EXPECT_EQ(LOWORD(log.Last("a", WM_ACTIVATE)->wParam), WA_CLICKACTIVE);
    // Window a has its corner at the screen origin and no frame, so the client coordinates in
    // lParam equal the clicked screen point (30, 40).
    const MessageRecord down = *log.Last("a", WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(down.lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(down.lParam), 40);
    EXPECT_EQ(down.wParam & MK_LBUTTON, MK_LBUTTON);
    // The button bits describe the state after the event, so the press carries MK_LBUTTON and the
    // release no longer does.
    EXPECT_EQ(log.Last("a", WM_LBUTTONUP)->wParam & MK_LBUTTON, 0u);
}

// WM_MOUSEACTIVATE's answer settles two separate questions: whether the window becomes active and
// whether it still gets the press. The four answers cover the four combinations.
TEST_F(InputUiTest, MouseActivateAnswersDecideActivationAndTheClick) {
    struct Case {
        LRESULT answer;
        bool activated;
        bool pressDelivered;
    };
    const Case cases[] = {{MA_ACTIVATE, true, true},
                          {MA_ACTIVATEANDEAT, true, false},
                          {MA_NOACTIVATE, false, true},
                          {MA_NOACTIVATEANDEAT, false, false}};
    for (const Case& c : cases) {
        MessageLog log;
        TestWindow target("t", &log);
        TestWindow other("o", &log);
        // An empty optional leaves the message to the window's normal handling, so only the
        // WM_MOUSEACTIVATE answer is replaced.
        target.SetHandler([&c](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_MOUSEACTIVATE) {
                return c.answer;
            }
            return std::nullopt;
        });
        const HWND hwnd = Popup(target, RECT{0, 0, 100, 100});
        // Created second, this window takes the activation, so the target is inactive when
        // clicked. It also lies clear of the target, leaving (50, 50) to the target alone.
        Popup(other, RECT{300, 300, 400, 400});
        Display().Click(POINT{50, 50});
        EXPECT_EQ(GetActiveWindow() == hwnd, c.activated) << c.answer;
        EXPECT_EQ(log.Count("t", WM_LBUTTONDOWN) == 1, c.pressDelivered) << c.answer;
        // The next case puts its target on the same screen area, so this one is taken away first.
        DestroyWindow(hwnd);
    }
}

TEST_F(InputUiTest, NoActivateWindowsAreNeverActivatedByClicksOrShowing) {
    MessageLog log;
    TestWindow active("active", &log);
    TestWindow tool("tool", &log);
    const HWND activeHwnd = Popup(active, RECT{0, 0, 100, 100});
    // WS_VISIBLE is missing on purpose of the check: the window starts hidden, so that ShowWindow
    // is the call that could activate it.
    const HWND toolHwnd = tool.Create(WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, RECT{200, 0, 300, 100});
    ShowWindow(toolHwnd, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), activeHwnd);
    // Nor by SetWindowPos without SWP_NOACTIVATE, showing or moving.
    SetWindowPos(toolHwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    // Without SWP_NOZORDER the null insert-after handle means the top of the z-order, so this call
    // both shows and raises the window, and still may not activate it.
    SetWindowPos(toolHwnd, nullptr, 210, 0, 90, 100, SWP_SHOWWINDOW);
    SetWindowPos(toolHwnd, nullptr, 200, 0, 100, 100, SWP_NOZORDER);
    EXPECT_EQ(GetActiveWindow(), activeHwnd);
    Display().Click(POINT{250, 50});
    EXPECT_EQ(GetActiveWindow(), activeHwnd);
    // Refusing activation does not cost the window its input: the click at (250, 50) falls inside
    // 200 to 300 and is delivered.
    EXPECT_EQ(log.Count("tool", WM_LBUTTONDOWN), 1);
    // Only an explicit request activates it.
    SetActiveWindow(toolHwnd);
    EXPECT_EQ(GetActiveWindow(), toolHwnd);
}

// A second press becomes WM_LBUTTONDBLCLK only when all three conditions hold. Each failing case
// breaks just one of them and expects two plain presses instead.
TEST_F(InputUiTest, DoubleClicksNeedTheClassStyleTheTimeAndTheDistance) {
    struct Case {
        const char* name;
        bool classDoubleClicks;
        std::uint64_t delay;
        int distance;
        std::vector<UINT> presses;
    };
    // The limits are tested from both sides: an offset of 2 pixels still pairs while 3 does not,
    // and a delay of 501 ms is just past the default double-click time of 500 ms.
    const std::vector<Case> cases = {
        {"quick", true, 100, 0, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"slack within 2 px", true, 100, 2, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"too far", true, 100, 3, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"too late", true, 501, 0, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"no class style", false, 100, 0, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
    };
    // A window procedure must be a lambda without captures, so it reaches the current case's
    // vector through this static pointer. The pointer has to be set to a live vector before the
    // plain window gets a press.
    static std::vector<UINT>* presses = nullptr;
    WNDCLASSEXW plain;
    // This class is registered without CS_DBLCLKS, so its windows should see every press as
    // WM_LBUTTONDOWN, however quick the second click is.
    plain.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
            presses->push_back(message);
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    plain.lpszClassName = L"PlainClicks";
    RegisterClassExW(&plain);
    for (const Case& c : cases) {
        std::vector<UINT> seen;
        presses = &seen;
        MessageLog log;
        TestWindow window("w", &log);
        // The two kinds of window record differently: a TestWindow writes to the log, while the
        // PlainClicks window pushes into seen from its own procedure. Both cover the same 100 by
        // 100 area.
        const HWND hwnd = c.classDoubleClicks
                              ? Popup(window, RECT{0, 0, 100, 100})
                              : CreateWindowExW(0, L"PlainClicks", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                                nullptr, nullptr, nullptr, nullptr);
        Display().Click(POINT{50, 50});
        Clock().Advance(c.delay);
        // Only x is shifted, so the distance is measured along one axis: 50 to 52 pairs, 50 to 53
        // does not.
        Display().Click(POINT{50 + c.distance, 50});
        // Copies the presses out of the log for the TestWindow cases. The plain window has already
        // filled seen, and copying for it too would find nothing, as it never writes to the log.
        if (c.classDoubleClicks) {
            for (const auto& record : log.Records()) {
                if (record.message == WM_LBUTTONDOWN || record.message == WM_LBUTTONDBLCLK) {
                    seen.push_back(record.message);
                }
            }
        }
        EXPECT_EQ(seen, c.presses) << c.name;
        DestroyWindow(hwnd);
        // Moves the clock well past the double-click time, so the last click of this case cannot
        // pair with the first click of the next, which lands on the same spot.
        Clock().Advance(1000);
    }
    // A class can be unregistered only when none of its windows exist, so this follows the loop
    // that destroys each one.
    UnregisterClassW(L"PlainClicks", nullptr);
}

// A completed double click uses up the earlier press. The third click therefore has nothing to
// pair with, even though no time has passed and the pointer has not moved.
TEST_F(InputUiTest, ThirdQuickClickStartsAFreshPress) {
    MessageLog log;
    TestWindow window("w", &log);
    Popup(window, RECT{0, 0, 100, 100});
    Display().Click(POINT{10, 10});
    Display().Click(POINT{10, 10});
    Display().Click(POINT{10, 10});
    EXPECT_EQ(log.Sequence({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<std::string>{"w:WM_LBUTTONDOWN", "w:WM_LBUTTONDBLCLK", "w:WM_LBUTTONDOWN"}));
}

TEST_F(InputUiTest, WheelGoesToTheWindowUnderThePointerAndUpToItsParent) {
    MessageLog log;
    TestWindow parent("parent", &log);
    TestWindow child("child", &log);
    const HWND parentHwnd = Popup(parent, RECT{100, 100, 300, 300});
    // Child coordinates count from the parent's client area, so this child covers 110 to 160 on
    // the screen in both directions, and the wheel point (120, 130) lies inside it.
    child.Create(WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 60, 60}, parentHwnd);
    Display().Wheel(POINT{120, 130}, -240);
    const MessageRecord atChild = *log.Last("child", WM_MOUSEWHEEL);
    // The delta is the signed high word of wParam; -240 is two notches of 120 turned towards the
    // user.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(atChild.wParam), -240);
    EXPECT_EQ(GET_X_LPARAM(atChild.lParam), 120);  // screen coordinates
    EXPECT_EQ(GET_Y_LPARAM(atChild.lParam), 130);
    EXPECT_EQ(log.Count("parent", WM_MOUSEWHEEL), 1);  // passed up by the default procedure
}

TEST_F(InputUiTest, LeaveAndHoverTracking) {
    MessageLog log;
    TestWindow window("w", &log);
    // Tracking is asked for again on each WM_MOUSEMOVE, because a request is spent once its hover
    // or leave has been delivered. The counts below depend on moves being the only thing that
    // renews it.
    window.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_MOUSEMOVE) {
            TRACKMOUSEEVENT track;
            track.dwFlags = TME_LEAVE | TME_HOVER;
            track.hwndTrack = hwnd;
            track.dwHoverTime = 1;
            TrackMouseEvent(&track);
        }
        return std::nullopt;
    });
    Popup(window, RECT{0, 0, 100, 100});
    Display().MoveMouse(POINT{50, 50});
    // The move has only started the hover timer; the clock must run past the 1 ms hover time
    // before the message can come.
    EXPECT_EQ(log.Count("w", WM_MOUSEHOVER), 0);
    Display().AdvanceTime(10);
    EXPECT_EQ(log.Count("w", WM_MOUSEHOVER), 1);
    EXPECT_EQ(GET_X_LPARAM(log.Last("w", WM_MOUSEHOVER)->lParam), 50);
    Display().AdvanceTime(10);
    EXPECT_EQ(log.Count("w", WM_MOUSEHOVER), 1);  // once per request
    Display().MoveMouse(POINT{500, 500});
    // The hover above used up only the hover half of the request; the leave half was still pending
    // until the pointer went outside.
    EXPECT_EQ(log.Count("w", WM_MOUSELEAVE), 1);
    Display().MoveMouse(POINT{600, 500});
    // The window gets no WM_MOUSEMOVE while the pointer is outside, so nothing renewed the request
    // and a further move outside brings no second leave.
    EXPECT_EQ(log.Count("w", WM_MOUSELEAVE), 1);

    // Asking while the pointer is elsewhere gives the leave at once.
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window.Handle();
    // The pointer still rests at (600, 500), well outside the window. The leave arrives through
    // the queue, so it is counted only after RunUntilIdle.
    TrackMouseEvent(&track);
    Display().RunUntilIdle();
    EXPECT_EQ(log.Count("w", WM_MOUSELEAVE), 2);
}

TEST_F(InputUiTest, SetCursorAsksParentsFirstThenUsesTheClassCursor) {
    MessageLog log;
    TestWindow parent("parent", &log);
    TestWindow child("child", &log);
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    bool parentTakes = false;
    // Returning TRUE ends the search for a cursor, so the child's class cursor must not replace
    // the hand set here. With parentTakes off, the parent declines and the default handling goes
    // on.
    parent.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_SETCURSOR && parentTakes) {
            SetCursor(hand);
            return TRUE;
        }
        return std::nullopt;
    });
    const HWND parentHwnd = Popup(parent, RECT{0, 0, 200, 200});
    child.Create(WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 100, 100}, parentHwnd);
    Display().MoveMouse(POINT{20, 20});
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    // The child is asked first as the window under the pointer, and its default procedure passes
    // the question up to the parent before using its own class cursor.
    EXPECT_EQ(log.Sequence({WM_SETCURSOR}),
              (std::vector<std::string>{"child:WM_SETCURSOR", "parent:WM_SETCURSOR"}));
    parentTakes = true;
    // Shifting by a single pixel keeps the pointer over the child but brings a new WM_SETCURSOR,
    // so the parent's changed answer can take effect.
    Display().MoveMouse(POINT{21, 20});
    EXPECT_EQ(GetCursor(), hand);
}

TEST_F(InputUiTest, KeysGoToTheFocusWithCharactersAndModifierState) {
    MessageLog log;
    TestWindow window("w", &log);
    SHORT shiftState = 0;
    SHORT controlState = 0;
    // The modifier state is read inside the handler because GetKeyState reports the keyboard as of
    // the message being handled, not as of the later assertions.
    window.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_KEYDOWN) {
            shiftState = GetKeyState(VK_SHIFT);
            controlState = GetKeyState(VK_CONTROL);
        }
        return std::nullopt;
    });
    const HWND hwnd = Popup(window, RECT{0, 0, 100, 100});
    ASSERT_EQ(GetFocus(), hwnd);

    struct Case {
        std::vector<UINT> held;
        UINT key;
        UINT downMessage;
        UINT character;
        UINT charMessage;
    };
    // Ctrl with a letter gives its place in the alphabet, so Ctrl+A is character 1. Alt turns both
    // the key and its character into the SYS variants, while F10 is a system key even without Alt
    // and has no character. A charMessage of 0 marks that last situation.
    const std::vector<Case> cases = {
        {{}, 'A', WM_KEYDOWN, L'a', WM_CHAR},
        {{VK_SHIFT}, 'A', WM_KEYDOWN, L'A', WM_CHAR},
        {{VK_SHIFT}, '1', WM_KEYDOWN, L'!', WM_CHAR},
        {{VK_CONTROL}, 'A', WM_KEYDOWN, 1, WM_CHAR},
        {{VK_MENU}, 'X', WM_SYSKEYDOWN, L'x', WM_SYSCHAR},
        {{}, VK_F10, WM_SYSKEYDOWN, 0, 0},
        {{}, VK_RETURN, WM_KEYDOWN, L'\r', WM_CHAR},
        {{}, VK_OEM_2, WM_KEYDOWN, L'/', WM_CHAR},
    };
    // Held modifiers go down before the key and come up after it, so each case ends with no key
    // pressed and cannot affect the next.
    for (const Case& c : cases) {
        log.Clear();
        for (UINT key : c.held)
            Display().KeyDown(key);
        Display().PressKey(c.key);
        for (UINT key : c.held)
            Display().KeyUp(key);
        // Modifiers log key-down messages of their own. Last picks the most recent one, which is
        // the tested key, as it is pressed after them.
        ASSERT_TRUE(log.Last("w", c.downMessage).has_value()) << c.key;
        EXPECT_EQ(log.Last("w", c.downMessage)->wParam, c.key);
        if (c.charMessage) {
            ASSERT_TRUE(log.Last("w", c.charMessage).has_value()) << c.key;
            EXPECT_EQ(log.Last("w", c.charMessage)->wParam, c.character) << c.key;
        } else {
            EXPECT_EQ(log.Count("w", WM_CHAR) + log.Count("w", WM_SYSCHAR), 0);
        }
    }
    Display().KeyDown(VK_SHIFT);
    Display().KeyDown(VK_CONTROL);
    Display().PressKey('B');
    // The high bit of GetKeyState means the key is down. The latest WM_KEYDOWN was for B, so both
    // variables were sampled with Shift and Ctrl held.
    EXPECT_TRUE(shiftState & 0x8000);
    EXPECT_TRUE(controlState & 0x8000);
    Display().KeyUp(VK_CONTROL);
    Display().KeyUp(VK_SHIFT);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);

    // Caps Lock toggles the letters and reports its toggle bit.
    Display().PressKey(VK_CAPITAL);
    EXPECT_TRUE(GetKeyState(VK_CAPITAL) & 1);
    log.Clear();
    Display().PressKey('Q');
    EXPECT_EQ(log.Last("w", WM_CHAR)->wParam, static_cast<WPARAM>(L'Q'));
    // Caps Lock is a toggle, so it takes a second press to switch it off; releasing the key leaves
    // it on.
    Display().PressKey(VK_CAPITAL);
    EXPECT_FALSE(GetKeyState(VK_CAPITAL) & 1);

    log.Clear();
    Display().TypeText(L"台股");
    // Each of the two characters fits in one UTF-16 unit, so each takes exactly one WM_CHAR.
    EXPECT_EQ(log.Sequence({WM_CHAR}).size(), 2u);
    EXPECT_EQ(log.Last("w", WM_CHAR)->wParam, static_cast<WPARAM>(L'股'));
}

// Without a layout of the display's own (headless) keys give what they show
// on a US keyboard; Ctrl alone makes control characters of the letters only.
TEST_F(InputUiTest, ToUnicodeAnswersWithTheUsKeyboard) {
    struct Case {
        std::vector<int> held;  // held keys; VK_CAPITAL stands for Caps Lock on
        UINT key;
        std::wstring text;
    };
    // Caps Lock acts on letters only and cancels out with Shift. Ctrl gives control characters for
    // letters, so Ctrl+C is 3 while Ctrl+1 is empty, but Ctrl and Alt together bring the plain
    // character back. Keys such as the arrows and Delete give no text at all.
    const std::vector<Case> cases = {
        {{}, 'A', L"a"},
        {{VK_SHIFT}, 'A', L"A"},
        {{VK_CAPITAL}, 'A', L"A"},
        {{VK_SHIFT, VK_CAPITAL}, 'A', L"a"},
        {{VK_CAPITAL}, '3', L"3"},
        {{}, '0', L"0"},
        {{VK_SHIFT}, '2', L"@"},
        {{VK_SHIFT}, '3', L"#"},
        {{VK_SHIFT}, '7', L"&"},
        {{VK_SHIFT}, '0', L")"},
        {{}, VK_OEM_1, L";"},
        {{VK_SHIFT}, VK_OEM_1, L":"},
        {{VK_SHIFT}, VK_OEM_7, L"\""},
        {{}, VK_OEM_PERIOD, L"."},
        {{VK_SHIFT}, VK_OEM_3, L"~"},
        {{}, VK_NUMPAD0 + 5, L"5"},
        {{VK_SHIFT}, VK_DECIMAL, L"."},
        {{}, VK_SPACE, L" "},
        {{}, VK_RETURN, L"\r"},
        {{}, VK_DELETE, L""},
        {{}, VK_LEFT, L""},
        {{}, VK_F5, L""},
        {{VK_CONTROL}, 'C', L"\x03"},
        {{VK_CONTROL}, '1', L""},
        {{VK_CONTROL}, VK_OEM_1, L""},
        {{VK_MENU}, 'X', L"x"},
        {{VK_CONTROL, VK_MENU}, '2', L"2"},
        {{}, 0x5B, L""},  // the Windows key is no left bracket
    };
    for (const Case& c : cases) {
        BYTE state[256] = {};
        for (int key : c.held) {
            // ToUnicode reads two bits of each state byte: 0x80 for a key that is down and 0x01
            // for a toggle that is on. Caps Lock matters as a toggle, not as a held key.
            state[key] = key == VK_CAPITAL ? 0x01 : 0x80;
        }
        wchar_t text[4] = {};
        const int count = ToUnicode(c.key, 0, state, text, 4, 0);
        // ToUnicode may return a negative count for a dead key. Clamping it to 0 keeps it from
        // turning into a huge length when cast to size_t.
        EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(std::max(count, 0))), c.text) << c.key;
    }
    BYTE state[256] = {};
    wchar_t text[1] = {};
    // With no room in the buffer or no key state the answer is 0, not an error or a write.
    EXPECT_EQ(ToUnicode('A', 0, state, text, 0, 0), 0);
    EXPECT_EQ(ToUnicode('A', 0, nullptr, text, 1, 0), 0);
    // The low byte of 0x141 is 0x41, the code of A. A key code above 255 must be refused, not cut
    // down to a byte, or this would return a letter.
    EXPECT_EQ(ToUnicode(0x141, 0, state, text, 1, 0), 0);
    // The same call with a valid key, a state and room for one character succeeds, which shows
    // that the zeros above came from the bad arguments.
    EXPECT_EQ(ToUnicode('A', 0, state, text, 1, 0), 1);
    EXPECT_EQ(text[0], L'a');
}

TEST_F(InputUiTest, AltF4ClosesThroughTheDefaultProcedure) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = Popup(window, RECT{0, 0, 100, 100});
    Display().KeyDown(VK_MENU);
    Display().PressKey(VK_F4);
    Display().KeyUp(VK_MENU);
    // The first WM_SYSKEYDOWN is Alt itself and the second is F4. The default procedure turns the
    // latter into a WM_SYSCOMMAND, that into WM_CLOSE, and the unhandled WM_CLOSE destroys the
    // window.
    EXPECT_EQ(log.Sequence({WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<std::string>{"w:WM_SYSKEYDOWN", "w:WM_SYSKEYDOWN", "w:WM_SYSCOMMAND", "w:WM_CLOSE",
                                        "w:WM_DESTROY"}));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(InputUiTest, FocusMovesWithKillFocusBeforeSetFocus) {
    MessageLog log;
    TestWindow top("top", &log);
    TestWindow a("a", &log);
    TestWindow b("b", &log);
    TestWindow other("other", &log);
    const HWND topHwnd = Popup(top, RECT{0, 0, 200, 200});
    const HWND aHwnd = a.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 50, 50}, topHwnd);
    const HWND bHwnd = b.Create(WS_CHILD | WS_VISIBLE, 0, RECT{60, 0, 110, 50}, topHwnd);
    const HWND otherHwnd = Popup(other, RECT{300, 0, 400, 100});
    // The popup called other was created last and is active, so giving the focus to a child of top
    // has to activate top as well.
    SetFocus(aHwnd);  // in an inactive window: it is activated first
    EXPECT_EQ(GetActiveWindow(), topHwnd);
    log.Clear();
    // SetFocus returns the window that had the focus before, not the one that gets it.
    EXPECT_EQ(SetFocus(bHwnd), aHwnd);
    EXPECT_EQ(log.Sequence({WM_SETFOCUS, WM_KILLFOCUS}),
              (std::vector<std::string>{"a:WM_KILLFOCUS", "b:WM_SETFOCUS"}));
    // Each focus message names the opposite window in wParam: the loser is told who takes the
    // focus, the winner who gave it up.
    EXPECT_EQ(reinterpret_cast<HWND>(log.Last("a", WM_KILLFOCUS)->wParam), bHwnd);
    EXPECT_EQ(reinterpret_cast<HWND>(log.Last("b", WM_SETFOCUS)->wParam), aHwnd);

    // Activating another window takes the focus out of this one.
    log.Clear();
    SetActiveWindow(otherHwnd);
    // Deactivation of the old top-level window is complete before the new one is activated, and
    // only then does the focus move. WM_KILLFOCUS goes to b, the child that held the focus, not to
    // top.
    EXPECT_EQ(log.Sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}),
              (std::vector<std::string>{"top:WM_NCACTIVATE", "top:WM_ACTIVATE", "other:WM_NCACTIVATE",
                                        "other:WM_ACTIVATE", "b:WM_KILLFOCUS", "other:WM_SETFOCUS"}));
    EXPECT_EQ(GetFocus(), otherHwnd);
}

TEST_F(InputUiTest, HidingAChildThatHoldsTheFocusHandsItToTheParent) {
    struct Case {
        const char* name;
        bool focusInGrandchild;  // the focus in a child of the hidden window
    };
    for (const Case& c :
         {Case{"the focus in the hidden window", false}, Case{"the focus below the hidden window", true}}) {
        SCOPED_TRACE(c.name);
        MessageLog log;
        TestWindow top("top", &log);
        TestWindow child("child", &log);
        TestWindow grandchild("grandchild", &log);
        const HWND topHwnd = Popup(top, RECT{0, 0, 200, 200});
        const HWND childHwnd = child.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 100, 100}, topHwnd);
        const HWND grandchildHwnd =
            grandchild.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 50, 50}, childHwnd);
        // In the second case the grandchild keeps its own WS_VISIBLE style, yet it disappears with
        // its parent, so it cannot keep the focus either.
        SetFocus(c.focusInGrandchild ? grandchildHwnd : childHwnd);
        ShowWindow(childHwnd, SW_HIDE);
        // The focus goes to the parent of the window being hidden. From the grandchild it thus
        // skips child, which is hidden too, and lands on top.
        EXPECT_EQ(GetFocus(), topHwnd);
        // Keys follow the focus.
        log.Clear();
        Display().PressKey('A');
        EXPECT_EQ(log.Count("top", WM_KEYDOWN), 1);
    }
}

TEST_F(InputUiTest, WindowRefusingDeactivationKeepsIt) {
    MessageLog log;
    TestWindow stubborn("stubborn", &log);
    TestWindow other("other", &log);
    const HWND otherHwnd = Popup(other, RECT{300, 0, 400, 100});
    // Answering FALSE to WM_NCACTIVATE with a zero wParam refuses the deactivation. The test on
    // wParam matters, as the window's own activation sends the same message with a nonzero value.
    stubborn.SetHandler([](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_NCACTIVATE && !wParam) {
            return FALSE;
        }
        return std::nullopt;
    });
    // Created after the other popup so that it holds the activation; the refusal can only be seen
    // on the active window.
    const HWND stubbornHwnd = Popup(stubborn, RECT{0, 0, 100, 100});
    ASSERT_EQ(GetActiveWindow(), stubbornHwnd);
    // A null result reports that the activation did not take place.
    EXPECT_EQ(SetActiveWindow(otherHwnd), nullptr);
    EXPECT_EQ(GetActiveWindow(), stubbornHwnd);
    EXPECT_EQ(log.Count("stubborn", WM_ACTIVATE), 1);  // only its own activation
}

TEST_F(InputUiTest, CaptureChangesAreDeliveredSynchronouslyInOrder) {
    MessageLog log;
    TestWindow a("a", &log);
    TestWindow b("b", &log);
    const HWND aHwnd = Popup(a, RECT{0, 0, 100, 100});
    const HWND bHwnd = Popup(b, RECT{200, 0, 300, 100});
    // Null because no window held the capture before.
    EXPECT_EQ(SetCapture(aHwnd), nullptr);
    log.Clear();

    // Pointer input follows the capture, in its client coordinates.
    Display().MoveMouse(POINT{250, 50});
    EXPECT_EQ(log.Count("b", WM_MOUSEMOVE), 0);
    // The capturing window begins at the screen origin, so its client x is 250, although it is
    // only 100 wide. Captured coordinates are not clipped to the client area and may lie outside
    // it.
    EXPECT_EQ(GET_X_LPARAM(log.Last("a", WM_MOUSEMOVE)->lParam), 250);

    EXPECT_EQ(SetCapture(bHwnd), aHwnd);
    // Before SetCapture returned, a had been told, naming b.
    ASSERT_EQ(log.Count("a", WM_CAPTURECHANGED), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(log.Last("a", WM_CAPTURECHANGED)->lParam), bHwnd);
    ReleaseCapture();
    EXPECT_EQ(log.Count("b", WM_CAPTURECHANGED), 1);
    // On a plain release no window takes over, so lParam is 0 where it named b in the change
    // above.
    EXPECT_EQ(log.Last("b", WM_CAPTURECHANGED)->lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);

    // A window that goes while holding the capture is told before WM_DESTROY.
    SetCapture(aHwnd);
    log.Clear();
    DestroyWindow(aHwnd);
    EXPECT_EQ(log.Sequence({WM_CAPTURECHANGED, WM_DESTROY}),
              (std::vector<std::string>{"a:WM_CAPTURECHANGED", "a:WM_DESTROY"}));
}

TEST_F(InputUiTest, CaptionDragMovesAndEdgesSizeWithinTheTrackingLimits) {
    MessageLog log;
    TestWindow window("w", &log);
    // Makes a hit-test map for a window without a real frame: a 5-pixel corner at the bottom
    // right, a 5-pixel left edge and a 20-pixel caption strip. The order decides overlaps: the
    // left edge wins over the caption at the top left.
    window.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NCHITTEST) {
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // WM_NCHITTEST carries screen coordinates while the zones are measured in client ones,
            // so the point is converted first.
            ScreenToClient(hwnd, &point);
            RECT client;
            GetClientRect(hwnd, &client);
            if (point.x >= client.right - 5 && point.y >= client.bottom - 5)
                return HTBOTTOMRIGHT;
            if (point.x < 5)
                return HTLEFT;
            if (point.y < 20)
                return HTCAPTION;
            return HTCLIENT;
        }
        if (message == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // Sets only the lower limit, 150 by 120; the other fields keep the values they came
            // with.
            info->ptMinTrackSize = POINT{150, 120};
            return 0;
        }
        return std::nullopt;
    });
    const HWND hwnd = Popup(window, RECT{100, 100, 300, 250}, 0);
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_THICKFRAME));

    Display().MoveMouse(POINT{150, 110});
    // Screen (150, 110) is (50, 10) in the client area: right of the left edge and above 20, hence
    // the caption.
    Display().PressButton(POINT{150, 110});
    EXPECT_EQ(log.Last("w", WM_NCLBUTTONDOWN)->wParam, static_cast<WPARAM>(HTCAPTION));
    Display().MoveMouse(POINT{180, 150});
    Display().ReleaseButton(POINT{180, 150});
    RECT rect;
    GetWindowRect(hwnd, &rect);
    // The pointer went 30 right and 40 down, so the corner moves from (100, 100) to (130, 140) and
    // the size stays 200 by 150.
    EXPECT_EQ(rect.left, 130);
    EXPECT_EQ(rect.top, 140);
    // The move holds the capture while it runs and gives it up before it reports its end.
    EXPECT_EQ(log.Sequence({WM_ENTERSIZEMOVE, WM_CAPTURECHANGED, WM_EXITSIZEMOVE}),
              (std::vector<std::string>{"w:WM_ENTERSIZEMOVE", "w:WM_CAPTURECHANGED", "w:WM_EXITSIZEMOVE"}));
    EXPECT_EQ(log.Count("w", WM_LBUTTONUP), 0);  // the move loop took the release

    // Bottom-right corner: grows with the pointer.
    Display().MoveMouse(POINT{328, 288});
    // The window now spans (130, 140) to (330, 290), so this point is (198, 148) in client
    // coordinates, inside the 5-pixel corner.
    Display().PressButton(POINT{328, 288});
    Display().MoveMouse(POINT{358, 308});
    Display().ReleaseButton(POINT{358, 308});
    GetWindowRect(hwnd, &rect);
    // The drag of 30 by 20 adds to 200 by 150, giving 230 by 170 and moving the right edge to 360.
    EXPECT_EQ(rect.right - rect.left, 230);
    EXPECT_EQ(rect.bottom - rect.top, 170);

    // Left edge: the right edge stays, and the width stops at the minimum.
    Display().MoveMouse(POINT{131, 200});
    Display().PressButton(POINT{131, 200});
    Display().MoveMouse(POINT{231, 200});
    Display().ReleaseButton(POINT{231, 200});
    GetWindowRect(hwnd, &rect);
    // Following the pointer by 100 would leave 130 pixels of width, below the minimum of 150. The
    // left edge therefore stops at 210, and the right edge must not be pushed along.
    EXPECT_EQ(rect.right, 360);
    EXPECT_EQ(rect.right - rect.left, 150);
}

TEST_F(InputUiTest, DefaultHitTestGivesResizeZonesOnAThickFrame) {
    MessageLog log;
    TestWindow window("w", &log);
    // A four-pixel frame around the client area.
    window.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NCCALCSIZE) {
            // On input the first rectangle is the proposed window, on return it is the client
            // area. Shrinking it by 4 on each side leaves 104 to 196 as the client area of the
            // window below.
            InflateRect(&reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0], -4, -4);
            return 0;
        }
        return std::nullopt;
    });
    const HWND hwnd = window.Create(WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 0, RECT{100, 100, 200, 200});
    struct Case {
        POINT point;
        LRESULT hit;
    };
    // Points at 101 and 198 lie in the 4-pixel frame. Where two frame sides meet the answer is a
    // corner, elsewhere the single edge; (250, 150) is outside the window altogether.
    const Case cases[] = {{{150, 150}, HTCLIENT},     {{101, 101}, HTTOPLEFT},     {{198, 101}, HTTOPRIGHT},
                          {{101, 198}, HTBOTTOMLEFT}, {{198, 198}, HTBOTTOMRIGHT}, {{101, 150}, HTLEFT},
                          {{198, 150}, HTRIGHT},      {{150, 101}, HTTOP},         {{150, 198}, HTBOTTOM},
                          {{250, 150}, HTNOWHERE}};
    for (const Case& c : cases) {
        // The message is sent straight to the window, so the answer comes from its default
        // procedure and does not depend on the pointer's position.
        EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.point.x, c.point.y)), c.hit)
            << c.point.x << "," << c.point.y;
    }
    // Without WS_THICKFRAME the frame is only a border.
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(101, 150)), HTBORDER);
    // Over a resize zone, the default cursor is the sizing one.
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_THICKFRAME));
    Display().MoveMouse(POINT{101, 150});
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
}

TEST_F(InputUiTest, ClientPressCanHandTheDragToTheSystem) {
    // A frameless window moves itself: its press posts a caption press.
    MessageLog log;
    TestWindow window("w", &log);
    window.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_LBUTTONDOWN) {
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Client messages carry client coordinates and non-client ones screen coordinates, so
            // the point must be converted before it is passed on.
            ClientToScreen(hwnd, &point);
            // Posting lets the client press finish first; the move loop then starts from the queue
            // as if the caption had been pressed.
            PostMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
            return 0;
        }
        return std::nullopt;
    });
    const HWND hwnd = Popup(window, RECT{0, 0, 100, 100});
    Display().MoveMouse(POINT{50, 50});
    Display().PressButton(POINT{50, 50});
    Display().MoveMouse(POINT{70, 60});
    Display().ReleaseButton(POINT{70, 60});
    RECT rect;
    GetWindowRect(hwnd, &rect);
    // The pointer moved by (20, 10) from press to release, and the window, starting at the origin,
    // follows by the same amount.
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 10);
}

TEST_F(InputUiTest, CaptionDoubleClickMaximisesAndRestores) {
    MessageLog log;
    TestWindow window("w", &log);
    window.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_NCHITTEST)
            return HTCAPTION;
        return std::nullopt;
    });
    // WS_MAXIMIZEBOX is what lets a caption double click maximise the window. As the handler
    // reports the caption everywhere, any point inside will do.
    const HWND hwnd = window.Create(WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX, 0, RECT{100, 100, 300, 200});
    Display().DoubleClick(POINT{150, 150});
    EXPECT_TRUE(IsZoomed(hwnd));
    // The same screen point still hits the window once it is maximised, so the second double click
    // restores it.
    Display().DoubleClick(POINT{150, 150});
    EXPECT_FALSE(IsZoomed(hwnd));
    RECT rect;
    GetWindowRect(hwnd, &rect);
    // Restoring must bring back the rectangle from before the maximising, not just clear the
    // zoomed state.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.right, 300);
}

TEST_F(InputUiTest, TransparentLayeredKeyedAndRegionAreasLetClicksThrough) {
    MessageLog log;
    TestWindow below("below", &log);
    TestWindow above("above", &log);
    // Clicks must not raise the lower window over the upper one.
    Popup(below, RECT{0, 0, 200, 200}, WS_EX_NOACTIVATE);
    above.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            platform::Surface* surface = platform::GetWindowSurface(hwnd);
            // The whole surface gets the key colour first and the left half is then painted over,
            // so only x from 100 to 200 stays keyed.
            surface->FillColor(RECT{0, 0, 200, 200}, RGB(255, 0, 255));  // the colour key
            surface->FillColor(RECT{0, 0, 100, 200}, RGB(0, 128, 0));
            EndPaint(hwnd, &paint);
            return 0;
        }
        return std::nullopt;
    });
    const HWND aboveHwnd = Popup(above, RECT{0, 0, 200, 200}, WS_EX_LAYERED);
    // With LWA_COLORKEY alone the alpha argument of 255 is ignored; only pixels of exactly this
    // colour are left out.
    SetLayeredWindowAttributes(aboveHwnd, RGB(255, 0, 255), 255, LWA_COLORKEY);
    // Hit-testing of a keyed window looks at its painted pixels, so WM_PAINT must have run before
    // the first click.
    Display().RunUntilIdle();

    struct Case {
        const char* name;
        POINT point;
        const char* receiver;
    };
    const Case keyed[] = {{"painted half", POINT{50, 50}, "above"}, {"keyed half", POINT{150, 50}, "below"}};
    for (const Case& c : keyed) {
        log.Clear();
        Display().Click(c.point);
        EXPECT_EQ(log.Count(c.receiver, WM_LBUTTONDOWN), 1) << c.name;
        // The sum makes sure that the press went to one window only, not to both.
        EXPECT_EQ(log.Count("above", WM_LBUTTONDOWN) + log.Count("below", WM_LBUTTONDOWN), 1) << c.name;
    }

    // The whole window lets clicks through with WS_EX_TRANSPARENT.
    SetWindowLongW(aboveHwnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_LAYERED | WS_EX_TRANSPARENT));
    log.Clear();
    // This point lies on the painted half, where the upper window took the press before; only the
    // changed extended style sends it through now.
    Display().Click(POINT{50, 50});
    EXPECT_EQ(log.Count("below", WM_LBUTTONDOWN), 1);
    EXPECT_EQ(log.Count("above", WM_LBUTTONDOWN), 0);

    // A region leaves out what it does not cover.
    SetWindowLongW(aboveHwnd, GWL_EXSTYLE, 0);
    // The extended styles were cleared just before, so neither the colour key nor
    // WS_EX_TRANSPARENT plays a part. (20, 20) is inside the 50 by 50 region and (120, 120) is
    // outside it.
    platform::SetWindowRegionRects(aboveHwnd, {RECT{0, 0, 50, 50}}, true);
    log.Clear();
    Display().Click(POINT{20, 20});
    Display().Click(POINT{120, 120});
    EXPECT_EQ(log.Count("above", WM_LBUTTONDOWN), 1);
    EXPECT_EQ(log.Count("below", WM_LBUTTONDOWN), 1);
}

TEST_F(InputUiTest, FullyTransparentPixelsOfALayeredPictureLetClicksThrough) {
    MessageLog log;
    TestWindow below("below", &log);
    TestWindow picture("picture", &log);
    TestWindow source("source", &log);
    Popup(below, RECT{0, 0, 200, 200}, WS_EX_NOACTIVATE);
    // The picture comes from another window's DC: left half opaque, right half transparent.
    const HWND sourceHwnd = source.Create(WS_POPUP, 0, RECT{0, 0, 100, 100});
    // The source window is never shown; its surface serves only as the place from which the
    // picture is copied.
    platform::Surface* pixels = platform::GetWindowSurface(sourceHwnd);
    pixels->Fill(RECT{0, 0, 50, 100}, platform::PremultipliedPixel(255, 0, 0, 255));
    // A pixel value of 0 has zero alpha, and with premultiplied colour its other channels must be
    // zero as well.
    pixels->Fill(RECT{50, 0, 100, 100}, 0);
    const HWND pictureHwnd = picture.Create(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, RECT{0, 0, 100, 100});
    HDC sourceDC = GetWindowDC(sourceHwnd);
    POINT origin{0, 0};
    SIZE size{100, 100};
    // AC_SRC_ALPHA takes the alpha from each pixel, and the constant alpha of 255 leaves it
    // unchanged.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The first use of origin is the window's place on the screen, the second the starting point
    // in the source DC. The picture has to be in place before the clicks, as its pixels decide who
    // receives them.
    ASSERT_TRUE(
        UpdateLayeredWindow(pictureHwnd, nullptr, &origin, &size, sourceDC, &origin, 0, &blend, ULW_ALPHA));
    ReleaseDC(sourceHwnd, sourceDC);

    // Both clicks fall within the picture window's bounds, but x of 20 is in the opaque half and
    // 80 in the transparent one, so the second goes to the window below.
    Display().Click(POINT{20, 20});
    Display().Click(POINT{80, 20});
    EXPECT_EQ(log.Count("picture", WM_LBUTTONDOWN), 1);
    EXPECT_EQ(log.Count("below", WM_LBUTTONDOWN), 1);
}

TEST_F(InputUiTest, HitTestTransparentAndDisabledChildrenLeaveThePointToTheParent) {
    MessageLog log;
    TestWindow parent("parent", &log);
    TestWindow see("see-through", &log);
    TestWindow off("disabled", &log);
    // HTTRANSPARENT makes the search for a receiver go on beneath this child, here to its parent.
    see.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_NCHITTEST)
            return HTTRANSPARENT;
        return std::nullopt;
    });
    const HWND parentHwnd = Popup(parent, RECT{0, 0, 200, 200});
    see.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 50, 50}, parentHwnd);
    // A disabled child is passed over in the hit test without being asked, so the parent gets the
    // point instead.
    off.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, RECT{100, 100, 150, 150}, parentHwnd);
    Display().Click(POINT{10, 10});
    Display().Click(POINT{120, 120});
    // Counts both kinds of press, so the result does not depend on whether the second click is
    // taken as part of a double click.
    EXPECT_EQ(log.Count("parent", WM_LBUTTONDOWN) + log.Count("parent", WM_LBUTTONDBLCLK), 2);
    EXPECT_EQ(log.Count("see-through", WM_LBUTTONDOWN), 0);
    EXPECT_EQ(log.Count("disabled", WM_LBUTTONDOWN), 0);
}

TEST_F(InputUiTest, ClickOnADisabledOwnerBringsItsPopupForward) {
    MessageLog log;
    TestWindow owner("owner", &log);
    TestWindow popup("popup", &log);
    TestWindow other("other", &log);
    const HWND ownerHwnd = Popup(owner, RECT{0, 0, 300, 300});
    // For a WS_POPUP window the handle given as parent becomes its owner: the popup is placed by
    // screen coordinates and is not clipped to the owner.
    const HWND popupHwnd = popup.Create(WS_POPUP | WS_VISIBLE, 0, RECT{400, 0, 500, 100}, ownerHwnd);
    const HWND otherHwnd = Popup(other, RECT{600, 0, 700, 100});
    EnableWindow(ownerHwnd, FALSE);
    ASSERT_EQ(GetActiveWindow(), otherHwnd);
    // Activating the popup once and then the other window makes it the owner's last active popup
    // while it is no longer active itself. The click thus has a change to show.
    SetActiveWindow(popupHwnd);
    SetActiveWindow(otherHwnd);
    Display().Click(POINT{50, 50});
    EXPECT_EQ(log.Count("owner", WM_LBUTTONDOWN), 0);
    // A click on the disabled owner cannot activate it, so the activation goes to the enabled
    // popup that stands for it, as with a dialog over its main window.
    EXPECT_EQ(GetActiveWindow(), popupHwnd);
}

TEST_F(InputUiTest, CursorPositionAndCaret) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = Popup(window, RECT{0, 0, 100, 100});
    SetCursorPos(30, 40);
    // The move caused by SetCursorPos reaches the window through the queue, so the queue is run
    // before WM_MOUSEMOVE is counted.
    Display().RunUntilIdle();
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 30);
    EXPECT_EQ(cursor.y, 40);
    EXPECT_EQ(log.Count("w", WM_MOUSEMOVE), 1);

    ASSERT_TRUE(CreateCaret(hwnd, nullptr, 2, 14));
    // A new caret starts hidden and needs a ShowCaret before it can be seen.
    EXPECT_FALSE(platform::GetCaretInfo().visible);
    ShowCaret(hwnd);
    SetCaretPos(12, 3);
    // This is a snapshot: later changes do not show in it, so the checks after HideCaret and
    // DestroyWindow ask again.
    platform::CaretInfo caret = platform::GetCaretInfo();
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.window, hwnd);
    EXPECT_EQ(caret.position.x, 12);
    EXPECT_EQ(caret.size.cy, 14);
    HideCaret(hwnd);
    EXPECT_FALSE(platform::GetCaretInfo().visible);
    DestroyWindow(hwnd);
    // The caret belongs to its window and goes with it, leaving no stale handle behind.
    EXPECT_EQ(platform::GetCaretInfo().window, nullptr);
}

}  // namespace
