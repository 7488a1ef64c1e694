// The desktop services: clipboard, file drops, the tooltip control, the tray
// icon, the file-open dialog, message boxes and the choice of display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/ToolTipCtrl.h"
#include "platform/mfc/WinApp.h"
#include "platform/string/Encoding.h"
#include "platform/window/Clipboard.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Metrics.h"
#include "platform/window/Paint.h"
#include "platform/window/MessageBox.h"
#include "platform/window/NotifyIcon.h"
#include "support/HeadlessTest.h"

using platform::MouseButton;
using testsupport::HeadlessTest;
using testsupport::MessageLog;
using testsupport::TestWindow;

namespace {

// Checks desktop services by calling the Windows-style API and playing the user through Display(),
// which drops files, moves the pointer, advances the clock, clicks tray icons and supplies dialog
// answers. Results come back as return values, as messages seen by TestWindow handlers or
// MessageLog, or as records the display keeps of dialogs and message boxes. Time moves by explicit
// steps, so the tooltip delay can be checked to the millisecond. Answers and handlers have to be
// set before the call that opens a dialog or box, since that call returns with the result.
class ShellUiTest : public HeadlessTest {};

// Makes a movable global block, the kind the clipboard takes, holding the text and its terminator:
// "2330 台積電" is 8 characters, so 9 are copied. The caller owns the block until it hands it to
// SetClipboardData.
HGLOBAL TextBlock(const std::wstring& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    return block;
}

TEST_F(ShellUiTest, ClipboardKeepsTextForEveryReader) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptying comes before the first check, so text left by earlier use cannot make the format
    // look available.
    EmptyClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    HGLOBAL block = TextBlock(L"2330 台積電");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    EXPECT_EQ(GlobalLock(block), nullptr);  // the clipboard took it over
    CloseClipboard();

    // Another thread cannot open it while it is open here.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Starts as true so that the check passes only if the thread ran and was refused; join makes
    // the value ready to read here.
    bool otherOpened = true;
    std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(otherOpened);
    HANDLE text = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(static_cast<const wchar_t*>(GlobalLock(text)), L"2330 台積電");
    // Only CF_UNICODETEXT was stored, so the clipboard has to derive this ANSI text from it.
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(ansi))), platform::ToAnsi(L"2330 台積電"));
    CloseClipboard();
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // not open
}

TEST_F(ShellUiTest, DroppedFilesReachTheNearestWindowThatAcceptsThem) {
    MessageLog log;
    TestWindow parent("parent", &log);
    TestWindow child("child", &log);
    std::vector<std::wstring> received;
    POINT dropPoint{};
    BOOL inClient = FALSE;
    UINT count = 0;
    UINT cutLength = 0;
    wchar_t cut[6];
    parent.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DROPFILES) {
            auto drop = reinterpret_cast<HDROP>(wParam);
            // The index 0xFFFFFFFF asks for the number of files instead of a path.
            count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                wchar_t path[MAX_PATH];
                DragQueryFileW(drop, i, path, MAX_PATH);
                received.push_back(path);
            }
            // Six characters of room hold five and the terminator, so "/tmp/a.png" is cut to
            // "/tmp/" and the result is 5.
            cutLength = DragQueryFileW(drop, 0, cut, 6);
            inClient = DragQueryPoint(drop, &dropPoint);
            // Releases the drop, so the paths were copied into strings and the point queried
            // before this.
            DragFinish(drop);
            return 0;
        }
        return std::nullopt;
    });
    const HWND parentHwnd = parent.Create(WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 300, 300});
    // Covers 110 to 160 on the screen both ways, so the drops below land on the child. It does not
    // accept files, and the search has to go on to the parent.
    child.Create(WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 60, 60}, parentHwnd);

    EXPECT_FALSE(Display().DropFiles(POINT{120, 120}, {L"/tmp/skin.png"}));  // nobody accepts yet
    DragAcceptFiles(parentHwnd, TRUE);
    // Less the parent's origin of (100, 100), this screen point becomes the (20, 30) checked
    // below.
    EXPECT_TRUE(Display().DropFiles(POINT{120, 130}, {L"/tmp/a.png", L"/tmp/資料夾"}));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(received, (std::vector<std::wstring>{L"/tmp/a.png", L"/tmp/資料夾"}));
    EXPECT_EQ(cutLength, 5u);
    EXPECT_STREQ(cut, L"/tmp/");
    EXPECT_TRUE(inClient);
    EXPECT_EQ(dropPoint.x, 20);  // the accepting window's client coordinates
    EXPECT_EQ(dropPoint.y, 30);
    EXPECT_EQ(log.Count("child", WM_DROPFILES), 0);
    DragAcceptFiles(parentHwnd, FALSE);
    EXPECT_FALSE(Display().DropFiles(POINT{120, 130}, {L"/tmp/a.png"}));
}

