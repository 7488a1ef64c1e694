// The system edit class on the headless display: keys and characters,
// selection by keys and pointer, the clipboard, undo, the password mask, the
// limit, input-method composition, soft-wrapped lines and notifications.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/GlobalMemory.h"
#include "platform/display/Surface.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Clipboard.h"
#include "platform/window/EditControl.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"

using testsupport::HeadlessTest;
using testsupport::MessageLog;
using testsupport::TestWindow;

namespace {

// The tests drive an edit control with the headless display's simulated keys, pointer, clock and
// input method, or with window messages, and then read back its text, selection, clipboard or
// pixels. What the edit reports reaches the parent window as WM_COMMAND, where the fixture's
// handler gathers the codes in m_notifications for Count to total. MakeEdit comes first in a test,
// because the other helpers work on the m_edit it sets, and it empties the gathered codes so that
// counts start with the test's own actions.
constexpr int kEditId = 42;

class EditWindowUiTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_parent = m_window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 400, 300});
        // The low word of wParam holds the control's id and the high word the notification code.
        // The handler only listens and gives no result of its own for any message.
        m_window.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_COMMAND && LOWORD(wParam) == kEditId) {
                m_notifications.push_back(HIWORD(wParam));
            }
            return std::nullopt;
        });
        // A negative height asks for characters 16 units high, not for a line cell of that height.
        m_font = CreateFontW(-16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"微軟正黑體");
    }
    void TearDown() override {
        // The edit goes before the font: WM_SETFONT lends it the font without passing ownership,
        // so deleting the font first would leave a live window using it. The check also covers a
        // test that made no edit.
        if (m_edit && IsWindow(m_edit)) {
            DestroyWindow(m_edit);
        }
        DeleteObject(m_font);
        HeadlessTest::TearDown();
    }

    // The default rectangle gives a single line of 200 by 24 at (10, 10) in the parent, an offset
    // the pointer test adds by hand.
    HWND MakeEdit(DWORD style = 0, RECT rect = RECT{10, 10, 210, 34}) {
        m_edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, m_parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
        SendMessageW(m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
        SetFocus(m_edit);
        // Pending work runs before the codes are cleared, so that none raised by creation or the
        // first focus is counted later.
        Display().RunUntilIdle();
        m_notifications.clear();
        return m_edit;
    }

    // Reads at most 511 characters, as the last place of the buffer is kept for the terminator.
    std::wstring Text() const {
        wchar_t buffer[512] = {};
        GetWindowTextW(m_edit, buffer, 512);
        return buffer;
    }
    // Start and end as character indices, the end exclusive; equal values mean a caret with
    // nothing selected.
    std::pair<int, int> Selection() const {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }
    void Chord(UINT modifier, UINT key) {
        Display().KeyDown(modifier);
        Display().PressKey(key);
        Display().KeyUp(modifier);
    }
    // Empty when the clipboard cannot be opened or holds no Unicode text. The handle stays the
    // clipboard's, so the text is copied out before the unlock and close.
    static std::optional<std::wstring> Clipboard() {
        std::optional<std::wstring> text;
        if (OpenClipboard(nullptr)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                text = static_cast<const wchar_t*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        return text;
    }
    int Count(WORD code) const {
        return static_cast<int>(std::count(m_notifications.begin(), m_notifications.end(), code));
    }

    MessageLog m_log;
    TestWindow m_window{"parent", &m_log};
    HWND m_parent = nullptr;
    HWND m_edit = nullptr;
    HFONT m_font = nullptr;
    std::vector<WORD> m_notifications;
};

TEST_F(EditWindowUiTest, TypedKeysAndTextReachTheFieldWithAChangeEach) {
    MakeEdit();
    Display().TypeText(L"ab");
    Display().PressKey('C');
    Display().TypeText(L"台積電");
    EXPECT_EQ(Text(), L"abc台積電");
    // One change for each character: two letters, the C key and three ideographs.
    EXPECT_EQ(Count(EN_CHANGE), 6);
    Display().PressKey(VK_BACK);
    EXPECT_EQ(Text(), L"abc台積");
    Display().PressKey(VK_HOME);
    Display().PressKey(VK_DELETE);
    EXPECT_EQ(Text(), L"bc台積");
}

TEST_F(EditWindowUiTest, ShiftArrowsSelectAndTheClipboardCopiesCutsAndPastes) {
    MakeEdit();
    Display().TypeText(L"2330 台積電");
    Display().PressKey(VK_HOME);
    Display().KeyDown(VK_SHIFT);
    for (int i = 0; i < 4; ++i) {
        Display().PressKey(VK_RIGHT);
    }
    Display().KeyUp(VK_SHIFT);
    EXPECT_EQ(Selection(), std::make_pair(0, 4));
    Chord(VK_CONTROL, 'C');
    EXPECT_EQ(Clipboard(), std::optional<std::wstring>(L"2330"));

    // The copy left the selection in place, so the cut takes the same four digits and leaves the
    // space after them.
    Chord(VK_CONTROL, 'X');
    EXPECT_EQ(Text(), L" 台積電");
    Display().PressKey(VK_END);
    Chord(VK_CONTROL, 'V');
    EXPECT_EQ(Text(), L" 台積電2330");

    // One undo takes back the paste alone; the earlier cut stays done.
    Chord(VK_CONTROL, 'Z');
    EXPECT_EQ(Text(), L" 台積電");
    Chord(VK_CONTROL, 'A');
    EXPECT_EQ(Selection(), std::make_pair(0, 4));
}

TEST_F(EditWindowUiTest, ThePointerPlacesTheCaretAndDragsASelection) {
    MakeEdit();
    SetWindowTextW(m_edit, L"abcdefgh");
    // EM_POSFROMCHAR packs the client x in the low word and y in the high word.
    const LRESULT atC = SendMessageW(m_edit, EM_POSFROMCHAR, 2, 0);
    const LRESULT atF = SendMessageW(m_edit, EM_POSFROMCHAR, 5, 0);
    // The parent lies at the origin, so adding the edit's offset of 10 gives display coordinates.
    // One pixel past a character's left edge is nearer its start than its end, so the hit gives
    // that character's own index.
    const POINT c{10 + LOWORD(atC) + 1, 10 + HIWORD(atC) + 5};
    const POINT f{10 + LOWORD(atF) + 1, 10 + HIWORD(atF) + 5};
    ASSERT_GT(f.x, c.x);

    Display().Click(c);
    EXPECT_EQ(Selection(), std::make_pair(2, 2));
    Display().AdvanceTime(1000);  // not a double click
    Display().PressButton(c);
    Display().MoveMouse(f);
    Display().ReleaseButton(f);
    EXPECT_EQ(Selection(), std::make_pair(2, 5));
    // The capture taken for the drag has to end with the button's release.
    EXPECT_EQ(GetCapture(), nullptr);

    Display().AdvanceTime(1000);
    Display().DoubleClick(c);
    EXPECT_EQ(Selection(), std::make_pair(0, 8));  // the word
}

TEST_F(EditWindowUiTest, APasswordIsMaskedAndNeverLeavesTheField) {
    MakeEdit(ES_PASSWORD);
    {
        // The clipboard holds something else before.
        OpenClipboard(nullptr);
        EmptyClipboard();
        // Room for three letters and the terminator.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(wchar_t));
        wcscpy(static_cast<wchar_t*>(GlobalLock(block)), L"old");
        GlobalUnlock(block);
        // From here the clipboard owns the block, so the test does not free it.
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
    }
    Display().TypeText(L"abc");
    Chord(VK_CONTROL, 'A');
    Chord(VK_CONTROL, 'C');
    Chord(VK_CONTROL, 'X');
    // Neither chord had an effect: the cut removed nothing, and the clipboard still holds the
    // earlier text.
    EXPECT_EQ(Text(), L"abc");
    EXPECT_EQ(Clipboard(), std::optional<std::wstring>(L"old"));

    // The same number of other characters looks the same.
    Display().PressKey(VK_END);
    const platform::Surface first = platform::CaptureWindow(m_edit);
    // With everything selected the typed letters replace the old ones, so both pictures show three
    // characters with the caret at the end.
    Chord(VK_CONTROL, 'A');
    Display().TypeText(L"xyz");
    EXPECT_EQ(Text(), L"xyz");
    const platform::Surface second = platform::CaptureWindow(m_edit);
    bool same = true;
    for (int y = 0; y < first.Height(); ++y) {
        for (int x = 0; x < first.Width(); ++x) {
            same = same && first.Pixel(x, y) == second.Pixel(x, y);
        }
    }
    EXPECT_TRUE(same);
}

TEST_F(EditWindowUiTest, TheLimitBoundsTypingPastingAndCompositionResults) {
    MakeEdit();
    SendMessageW(m_edit, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageW(m_edit, EM_GETLIMITTEXT, 0, 0), 4);
    Display().TypeText(L"abcde");
    EXPECT_EQ(Text(), L"abcd");
    // Only the fifth letter is refused, which raises a single notification.
    EXPECT_EQ(Count(EN_MAXTEXT), 1);

    SetWindowTextW(m_edit, L"ab");
    SendMessageW(m_edit, EM_SETSEL, 2, 2);
    Display().CommitComposition(L"台積電");
    // Two places were free, so the three-character result is cut to its first two characters, not
    // refused whole.
    EXPECT_EQ(Text(), L"ab台積");
}

TEST_F(EditWindowUiTest, CompositionShowsInlineUntilTheResultIsCommitted) {
    MakeEdit();
    Display().TypeText(L"買");
    const platform::Surface before = platform::CaptureWindow(m_edit);
    Display().Compose(L"ㄊㄞˊ");
    // The composition is drawn in the edit but is no part of its text yet.
    EXPECT_EQ(Text(), L"買");
    const platform::Surface composing = platform::CaptureWindow(m_edit);
    int changed = 0;
    for (int y = 0; y < before.Height(); ++y) {
        for (int x = 0; x < before.Width(); ++x) {
            changed += before.Pixel(x, y) != composing.Pixel(x, y);
        }
    }
    EXPECT_GT(changed, 20);
    // Typing the first character raised a change too; cleared here, the count below covers the
    // commit alone, one change for its three characters.
    m_notifications.clear();

    Display().CommitComposition(L"台積電");
    EXPECT_EQ(Text(), L"買台積電");
    EXPECT_EQ(Selection(), std::make_pair(4, 4));
    EXPECT_EQ(Count(EN_CHANGE), 1);
}

TEST_F(EditWindowUiTest, MultilineCountsSoftWrappedLinesAndScrollsByLines) {
    MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, RECT{10, 10, 110, 60});
    std::wstring text;
    // The 48 characters hold no line break, so every line after the first comes from wrapping at
    // the width of 100.
    for (int i = 0; i < 12; ++i) {
        text += L"台積電 ";
    }
    SetWindowTextW(m_edit, text.c_str());
    EXPECT_TRUE(m_notifications.empty());  // setting a multiline text raises no change
    const LRESULT lines = SendMessageW(m_edit, EM_GETLINECOUNT, 0, 0);
    EXPECT_GE(lines, 4);
    // The last parameter is the number of lines to scroll down; the line up that follows brings
    // the first visible line from 2 to 1.
    SendMessageW(m_edit, EM_LINESCROLL, 0, 2);
    EXPECT_EQ(SendMessageW(m_edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    SendMessageW(m_edit, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(SendMessageW(m_edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);

    Display().PressKey(VK_RETURN);
    EXPECT_EQ(SendMessageW(m_edit, EM_GETLINECOUNT, 0, 0), lines + 1);
}

TEST_F(EditWindowUiTest, ReadOnlyAndNumberStylesRefuseWhatTheyMust) {
    MakeEdit(ES_NUMBER);
    Display().TypeText(L"1a2-3");
    EXPECT_EQ(Text(), L"123");
    SendMessageW(m_edit, EM_SETREADONLY, TRUE, 0);
    // A digit passes the number style, so only the read-only state can refuse it.
    Display().TypeText(L"4");
    Display().PressKey(VK_BACK);
    EXPECT_EQ(Text(), L"123");
}

TEST_F(EditWindowUiTest, FocusIsToldAndTheCaretBlinks) {
    MakeEdit();
    // This edit has no id, so the parent's handler does not gather its notifications and the count
    // below is the first edit's alone.
    HWND other = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE, 10, 100, 100, 24, m_parent, nullptr,
                                 nullptr, nullptr);
    SetFocus(m_edit);
    Display().TypeText(L"x");
    const platform::CaretInfo caret = platform::GetCaretInfo();
    EXPECT_EQ(caret.window, m_edit);
    EXPECT_GT(caret.position.x, 0);

    // The caret column turns off and on with the blink timer.
    const int x = caret.position.x;
    // A few pixels below the caret's top, so that the sample falls inside its column.
    const int y = caret.position.y + 4;
    const std::uint32_t on = platform::CaptureWindow(m_edit).Pixel(x, y);
    Display().AdvanceTime(530);
    const std::uint32_t off = platform::CaptureWindow(m_edit).Pixel(x, y);
    EXPECT_NE(on, off);

    SetFocus(other);
    Display().RunUntilIdle();
    EXPECT_EQ(Count(EN_KILLFOCUS), 1);
    // TearDown destroys only m_edit, so the second edit is removed here.
    DestroyWindow(other);
}

}  // namespace
