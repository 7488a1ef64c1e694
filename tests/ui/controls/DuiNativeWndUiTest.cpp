// The native-window host: a placeholder from a layout, its attributes, and a
// real child window attached, placed, shown, fed Enter and Esc, replaced and
// ended with the control.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "support/HostedTestWindow.h"
#include "ui/controls/DuiNativeWnd.h"

namespace {

using testsupport::HostedTestWindow;

constexpr COLORREF kHostedColour = RGB(200, 40, 40);

// Opens the control to the hosted window's end, as a derived control does.
class ClosingNativeWnd : public CDuiNativeWnd {
public:
    using CDuiNativeWnd::CDuiNativeWnd;
    using CDuiNativeWnd::SetClosesItself;
};

// Every test starts with an open dialog holding one placeholder at 20,30 to 220,130 with no window
// attached. Tests that need other settings, or need to see a control end, build their own on the
// stack.
class DuiNativeWndUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        // The string resource is written before the dialog opens, because the layout's title
        // refers to it by the name in brackets.
        WriteIndex("<res type=\"str\" name=\"HOST_TITLE\" value=\"報價視窗\"/>\n");
        ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
            <nativewnd name="host" pos="20,30,220,130" title="[HOST_TITLE]" delaycreate="true"/>
        </body></dlg>)"),
                  nullptr);
        m_host = FindAs<CDuiNativeWnd>(L"host");
        ASSERT_NE(m_host, nullptr);
    }
    // Returns a bare pointer because a control that accepts the window normally takes over the
    // object and deletes it when the window is replaced or the control ends.
    HostedTestWindow* NewWindow() {
        return new HostedTestWindow(m_dialog->GetSafeHwnd(), RECT{0, 0, 10, 10}, kHostedColour);
    }

    CDuiNativeWnd* m_host = nullptr;
};

TEST_F(DuiNativeWndUiTest, ALayoutElementIsAPlaceholderThatPaintsNothing) {
    EXPECT_TRUE(m_host->IsClassName(L"nativewnd"));
    EXPECT_TRUE(m_host->IsClassName(L"control"));
    EXPECT_EQ(CString(m_host->GetClassName()), CString(L"nativewnd"));
    EXPECT_EQ(m_host->GetNativeWnd(), nullptr);
    EXPECT_EQ(m_host->GetTitle(), CString(L"報價視窗"));
    EXPECT_TRUE(m_host->IsDelayCreate());
    const platform::Surface picture = Picture();
    // The first point lies inside the placeholder and the second outside it; equal colours mean
    // that the control painted nothing. The mask drops the alpha byte.
    const std::uint32_t inside = picture.Pixel(120, 80);
    EXPECT_EQ(inside & 0xFFFFFF, picture.Pixel(300, 250) & 0xFFFFFF);
}

TEST_F(DuiNativeWndUiTest, DelayCreateIsAcceptedAndAnEmptyValueRefused) {
    struct Case {
        const wchar_t* value;
        BOOL loading;
        HRESULT result;
        bool flag;
    };
    // Only lower-case "true" sets the flag: "TRUE" is accepted but leaves it false. The result
    // follows the loading argument, and an empty value is refused. A new control for each row
    // keeps one row's flag out of the next.
    for (const Case& c : {Case{L"true", TRUE, 1, true}, Case{L"false", TRUE, 1, false},
                          Case{L"TRUE", FALSE, 0, false}, Case{L"", TRUE, E_FAIL, false}}) {
        CDuiNativeWnd control(m_dialog->GetSafeHwnd(), m_dialog);
        EXPECT_EQ(control.SetAttribute(L"delaycreate", c.value, c.loading), c.result);
        EXPECT_EQ(control.IsDelayCreate(), c.flag);
    }
    CDuiNativeWnd control(m_dialog->GetSafeHwnd(), m_dialog);
    EXPECT_EQ(control.SetAttribute(L"nonsense", L"1", TRUE), E_FAIL);
}

