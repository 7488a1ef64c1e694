// Our top-level windows under a window manager: openbox (one per suite, on
// the suite's private Xvfb) and a window manager of the test's own that
// takes map requests late. What the window layer asks for is what the X
// server shows: hidden windows stay unmapped, titles, maximised and
// minimised states, stacking and activation go through the manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/string/Encoding.h"
#include "platform/window/Input.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/ScratchFolder.h"
#include "support/X11DesktopTest.h"
#include "support/OpenboxDesktopTest.h"
#include "support/X11WindowManagers.h"
#include "support/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using testsupport::IsMappedOnScreen;
using testsupport::Pump;
using testsupport::PumpUntil;

// What the windows' procedure saw, in order ("activate 0", "activateapp 1", "killfocus").
std::vector<std::string> g_seen;

// Notes the activation and focus messages in g_seen, then still passes them to DefWindowProcW,
// since those cases break out of the switch. WM_PAINT alone is answered here and returns 0.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            // Only the low word of wParam holds the activation state; the high word carries the
            // minimised flag and would spoil the text. A loss of activation therefore reads
            // "activate 0", while a gain reads 1 or 2.
            g_seen.push_back("activate " + std::to_string(LOWORD(wParam)));
            break;
        case WM_ACTIVATEAPP:
            g_seen.push_back("activateapp " + std::to_string(wParam ? 1 : 0));
            break;
        case WM_KILLFOCUS:
            g_seen.push_back("killfocus");
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            RECT all{};
            GetClientRect(hwnd, &all);
            HBRUSH brush = CreateSolidBrush(RGB(40, 90, 160));
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &paint);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Creates a hidden window: the default style lacks WS_VISIBLE, so a test decides itself when the
// first show happens. The rect gives edges, which are turned into a place and a size: {100, 100,
// 300, 260} becomes 200 by 160 at 100,100. The caller has to destroy the window.
HWND MakeWindow(const wchar_t* title, RECT rect, HWND owner = nullptr, DWORD style = WS_POPUP | WS_CAPTION) {
    static bool registered = false;
    // The class name may be registered only once per process, while this function runs several
    // times in every suite, hence the static flag.
    if (!registered) {
        registered = true;
        WNDCLASSEXW plain{};
        plain.cbSize = sizeof plain;
        plain.lpfnWndProc = PlainProc;
        plain.lpszClassName = L"X11WmTestWindow";
        RegisterClassExW(&plain);
    }
    return CreateWindowExW(0, L"X11WmTestWindow", title, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, owner, nullptr, nullptr, nullptr);
}

