/*
 * Turns layout text into a live dialog, sends it input and tears it down again. The open functions
 * go through OpenLayout, which sets up the shared toolkit once, and finish with CloseWindows
 * whether or not a window appeared. Input may close the dialog at any moment, so the steps pass a
 * window handle and keep testing it with IsWindow instead of holding on to the dialog object.
 */
#include "LayoutHost.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/system/OpenUrl.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/WinUser.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace fuzzsupport {
namespace {

void Toolkit() {
    // The static initialiser runs once, so later inputs reuse this toolkit. The environment and
    // link opener are changed before it is made, and the application's controls are registered
    // after it.
    static DuiSystem* toolkit = [] {
        // The web engine needs a display; links are handed to nobody.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        platform::SetUrlOpenerSpawnerForTesting([](const std::vector<std::string>&) { return true; });
        DuiSystem* made = NewToolkit();
        DuiRegisterApplicationControls();
        return made;
    }();
    (void)toolkit;
}

// The dialog's window, shown and idle; null when the layout made none.
HWND OpenLayout(const CString& layout) {
    Toolkit();
    platform::HeadlessDisplay& display = Headless();
    auto* dialog = new CDlgBase(102, nullptr, 1);
    dialog->SetXmlContent(layout);
    dialog->SetModeless(TRUE);
    // Registered before Create, so the toolkit already lists the dialog when creation fails and
    // null is returned; the callers run CloseWindows on that path too.
    DuiSystem::AddDuiDialog(dialog);
    if (!dialog->Create(102)) {
        return nullptr;
    }
    const HWND hwnd = dialog->GetSafeHwnd();
    display.RunUntilIdle();
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Paints the window, and with `capture` composes what the screen shows;
// false once the window is gone.
bool Paint(HWND hwnd, bool capture) {
    platform::HeadlessDisplay& display = Headless();
    display.RunUntilIdle();
    if (!IsWindow(hwnd)) {
        return false;
    }
    // Invalidating the whole client area makes UpdateWindow paint at once, even if nothing had
    // changed since the last paint.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    if (capture) {
        display.Capture(hwnd);
    }
    return true;
}

// Converted afresh for each event, because the display takes screen positions and the window may
// have moved.
POINT ScreenPoint(HWND hwnd, int x, int y) {
    POINT point{x, y};
    ClientToScreen(hwnd, &point);
    return point;
}

void Drive(HWND hwnd) {
    platform::HeadlessDisplay& display = Headless();
    // Twelve points, row by row. With OpenAndDriveControl's 400 x 300 dialog the control spans x
    // 10 to 390, so 15 and 385 fall five pixels inside its edges.
    const int xs[] = {15, 60, 250, 385};
    const int ys[] = {15, 45, 200};
    for (int y : ys) {
        for (int x : xs) {
            if (!IsWindow(hwnd)) {
                return;
            }
            display.MoveMouse(ScreenPoint(hwnd, x, y));
            display.Click(ScreenPoint(hwnd, x, y));
            display.RunUntilIdle();
        }
    }
    if (!IsWindow(hwnd)) {
        return;
    }
    display.DoubleClick(ScreenPoint(hwnd, 60, 45));
    // Three notches one way, then one back after a paint, so the return starts from a scrolled
    // position.
    display.Wheel(ScreenPoint(hwnd, 150, 120), -120 * 3);
    if (!Paint(hwnd, false)) {
        return;
    }
    display.Wheel(ScreenPoint(hwnd, 150, 120), 120);
    for (UINT key : {VK_DOWN, VK_NEXT, VK_END, VK_UP, VK_PRIOR, VK_HOME, VK_RIGHT, VK_LEFT, VK_SPACE}) {
        if (!IsWindow(hwnd)) {
            return;
        }
        display.PressKey(key);
        display.RunUntilIdle();
    }
    if (!Paint(hwnd, false)) {
        return;
    }
    // A drag across the dialog (column edges, scroll thumbs).
    display.PressButton(ScreenPoint(hwnd, 60, 15));
    display.MoveMouse(ScreenPoint(hwnd, 300, 200));
    display.ReleaseButton(ScreenPoint(hwnd, 300, 200));
    // Resizing comes last because the points above assume the opening size. Only the 60 x 40 pass
    // is captured, as 640 is not below 100.
    for (const SIZE size : {SIZE{640, 480}, SIZE{60, 40}}) {
        if (!IsWindow(hwnd)) {
            return;
        }
        SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!Paint(hwnd, size.cx < 100)) {
            return;
        }
    }
}

}  // namespace

void OpenAndPaintLayout(const CString& layout) {
    if (const HWND hwnd = OpenLayout(layout)) {
        Paint(hwnd, true);
    }
    CloseWindows();
}

void OpenAndDriveLayout(const CString& layout) {
    if (const HWND hwnd = OpenLayout(layout)) {
        if (Paint(hwnd, false)) {
            Drive(hwnd);
        }
    }
    CloseWindows();
}

// The first newline splits the input: size="big", a newline and <a/> give one attribute and one
// child. Without a newline everything is attributes. Nothing is escaped, so the input can also
// break the markup around it.
void OpenAndDriveControl(const wchar_t* tag, const std::uint8_t* data, std::size_t size) {
    const CString text = Text(data, size);
    const int end = text.Find(L'\n');
    const CString attributes = end < 0 ? text : text.Left(end);
    const CString children = end < 0 ? CString() : text.Mid(end + 1);
    const CString layout = CString(
                               L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                               L"<dlg name=\"dlg_fuzz\" width=\"400\" height=\"300\"><body><") +
                           tag + L" name=\"fuzzed\" pos=\"10,10,-10,-10\" " + attributes + L">" + children +
                           L"</" + tag + L"></body></dlg>";
    OpenAndDriveLayout(layout);
}

}  // namespace fuzzsupport
