// The single-instance hand-off: the sending side, and the running
// instance's watcher that hands a block to the main dialog.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "core/system/SharedConstants.h"
#include "platform/thread/SignalStack.h"
#include "platform/window/Message.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiIpcChannel.h"
#include "ui/toolkit/DuiIpcMessage.h"
#include "ui/toolkit/DuiIpcWatch.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// How long the running instance may take to accept the block.
constexpr DWORD kHandOffTimeoutMs = 200;

}  // namespace

BOOL DuiSystem::SendIpcMessage(int message, int appId, int parameter, const CString& appName,
                               const CString& info) {
    DuiIpcMessage block;
    if (!DuiIpcMessage::Build(message, appId, parameter, appName, info, block)) {
        // A cut command line could name something else than the user gave.
        LogEvent(DuiLogger::LevelError, L"DuiSystem::SendIpcMessage refused, text does not fit the block");
        return FALSE;
    }
    return DuiIpcChannel::Send(block, kHandOffTimeoutMs) ? TRUE : FALSE;
}

// ---- The receiving side ------------------------------------------------------------------------

namespace {

// How long the main dialog waits for the block of an accepted connection.
constexpr DWORD kTakeTimeoutMs = 200;

}  // namespace

BOOL DuiSystem::StartIpcReceiver() {
    if (m_ipcWatch) {
        return TRUE;
    }
    auto watch = std::make_unique<DuiIpcWatch>();
    if (!watch->receiver.Listen() || pipe2(watch->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        LogEvent(DuiLogger::LevelError, L"DuiSystem::StartIpcReceiver failed");
        return FALSE;
    }
    watch->message = RegisterWindowMessageW(kDuiApplicationMessageName);
    watch->appId = m_uAppResourceId;
    DuiIpcWatch* running = watch.get();
    watch->thread = std::thread([running] {
        platform::EnsureThreadSignalStack();
        running->Run();
    });
    m_ipcWatch = std::move(watch);
    return TRUE;
}

void DuiSystem::StopIpcReceiver() {
    if (!m_ipcWatch) {
        return;
    }
    m_ipcWatch->stop.store(true);
    m_ipcWatch->Wake();
    m_ipcWatch->thread.join();
    close(m_ipcWatch->wake[0]);
    close(m_ipcWatch->wake[1]);
    m_ipcWatch.reset();
}

BOOL DuiSystem::TakeIpcMessage(DuiIpcMessage& block) {
    if (!m_ipcWatch) {
        return FALSE;
    }
    const DuiIpcReceiver::Result result = m_ipcWatch->receiver.Receive(block, kTakeTimeoutMs);
    m_ipcWatch->pending.store(false);
    m_ipcWatch->Wake();
    return result == DuiIpcReceiver::Result::Received ? TRUE : FALSE;
}