// Returns the atoms the server holds in the window's _NET_WM_STATE. A missing property, one of
// another type or a failed request all give an empty list, so callers read "no state" in each of
// these cases.
std::vector<Atom> NetStates(::Display* peer, ::Window window) {
    std::vector<Atom> states;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // XGetWindowProperty also returns Success for a property that does not exist, with format 0,
    // so the format has to be checked as well. The length 64 counts 32-bit units, which limits the
    // result to 64 atoms.
    if (XGetWindowProperty(peer, window, XInternAtom(peer, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands out format 32 data as an array of long, even where long has 64 bits. Atom has
        // the same width; reading the data as 32-bit integers would split each entry in two there.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        states.assign(atoms, atoms + count);
    }
    if (data) {
        XFree(data);
    }
    return states;
}

// Asks the server anew on each call and keeps nothing, so it can serve as a condition that
// PumpUntil tries again and again.
bool HasState(::Display* peer, ::Window window, const char* name) {
    const std::vector<Atom> states = NetStates(peer, window);
    return std::find(states.begin(), states.end(), XInternAtom(peer, name, False)) != states.end();
}

// Returns the first field of WM_STATE, the property in which a window manager records what it made
// of a window. Without the property the result is 0, which is also the value of WithdrawnState, so
// the two cannot be told apart here.
long WmStateOf(::Display* peer, ::Window window) {
    const Atom wmState = XInternAtom(peer, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long state = 0;
    // WM_STATE is both the name and the type of the property. If the type differs, the server
    // returns no items, and the count check keeps the state at 0.
    if (XGetWindowProperty(peer, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) ==
            Success &&
        data && count >= 1) {
        state = reinterpret_cast<const long*>(data)[0];
    }
    if (data) {
        XFree(data);
    }
    return state;
}

// The child of the root that holds the window (its frame, or itself).
::Window TopOf(::Display* peer, ::Window window) {
    // Climbs parent by parent until the next one up is the root. For a window that the manager put
    // into a frame the path is window, frame, root, and the frame is returned; an unframed window
    // returns itself. A window that no longer exists yields 0.
    for (;;) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(peer, window, &root, &parent, &children, &count)) {
            return 0;
        }
        // The child list is not used, but XQueryTree allocates one in each round, so it is freed
        // before climbing on.
        if (children) {
            XFree(children);
        }
        if (parent == root) {
            return window;
        }
        window = parent;
    }
}

// Whether `upper` is stacked above `lower` among the root's children.
bool IsAbove(::Display* peer, ::Window upper, ::Window lower) {
    // Stacking order exists only between siblings. Two managed windows sit in different frames, so
    // their ancestors directly below the root are compared instead of the windows themselves.
    const ::Window a = TopOf(peer, upper);
    const ::Window b = TopOf(peer, lower);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(peer, DefaultRootWindow(peer), &root, &parent, &children, &count);
    int ia = -1;
    int ib = -1;
    // XQueryTree lists children from bottom to top, so a higher index means further up. With
    // children {F1, F2, F3}, a = F3 and b = F1, ia is 2 and ib is 0, and the answer is true. A
    // window that is not found keeps -1, which makes the answer false whichever way round the
    // question is put.
    for (unsigned i = 0; i < count; ++i) {
        ia = children[i] == a ? static_cast<int>(i) : ia;
        ib = children[i] == b ? static_cast<int>(i) : ib;
    }
    if (children) {
        XFree(children);
    }
    return ia >= 0 && ib >= 0 && ia > ib;  // bottom first
}

// Returns the edges of the window's own area in root coordinates, without the manager's frame. The
// position in the attributes is relative to the parent, which is the frame once the window is
// managed, so the window's origin is translated to the root instead.
RECT XGeometry(::Display* peer, ::Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(peer, window, &attributes);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(peer, window, DefaultRootWindow(peer), 0, 0, &x, &y, &child);
    return RECT{x, y, x + attributes.width, y + attributes.height};
}

// Asks the manager to change two states in one message, as a pager would: action 1 adds them, 0
// removes them. Taking both atoms together lets a window be maximised in both directions in a
// single step.
void SendNetState(::Display* peer, ::Window window, long action, const char* first, const char* second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(peer, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = action;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(peer, first, False));
    event.xclient.data.l[2] = static_cast<long>(XInternAtom(peer, second, False));
    // In the EWMH message this field names the source of the request; 2 stands for a pager or
    // another direct user action, as opposed to an ordinary application.
    event.xclient.data.l[3] = 2;
    // The message goes to the root with the substructure masks, because that is where a window
    // manager listens. Sent to the window itself, it would not reach the manager.
    XSendEvent(peer, DefaultRootWindow(peer), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(peer);
}

// One Xvfb with openbox for the whole suite (a window manager's start costs).
class X11OpenboxTest : public testsupport::OpenboxDesktopTest {
protected:
    // g_seen is global and outlives each test, so messages left by the windows of an earlier test
    // are dropped here.
    void SetUp() override {
        OpenboxDesktopTest::SetUp();
        if (DesktopReady()) {
            g_seen.clear();
        }
    }
    // Destroys the windows in the order they were made, before the base class takes its part down.
    // The IsWindow check matters for owned windows: destroying an owner also destroys its dialog,
    // whose handle still follows in the list.
    void TearDown() override {
        for (HWND hwnd : m_made) {
            if (IsWindow(hwnd)) {
                DestroyWindow(hwnd);
            }
        }
        Pump();
        OpenboxDesktopTest::TearDown();
    }
    // Windows made here are destroyed by TearDown, also when an ASSERT ends the test early.
    HWND Make(const wchar_t* title, RECT rect, HWND owner = nullptr) {
        const HWND hwnd = MakeWindow(title, rect, owner);
        m_made.push_back(hwnd);
        return hwnd;
    }
    ::Window Native(HWND hwnd) const { return m_x11->NativeWindow(hwnd); }
    // Joins two views: the window layer says the window is shown, and WM_STATE says the manager
    // has taken it over. Waiting for the first alone could let a test go on before openbox has
    // handled the map request.
    bool ShownAndManaged(HWND hwnd) {
        return m_x11->IsShownOnScreen(hwnd) && WmStateOf(m_peer, Native(hwnd)) == NormalState;
    }

    std::vector<HWND> m_made;
};

// The marker is shown after the prepared window, with no Pump between show and hide. Had a map
// request gone out for the prepared window, it would have come before the marker's, so once the
// marker is managed the absence of a mapping means something.
TEST_F(X11OpenboxTest, AWindowShownAndHiddenWithinOneTurnIsNeverMapped) {
    const HWND prepared = Make(L"prepared", RECT{100, 100, 300, 260});
    const HWND marker = Make(L"marker", RECT{400, 100, 600, 260});
    ShowWindow(prepared, SW_SHOW);
    ShowWindow(marker, SW_SHOW);
    ShowWindow(prepared, SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] { return ShownAndManaged(marker); }));
    XSync(m_peer, False);
    EXPECT_FALSE(IsMappedOnScreen(m_peer, Native(prepared)));
    EXPECT_NE(WmStateOf(m_peer, Native(prepared)), NormalState);
}

