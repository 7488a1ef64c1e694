#pragma once
// Helpers of the tests that record behaviour events: a feature key switched
// for the length of a scope, and an application object whose main window,
// published as the main dialog's, answers the server-time query the
// collector stamps its events with.

#include <memory>

#include "platform/mfc/WinApp.h"
#include "platform/string/String.h"
#include "support/HeadlessTest.h"

// Switches one feature key of the registry's feature switches on or off
// while it lives; the former switches come back afterwards.
class FeatureKeyScope {
public:
    FeatureKeyScope(const CString& key, bool enabled);
    ~FeatureKeyScope();
    FeatureKeyScope(const FeatureKeyScope&) = delete;
    FeatureKeyScope& operator=(const FeatureKeyScope&) = delete;

private:
    CString m_key;
    bool m_wasEnabled;
};

// An application object whose main window answers the server-time query
// with a settable time; its handle is published as the main dialog's while
// it lives, as the main dialog publishes its own. Needs the headless display
// (a HeadlessTest).
class ServerTimeMainWindow {
public:
    explicit ServerTimeMainWindow(long long serverTime);
    ~ServerTimeMainWindow();
    ServerTimeMainWindow(const ServerTimeMainWindow&) = delete;
    ServerTimeMainWindow& operator=(const ServerTimeMainWindow&) = delete;

    void SetServerTime(long long serverTime) { m_serverTime = serverTime; }
    // The main window stops answering (as a window that is gone); its handle
    // stays published.
    void Destroy();

private:
    CWinApp m_app{L"Lumora"};
    CWnd m_mainWnd;
    testsupport::MessageLog m_log;
    std::unique_ptr<testsupport::TestWindow> m_window;
    long long m_serverTime;
};
