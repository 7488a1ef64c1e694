// The whole program on a desktop: the walk from the update window to the
// close, against the simulator, on a private Xvfb that openbox manages.
// What the X server shows is what the program asks for: once the member has
// signed in only the main window is mapped, at its layout's size, and the
// windows the program keeps hidden (the closed billboard, the prepared
// notice window) never show.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LumoraProcess.h"
#include "support/ScratchFolder.h"
#include "support/SimProcess.h"
#include "support/X11WindowManagers.h"
#include "support/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

// An account of the simulator's member centre (sim/opsim/member_centre.py).
const char kWalkAccount[] = "A123456789";
const char kWalkPassword[] = "Secret#Pw12";

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One of the program's top-level X windows as the server has it.
struct ShownWindow {
    ::Window xid = 0;
    std::string name;  // _NET_WM_NAME
    int width = 0;
    int height = 0;
    bool overrideRedirect = false;
};

std::string NetName(::Display* peer, ::Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(peer, window, XInternAtom(peer, "_NET_WM_NAME", False), 0, 256, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        name.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return name;
}

long PidOf(::Display* peer, ::Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(peer, window, XInternAtom(peer, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        pid = reinterpret_cast<const long*>(data)[0];
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// The program's windows that the server shows (map state IsViewable), found
// under the root and under the window manager's frames.
void CollectShown(::Display* peer, ::Window parent, long pid, int depth, std::vector<ShownWindow>& shown) {
    ::Window root = 0;
    ::Window up = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(peer, parent, &root, &up, &children, &count)) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(peer, children[i], &attributes) || attributes.map_state != IsViewable) {
            continue;
        }
        if (PidOf(peer, children[i]) == pid) {
            shown.push_back(ShownWindow{children[i], NetName(peer, children[i]), attributes.width, attributes.height,
                                        attributes.override_redirect != False});
        } else if (depth < 3) {
            CollectShown(peer, children[i], pid, depth + 1, shown);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
}

// The program's windows come and go while the test looks at them: a window
// gone between two requests is no error of the test's.
int IgnoreXError(::Display*, XErrorEvent*) {
    return 0;
}

std::vector<ShownWindow> ShownWindowsOf(::Display* peer, pid_t pid) {
    XSync(peer, False);
    std::vector<ShownWindow> shown;
    CollectShown(peer, DefaultRootWindow(peer), pid, 0, shown);
    return shown;
}

std::vector<ShownWindow> Managed(const std::vector<ShownWindow>& shown) {
    std::vector<ShownWindow> managed;
    for (const ShownWindow& window : shown) {
        if (!window.overrideRedirect) {
            managed.push_back(window);
        }
    }
    return managed;
}

std::string Describe(const std::vector<ShownWindow>& shown) {
    std::ostringstream text;
    for (const ShownWindow& window : shown) {
        text << "\"" << window.name << "\" " << window.width << "x" << window.height
             << (window.overrideRedirect ? " (popup)" : "") << "; ";
    }
    return text.str();
}

class QXAppDesktopX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string xvfb = testsupport::FindXvfb();
        const std::string openbox = testsupport::FindOpenbox();
        if (xvfb.empty() || openbox.empty()) {
            GTEST_SKIP() << "Xvfb or openbox is not installed";
        }
        m_scratch.MakeFolder("wm");
        m_scratch.MakeFolder("run");
        chmod(m_scratch.Native("run").c_str(), 0700);
        ASSERT_TRUE(m_server.Start(xvfb, 1280, 800)) << "no Xvfb could be started";
        ASSERT_TRUE(m_openbox.Start(openbox, m_server.Name(), m_scratch.Native("wm"))) << "openbox did not come up";
        m_peer = XOpenDisplay(m_server.Name().c_str());
        ASSERT_NE(m_peer, nullptr);
        m_oldHandler = XSetErrorHandler(&IgnoreXError);

        fs::copy(LUMORA_PROGRAM_DIR, m_folder.Path(), fs::copy_options::recursive);
        fs::remove_all(Program("Log"));
        fs::copy_file(fs::path(LUMORA_SCRIPTED_PLUGIN_FOLDER) / "SYS/DLL/libQXQuote.so",
                      Program("SYS/DLL/libQXQuote.so"), fs::copy_options::overwrite_existing);
        ASSERT_TRUE(m_sim.Start()) << m_sim.Error();
        Append("SYS/SET/RZB.ini", "[SYS]\nRZB=" + m_sim.RestBase() +
                                      "\nWNZOfficial=127.0.0.1:" + std::to_string(m_sim.InfoTlsPort()) + "\n");
        const fs::path settings = Program("SYS/SET/SystemSetting.ini");
        std::string text = ReadWhole(settings);
        const std::size_t at = text.find("CA_FILE=");
        if (at == std::string::npos) {
            text += "\n[NET]\nCA_FILE=" + m_sim.CaFile() + "\n";
        } else {
            text.insert(at + 8, m_sim.CaFile());
        }
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    }
    void TearDown() override {
        m_program.Kill();
        if (m_peer != nullptr) {
            XCloseDisplay(m_peer);
            XSetErrorHandler(m_oldHandler);
        }
    }
    fs::path Program(const std::string& relative) const { return fs::path(m_folder.Path()) / relative; }
    void Append(const std::string& relative, const std::string& text) const {
        fs::create_directories(Program(relative).parent_path());
        std::ofstream(Program(relative), std::ios::app | std::ios::binary) << text;
    }
    // Starts the program on the desktop with the walk's script; its marks
    // ("step_<n>" as each main window has shown) go to marks.txt.
    bool Start(const std::string& script) {
        return m_program.Start({.executable = Program("lumora").string(),
                                .environment = {"LUMORA_*", "DISPLAY=" + m_server.Name(),
                                                "XDG_RUNTIME_DIR=" + m_scratch.Native("run"),
                                                std::string("LUMORA_E2E_LOGIN_ACCOUNT=") + kWalkAccount,
                                                std::string("LUMORA_E2E_LOGIN_PASSWORD=") + kWalkPassword,
                                                "LUMORA_DISPLAY=x11", "LUMORA_E2E_ACCEPT_AGREEMENT=1",
                                                "LUMORA_E2E_REPORT=1", "LUMORA_E2E_MAIN_SCRIPT=" + script},
                                .stdoutPath = m_scratch.Native("marks.txt")});
    }
    // The last "step_<n>" mark the program wrote; -1 before the first.
    int LastStep() const {
        std::istringstream marks(ReadWhole(m_scratch.Native("marks.txt")));
        std::string line;
        int step = -1;
        while (std::getline(marks, line)) {
            if (line.rfind("step_", 0) == 0) {
                step = std::atoi(line.c_str() + 5);
            }
        }
        return step;
    }
    ScratchFolder m_scratch;
    ScratchFolder m_folder;
    SimProcess m_sim;
    testsupport::XvfbServer m_server;
    testsupport::OpenboxSession m_openbox;
    ::Display* m_peer = nullptr;
    XErrorHandler m_oldHandler = nullptr;
    LumoraProcess m_program;
};

TEST_F(QXAppDesktopX11Test, AfterTheSignInOnlyTheMainWindowIsShownAtItsLayoutsSize) {
    // Full mode held a while, then lite mode through the main menu, held, and the close.
    ASSERT_TRUE(Start("hold:3000,menu:2,hold:3000,close"));
    const pid_t pid = m_program.Pid();

    std::vector<ShownWindow> full;
    std::vector<ShownWindow> lite;
    std::vector<std::string> faults;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (!(ended = m_program.Ended()) && std::chrono::steady_clock::now() < deadline) {
        const int step = LastStep();
        const std::vector<ShownWindow> shown = ShownWindowsOf(m_peer, pid);
        if (step >= 0) {
            // Signed in, the billboard closed: nothing the program keeps
            // hidden shows, and no window stands at a size no layout gives.
            for (const ShownWindow& window : shown) {
                if (window.name == "DUI" || window.name == "\xE9\x80\x9A\xE7\x9F\xA5" /* 通知 */ ||
                    (window.width == 64 && window.height == 64)) {
                    faults.push_back("after step " + std::to_string(step) + ": " + Describe({window}));
                }
            }
        }
        // A main window's hold: the main window alone is managed.
        if (step == 0 && full.empty() && !Managed(shown).empty()) {
            full = Managed(shown);
        } else if (step == 2 && lite.empty() && !Managed(shown).empty()) {
            lite = Managed(shown);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ended) << "lumora did not end within 150 s";
    EXPECT_EQ(m_program.ExitCode(), 0);
    EXPECT_TRUE(faults.empty()) << faults.size() << " fault(s), the first: " << faults.front();

    ASSERT_EQ(full.size(), 1u) << Describe(full);
    EXPECT_GT(full.front().width, 1000);  // full mode fills the screen
    ASSERT_EQ(lite.size(), 1u) << Describe(lite);
    EXPECT_EQ(lite.front().width, 360);  // the lite layout keeps its own width
}

}  // namespace
