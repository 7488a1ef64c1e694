#pragma once
// A desktop with a window manager: one private Xvfb with openbox for the
// tests of a suite (a window manager's start costs), and per test the X11
// display installed on it and a second connection for the other programs
// the test plays. A derived fixture calls SetUp first and goes on only when
// DesktopReady(); its TearDown drops its own windows before calling this
// TearDown, which closes that connection and puts the headless display back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "support/ScratchFolder.h"
#include "support/X11WindowManagers.h"
#include "support/XvfbServer.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xlib.h>

namespace testsupport {

class OpenboxDesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string xvfb = FindXvfb();
        const std::string openbox = FindOpenbox();
        if (xvfb.empty() || openbox.empty()) {
            return;
        }
        s_folder = new ScratchFolder();
        s_server = new XvfbServer();
        s_openbox = new OpenboxSession();
        s_ready = s_server->Start(xvfb, 1280, 800) && s_openbox->Start(openbox, s_server->Name(), s_folder->Path());
    }
    static void TearDownTestSuite() {
        delete s_openbox;
        delete s_server;
        delete s_folder;
        s_openbox = nullptr;
        s_server = nullptr;
        s_folder = nullptr;
        s_ready = false;
    }
    void SetUp() override {
        if (s_server == nullptr) {
            GTEST_SKIP() << "Xvfb or openbox is not installed";
        }
        ASSERT_TRUE(s_ready) << "openbox did not come up on Xvfb";
        std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(s_server->Name().c_str());
        ASSERT_NE(opened, nullptr);
        m_x11 = opened.get();
        platform::InstallDisplay(std::move(opened));
        m_peer = XOpenDisplay(s_server->Name().c_str());
        ASSERT_NE(m_peer, nullptr);
    }
    void TearDown() override {
        if (m_peer != nullptr) {
            XCloseDisplay(m_peer);
            m_peer = nullptr;
        }
        platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
    }
    // Whether SetUp left the desktop ready.
    bool DesktopReady() const { return !IsSkipped() && !HasFatalFailure(); }

    static inline ScratchFolder* s_folder = nullptr;
    static inline XvfbServer* s_server = nullptr;
    static inline OpenboxSession* s_openbox = nullptr;
    static inline bool s_ready = false;
    platform::X11Display* m_x11 = nullptr;
    ::Display* m_peer = nullptr;  // the other programs' connection
};

}  // namespace testsupport
