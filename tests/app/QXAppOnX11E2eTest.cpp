// The built program on an X desktop of the test's own (a private Xvfb): a
// start-up it cannot go on with is explained in a message box that a person
// sees and closes, and only then does the program end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display/x11/X11MessageBox.h"
#include "support/LumoraProcess.h"
#include "support/ScratchFolder.h"
#include "support/XvfbServer.h"

// Xlib last: its macros would spoil the headers above.
#include "support/X11DialogPeer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::X11DialogPeer;

// Xvfb reports a screen of 100 DPI, which the backend takes as 96.
constexpr int kDpi = 96;

// Rows of a 0x00RRGGBB picture's rectangle that hold dark (text) pixels,
// counted as runs: the text's lines.
int TextLines(const std::vector<std::uint32_t>& pixels, int width, int left, int top, int right, int bottom) {
    int lines = 0;
    bool inLine = false;
    for (int y = top; y < bottom; ++y) {
        int dark = 0;
        for (int x = left; x < right; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
            dark += ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
        }
        if (dark > 0 && !inLine) {
            ++lines;
        }
        inLine = dark > 0;
    }
    return lines;
}

class QXAppOnX11E2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string xvfb = testsupport::FindXvfb();
        if (xvfb.empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_TRUE(m_server.Start(xvfb, 1280, 800));
        m_person = XOpenDisplay(m_server.Name().c_str());
        ASSERT_NE(m_person, nullptr);
        fs::copy(LUMORA_PROGRAM_DIR, m_folder.Path(), fs::copy_options::recursive);
        fs::remove_all(fs::path(m_folder.Path()) / "Log");
        m_runtime.MakeFolder("run");
        chmod(m_runtime.Native("run").c_str(), 0700);
    }
    void TearDown() override {
        m_program.Kill();
        if (m_person != nullptr) {
            XCloseDisplay(m_person);
        }
    }

    testsupport::XvfbServer m_server;
    ::Display* m_person = nullptr;
    ScratchFolder m_folder;
    ScratchFolder m_runtime;
    LumoraProcess m_program;
};

TEST_F(QXAppOnX11E2eTest, ABrokenPackageIsExplainedInABoxThePersonCloses) {
    std::ofstream(fs::path(m_folder.Path()) / "SYS/SET/Patch.ui", std::ios::binary | std::ios::trunc)
        << "not a zip file";
    ASSERT_TRUE(m_program.Start({.executable = (fs::path(m_folder.Path()) / "lumora").string(),
                                 .environment = {"LUMORA_DISPLAY=x11", "DISPLAY=" + m_server.Name(),
                                                 "XDG_RUNTIME_DIR=" + m_runtime.Native("run")}}));

    X11DialogPeer peer(m_person);
    const ::Window box = peer.WaitForWindow("訊息通知", 60);
    ASSERT_NE(box, 0u) << "no message box appeared";
    // Its text: two lines, the damaged package and what to do.
    int width = 0;
    int height = 0;
    int lines = 0;
    EXPECT_TRUE(peer.WaitFor([&] {
        const std::vector<std::uint32_t> pixels = peer.Pixels(box, &width, &height);
        lines = pixels.empty() ? 0 : TextLines(pixels, width, 64, 8, width - 8, height - 50);
        return lines == 2;
    })) << lines
        << " lines of text";

    // The program waits for the person.
    EXPECT_FALSE(m_program.Ended()) << "the program ended before the box was closed";
    const X11DialogPeer::Place place = peer.Geometry(box);
    const std::vector<RECT> buttons =
        platform::X11MessageBox::PlaceButtons(place.width, place.height, MB_OK, kDpi);
    ASSERT_EQ(buttons.size(), 1u);
    peer.Click(place.x + (buttons[0].left + buttons[0].right) / 2,
               place.y + (buttons[0].top + buttons[0].bottom) / 2);

    ASSERT_TRUE(m_program.Wait(std::chrono::seconds(30))) << "the program did not end after the click";
    EXPECT_EQ(m_program.ExitCode(), 1);
    const std::string output = m_program.StandardError();
    EXPECT_NE(output.find("MessageBox [訊息通知] 程式檔案 SYS\\SET\\Patch.ui 損毀或不完整"),
              std::string::npos)
        << output;
}

}  // namespace
