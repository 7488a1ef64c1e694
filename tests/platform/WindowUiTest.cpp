// Window objects: creation and destruction order, relations, window data,
// window procedures and subclassing, liveness of handles.
#include <gtest/gtest.h>

#include "platform/base/LastError.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"

using testsupport::HeadlessTest;
using testsupport::MessageLog;
using testsupport::TestWindow;

namespace {

// Filter for the log's Sequence call, so that the expected lists hold only the steps of a window's
// life. WM_GETMINMAXINFO is in the set although the popup test does not list it, which makes that
// test also prove that a popup is not asked for it.
const std::set<UINT> kLifeMessages = {
    WM_GETMINMAXINFO, WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,           WM_SIZE,
    WM_MOVE,          WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE,
    WM_ACTIVATE,      WM_SETFOCUS,   WM_KILLFOCUS,         WM_DESTROY,          WM_NCDESTROY};

class WindowUiTest : public HeadlessTest {};

TEST_F(WindowUiTest, VisiblePopupIsCreatedActivatedAndDestroyedInWindowsOrder) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{10, 20, 110, 70});
    ASSERT_NE(hwnd, nullptr);
    // WM_SIZE and WM_MOVE report the first placement after WM_CREATE. Showing the window then
    // activates it and gives it the focus between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED,
    // not after them.
    EXPECT_EQ(
        log.Sequence(kLifeMessages),
        (std::vector<std::string>{"w:WM_NCCREATE", "w:WM_NCCALCSIZE", "w:WM_CREATE", "w:WM_SIZE", "w:WM_MOVE",
                                  "w:WM_SHOWWINDOW", "w:WM_WINDOWPOSCHANGING", "w:WM_NCACTIVATE",
                                  "w:WM_ACTIVATE", "w:WM_SETFOCUS", "w:WM_WINDOWPOSCHANGED"}));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);

    // Drops the creation messages, so the next sequence shows the destruction alone.
    log.Clear();
    ASSERT_TRUE(DestroyWindow(hwnd));
    // Hiding, deactivation and the loss of focus are complete before WM_DESTROY, and WM_NCDESTROY
    // comes last.
    EXPECT_EQ(
        log.Sequence(kLifeMessages),
        (std::vector<std::string>{"w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED", "w:WM_NCACTIVATE",
                                  "w:WM_ACTIVATE", "w:WM_KILLFOCUS", "w:WM_DESTROY", "w:WM_NCDESTROY"}));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowUiTest, OverlappedWindowAsksForItsTrackingSizeFirst) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_OVERLAPPEDWINDOW, 0, RECT{0, 0, 50, 20});
    ASSERT_NE(hwnd, nullptr);
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records().front().message, static_cast<UINT>(WM_GETMINMAXINFO));
    // An overlapped window is never smaller than the system's tracking minimum.
    RECT rect;
    GetWindowRect(hwnd, &rect);
    // The 50 by 20 asked for is raised to 136 by 39.
    EXPECT_EQ(rect.right - rect.left, 136);
    EXPECT_EQ(rect.bottom - rect.top, 39);
}

TEST_F(WindowUiTest, DestroyingAnOwnerDestroysOwnedWindowsFirstThenChildren) {
    MessageLog log;
    TestWindow owner("owner", &log);
    TestWindow owned("owned", &log);
    TestWindow child("child", &log);
    const HWND ownerHwnd = owner.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 200, 200});
    owned.Create(WS_POPUP | WS_VISIBLE, 0, RECT{10, 10, 50, 50}, ownerHwnd);
    child.Create(WS_CHILD | WS_VISIBLE, 0, RECT{5, 5, 20, 20}, ownerHwnd);
    log.Clear();

    DestroyWindow(ownerHwnd);

    // An owned window is gone completely before its owner gets WM_DESTROY. A child goes in the
    // middle of its parent's destruction: its two messages come between the parent's WM_DESTROY
    // and WM_NCDESTROY.
    EXPECT_EQ(log.Sequence({WM_DESTROY, WM_NCDESTROY}),
              (std::vector<std::string>{"owned:WM_DESTROY", "owned:WM_NCDESTROY", "owner:WM_DESTROY",
                                        "child:WM_DESTROY", "child:WM_NCDESTROY", "owner:WM_NCDESTROY"}));
    EXPECT_FALSE(IsWindow(owned.Handle()));
    EXPECT_FALSE(IsWindow(child.Handle()));
}

TEST_F(WindowUiTest, CreateFailingInWmCreateReturnsNullAfterDestroyMessages) {
    MessageLog log;
    TestWindow window("w", &log);
    // Returning -1 from WM_CREATE makes the creation fail. An empty optional leaves a message to
    // the usual handling.
    window.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CREATE) {
            return -1;
        }
        return std::nullopt;
    });
    EXPECT_EQ(window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 10, 10}), nullptr);
    // The window already existed when WM_CREATE refused, so it is taken down with the normal
    // destroy messages.
    EXPECT_EQ(log.Sequence({WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<std::string>{"w:WM_CREATE", "w:WM_DESTROY", "w:WM_NCDESTROY"}));
}

