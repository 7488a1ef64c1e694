// The rich edit class on the headless display: a character format for the
// whole text (font and colour) and for ranges of it, the background colour,
// size requests raised only while asked for and offered to the rich edit
// itself before its parent, and a picture of the text on WM_PRINT.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Surface.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/Paint.h"
#include "platform/window/RichEditControl.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"

using testsupport::HeadlessTest;
using testsupport::MessageLog;
using testsupport::TestWindow;

namespace {

// Drives a rich edit window with messages and judges it by return values, by the EN_REQUESTRESIZE
// notifications its parent receives, and by pixels read from a memory bitmap after WM_PRINT. SetUp
// builds the parent and the control, and SetFormat gives the whole text a base format that the
// tests then override in part or read back. The parent's handler appends request rectangles to
// m_requests, so a test has to set the event mask before it expects any there. The selection
// persists between messages, which makes the order of EM_SETSEL and the edit or format message
// after it significant.
constexpr int kRichEditId = 43;
constexpr COLORREF kText = RGB(250, 240, 40);
// Differs from kText in all three channels, so an exact pixel comparison cannot take the
// background for text.
constexpr COLORREF kEditBack = RGB(20, 30, 120);

class RichEditWindowUiTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_parent = m_window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 400, 300});
        m_window.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_NOTIFY) {
                // The cast comes before the code is known, which works because a notification
                // starts with an NMHDR; rc is read only once both code and id have matched.
                const auto* request = reinterpret_cast<const REQRESIZE*>(lParam);
                if (request->nmhdr.code == EN_REQUESTRESIZE && request->nmhdr.idFrom == kRichEditId) {
                    m_requests.push_back(request->rc);
                }
            }
            return std::nullopt;
        });
        // For a child window the menu argument carries the id, which comes back as idFrom. There
        // is no border style, so the client area is the full 200 by 100 that the width and pixel
        // checks count on.
        m_edit = CreateWindowExW(
            0, MSFTEDIT_CLASS, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 10, 10, 200, 100,
            m_parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kRichEditId)), nullptr, nullptr);
        ASSERT_NE(m_edit, nullptr);
    }
    void SetFormat(LONG twips, COLORREF colour) {
        CHARFORMAT2W format;
        format.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD;
        // Heights are in twips, 1/1440 inch. At 96 dpi a pixel is 15 twips, so a caller's 16 * 15
        // gives 240 twips, or 16 pixels.
        format.yHeight = twips;
        format.crTextColor = colour;
        wcscpy(format.szFaceName, L"微軟正黑體");
        EXPECT_TRUE(SendMessageW(m_edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format)));
    }

    // Declared before m_window, which holds its address: members are destroyed in reverse order,
    // so the log outlives the window.
    MessageLog m_log;
    TestWindow m_window{"parent", &m_log};
    HWND m_parent = nullptr;
    HWND m_edit = nullptr;
    std::vector<RECT> m_requests;
};

TEST_F(RichEditWindowUiTest, SizeRequestsOnlyWhileAskedAndWithTheLinesHeight) {
    SetWindowTextW(m_edit, L"one");
    EXPECT_TRUE(m_requests.empty());

    // The return value is the previous mask, which shows that the control started with no
    // notifications asked for.
    EXPECT_EQ(SendMessageW(m_edit, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE), static_cast<LRESULT>(ENM_NONE));
    EXPECT_EQ(SendMessageW(m_edit, EM_GETEVENTMASK, 0, 0), static_cast<LRESULT>(ENM_REQUESTRESIZE));
    SetFormat(16 * 15, kText);
    SetWindowTextW(m_edit, L"one");
    ASSERT_FALSE(m_requests.empty());
    // Takes the latest rectangle, since the format change may have raised a request of its own.
    const RECT one = m_requests.back();
    EXPECT_EQ(one.right - one.left, 200);
    EXPECT_GT(one.bottom - one.top, 12);

    // Offset 3 is the end of "one", so the replacement is appended and leaves three lines.
    SendMessageW(m_edit, EM_SETSEL, 3, 3);
    SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"\r\ntwo\r\nthree"));
    const RECT three = m_requests.back();
    EXPECT_EQ(three.bottom - three.top, 3 * (one.bottom - one.top));
    EXPECT_EQ(SendMessageW(m_edit, EM_GETLINECOUNT, 0, 0), 3);

    const std::size_t before = m_requests.size();
    // Asking outright raises exactly one more request although the text has not changed.
    SendMessageW(m_edit, EM_REQUESTRESIZE, 0, 0);
    EXPECT_EQ(m_requests.size(), before + 1);
}

