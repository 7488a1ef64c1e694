// Toolkit dialogs on a desktop with a window manager (openbox on a private
// Xvfb): when the user clicks another program's window, our active dialog
// loses its activation as on any desktop, so that a dialog that closes on
// deactivation ("autoclose") closes and the lite window that is to hide
// ("HIDE_LITE" 1) collapses to the screen's right edge.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/OpenboxDesktopTest.h"
#include "support/ScratchFolder.h"
#include "support/ToolkitProgramFolder.h"
#include "support/X11WindowManagers.h"
#include "support/XvfbServer.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using testsupport::IsMappedOnScreen;
using testsupport::Pump;
using testsupport::PumpUntil;

// One Xvfb with openbox for the suite (a window manager's start costs).
class DlgBaseActivationX11Test : public testsupport::OpenboxDesktopTest {
protected:
    void SetUp() override {
        OpenboxDesktopTest::SetUp();
        if (!DesktopReady()) {
            return;
        }
        m_folder = std::make_unique<ToolkitProgramFolder>();
        m_folder->Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
    }
    void TearDown() override {
        if (DuiSystem::Instance() != nullptr) {
            DuiSystem::ClearDialogsAndHandlers();
            DuiSystem::Release();
        }
        Pump();
        if (m_theirs != 0) {
            XDestroyWindow(m_peer, m_theirs);
        }
        OpenboxDesktopTest::TearDown();
        m_folder.reset();
    }

    // Opens a modeless dialog of the layout at the place given, and waits
    // until it is shown, active and has the keyboard.
    CDlgBase* OpenActive(const wchar_t* layout, int left, int top) {
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(layout, nullptr, L"", FALSE);
        if (dialog == nullptr) {
            ADD_FAILURE() << "the dialog could not be opened";
            return nullptr;
        }
        const HWND hwnd = dialog->GetSafeHwnd();
        SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetForegroundWindow(hwnd);
        const bool active = PumpUntil([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_peer, &focus, &revert);
            return m_x11->IsShownOnScreen(hwnd) && GetForegroundWindow() == hwnd && focus == m_x11->NativeWindow(hwnd);
        });
        EXPECT_TRUE(active) << "the dialog never became active with the keyboard";
        return dialog;
    }
    // Another program's window, which the user then clicks: the window
    // manager gives it the focus.
    void ClickAnotherProgram(int left, int top) {
        m_theirs = XCreateSimpleWindow(m_peer, DefaultRootWindow(m_peer), left, top, 200, 150, 0, 0, 0xFFFFFF);
        XSelectInput(m_peer, m_theirs, ButtonPressMask);
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = USPosition | USSize;
        hints->x = left;
        hints->y = top;
        hints->width = 200;
        hints->height = 150;
        XSetWMNormalHints(m_peer, m_theirs, hints);
        XFree(hints);
        XMapWindow(m_peer, m_theirs);
        XSync(m_peer, False);
        ASSERT_TRUE(PumpUntil([&] { return IsMappedOnScreen(m_peer, m_theirs); }));
        // Clicked in its middle, wherever the window manager put it.
        int x = 0;
        int y = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_peer, m_theirs, DefaultRootWindow(m_peer), 100, 75, &x, &y, &child);
        XTestFakeMotionEvent(m_peer, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_peer, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_peer, 1, False, CurrentTime);
        XFlush(m_peer);
        ASSERT_TRUE(PumpUntil([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_peer, &focus, &revert);
            return focus == m_theirs;
        })) << "the window manager did not give the clicked window the focus";
    }

    ::Window m_theirs = 0;
    std::unique_ptr<ToolkitProgramFolder> m_folder;
};

TEST_F(DlgBaseActivationX11Test, AnAutocloseDialogClosesWhenAnotherProgramTakesTheFocus) {
    CDlgBase* dialog = OpenActive(LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" crbk="336699" autoclose="1" title="autoclose"/>)",
                                  100, 100);
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = dialog->GetSafeHwnd();
    const ::Window xid = m_x11->NativeWindow(hwnd);
    ClickAnotherProgram(700, 300);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); })) << "the dialog stayed open";
    XSync(m_peer, False);
    EXPECT_FALSE(IsMappedOnScreen(m_peer, xid));
}

TEST_F(DlgBaseActivationX11Test, TheLiteWindowCollapsesToTheRightEdgeWhenAnotherProgramTakesTheFocus) {
    m_folder->Write("USER/SET/USER_SET.Ini", "[SYS]\r\nHIDE_LITE=1\r\n");
    CDlgBase* dialog = OpenActive(LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="500" height="600" min-width="300" min-height="200" crbk="101010" title="lite">
  <base><button name="button.max.lite" pos="-60,0,-30,30"/><button name="title" pos="0,0,200,30"/></base>
  <body><button name="layout_lite" pos="0,30,-0,-0"/><button name="expand.lite.popup" show="0" pos="0,0,10,10"/></body>
</dlg>)",
                                  100, 100);
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = dialog->GetSafeHwnd();
    ClickAnotherProgram(800, 100);
    // Collapsed to its least width at the right edge of the work area, on
    // the screen as in the window layer.
    ASSERT_TRUE(PumpUntil([&] {
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        return rect.right - rect.left == 300;
    })) << "the lite window did not collapse" << [&] {
        RECT r{};
        GetWindowRect(hwnd, &r);
        POINT c{};
        GetCursorPos(&c);
        return ": at " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
               "," + std::to_string(r.bottom) + ", pointer at " + std::to_string(c.x) + "," + std::to_string(c.y);
    }();
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right, 1280 - 4);
    EXPECT_FALSE(dialog->GetBaseControl(L"title")->GetVisible());
    EXPECT_TRUE(dialog->GetControl(L"expand.lite.popup")->GetVisible());
    ASSERT_TRUE(PumpUntil([&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_peer, m_x11->NativeWindow(hwnd), &attributes);
        return attributes.width == 300;
    }));
}

}  // namespace