TEST_F(X11OpenboxTest, AWindowHiddenBeforeTheManagerHandledItsMapEndsUnmapped) {
    const HWND hwnd = Make(L"hidden soon", RECT{100, 100, 300, 260});
    const HWND marker = Make(L"marker", RECT{400, 100, 600, 260});
    ShowWindow(hwnd, SW_SHOW);
    Pump();  // the map request is out
    ShowWindow(hwnd, SW_HIDE);
    // The marker is shown only after the hide, so that the wait below spans the time in which the
    // manager works through the requests for the first window. The unmapping itself is waited for
    // separately.
    ShowWindow(marker, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return ShownAndManaged(marker); }));
    ASSERT_TRUE(PumpUntil([&] { return !IsMappedOnScreen(m_peer, Native(hwnd)); }));
    // A later turn does not bring it back.
    ShowWindow(marker, SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] { return !IsMappedOnScreen(m_peer, Native(marker)); }));
    EXPECT_FALSE(IsMappedOnScreen(m_peer, Native(hwnd)));
}

TEST_F(X11OpenboxTest, EachWindowKeepsTheSizeAndPlaceItAskedFor) {
    const HWND hwnd = Make(L"sized", RECT{100, 100, 164, 164});
    ShowWindow(hwnd, SW_SHOW);
    // Resized twice in quick succession, as a dialog's layout does after its creation.
    SetWindowPos(hwnd, nullptr, 200, 150, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    // Place and size 240, 180, 420, 236 give the edges 240 + 420 = 660 and 180 + 236 = 416, which
    // is the rect wanted below. The first call would have ended at 500 and 350.
    SetWindowPos(hwnd, nullptr, 240, 180, 420, 236, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return ShownAndManaged(hwnd); }));
    const RECT wanted{240, 180, 660, 416};
    ASSERT_TRUE(PumpUntil([&] {
        const RECT now = XGeometry(m_peer, Native(hwnd));
        return now.left == wanted.left && now.top == wanted.top && now.right == wanted.right &&
               now.bottom == wanted.bottom;
    }));
    // The window manager's answers do not drag the window layer back.
    for (int i = 0; i < 20; ++i) {
        // The server already has the final geometry here. These further turns give late configure
        // events, such as an answer to the first resize, time to arrive; if the window layer took
        // one over, GetWindowRect would show the older values.
        Pump();
        XSync(m_peer, False);
    }
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, wanted.left);
    EXPECT_EQ(rect.top, wanted.top);
    EXPECT_EQ(rect.right, wanted.right);
    EXPECT_EQ(rect.bottom, wanted.bottom);
}