TEST_F(RichEditWindowUiTest, TheFormatHoldsForTheWholeTextAndIsReadBack) {
    SetFormat(20 * 15, kText);
    CHARFORMAT2W bold;
    // Only the bold bit is in the mask, so height, colour and face from SetFormat have to survive
    // this second format.
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    SendMessageW(m_edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bold));
    CHARFORMAT2W read;
    // Cleared so that the bits checked below can only have come from the control.
    read.dwMask = 0;
    SendMessageW(m_edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(read.yHeight, 20 * 15);
    EXPECT_EQ(read.crTextColor, kText);
    EXPECT_EQ(read.dwEffects & CFE_BOLD, CFE_BOLD);
    EXPECT_EQ(std::wstring(read.szFaceName), L"微軟正黑體");
    EXPECT_EQ(read.dwMask & (CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD),
              CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD);
}

TEST_F(RichEditWindowUiTest, WmPrintDrawsTheBackgroundAndTheTextIntoAnyDC) {
    SetFormat(24 * 15, kText);
    // A wParam of 0 means the colour is taken from lParam; the result is the colour before, still
    // the system's window colour.
    EXPECT_EQ(SendMessageW(m_edit, EM_SETBKGNDCOLOR, 0, kEditBack),
              static_cast<LRESULT>(GetSysColor(COLOR_WINDOW)));
    SetWindowTextW(m_edit, L"██");
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 100);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    SendMessageW(m_edit, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    // Near the bottom right corner, far from two 24-pixel characters at the top left, so only
    // background can be here.
    EXPECT_EQ(GetPixel(memory, 190, 90), kEditBack);
    int text = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            text += GetPixel(memory, x, y) == kText ? 1 : 0;
        }
    }
    EXPECT_GT(text, 50);
    // The bitmap must be out of the DC before it is deleted, hence the old one goes back first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST_F(RichEditWindowUiTest, ARangeKeepsItsOwnColourThroughEditsAndInThePicture) {
    constexpr COLORREF kRed = RGB(255, 0, 0);
    SetFormat(24 * 15, kText);
    SetWindowTextW(m_edit, L"HHHHHHHH");
    CHARFORMAT2W red;
    red.dwMask = CFM_COLOR;
    red.crTextColor = kRed;
    // The end is exclusive: characters 2, 3 and 4 turn red, giving "..rrr...".
    SendMessageW(m_edit, EM_SETSEL, 2, 5);
    ASSERT_TRUE(SendMessageW(m_edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&red)));
    // Text put in inside the range takes its colour; before it, the colour before.
    SendMessageW(m_edit, EM_SETSEL, 3, 3);
    // Inserted between two red characters, giving "..rrrr...".
    SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"H"));
    SendMessageW(m_edit, EM_SETSEL, 2, 2);
    // Position 2 is the border of the range; the new character follows the plain one before it,
    // giving "...rrrr...".
    SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"H"));
    auto colourOf = [&](int index, DWORD& mask) {
        CHARFORMAT2W read;
        SendMessageW(m_edit, EM_SETSEL, index, index + 1);
        mask = static_cast<DWORD>(
            SendMessageW(m_edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&read)));
        return read.crTextColor;
    };
    std::string pattern;
    for (int i = 0; i < 10; ++i) {
        DWORD mask = 0;
        pattern += colourOf(i, mask) == kRed ? 'r' : '.';
        EXPECT_EQ(mask & (CFM_COLOR | CFM_SIZE | CFM_FACE), CFM_COLOR | CFM_SIZE | CFM_FACE);
    }
    EXPECT_EQ(pattern, "...rrrr...");
    CHARFORMAT2W mixed;
    // Covers plain characters 1 and 2 and red ones 3 and 4, so the colour bit drops out of the
    // mask while the shared size and face stay.
    SendMessageW(m_edit, EM_SETSEL, 1, 5);
    const auto mask = static_cast<DWORD>(
        SendMessageW(m_edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&mixed)));
    EXPECT_EQ(mask & (CFM_COLOR | CFM_SIZE | CFM_FACE), CFM_SIZE | CFM_FACE);
    EXPECT_EQ(mixed.yHeight, 24 * 15);
    SendMessageW(m_edit, EM_SETSEL, 10, 10);

    // The picture: red only between text of the whole text's colour.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 100);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    SendMessageW(m_edit, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    // Start values outside the 200-pixel picture: if no red is found, redLeft stays 1000 and
    // redRight -1, and the comparisons fail.
    int redLeft = 1000;
    int redRight = -1;
    int textLeft = 1000;
    int textRight = -1;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            const COLORREF pixel = GetPixel(memory, x, y);
            if (pixel == kRed) {
                redLeft = std::min(redLeft, x);
                redRight = std::max(redRight, x);
            } else if (pixel == kText) {
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
            }
        }
    }
    EXPECT_LT(textLeft, redLeft);
    EXPECT_LT(redLeft, redRight);
    EXPECT_LT(redRight, textRight);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

}  // namespace
