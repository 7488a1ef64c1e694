// A toolkit dialog on a real X server (a private Xvfb): its window shows on
// the screen exactly as the headless display renders the same dialog, and a
// click injected with XTest reaches the dialog's event handler.
//
// The reference picture comes from the same process: the headless display
// is installed, the dialog is opened, captured and closed, then the X11
// display is installed and the dialog opened again. Both pictures are made
// by the same paint code (CDlgBase::OnPaint and the controls' Draw) into the
// same kind of surface; what differs is only the way to the screen (X
// window, XPutImage), which is what this test checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/Surface.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/ControlTestDoubles.h"
#include "support/ToolkitProgramFolder.h"
#include "support/XvfbServer.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using testsupport::Pump;
using testsupport::PumpUntil;

// Where the dialog is put on the screen, and its layout: a background
// colour and two filled controls that take clicks.
constexpr int kDialogLeft = 150;
constexpr int kDialogTop = 110;
constexpr int kDialogWidth = 320;
constexpr int kDialogHeight = 200;
constexpr RECT kApply{20, 20, 120, 60};
constexpr RECT kQuote{180, 120, 300, 180};

const wchar_t kLayout[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="320" height="200" crbk="336699" title="X11 dialog">
  <body>
    <fillbtn name="apply" pos="20,20,120,60" crfill="E0C020"/>
    <fillbtn name="quote" pos="180,120,300,180" crfill="C02040"/>
  </body>
</dlg>)";

// A button of the test that paints its rectangle in its "crfill" colour
// (the button double paints nothing); it reports press and click like the
// double does.
class FillButton : public testsupport::TestButton {
public:
    FillButton(HWND hwnd, CDuiObject* parent) : TestButton(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"fillbtn"; }
    LPCTSTR GetClassName() override { return L"fillbtn"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
        if (name == L"crfill") {
            const DWORD argb = ParseHexColor(value);
            m_fill = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
            return S_OK;
        }
        return TestButton::SetAttribute(name, value, loading);
    }
    void DrawControl(CDC& dc, CRect) override { dc.FillSolidRect(&m_rc, m_fill); }

private:
    COLORREF m_fill = RGB(0, 0, 0);
};

// The toolkit with the test's button tag added to its control records (the
// toolkit frees the record when it is released).
void StartToolkit() {
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    DuiSystem::Instance()->AddControlFactory(new DuiControlFactory{
        &FillButton::GetClassNameStatic, &DuiCreateByName<FillButton>, nullptr});
}

