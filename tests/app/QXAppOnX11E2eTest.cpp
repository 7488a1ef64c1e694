// The built program on an X desktop of the test's own (a private Xvfb): a
// start-up it cannot go on with is explained in a message box that a person
// sees and closes, and only then does the program end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display/x11/X11MessageBox.h"
#include "support/ScratchFolder.h"
#include "support/XvfbServer.h"

// Xlib last: its macros would spoil the headers above.
#include "support/X11DialogPeer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::X11DialogPeer;

// Xvfb reports a screen of 100 DPI, which the backend takes as 96.
constexpr int kDpi = 96;

// Starts the program on the X server `display`; its process id, or -1.
pid_t StartOnDisplay(const std::string& executable, const std::string& display,
                     const std::string& runtimeFolder, const std::string& stderrPath) {
    std::vector<std::string> environment = {"LUMORA_DISPLAY=x11", "DISPLAY=" + display,
                                            "XDG_RUNTIME_DIR=" + runtimeFolder};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("LUMORA_DISPLAY=", 0) != 0 && text.rfind("DISPLAY=", 0) != 0 &&
            text.rfind("XDG_RUNTIME_DIR=", 0) != 0) {
            environment.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::string program = executable;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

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
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_person != nullptr) {
            XCloseDisplay(m_person);
        }
    }

    testsupport::XvfbServer m_server;
    ::Display* m_person = nullptr;
    ScratchFolder m_folder;
    ScratchFolder m_runtime;
    pid_t m_pid = -1;
};

TEST_F(QXAppOnX11E2eTest, ABrokenPackageIsExplainedInABoxThePersonCloses) {
    std::ofstream(fs::path(m_folder.Path()) / "SYS/SET/Patch.ui", std::ios::binary | std::ios::trunc)
        << "not a zip file";
    const std::string errors = m_runtime.Native("stderr.txt");
    m_pid = StartOnDisplay((fs::path(m_folder.Path()) / "lumora").string(), m_server.Name(),
                           m_runtime.Native("run"), errors);
    ASSERT_GT(m_pid, 0);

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
    int status = 0;
    EXPECT_EQ(waitpid(m_pid, &status, WNOHANG), 0) << "the program ended before the box was closed";
    const X11DialogPeer::Place place = peer.Geometry(box);
    const std::vector<RECT> buttons =
        platform::X11MessageBox::PlaceButtons(place.width, place.height, MB_OK, kDpi);
    ASSERT_EQ(buttons.size(), 1u);
    peer.Click(place.x + (buttons[0].left + buttons[0].right) / 2,
               place.y + (buttons[0].top + buttons[0].bottom) / 2);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pid_t ended = 0;
    while ((ended = waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        peer.WaitFor([] { return false; }, 0);  // a short look at the screen between checks
    }
    ASSERT_EQ(ended, m_pid) << "the program did not end after the click";
    m_pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(errors, std::ios::binary);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(output.find("MessageBox [訊息通知] 程式檔案 SYS\\SET\\Patch.ui 損毀或不完整"),
              std::string::npos)
        << output;
}

}  // namespace
