// Single instance: the first toolkit object and the per-user instance lock.
// A second instance hands its first argument to the running one and ends
// through the closing stage.

#include "app/QXApp.h"
#include "core/centres/DebugManager.h"
#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "platform/base/LastError.h"
#include "platform/sync/KernelObject.h"
#include "platform/sync/Mutex.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr wchar_t kInstanceMutexName[] = L"Global\\ZEP";
constexpr wchar_t kApplicationName[] = L"ZEP";
constexpr UINT kAppResourceId = 1116;
constexpr UINT kDefaultTemplateId = 102;

}  // namespace

BOOL CQXApp::CheckSingleInstance() {
    // The first toolkit object, the one the update window uses; the
    // constructor makes it the live object.
    DuiSystem::Release();
    try {
        new DuiSystem(m_hInstance, this, 0, L".\\SYS\\SET\\Patch.ui", kAppResourceId, kDefaultTemplateId,
                      CString());
    } catch (...) {
        WriteLog(L"the toolkit object could not be made", LogError);
    }
    if (CSingletonManager::GetInstance<CDebugManager>()->m_bMultiOpen) {
        WriteLog(L"multi_open: no instance lock", LogInfo);
        return TRUE;
    }
    m_hInstanceMutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) {
        // Also when the lock could not be made at all: start-up goes on.
        DuiSystem::Instance()->StartIpcReceiver();
        return TRUE;
    }
    m_bSecondInstance = true;
    const CString commandLine = FirstArgument();
    if (!commandLine.IsEmpty()) {
        DuiSystem::LogEvent(DuiLogger::LevelDebug, L"Command line:%s", commandLine);
    }
    const BOOL handed = DuiSystem::SendIpcMessage(
        0, static_cast<int>(DuiSystem::Instance()->GetAppResourceId()), 1, kApplicationName, commandLine);
    WriteLog(handed ? L"another instance runs: command line handed over"
                    : L"another instance runs: the hand-off was not taken",
             LogInfo);
    DuiSystem::Release();
    return FALSE;
}

void CQXApp::ReleaseInstanceLock() {
    if (m_hInstanceMutex) {
        ReleaseMutex(m_hInstanceMutex);
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
    }
}