TEST_F(ShellUiTest, ToolTipShowsAfterTheDelayWhileThePointerRestsInItsTool) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    const CRect tool(10, 10, 110, 40);
    ASSERT_TRUE(tip.AddTool(&owner, L"最佳五檔", tool, 1));
    EXPECT_EQ(tip.GetToolCount(), 1);
    // Hands the tip a message as the owner's message loop would. The coordinates are relative to
    // the owner's client area.
    const auto relay = [&](UINT message, int x, int y) {
        MSG msg;
        msg.hwnd = owner.m_hWnd;
        msg.message = message;
        msg.lParam = MAKELPARAM(x, y);
        tip.RelayEvent(&msg);
    };
    // Screen (120, 120) is client (20, 20) in an owner at (100, 100), so the pointer agrees with
    // the relayed move and lies inside the tool.
    Display().MoveMouse(POINT{120, 120});
    relay(WM_MOUSEMOVE, 20, 20);
    // Stops one millisecond short of the 500 ms delay; the next step of 1 completes it.
    Display().AdvanceTime(499);
    EXPECT_FALSE(tip.IsWindowVisible());
    Display().AdvanceTime(1);
    ASSERT_TRUE(tip.IsWindowVisible());
    CString text;
    tip.GetWindowText(text);
    EXPECT_EQ(text, CString(L"最佳五檔"));
    EXPECT_TRUE(tip.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);  // showing the tip takes no activation
    // The tip draws its text in the info-text colour on the info background.
    ::UpdateWindow(tip.m_hWnd);
    const platform::Surface shot = platform::CaptureWindow(tip.m_hWnd);
    int textPixels = 0;
    // Leaves out a 2-pixel edge all round, so that a border is not counted as text.
    for (int y = 2; y < shot.Height() - 2; ++y) {
        for (int x = 2; x < shot.Width() - 2; ++x) {
            textPixels += platform::PixelToColor(shot.Pixel(x, y)) != ::GetSysColor(COLOR_INFOBK);
        }
    }
    EXPECT_GT(textPixels, 20);
    // The tip lets the pointer through to what is under it.
    Display().MoveMouse(POINT{122, 122});
    EXPECT_EQ(::WindowFromPoint(POINT{130, 145}), owner.m_hWnd);

    relay(WM_LBUTTONDOWN, 20, 20);  // a press hides it
    EXPECT_FALSE(tip.IsWindowVisible());
    relay(WM_MOUSEMOVE, 200, 100);  // outside the tool
    Display().AdvanceTime(1000);
    EXPECT_FALSE(tip.IsWindowVisible());

    // A narrow maximum width wraps the text: a taller, narrower tip.
    tip.SetMaxTipWidth(30);
    // This and the later moves each use a new x, so none repeats the position relayed before it.
    relay(WM_MOUSEMOVE, 21, 20);
    Display().AdvanceTime(500);
    ASSERT_TRUE(tip.IsWindowVisible());
    CRect narrow;
    tip.GetWindowRect(&narrow);
    // The limit applies to the text; up to 8 pixels more are allowed for the margins around it.
    EXPECT_LE(narrow.Width(), 30 + 8);
    EXPECT_GT(narrow.Height(), 24);

    // Deactivated, it stays hidden; without its tool, too.
    tip.Activate(FALSE);
    EXPECT_FALSE(tip.IsWindowVisible());
    relay(WM_MOUSEMOVE, 22, 20);
    Display().AdvanceTime(1000);
    EXPECT_FALSE(tip.IsWindowVisible());
    // Activated again before the tool is removed, so the silence that follows is due to the
    // missing tool alone.
    tip.Activate(TRUE);
    tip.DelTool(&owner, 1);
    EXPECT_EQ(tip.GetToolCount(), 0);
    relay(WM_MOUSEMOVE, 23, 20);
    Display().AdvanceTime(1000);
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(ShellUiTest, TrayIconDeliversItsCallbackMessageWithMouseEvents) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
    NOTIFYICONDATAW data;
    data.cbSize = 88;
    data.hWnd = hwnd;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_USER + 4;
    std::wcscpy(data.szTip, L"行情");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    // Window and id together identify an icon, so adding the same pair again is refused and the
    // list keeps one entry.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
    ASSERT_EQ(platform::TrayIcons().size(), 1u);
    EXPECT_EQ(platform::TrayIcons()[0].tip, L"行情");

    ASSERT_TRUE(Display().ClickTrayIcon(hwnd, 1, MouseButton::Left, true));
    std::vector<LPARAM> events;
    for (const auto& record : log.Records()) {
        // For the callback message, wParam carries the icon's id and lParam the mouse message.
        if (record.message == WM_USER + 4) {
            EXPECT_EQ(record.wParam, 1u);
            events.push_back(record.lParam);
        }
    }
    // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of another
    // WM_LBUTTONDOWN, and its release still follows.
    EXPECT_EQ(events, (std::vector<LPARAM>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                           WM_LBUTTONUP}));
    log.Clear();
    Display().ClickTrayIcon(hwnd, 1, MouseButton::Right);
    EXPECT_EQ(log.Last("w", WM_USER + 4)->lParam, static_cast<LPARAM>(WM_RBUTTONUP));
    // No icon has id 2, so there is nothing to click.
    EXPECT_FALSE(Display().ClickTrayIcon(hwnd, 2));

    DestroyWindow(hwnd);  // the icon goes with its window
    EXPECT_TRUE(platform::TrayIcons().empty());
}

