// The crash feedback dialog on a desktop: a program linked with the library
// crashes on purpose under the test's private X server; its crash helper
// reports the crash and shows "win_crash_feedback" on that server; the user
// (XTest here) types what happened and presses send, and the simulator's
// exception server receives the feedback form.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/JsonFields.h"
#include "support/LumoraProcess.h"
#include "support/NetProgramFolder.h"
#include "support/SimProcess.h"
#include "support/XvfbServer.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;

// The layout's geometry (win_crash_feedback.xml): the description edit and
// the send button, relative to the dialog.
constexpr int kDescriptionX = 60;
constexpr int kDescriptionY = 170;
constexpr int kEditLeft = 24;  // inside the description's border
constexpr int kEditTop = 152;
constexpr int kEditWidth = 200;
constexpr int kEditHeight = 40;
constexpr int kSendFromCentre = -45;  // the button spans centre-85 to centre-5
constexpr int kSendFromBottom = 30;   // its row spans bottom-48 to bottom-12

struct FoundWindow {
    ::Window window;
    int x;
    int y;
    int width;
    int height;
};

// A shown top-level window of the server whose name is `title`; nullopt
// while there is none.
std::optional<FoundWindow> FindWindowNamed(::Display* viewer, const std::string& title) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(viewer, DefaultRootWindow(viewer), &root, &parent, &children, &count)) {
        return std::nullopt;
    }
    std::optional<FoundWindow> found;
    const Atom name = XInternAtom(viewer, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(viewer, "UTF8_STRING", False);
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long length = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XWindowAttributes attributes{};
        if (XGetWindowProperty(viewer, children[i], name, 0, 256, False, utf8, &type, &format, &length,
                               &after, &data) == Success &&
            data && std::string(reinterpret_cast<const char*>(data), length) == title &&
            XGetWindowAttributes(viewer, children[i], &attributes) && attributes.map_state == IsViewable) {
            found = FoundWindow{children[i], attributes.x, attributes.y, attributes.width, attributes.height};
        }
        if (data) {
            XFree(data);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

// Dark pixels in a rectangle of the screen: the caret and the text of the
// white description edit.
int DarkPixels(::Display* viewer, int x, int y, int width, int height) {
    XImage* image = XGetImage(viewer, DefaultRootWindow(viewer), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0;
    }
    int dark = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            dark += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 128 ? 1 : 0;
        }
    }
    XDestroyImage(image);
    return dark;
}

void ClickAt(::Display* viewer, int x, int y) {
    XTestFakeMotionEvent(viewer, -1, x, y, 0);
    XTestFakeButtonEvent(viewer, 1, True, 0);
    XTestFakeButtonEvent(viewer, 1, False, 0);
    XFlush(viewer);
}

void TypeText(::Display* viewer, const std::string& text) {
    for (char c : text) {
        const KeySym sym = c == ' ' ? XK_space : static_cast<KeySym>(c);
        const KeyCode code = XKeysymToKeycode(viewer, sym);
        XTestFakeKeyEvent(viewer, code, True, 0);
        XTestFakeKeyEvent(viewer, code, False, 0);
    }
    XFlush(viewer);
}

TEST(CrashFeedbackX11Test, FeedbackTypedIntoTheHelpersDialogReachesTheServer) {
    const std::string xvfb = testsupport::FindXvfb();
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Start(xvfb)) << "no Xvfb could be started";
    ::Display* viewer = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(viewer, nullptr);
    SimProcess sim;
    ASSERT_TRUE(sim.Start()) << sim.Error();

    // A program folder with the main resource package (the dialog's layout)
    // and the crashing program.
    NetProgramFolder folder(
        {{"NET/CA_FILE", sim.CaFile()}, {"CRASHREPORT/EXCEPTION_SERVER", sim.RestBase()}});
    const fs::path built(LUMORA_PROGRAM_DIR);
    fs::copy_file(built / "SYS/SET/QX.ui", folder.Folder().Native("SYS/SET/QX.ui"),
                  fs::copy_options::overwrite_existing);
    const std::string program = folder.Folder().Native("lumora_crash_program");
    fs::copy_file(built.parent_path() / "tests" / "lumora_crash_program", program,
                  fs::copy_options::overwrite_existing);

    // Crashes it on the test's display; whatever fails below, neither the
    // program nor its helper outlives the test.
    const long long mark = sim.Mark();
    LumoraProcess crashed;
    ASSERT_TRUE(crashed.Start({.executable = program,
                               .arguments = {"null"},
                               .environment = {"DISPLAY=" + server.Name(), "LUMORA_DISPLAY=x11"}}));

    // The dialog comes up once the crash was reported.
    std::optional<FoundWindow> dialog;
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        return (dialog = FindWindowNamed(viewer, "錯誤回報")).has_value();
    })) << "the feedback dialog never showed";
    ASSERT_TRUE(sim.WaitEvent(R"({"type":"crash_exception"})", mark).has_value());

    // No window manager runs here: the test gives the dialog the keyboard as
    // one would when the window is clicked.
    XSetInputFocus(viewer, dialog->window, RevertToParent, CurrentTime);
    ClickAt(viewer, dialog->x + kDescriptionX, dialog->y + kDescriptionY);
    // Typed once the edit is open (its white field shows), sent once the text shows.
    const auto darkInEdit = [&] {
        return DarkPixels(viewer, dialog->x + kEditLeft, dialog->y + kEditTop, kEditWidth, kEditHeight);
    };
    ASSERT_TRUE(testsupport::PumpUntil([&] { return darkInEdit() < kEditWidth * kEditHeight / 10; }))
        << "the description never opened for typing";
    const int caretOnly = darkInEdit();
    TypeText(viewer, "froze on order");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return darkInEdit() > caretOnly + 20; }))
        << "the typed description never showed";
    ClickAt(viewer, dialog->x + dialog->width / 2 + kSendFromCentre,
            dialog->y + dialog->height - kSendFromBottom);

    const auto posted = sim.WaitEvent(R"({"type":"crash_feedback"})", mark);
    ASSERT_TRUE(posted.has_value()) << "no feedback reached the exception server";
    const auto& fields = posted->at("fields").as_object();
    EXPECT_EQ(testsupport::Str(fields, "feedback"), "froze on order");
    EXPECT_EQ(testsupport::Str(fields, "MD5").size(), 32u);

    // The dialog closed: the helper ends and the crashed program with it.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return crashed.Ended(); }))
        << "the crashed program did not end after the feedback was sent";
    EXPECT_NE(crashed.Signal(), 0) << crashed.Report();
    XCloseDisplay(viewer);
}

}  // namespace