TEST_F(WindowUiTest, ChildWithoutParentAndUnknownClassAreRefused) {
    // A WS_CHILD window needs a parent. The class is a known one here, so the missing parent alone
    // causes the refusal.
    EXPECT_EQ(CreateWindowExW(0, TestWindow::ClassName(), L"", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(
        CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowUiTest, DestroyedHandleStaysInvalidAndIsNeverReused) {
    MessageLog log;
    TestWindow first("first", &log);
    const HWND old = first.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    DestroyWindow(old);
    TestWindow second("second", &log);
    const HWND fresh = second.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    // The second window gets a different handle value, so the stale handle fails in the calls
    // below instead of reaching that window.
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(IsWindow(old));
    EXPECT_FALSE(PostMessageW(old, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessageW(old, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(old));
}

TEST_F(WindowUiTest, RelationsOfChildOwnedAndTopLevelWindows) {
    MessageLog log;
    TestWindow owner("owner", &log);
    TestWindow popup("popup", &log);
    TestWindow overlapped("overlapped", &log);
    TestWindow child("child", &log);
    TestWindow grandchild("grandchild", &log);
    const HWND ownerHwnd = owner.Create(WS_POPUP, 0, RECT{0, 0, 100, 100});
    // The last argument is the control id by which GetDlgItem finds the child and which
    // GetDlgCtrlID returns.
    const HWND childHwnd = child.Create(WS_CHILD, 0, RECT{0, 0, 50, 50}, ownerHwnd, 7);
    const HWND grandchildHwnd = grandchild.Create(WS_CHILD, 0, RECT{0, 0, 5, 5}, childHwnd);
    // A child window given as owner: the owner is its top-level window.
    const HWND popupHwnd = popup.Create(WS_POPUP, 0, RECT{0, 0, 10, 10}, childHwnd);
    const HWND overlappedHwnd = overlapped.Create(WS_OVERLAPPED, 0, RECT{0, 0, 10, 10}, ownerHwnd);

    EXPECT_EQ(GetParent(childHwnd), ownerHwnd);
    EXPECT_EQ(GetParent(popupHwnd), ownerHwnd);     // a popup's parent is its owner
    EXPECT_EQ(GetParent(overlappedHwnd), nullptr);  // an overlapped window has none
    // The owner is there all the same, but for an overlapped window it has to be asked for with
    // GW_OWNER.
    EXPECT_EQ(GetWindow(overlappedHwnd, GW_OWNER), ownerHwnd);
    // Climbs two parent links, from the grandchild over the child to the top-level window.
    EXPECT_EQ(GetAncestor(grandchildHwnd, GA_ROOT), ownerHwnd);
    EXPECT_TRUE(IsChild(ownerHwnd, grandchildHwnd));
    // IsChild follows parent links to any depth but not ownership, so the owned popup does not
    // count.
    EXPECT_FALSE(IsChild(ownerHwnd, popupHwnd));
    EXPECT_EQ(GetDlgItem(ownerHwnd, 7), childHwnd);
    EXPECT_EQ(GetDlgCtrlID(childHwnd), 7);
    EXPECT_EQ(GetWindow(ownerHwnd, GW_CHILD), childHwnd);
}

TEST_F(WindowUiTest, UserDataStylesAndExtendedStyles) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd =
        window.Create(WS_POPUP | WS_THICKFRAME, WS_EX_TOOLWINDOW | WS_EX_LAYERED, RECT{0, 0, 10, 10});
    int object = 0;
    // The call returns the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    // Both index names lead to the same slot.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&object));

    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), WS_POPUP | WS_THICKFRAME);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), WS_EX_TOOLWINDOW | WS_EX_LAYERED);

    log.Clear();
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    EXPECT_EQ(log.Sequence({WM_STYLECHANGING, WM_STYLECHANGED}),
              (std::vector<std::string>{"w:WM_STYLECHANGING", "w:WM_STYLECHANGED"}));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), WS_POPUP);

    // Topmost is changed only by SetWindowPos.
    SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_APPWINDOW | WS_EX_TOPMOST));
    // The new extended styles replace the old ones as a whole, with the topmost bit left out.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), WS_EX_APPWINDOW);
    // The flags keep position and size, so the zeros are ignored and only the topmost state
    // changes.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & WS_EX_TOPMOST);
}