TEST_F(ShellUiTest, FileOpenDialogAnswersWithTheTestPath) {
    CFileDialog cancelled(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                          L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg||");
    // With no answer set the dialog is cancelled, yet the request is still recorded.
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    ASSERT_EQ(Display().OpenFileRequests().size(), 1u);
    // The closing "||" that ends an MFC filter string is not part of what is recorded.
    EXPECT_EQ(Display().OpenFileRequests()[0].filter, L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg");

    Display().SetOpenFileAnswer(L"/home/user/皮膚/sky.PNG");
    CFileDialog chosen(TRUE);
    EXPECT_EQ(chosen.DoModal(), IDOK);
    EXPECT_EQ(chosen.GetPathName(), CString(L"/home/user/皮膚/sky.PNG"));
    EXPECT_EQ(chosen.GetFileName(), CString(L"sky.PNG"));
    EXPECT_EQ(chosen.GetFileExt(), CString(L"PNG"));

    // A buffer too small for the answer fails and says how much is needed.
    wchar_t small[8] = {};
    OPENFILENAMEW request;
    request.lpstrFile = small;
    request.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileNameW(&request));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The first character of the buffer carries the size needed: 21 characters of path and the
    // terminator make 22, against the 8 offered.
    EXPECT_EQ(small[0], static_cast<wchar_t>(std::wcslen(L"/home/user/皮膚/sky.PNG") + 1));
}

TEST_F(ShellUiTest, MessageBoxesAnswerFromTheTestAndDisableTheirOwner) {
    MessageLog log;
    TestWindow owner("owner", &log);
    const HWND ownerHwnd = owner.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 100, 100});
    struct Case {
        UINT type;
        int expected;
    };
    // Without a set reply, the first button answers.
    for (const Case& c : {Case{MB_OK, IDOK}, Case{MB_YESNO | MB_ICONWARNING, IDYES},
                          Case{MB_RETRYCANCEL, IDRETRY}, Case{MB_CANCELTRYCONTINUE, IDCANCEL}}) {
        // The first button depends on the type: for MB_CANCELTRYCONTINUE it is Cancel, hence
        // IDCANCEL.
        EXPECT_EQ(MessageBoxW(ownerHwnd, L"text", L"caption", c.type), c.expected) << c.type;
    }
    // Queued for the next box, where it replaces the first-button answer, which would have been
    // IDYES.
    Display().QueueMessageBoxReply(IDNO);
    EXPECT_EQ(MessageBoxW(ownerHwnd, L"登出後程式將自動重啟", L"訊息", MB_YESNO), IDNO);
    bool ownerEnabled = true;
    // Runs while the box is open, the one moment at which the owner can be seen disabled; after
    // the call it must be enabled again.
    Display().SetMessageBoxHandler([&](const platform::MessageBoxRecord& box) {
        ownerEnabled = IsWindowEnabled(ownerHwnd);
        return box.type == MB_OKCANCEL ? IDCANCEL : IDOK;
    });
    EXPECT_EQ(MessageBoxW(ownerHwnd, L"x", nullptr, MB_OKCANCEL), IDCANCEL);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(ownerHwnd));
    const auto boxes = Display().MessageBoxes();
    // Four boxes from the loop, one with the queued reply and one answered by the handler, so
    // indexes 4 and 5 are the last two.
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[4].text, L"登出後程式將自動重啟");
    // A null caption is shown as "Error".
    EXPECT_EQ(boxes[5].caption, L"Error");

    // AfxMessageBox: the application's name as caption, its main window as owner.
    CWinApp app(L"Lumora");
    app.m_pMainWnd = CWnd::FromHandle(ownerHwnd);
    AfxMessageBox(L"ERROR: unable to load QXQuote.dll (126)");
    EXPECT_EQ(Display().MessageBoxes().back().caption, L"Lumora");
    EXPECT_EQ(Display().MessageBoxes().back().owner, ownerHwnd);
    app.m_pMainWnd = nullptr;
}