// Closes every dialog, releases the toolkit and destroys whatever window of
// this thread is left, so that the display can be replaced.
void StopToolkit() {
    DuiSystem::ClearDialogsAndHandlers();
    DuiSystem::Release();
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND hwnd, LPARAM param) {
            if (GetWindowThreadProcessId(hwnd, nullptr) == platform::CurrentThreadId()) {
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows) {
        if (IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        }
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Opens the dialog modeless and puts it at the test's place.
CDlgBase* OpenDialog() {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(kLayout, nullptr, L"", FALSE);
    if (dialog == nullptr) {
        return nullptr;
    }
    SetWindowPos(dialog->GetSafeHwnd(), nullptr, kDialogLeft, kDialogTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(dialog->GetSafeHwnd());
    Pump();
    return dialog;
}

// The screen's pixels under the rectangle, as a surface (opaque).
platform::Surface Screenshot(::Display* viewer, const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    platform::Surface shot(width, height);
    XImage* image = XGetImage(viewer, DefaultRootWindow(viewer), rect.left, rect.top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            shot.SetPixel(x, y, 0xFF000000u | (static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu));
        }
    }
    XDestroyImage(image);
    return shot;
}

// Pixels whose colour differs by more than a small rounding from the reference.
int CountDifferent(const platform::Surface& seen, const platform::Surface& expected) {
    if (seen.Width() != expected.Width() || seen.Height() != expected.Height()) {
        return seen.Width() * seen.Height() + 1;
    }
    int different = 0;
    for (int y = 0; y < seen.Height(); ++y) {
        for (int x = 0; x < seen.Width(); ++x) {
            if (testsupport::ChannelDistance(seen.Pixel(x, y), expected.Pixel(x, y)) > 8) {
                ++different;
            }
        }
    }
    return different;
}

std::string BesideProgramFolder(const char* name) {
    return (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / name).string();
}

class DlgBaseX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = testsupport::FindXvfb();
        if (program.empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_TRUE(m_server.Start(program, 1280, 800)) << "no Xvfb could be started";
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
    }
    void TearDown() override {
        if (DuiSystem::Instance() != nullptr) {
            StopToolkit();
        }
        if (m_viewer != nullptr) {
            XCloseDisplay(m_viewer);
        }
        platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
    }

    // The dialog rendered by the headless display (screen as large as Xvfb's).
    platform::Surface RenderReference() {
        auto headless = std::make_unique<platform::HeadlessDisplay>();
        platform::HeadlessDisplay* display = headless.get();
        platform::InstallDisplay(std::move(headless));
        display->SetScreen(1280, 800);
        display->SetWorkArea(RECT{0, 0, 1280, 800});
        StartToolkit();
        CDlgBase* dialog = OpenDialog();
        if (dialog == nullptr) {
            ADD_FAILURE() << "the dialog could not be opened headless";
            return {};
        }
        display->RunUntilIdle();
        platform::Surface picture = display->Capture(dialog->GetSafeHwnd());
        StopToolkit();
        return picture;
    }

    // Installs the X11 display on the private server and opens a viewer
    // connection for screenshots and injected input.
    platform::X11Display* InstallX11() {
        std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(m_server.Name().c_str());
        if (!opened) {
            return nullptr;
        }
        platform::X11Display* x11 = opened.get();
        platform::InstallDisplay(std::move(opened));
        m_viewer = XOpenDisplay(m_server.Name().c_str());
        return m_viewer != nullptr ? x11 : nullptr;
    }

    testsupport::XvfbServer m_server;
    ToolkitProgramFolder m_folder;
    ::Display* m_viewer = nullptr;
    testsupport::RecordingHandler m_handler;  // outlives the dialogs closed by TearDown
};

TEST_F(DlgBaseX11Test, DialogShowsOnTheScreenAsRenderedHeadless) {
    const platform::Surface expected = RenderReference();
    ASSERT_EQ(expected.Width(), kDialogWidth);
    ASSERT_EQ(expected.Height(), kDialogHeight);
    // The reference is the dialog: background colour and both buttons.
    EXPECT_EQ(expected.Pixel(5, 5) & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(expected.Pixel(kApply.left + 3, kApply.top + 3) & 0xFFFFFF, 0xE0C020u);
    EXPECT_EQ(expected.Pixel(kQuote.right - 3, kQuote.bottom - 3) & 0xFFFFFF, 0xC02040u);
    EXPECT_EQ(expected.Pixel(kQuote.right + 3, kQuote.bottom - 3) & 0xFFFFFF, 0x336699u);

    platform::X11Display* x11 = InstallX11();
    ASSERT_NE(x11, nullptr);
    StartToolkit();
    CDlgBase* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = dialog->GetSafeHwnd();
    ASSERT_NE(x11->NativeWindow(hwnd), 0u);
    ASSERT_TRUE(PumpUntil([&] { return x11->IsShownOnScreen(hwnd); })) << "the dialog was never mapped and pushed";

    // The X window is where the dialog is, at its size.
    ::Window child = 0;
    int x = 0;
    int y = 0;
    XTranslateCoordinates(m_viewer, x11->NativeWindow(hwnd), DefaultRootWindow(m_viewer), 0, 0, &x, &y, &child);
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_viewer, x11->NativeWindow(hwnd), &attributes);
    EXPECT_EQ(x, kDialogLeft);
    EXPECT_EQ(y, kDialogTop);
    EXPECT_EQ(attributes.width, kDialogWidth);
    EXPECT_EQ(attributes.height, kDialogHeight);

    // The screen shows the reference picture once the pushes are through.
    const RECT onScreen{kDialogLeft, kDialogTop, kDialogLeft + kDialogWidth, kDialogTop + kDialogHeight};
    platform::Surface seen;
    int different = -1;
    PumpUntil([&] {
        seen = Screenshot(m_viewer, onScreen);
        different = CountDifferent(seen, expected);
        return different == 0;
    });
    EXPECT_EQ(different, 0) << "pixels of the screen differing from the headless rendering";
    EXPECT_EQ(seen.Pixel(kApply.left + 50, kApply.top + 20) & 0xFFFFFF, 0xE0C020u);
    EXPECT_EQ(seen.Pixel(kQuote.left + 10, kQuote.top + 10) & 0xFFFFFF, 0xC02040u);
    EXPECT_TRUE(seen.WritePng(BesideProgramFolder("DialogOnX11.png")));
    EXPECT_TRUE(expected.WritePng(BesideProgramFolder("DialogHeadless.png")));

    // Another program's window covers part of the dialog and goes away: the
    // server exposes the dialog, which must be pushed again (its X window
    // has no background of its own).
    XSetWindowAttributes cover{};
    cover.override_redirect = True;
    cover.background_pixel = 0x00FF00;
    const ::Window other =
        XCreateWindow(m_viewer, DefaultRootWindow(m_viewer), kDialogLeft + 10, kDialogTop + 10, 200, 150, 0,
                      CopyFromParent, InputOutput, nullptr, CWOverrideRedirect | CWBackPixel, &cover);
    XMapRaised(m_viewer, other);
    XSync(m_viewer, False);
    ASSERT_TRUE(PumpUntil([&] {
        const platform::Surface spot =
            Screenshot(m_viewer, RECT{kDialogLeft + 50, kDialogTop + 50, kDialogLeft + 51, kDialogTop + 51});
        return (spot.Pixel(0, 0) & 0xFFFFFF) == 0x00FF00u;
    })) << "the covering window never showed";
    XDestroyWindow(m_viewer, other);
    XSync(m_viewer, False);
    PumpUntil([&] {
        seen = Screenshot(m_viewer, onScreen);
        different = CountDifferent(seen, expected);
        return different == 0;
    });
    EXPECT_EQ(different, 0) << "pixels left wrong after the dialog was exposed again";
}

TEST_F(DlgBaseX11Test, InjectedClickReachesTheDialogHandler) {
    platform::X11Display* x11 = InstallX11();
    ASSERT_NE(x11, nullptr);
    StartToolkit();
    CDlgBase* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    testsupport::RecordingHandler& handler = m_handler;
    dialog->SetDuiHandler(&handler);
    const HWND hwnd = dialog->GetSafeHwnd();
    ASSERT_TRUE(PumpUntil([&] { return x11->IsShownOnScreen(hwnd); })) << "the dialog was never mapped and pushed";
    // Input goes to the window the server knows at that place: wait until
    // the screen shows the button there.
    const int clickX = kDialogLeft + (kApply.left + kApply.right) / 2;
    const int clickY = kDialogTop + (kApply.top + kApply.bottom) / 2;
    ASSERT_TRUE(PumpUntil([&] {
        const platform::Surface spot = Screenshot(m_viewer, RECT{clickX, clickY, clickX + 1, clickY + 1});
        return (spot.Pixel(0, 0) & 0xFFFFFF) == 0xE0C020u;
    })) << "the button never showed on the screen";

    XTestFakeMotionEvent(m_viewer, -1, clickX, clickY, 0);
    XTestFakeButtonEvent(m_viewer, 1, True, 0);
    XTestFakeButtonEvent(m_viewer, 1, False, 0);
    XFlush(m_viewer);
    const auto clicked = [&] {
        for (const testsupport::RecordedEvent& event : handler.events) {
            if (event.name == L"apply" && event.message == MSG_BUTTON_UP) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(PumpUntil(clicked)) << "events seen by the handler: " << handler.events.size();
    for (const testsupport::RecordedEvent& event : handler.events) {
        EXPECT_NE(event.name, L"quote") << "message " << event.message;  // the other button was not hit
    }
}

}  // namespace
