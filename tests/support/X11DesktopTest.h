#pragma once
// A desktop of the test's own: a private Xvfb with the X11 display installed
// on it, and a second connection for the desktop programs the test plays
// (a tray, a file manager). TearDown releases the toolkit, closes that
// connection and puts the headless display back; a derived fixture drops
// what speaks on the connection first.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "support/XvfbServer.h"
#include "ui/toolkit/DuiSystem.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xlib.h>

namespace testsupport {

class X11DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = FindXvfb();
        if (program.empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_TRUE(m_server.Start(program, 1280, 800)) << "no Xvfb could be started";
        std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(m_server.Name().c_str());
        ASSERT_NE(opened, nullptr);
        m_x11 = opened.get();
        platform::InstallDisplay(std::move(opened));
        m_peer = XOpenDisplay(m_server.Name().c_str());
        ASSERT_NE(m_peer, nullptr);
    }
    void TearDown() override {
        if (DuiSystem::Instance() != nullptr) {
            DuiSystem::ClearDialogsAndHandlers();
            DuiSystem::Release();
        }
        if (m_peer != nullptr) {
            XCloseDisplay(m_peer);
        }
        platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
    }
    // Whether SetUp left the desktop ready.
    bool DesktopReady() const { return !IsSkipped() && !HasFatalFailure(); }

    XvfbServer m_server;
    platform::X11Display* m_x11 = nullptr;
    ::Display* m_peer = nullptr;  // the desktop programs' connection
};

}  // namespace testsupport
