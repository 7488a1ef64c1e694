// The sending side of the single-instance hand-off.

#include "ui/toolkit/DuiIpcChannel.h"
#include "ui/toolkit/DuiIpcMessage.h"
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