TEST_F(X11OpenboxTest, TitlesReachTheWindowManagerAsUtf8AndTypedIccText) {
    struct Case {
        const wchar_t* title;
        const char* wmNameType;
    };
    // WM_NAME is typed by content: text that fits Latin-1, including the accented letter, goes out
    // as STRING, while the Chinese title needs COMPOUND_TEXT. _NET_WM_NAME is UTF-8 in all three
    // cases.
    const Case cases[] = {{L"Lumora", "STRING"}, {L"Caf\u00e9 quotes", "STRING"}, {L"\u901a\u77e5", "COMPOUND_TEXT"}};
    const HWND hwnd = Make(L"DUI", RECT{100, 100, 300, 260});
    ShowWindow(hwnd, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return ShownAndManaged(hwnd); }));
    for (const Case& c : cases) {
        SetWindowTextW(hwnd, c.title);
        const std::string utf8 = platform::ToUtf8(c.title);
        const Atom netName = XInternAtom(m_peer, "_NET_WM_NAME", False);
        std::string read;
        // The previous title stays in the property until the new one arrives, so the loop waits
        // for equality and not merely for some text. The last value read is kept outside the
        // lambda for the failure message.
        ASSERT_TRUE(PumpUntil([&] {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(m_peer, Native(hwnd), netName, 0, 1024, False, AnyPropertyType, &type, &format,
                               &count, &after, &data);
            read = data ? std::string(reinterpret_cast<char*>(data), count) : std::string();
            if (data) {
                XFree(data);
            }
            return read == utf8;
        })) << read;
        // WM_NAME is read once, without waiting. The check relies on it being in place by the time
        // _NET_WM_NAME shows the new title.
        XTextProperty name{};
        ASSERT_TRUE(XGetWMName(m_peer, Native(hwnd), &name));
        char* typeName = XGetAtomName(m_peer, name.encoding);
        EXPECT_STREQ(typeName, c.wmNameType) << utf8;
        XFree(typeName);
        char** list = nullptr;
        int count = 0;
        // Errors are negative, while a positive result counts characters that could not be
        // converted, so anything from Success upwards leaves a usable list. A replaced character
        // would still be caught by the text comparison below.
        ASSERT_GE(Xutf8TextPropertyToTextList(m_peer, &name, &list, &count), Success);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(std::string(list[0]), utf8);
        XFreeStringList(list);
        XFree(name.value);
    }
}

