// The system message box on a private Xvfb: a person sees the box with its
// text wrapped, centred on its owner (else on the screen), and the box
// answers with the button the person clicked or the key the person pressed,
// and not before.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/x11/X11MessageBox.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/X11DesktopTest.h"
#include "support/X11DialogPeer.h"

namespace {

using testsupport::X11DialogPeer;

// Xvfb reports a screen of 100 DPI, which the backend takes as 96.
constexpr int kDpi = 96;
// Its centre is 650,400 while the screen's is 640,400. The checks allow 2 pixels, so a box centred
// on the screen by mistake fails on x.
constexpr RECT kOwner{300, 200, 1000, 600};

// Pixels dark enough to be text in a rectangle of a 0x00RRGGBB picture.
int DarkPixels(const std::vector<std::uint32_t>& pixels, int width, const RECT& area) {
    int dark = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // Pixels lie row by row. An index past the end is passed over, so an empty picture
            // counts 0; area.right must not exceed width, or the count would run into the next
            // row.
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
            // All three channels must be below 0x80: 0x202020 counts, while pure blue, 0x0000FF,
            // does not.
            if (at < pixels.size() && ((pixels[at] >> 16) & 0xFF) < 0x80 &&
                ((pixels[at] >> 8) & 0xFF) < 0x80 && (pixels[at] & 0xFF) < 0x80) {
                ++dark;
            }
        }
    }
    return dark;
}

// Returns a visible owner that has been painted and whose waiting messages have been handled, so
// the box opens over a window that is already up. The caller destroys it.
HWND CreateOwner() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW owner{};
        owner.cbSize = sizeof owner;
        owner.lpfnWndProc = DefWindowProcW;
        owner.lpszClassName = L"X11MessageBoxOwner";
        RegisterClassExW(&owner);
        registered = true;
    }
    const HWND hwnd = CreateWindowExW(0, L"X11MessageBoxOwner", L"owner", WS_POPUP | WS_VISIBLE, kOwner.left,
                                      kOwner.top, kOwner.right - kOwner.left, kOwner.bottom - kOwner.top,
                                      nullptr, nullptr, nullptr, nullptr);
    UpdateWindow(hwnd);
    testsupport::Pump();
    return hwnd;
}

class X11MessageBoxX11Test : public testsupport::X11DesktopTest {};

TEST_F(X11MessageBoxX11Test, ClickOnNoAnswersNoAndOnlyThen) {
    if (!DesktopReady()) {
        return;
    }
    const HWND owner = CreateOwner();
    const std::wstring caption = L"確認刪除";
    const std::wstring text =
        L"這是一段很長的說明文字，用來確認訊息視窗會把中文內容換行到容易閱讀的寬度，"
        L"而不是拉成一整行橫跨整個螢幕。是否繼續？";

    // The atomics are shared with the person's thread. The plain box and textPixels below are
    // written only by that thread and read only after the join.
    std::atomic<bool> clicked{false};
    std::atomic<bool> ownerDisabled{false};
    X11DialogPeer::Place box;
    int textPixels = 0;
    // MessageBoxW does not return until the box is answered, so the person has to act from a
    // second thread.
    std::thread person([&] {
        X11DialogPeer peer(m_peer);
        const ::Window window = peer.WaitForWindow(platform::ToUtf8(caption));
        if (window == 0) {
            return;
        }
        box = peer.Geometry(window);
        // A window can be found before its content is drawn, so the picture is taken again until
        // enough dark pixels appear. The left 60 and the bottom 50 pixels are left out of the
        // count.
        peer.WaitFor([&] {
            int width = 0;
            const std::vector<std::uint32_t> pixels = peer.Pixels(window, &width);
            textPixels = DarkPixels(pixels, width, RECT{60, 10, width - 10, box.height - 50});
            return textPixels > 200;
        });
        // Looked at while the box is still unanswered; after the answer the owner must be enabled
        // again, which the test checks at its end.
        ownerDisabled = !IsWindowEnabled(owner);
        // Asks the box's own layout code for the button places, so the test holds no copy of them.
        // They are relative to the box, hence box.x and box.y are added; index 1 is No.
        const std::vector<RECT> buttons =
            platform::X11MessageBox::PlaceButtons(box.width, box.height, MB_YESNO, kDpi);
        clicked = true;
        peer.Click(box.x + (buttons[1].left + buttons[1].right) / 2,
                   box.y + (buttons[1].top + buttons[1].bottom) / 2);
    });
    const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION);
    person.join();

    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(clicked) << "the box answered before the person chose";
    EXPECT_GT(textPixels, 200) << "no text was drawn";
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Centred on its owner, and wrapped: a few lines of readable width.
    EXPECT_NEAR(box.x + box.width / 2, (kOwner.left + kOwner.right) / 2, 2);
    EXPECT_NEAR(box.y + box.height / 2, (kOwner.top + kOwner.bottom) / 2, 2);
    EXPECT_GE(box.width, 400);
    EXPECT_LE(box.width, 560);
    EXPECT_GE(box.height, 124);  // two lines at least
    DestroyWindow(owner);
}

TEST_F(X11MessageBoxX11Test, KeysAnswerAsTheBoxTypeSays) {
    if (!DesktopReady()) {
        return;
    }
    struct Case {
        const char* what;
        UINT type;
        std::vector<KeySym> keys;
        int answer;
    };
    // In the second case 0x100 makes the second button the default, so the same Enter gives No. In
    // the fifth, Escape must leave the box open, or the letter after it would have nothing to
    // answer.
    const Case cases[] = {
        {"Enter presses the first button", MB_YESNO, {XK_Return}, IDYES},
        {"Enter presses the default button", MB_YESNO | 0x100, {XK_Return}, IDNO},
        {"Escape cancels", MB_OKCANCEL | MB_ICONWARNING, {XK_Escape}, IDCANCEL},
        {"Escape on a lone OK is OK", MB_OK | MB_ICONERROR, {XK_Escape}, IDOK},
        {"Escape cannot answer Yes or No; the letter can", MB_YESNO, {XK_Escape, XK_n}, IDNO},
        {"Tab moves to the next button", MB_RETRYCANCEL, {XK_Tab, XK_Return}, IDCANCEL},
    };
    X11DialogPeer peer(m_peer);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number gives each case a caption of its own, so the search by title cannot find the
        // box of the case before.
        const std::wstring caption = L"按鍵 " + std::to_wstring(++index);
        // From a thread with no window at all, as the log writer's box.
        std::future<int> answer = std::async(std::launch::async, [&] {
            return MessageBoxW(nullptr, L"請按鍵回答。", caption.c_str(), c.type);
        });
        const ::Window window = peer.WaitForWindow(platform::ToUtf8(caption));
        ASSERT_NE(window, 0u);
        // Key presses go to the window that has the focus, so none is sent before the box has it.
        ASSERT_TRUE(peer.WaitFor([&] { return peer.FocusedWindow() == window; }));
        if (index == 1) {
            // No owner: centred on the screen.
            const X11DialogPeer::Place box = peer.Geometry(window);
            EXPECT_NEAR(box.x + box.width / 2, 640, 2);
            EXPECT_NEAR(box.y + box.height / 2, 400, 2);
        }
        for (const KeySym key : c.keys) {
            peer.Press(key);
        }
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(answer.get(), c.answer);
    }
}

}  // namespace