TEST_F(ShellUiTest, DisplayIsChosenFromTheEnvironment) {
    const char* saved = std::getenv("LUMORA_DISPLAY");
    // Copied at once because setenv and unsetenv may invalidate what getenv returned. From here on
    // the pointer itself only tells whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    const char* savedX = std::getenv("DISPLAY");
    const std::string savedXValue = savedX ? savedX : "";
    struct Case {
        const char* choice;  // null: unset
        const char* x11;     // null: unset
    };
    // Only the headless backend exists yet: every choice ends there. The X
    // display named is one no server holds (an Xvfb of a parallel test may
    // well hold :0).
    for (const Case& c :
         {Case{"headless", ":65535"}, Case{"x11", nullptr}, Case{nullptr, ":65535"}, Case{nullptr, nullptr}}) {
        // Null removes the variable instead of setting it to an empty string, so the unset case is
        // really tested.
        c.choice ? setenv("LUMORA_DISPLAY", c.choice, 1) : unsetenv("LUMORA_DISPLAY");
        c.x11 ? setenv("DISPLAY", c.x11, 1) : unsetenv("DISPLAY");
        EXPECT_STREQ(platform::CreateDisplayFromEnvironment()->Name(), "headless");
    }
    // Puts the environment back for later tests in the same process, and unsets again what was not
    // set before.
    saved ? setenv("LUMORA_DISPLAY", savedValue.c_str(), 1) : unsetenv("LUMORA_DISPLAY");
    savedX ? setenv("DISPLAY", savedXValue.c_str(), 1) : unsetenv("DISPLAY");
}

}  // namespace