TEST_F(X11OpenboxTest, MaximiseRestoreAndMinimiseRoundTripsThroughTheManager) {
    const HWND hwnd = Make(L"main", RECT{150, 120, 650, 470});
    ShowWindow(hwnd, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return ShownAndManaged(hwnd); }));
    const ::Window xid = Native(hwnd);

    ShowWindow(hwnd, SW_MAXIMIZE);
    // Maximised means both directions; either state alone is a window stretched one way only.
    ASSERT_TRUE(PumpUntil([&] {
        return HasState(m_peer, xid, "_NET_WM_STATE_MAXIMIZED_VERT") &&
               HasState(m_peer, xid, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }));
    ShowWindow(hwnd, SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !HasState(m_peer, xid, "_NET_WM_STATE_MAXIMIZED_VERT"); }));

    ShowWindow(hwnd, SW_MINIMIZE);
    // WM_STATE is written by the manager, so IconicState shows that openbox carried out the
    // minimising, not just that the window layer asked for it.
    ASSERT_TRUE(PumpUntil([&] { return WmStateOf(m_peer, xid) == IconicState; }));
    ShowWindow(hwnd, SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return ShownAndManaged(hwnd); }));
    // Back at the size and place it had before it was minimised.
    ASSERT_TRUE(PumpUntil([&] {
        // The manager may restore the window first and settle its geometry in a later event, so
        // the original edges are waited for. The text after the wait is built only on failure and
        // shows the server's view next to the window layer's.
        const RECT now = XGeometry(m_peer, xid);
        return now.left == 150 && now.top == 120 && now.right == 650 && now.bottom == 470;
    })) << [&] {
        const RECT n = XGeometry(m_peer, xid);
        RECT r{};
        GetWindowRect(hwnd, &r);
        return "on the server " + std::to_string(n.left) + "," + std::to_string(n.top) + "," + std::to_string(n.right) + "," +
               std::to_string(n.bottom) + ", in the window layer " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    }();
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // 650 - 150 = 500 and 470 - 120 = 350: the window layer must report the original size, not the
    // maximised one.
    EXPECT_EQ(rect.right - rect.left, 500);
    EXPECT_EQ(rect.bottom - rect.top, 350);

    // Maximised and restored by the window manager (a pager, a key binding).
    SendNetState(m_peer, xid, 1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    // No ShowWindow call is involved this time. IsZoomed can only change if the window layer takes
    // over the state that the manager set on the server.
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) != FALSE; }));
    SendNetState(m_peer, xid, 0, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) == FALSE; }));
}

TEST_F(X11OpenboxTest, AnOwnedDialogStaysAboveItsOwnerAndZOrderRequestsReachTheStacking) {
    const HWND owner = Make(L"owner", RECT{100, 100, 600, 500});
    const HWND dialog = Make(L"dialog", RECT{200, 200, 400, 350}, owner);
    const HWND other = Make(L"other", RECT{300, 150, 700, 450});
    ShowWindow(owner, SW_SHOW);
    ShowWindow(dialog, SW_SHOW);
    ShowWindow(other, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return ShownAndManaged(owner) && ShownAndManaged(dialog) && ShownAndManaged(other); }));

    // Raised without activation, so this step tests the stacking request alone. The owner is
    // raised below without SWP_NOACTIVATE and so may be activated too.
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return IsAbove(m_peer, Native(other), Native(owner)); }));
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(PumpUntil([&] { return IsAbove(m_peer, Native(owner), Native(other)); }));
    // Raising the owner must not bury its dialog: the dialog has to be above the owner as soon as
    // the owner is seen above the other window.
    EXPECT_TRUE(IsAbove(m_peer, Native(dialog), Native(owner)));

    // Topmost is more than a raise: it must appear as a lasting state on the server, and
    // HWND_NOTOPMOST must take that state away again.
    SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return HasState(m_peer, Native(other), "_NET_WM_STATE_ABOVE"); }));
    SetWindowPos(other, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return !HasState(m_peer, Native(other), "_NET_WM_STATE_ABOVE"); }));
}