TEST_F(DuiNativeWndUiTest, AnAttachedWindowIsPlacedAtTheControlAndShownWithIt) {
    EXPECT_FALSE(m_host->SetNativeWnd(nullptr));
    // A CWnd without a window handle is refused just like a null pointer, so this stack object
    // never passes to the control.
    CWnd noWindow;
    EXPECT_FALSE(m_host->SetNativeWnd(&noWindow));

    HostedTestWindow* window = NewWindow();
    // The window was created as 10 x 10 at the origin; attaching it moves it to the control's
    // rectangle, which gives the 200 x 100 size checked below.
    ASSERT_TRUE(m_host->SetNativeWnd(window));
    EXPECT_EQ(m_host->GetNativeWnd(), window);
    EXPECT_FALSE(::IsWindowVisible(window->GetSafeHwnd()));  // hidden until the control shows it
    RECT rect{};
    ::GetWindowRect(window->GetSafeHwnd(), &rect);
    // GetWindowRect answers in screen coordinates, so the corner is converted to the dialog's
    // client area before it is compared with the layout's numbers.
    POINT origin{rect.left, rect.top};
    ::ScreenToClient(m_dialog->GetSafeHwnd(), &origin);
    EXPECT_EQ(origin.x, 20);
    EXPECT_EQ(origin.y, 30);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 100);

    m_host->SetWindowVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(window->GetSafeHwnd()));
    m_host->SetControlRect(40, 50, 140, 90);
    ::GetWindowRect(window->GetSafeHwnd(), &rect);
    EXPECT_EQ(rect.right - rect.left, 100);
    EXPECT_EQ(rect.bottom - rect.top, 40);

    const platform::Surface picture = Picture();
    // 200, 40, 40 in hex is C8, 28, 28. The point is the centre of the new rectangle 40,50 to
    // 140,90.
    EXPECT_EQ(picture.Pixel(90, 70) & 0xFFFFFF, 0xC82828u);  // the hosted window paints
    EXPECT_EQ(picture.Pixel(300, 250) & 0xFFFFFF, 0xFFFFFFu);
    const std::string folder = std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string();
    EXPECT_TRUE(Display().CaptureToPng(m_dialog->GetSafeHwnd(), folder + "/native_window_host.png"));
}

TEST_F(DuiNativeWndUiTest, OnlyEnterAndEscapeReachTheHostedWindow) {
    HostedTestWindow* window = NewWindow();
    ASSERT_TRUE(m_host->SetNativeWnd(window));
    struct Case {
        UINT key;
        bool taken;
    };
    // 13 is Enter and 27 is Escape. The return value tells whether the key was taken, and the two
    // recorded messages show that 'A' and Tab sent nothing.
    for (const Case& c : {Case{13, true}, Case{27, true}, Case{'A', false}, Case{VK_TAB, false}}) {
        EXPECT_EQ(m_host->OnControlKeyDown(c.key, 1, 0x1C) != FALSE, c.taken) << c.key;
    }
    ASSERT_EQ(window->Messages().size(), 2u);
    // The key goes down but arrives as WM_CHAR, with the third argument passed on as lParam.
    EXPECT_EQ(window->Messages()[0].message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(window->Messages()[0].wParam, 13u);
    EXPECT_EQ(window->Messages()[0].lParam, 0x1C);
    EXPECT_EQ(window->Messages()[1].wParam, 27u);
}

TEST_F(DuiNativeWndUiTest, AttachingASecondWindowEndsTheFirst) {
    const int before = HostedTestWindow::Alive();
    HostedTestWindow* first = NewWindow();
    // The handle is saved now because the first object is deleted when the second window is
    // attached and cannot be asked afterwards.
    const HWND firstHandle = first->GetSafeHwnd();
    ASSERT_TRUE(m_host->SetNativeWnd(first));
    HostedTestWindow* second = NewWindow();
    ASSERT_TRUE(m_host->SetNativeWnd(second));
    EXPECT_FALSE(::IsWindow(firstHandle));
    EXPECT_EQ(HostedTestWindow::Alive(), before + 1);  // the first object was deleted
    EXPECT_EQ(m_host->GetNativeWnd(), second);
}

TEST_F(DuiNativeWndUiTest, AWindowThatClosesItselfIsAskedToCloseInsteadOfDestroyed) {
    // The test keeps ownership here: a control set to SetClosesItself does not delete the object.
    auto window =
        std::make_unique<HostedTestWindow>(m_dialog->GetSafeHwnd(), RECT{0, 0, 10, 10}, kHostedColour);
    {
        // The inner block ends the control, so its destructor has acted before the checks below.
        ClosingNativeWnd control(m_dialog->GetSafeHwnd(), m_dialog);
        control.SetClosesItself(true);
        ASSERT_TRUE(control.SetNativeWnd(window.get()));
    }
    // Runs the message loop so that a posted WM_CLOSE reaches the window before its messages are
    // counted.
    Display().RunUntilIdle();
    EXPECT_TRUE(::IsWindow(window->GetSafeHwnd()));
    ASSERT_EQ(window->Messages().size(), 1u);
    EXPECT_EQ(window->Messages()[0].message, static_cast<UINT>(WM_CLOSE));
}

TEST_F(DuiNativeWndUiTest, AControlWhoseWindowIsGoneEndsQuietly) {
    const int before = HostedTestWindow::Alive();
    {
        CDuiNativeWnd control(m_dialog->GetSafeHwnd(), m_dialog);
        HostedTestWindow* window = NewWindow();
        ASSERT_TRUE(control.SetNativeWnd(window));
        ::DestroyWindow(window->GetSafeHwnd());
        // With the window destroyed behind the control's back, a key that is normally taken is
        // reported as not handled, and moving the control must do no harm.
        EXPECT_EQ(control.OnControlKeyDown(13, 1, 0), FALSE);
        control.SetControlRect(0, 0, 5, 5);
    }
    EXPECT_EQ(HostedTestWindow::Alive(), before);  // the object still goes with the control
}

}  // namespace