TEST_F(WindowUiTest, WindowTextGoesThroughTheWindowProcedure) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    ASSERT_TRUE(SetWindowTextW(hwnd, L"報價列表"));
    wchar_t text[16];
    EXPECT_EQ(GetWindowTextW(hwnd, text, 16), 4);
    EXPECT_STREQ(text, L"報價列表");
    EXPECT_EQ(GetWindowTextW(hwnd, text, 3), 2);  // cut to fit with the terminator
    EXPECT_STREQ(text, L"報價");
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 4);
    // The single WM_SETTEXT in the log shows that the text was set by way of the window procedure
    // and not past it.
    EXPECT_EQ(log.Count("w", WM_SETTEXT), 1);
}

// The observer installed over a window's procedure sees each message before
// the procedure it replaced, and can pass it on or keep it.
WNDPROC g_previous = nullptr;
// Points at the running test's own vector. It must be set before a WM_USER reaches ObserverProc,
// which writes through it.
std::vector<std::string>* g_order = nullptr;

// Notes WM_USER and passes it on, so both sides record it, and answers WM_USER + 1 itself. Other
// messages go straight to the replaced procedure, without which the window would lose its normal
// behaviour.
LRESULT ObserverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        g_order->push_back("observer");
    }
    if (message == WM_USER + 1) {
        return 42;  // kept
    }
    return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowUiTest, SubclassObserverSeesMessagesBeforeTheOwner) {
    MessageLog log;
    TestWindow window("w", &log);
    std::vector<std::string> order;
    g_order = &order;
    window.SetHandler([&order](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) {
            order.push_back("owner");
            return 7;
        }
        return std::nullopt;
    });
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    // SetWindowLongPtrW returns the procedure it replaces. It must be stored before the next
    // message comes in, because ObserverProc forwards through it.
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ObserverProc)));
    EXPECT_EQ(g_previous, &TestWindow::Procedure);

    // The 7 is the owner's answer, handed back through the observer's CallWindowProcW.
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 7);
    EXPECT_EQ(order, (std::vector<std::string>{"observer", "owner"}));
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 0, 0), 42);
    // The log is written behind the observer, so a message it keeps leaves no trace there.
    EXPECT_EQ(log.Count("w", WM_USER + 1), 0);

    // Posted messages take the same path through DispatchMessage.
    order.clear();
    PostMessageW(hwnd, WM_USER, 0, 0);
    Display().RunUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"observer", "owner"}));
}

TEST_F(WindowUiTest, WindowDestroyedAndFreedInsideItsOwnHandler) {
    // The window's state lives in a heap object freed at WM_NCDESTROY, which
    // comes while the handler that destroyed it is still on the stack.
    struct State {
        int clicks = 0;
    };
    // A lambda without captures converts to a plain window procedure. Its state therefore has to
    // travel with the window, in GWLP_USERDATA.
    static LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND hwnd, UINT message, WPARAM wParam,
                                                            LPARAM lParam) -> LRESULT {
        // Null until WM_NCCREATE has stored the object and again after WM_NCDESTROY, so only a
        // message that comes between the two may dereference it.
        auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        switch (message) {
            case WM_NCCREATE:
                // From here on the window owns the object, until WM_NCDESTROY deletes it.
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new State));
                break;
            case WM_USER:
                state->clicks++;
                // Runs WM_NCDESTROY before it returns, so state is already deleted when control
                // comes back here.
                DestroyWindow(hwnd);
                return 0;  // nothing of the window is touched after this
            case WM_NCDESTROY:
                delete state;
                // Clears the slot so that no later message finds the deleted object.
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
                break;
            default:
                break;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = proc;
    windowClass.lpszClassName = L"SelfDestroying";
    RegisterClassExW(&windowClass);
    const HWND hwnd = CreateWindowExW(0, L"SelfDestroying", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                      nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    PostMessageW(hwnd, WM_USER, 0, 0);
    PostMessageW(hwnd, WM_USER, 0, 0);  // queued for a window that will be gone
    // Handles the first WM_USER, which destroys the window. The second has to be dropped, as the
    // procedure would have no State left to count in.
    Display().RunUntilIdle();
    EXPECT_FALSE(IsWindow(hwnd));
    // A class outlives its windows, so its name is given back explicitly.
    UnregisterClassW(L"SelfDestroying", nullptr);
}

TEST_F(WindowUiTest, ClassesRegisterOnceAndUnregisterWhenUnused) {
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"OnceOnly";
    EXPECT_NE(RegisterClassExW(&windowClass), 0);
    // The name is already taken, and passing the same class data again makes no difference.
    EXPECT_EQ(RegisterClassExW(&windowClass), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    const HWND hwnd =
        CreateWindowExW(0, L"onceonly", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);  // class names ignore case
    // Refused while a window of the class exists; the same call succeeds once that window is
    // destroyed.
    EXPECT_FALSE(UnregisterClassW(L"OnceOnly", nullptr));
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(L"OnceOnly", nullptr));
}

}  // namespace