TEST_F(X11OpenboxTest, AnotherProgramTakingTheFocusDeactivatesUsAndAClickActivatesAgain) {
    const HWND hwnd = Make(L"ours", RECT{100, 100, 400, 300});
    ShowWindow(hwnd, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return ShownAndManaged(hwnd) && GetForegroundWindow() == hwnd; }));
    {
        ::Window focus = 0;
        int revert = 0;
        // The foreground window is the window layer's view, the input focus the server's. The fake
        // key press below goes to whichever window has the server's focus, so both must agree
        // first.
        ASSERT_TRUE(PumpUntil([&] {
            XGetInputFocus(m_peer, &focus, &revert);
            return focus == Native(hwnd);
        }));
    }
    // Shift is down when the keyboard leaves.
    const KeyCode shift = XKeysymToKeycode(m_peer, XK_Shift_L);
    XTestFakeKeyEvent(m_peer, shift, True, CurrentTime);
    XFlush(m_peer);
    // The high bit of GetKeyState means the key is down. Waiting for it makes the later check
    // meaningful; otherwise Shift could read as up simply because the press never arrived.
    ASSERT_TRUE(PumpUntil([&] { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }));
    // Drops the messages from the window's own first activation, so that what is found below stems
    // from the loss of focus.
    g_seen.clear();

    // Another program's window takes the focus.
    const ::Window theirs = XCreateSimpleWindow(m_peer, DefaultRootWindow(m_peer), 700, 100, 200, 150, 0, 0, 0xFFFFFF);
    XMapWindow(m_peer, theirs);
    XSync(m_peer, False);
    // The server refuses to focus a window that is not viewable, so the mapping has to be complete
    // before XSetInputFocus.
    ASSERT_TRUE(PumpUntil([&] { return IsMappedOnScreen(m_peer, theirs); }));
    XSetInputFocus(m_peer, theirs, RevertToParent, CurrentTime);
    XFlush(m_peer);
    ASSERT_TRUE(PumpUntil([&] {
        // Waits for the application-wide message; the window's own "activate 0" must be in the
        // list by then as well. The order of the two is not checked.
        return std::find(g_seen.begin(), g_seen.end(), "activateapp 0") != g_seen.end();
    }));
    EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), "activate 0"), g_seen.end());
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // The key is still held on the server at this point, and its release will go to the other
    // window. The window layer therefore has to forget held keys when it loses the focus, or Shift
    // would remain stuck.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // The server is shared by the whole suite, so the key must not stay down for the tests that
    // follow.
    XTestFakeKeyEvent(m_peer, shift, False, CurrentTime);
    XFlush(m_peer);

    // A click on ours brings it back through the window manager.
    g_seen.clear();
    // The point 250,200 is the middle of our window, which spans 100 to 400 and 100 to 300; the
    // other window was placed from x = 700 on. The -1 stands for the screen the pointer is already
    // on.
    XTestFakeMotionEvent(m_peer, -1, 250, 200, CurrentTime);
    XTestFakeButtonEvent(m_peer, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_peer, 1, False, CurrentTime);
    XFlush(m_peer);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hwnd; }));
    EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), "activateapp 1"), g_seen.end());
    // This window belongs to the peer connection and is not in m_made, so TearDown would not
    // remove it.
    XDestroyWindow(m_peer, theirs);
    XSync(m_peer, False);
}

// A window manager that falls behind: the map request of a window hidden
// again is handled after the hide.
class X11LateWindowManagerTest : public testsupport::X11DesktopTest {};

TEST_F(X11LateWindowManagerTest, AWindowHiddenWhileItsMapRequestWaitsEndsWithdrawn) {
    if (!DesktopReady()) {
        return;
    }
    // The manager has to exist before the window is shown: the server redirects map requests only
    // while some client has asked for them, and otherwise maps the window at once.
    testsupport::LateWindowManager manager(m_peer);
    g_seen.clear();
    const HWND hwnd = MakeWindow(L"late", RECT{100, 100, 300, 260});
    ShowWindow(hwnd, SW_SHOW);
    const ::Window xid = m_x11->NativeWindow(hwnd);
    ASSERT_TRUE(PumpUntil([&] {
        // The condition also does the manager's work: each try serves it once, until it has noted
        // the map request. The request is not granted yet, which holds the window in the state
        // under test.
        manager.Serve();
        return manager.HasMapRequest(xid);
    }));
    ShowWindow(hwnd, SW_HIDE);
    Pump();
    // The manager now maps what it was asked to, then reads the withdrawal.
    ASSERT_TRUE(PumpUntil([&] {
        // Granting comes before the look at the withdrawals, so the late mapping really happens
        // after the hide. The window layer must have sent a withdrawal that still counts then; an
        // unmap of a window not yet mapped would have no effect.
        manager.GrantMaps();
        return manager.Withdrawn().count(xid) != 0;
    }));
    ASSERT_TRUE(PumpUntil([&] { return !IsMappedOnScreen(m_peer, xid); }));
    // The window was made with MakeWindow directly and this fixture keeps no list, so it is
    // destroyed by hand.
    DestroyWindow(hwnd);
    Pump();
}

}  // namespace
