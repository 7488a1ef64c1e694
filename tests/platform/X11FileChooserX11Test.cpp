// The file-open dialog on an X server: GTK's chooser, opened by a dialog's
// "custom skin picture" request, kept above that dialog, which takes no
// input meanwhile; the person types a picture's path and confirms, and the
// dialog's background becomes that picture. GTK shares the display and the
// thread of the web engine, as in the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/Surface.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/display/x11/X11FileChooser.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/ToolkitProgramFolder.h"
#include "support/WebEngineX11.h"
#include "support/XvfbServer.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

// Xlib last: its macros would spoil the headers above.
#include "support/X11DialogPeer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::X11DialogPeer;

constexpr int kDialogLeft = 240;
constexpr int kDialogTop = 160;
constexpr COLORREF kPicture = RGB(0xC0, 0x80, 0x20);
// A person's typing pace, and a person's look at what the first key and the
// last one opened (the location entry, the file's completion).
constexpr unsigned long kKeyPaceMs = 40;
constexpr unsigned long kFirstKeyMs = 800;

const wchar_t kLayout[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="320" height="200" title="skin owner"><body/></dlg>)";

TEST(X11FileChooserFilters, WindowsFiltersBecomeGlobsOfAnyCase) {
    const auto filters =
        platform::X11FileChooser::ParseFilters(L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg|All|*.*");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, L"Skin picture(*.bmp;*.png;*.jpg)");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::wstring>{L"*.bmp", L"*.png", L"*.jpg"}));
    EXPECT_EQ(filters[1].patterns, (std::vector<std::wstring>{L"*.*"}));
    EXPECT_TRUE(platform::X11FileChooser::ParseFilters(L"").empty());
    EXPECT_EQ(platform::X11FileChooser::AnyCasePattern(L"*.png"), "*.[pP][nN][gG]");
    EXPECT_EQ(platform::X11FileChooser::AnyCasePattern(L"圖*.JPG"), "圖*.[jJ][pP][gG]");
}

class X11FileChooserX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // GTK keeps the first display it opens: the web engine's, for the
        // whole process.
        if (!testsupport::WebEngineX11::Start()) {
            GTEST_SKIP() << "no Xvfb or no web engine";
        }
        m_displayName = std::getenv("DISPLAY");
        // The chooser's own settings stay in the process (no settings service here).
        setenv("GSETTINGS_BACKEND", "memory", 1);
        std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(m_displayName.c_str());
        ASSERT_NE(opened, nullptr);
        m_x11 = opened.get();
        platform::InstallDisplay(std::move(opened));
        m_person = XOpenDisplay(m_displayName.c_str());
        m_viewer = XOpenDisplay(m_displayName.c_str());
        ASSERT_NE(m_person, nullptr);
        ASSERT_NE(m_viewer, nullptr);
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        // A path a person can type on any keyboard layout the server has.
        m_pictures = fs::path("/tmp") / ("lumoraskin" + std::to_string(getpid()));
        fs::create_directories(m_pictures);
    }
    void TearDown() override {
        if (DuiSystem::Instance() != nullptr) {
            DuiSystem::ClearDialogsAndHandlers();
            DuiSystem::Release();
        }
        for (::Display* connection : {m_person, m_viewer}) {
            if (connection != nullptr) {
                XCloseDisplay(connection);
            }
        }
        platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
        std::error_code error;
        fs::remove_all(m_pictures, error);
    }

    std::uint32_t ScreenPixel(int x, int y) {
        XImage* image = XGetImage(m_viewer, DefaultRootWindow(m_viewer), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return 0;
        }
        const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixel;
    }

    std::string m_displayName;
    platform::X11Display* m_x11 = nullptr;
    ::Display* m_person = nullptr;  // the person at the screen
    ::Display* m_viewer = nullptr;  // the test's own look at the screen
    ToolkitProgramFolder m_folder;
    fs::path m_pictures;
};

TEST_F(X11FileChooserX11Test, TypedPictureBecomesTheDialogBackground) {
    const fs::path picture = m_pictures / "sky.png";
    platform::Surface made(320, 200);
    made.FillColor(RECT{0, 0, 320, 200}, kPicture);
    ASSERT_TRUE(made.WritePng(picture.string()));

    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(kLayout, nullptr, L"", FALSE);
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = dialog->GetSafeHwnd();
    SetWindowPos(hwnd, nullptr, kDialogLeft, kDialogTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(hwnd);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_x11->IsShownOnScreen(hwnd); }));
    const unsigned long dialogWindow = m_x11->NativeWindow(hwnd);
    ASSERT_NE(ScreenPixel(kDialogLeft + 160, kDialogTop + 100), 0xC08020u);

    std::atomic<bool> shown{false};
    std::atomic<bool> ownerDisabled{false};
    std::atomic<unsigned long> transientFor{0};
    std::atomic<bool> typed{false};
    std::thread person([&] {
        X11DialogPeer peer(m_person);
        const ::Window chooser = peer.WaitForWindow("Open", 60);
        if (chooser == 0) {
            return;
        }
        shown = true;
        ::Window owner = 0;
        if (XGetTransientForHint(m_person, chooser, &owner) != 0) {
            transientFor = owner;
        }
        ownerDisabled = !IsWindowEnabled(hwnd);
        peer.Focus(chooser);
        peer.WaitFor([&] { return peer.FocusedWindow() == chooser; });
        // "/" opens the chooser's location entry, which takes a moment the
        // first time; then the rest and Enter.
        const std::string path = picture.string();
        peer.Press(XK_slash, 0, kFirstKeyMs);
        peer.Type(path.substr(1, 1), kFirstKeyMs);
        peer.Type(path.substr(2), kKeyPaceMs);
        peer.Press(XK_Return, 0, kFirstKeyMs);
        typed = true;
        // A chooser that did not take the path is closed, so the test ends.
        if (!peer.WaitFor([&] { return peer.FindWindow("Open") == 0; })) {
            peer.Press(XK_Escape);
        }
    });
    // As the skin chooser's "custom picture" button asks its dialog.
    PostMessageW(hwnd, MSG_DLG_SKIN_CHANGE, 1002, 0);
    const bool changed = testsupport::PumpUntil(
        [&] { return typed && ScreenPixel(kDialogLeft + 160, kDialogTop + 100) == 0xC08020u; });
    person.join();

    EXPECT_TRUE(shown) << "no chooser titled \"Open\" appeared";
    EXPECT_EQ(transientFor.load(), dialogWindow);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    EXPECT_TRUE(changed) << "the dialog's background is not the chosen picture";
}

}  // namespace
