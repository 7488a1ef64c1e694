/*
 * Prepares two pieces of shared state for tests: a key in the version control singleton's set, and
 * a published main window that answers the server-time query. Both classes make their change in
 * the constructor and undo it in the destructor, so their lifetime bounds the effect.
 */
#include "support/BehaviorTestKit.h"

#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/system/MainDialogWindow.h"
#include "platform/mfc/Wnd.h"

namespace {

constexpr UINT kQueryServerTimeMessage = 1326;

CVersionControl& Switches() {
    return *CSingletonManager::GetInstance<CVersionControl>();
}

}  // namespace

// The former state is read before the body changes the set, so nested scopes on one key unwind in
// turn.
FeatureKeyScope::FeatureKeyScope(const CString& key, bool enabled)
    : m_key(key), m_wasEnabled(Switches().m_setKeys.count(key) != 0) {
    if (enabled) {
        Switches().m_setKeys.insert(key);
    } else {
        Switches().m_setKeys.erase(key);
    }
}

FeatureKeyScope::~FeatureKeyScope() {
    if (m_wasEnabled) {
        Switches().m_setKeys.insert(m_key);
    } else {
        Switches().m_setKeys.erase(m_key);
    }
}

ServerTimeMainWindow::ServerTimeMainWindow(long long serverTime) : m_serverTime(serverTime) {
    m_window = std::make_unique<testsupport::TestWindow>("main", &m_log);
    // The query carries the address of a long long in wParam. The time is read at each query, so
    // SetServerTime affects the next one.
    m_window->SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != kQueryServerTimeMessage) {
            return std::nullopt;
        }
        if (wParam != 0) {
            *reinterpret_cast<long long*>(wParam) = m_serverTime;
        }
        return 0;
    });
    const HWND hwnd = m_window->Create(WS_POPUP, 0, RECT{0, 0, 100, 100});
    m_mainWnd.Attach(hwnd);
    m_app.m_pMainWnd = &m_mainWnd;
    PublishMainDialogWindow(hwnd);
}

ServerTimeMainWindow::~ServerTimeMainWindow() {
    // Withdrawal needs the handle, so it comes before Detach.
    WithdrawMainDialogWindow(m_mainWnd.m_hWnd);
    m_app.m_pMainWnd = nullptr;
    m_mainWnd.Detach();
}

void ServerTimeMainWindow::Destroy() {
    // The main window object stays, with a handle that no window answers to.
    m_window.reset();
}
