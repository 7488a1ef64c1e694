#include "app/StartupSeams.h"

#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "core/system/SystemInfo.h"
#include "net/BASocketManager.h"
#include "net/TelegramFunction.h"
#include "startup/ClientIdentity.h"
#include "startup/RZB.h"
#include "startup/ServerInfo.h"

namespace {

// The telegram functions learn the client's identity, the member and the
// request time from the start-up's records.
void RegisterAppTelegramFunctions() {
    SetTelegramClientInfoSource([] {
        const SClientIdentity& identity = GetClientIdentity();
        STelegramClientInfo info;
        info.hid = identity.hid;
        info.platform = identity.platform;
        info.mem = CSingletonManager::GetInstance<RZB::_RZB>()->mem;
        info.requestTime = MakeRequestTime();
        return info;
    });
    RegisterTelegramFunctions();
}

// What the behaviour-analysis client sends about this client.
SBAClientInfo BehaviorClientInfo() {
    const SClientIdentity& identity = GetClientIdentity();
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    SBAClientInfo info;
    info.hid = identity.hid;
    info.mem = record->mem;
    info.uid = record->uid;
    info.model = identity.osName;
    info.vc = identity.protocolVersion.IsEmpty() ? CString(L"6") : identity.protocolVersion;
    info.osVersion = FormatOsVersionText();
    info.vn = GetProductVersion(nullptr);
    info.pckey = MakeBehaviorMachineKey(record->computer_key);
    return info;
}

StartupSeams MakeStartupSeams() {
    StartupSeams seams;
    seams.registerTelegramFunctions = RegisterAppTelegramFunctions;
    seams.stopBehaviorAnalysisClient = StopBehaviorAnalysisClient;
    SBAClientHooks hooks;
    hooks.clientInfo = BehaviorClientInfo;
    SetBAClientHooks(hooks);
    return seams;
}

}  // namespace

StartupSeams& GetStartupSeams() {
    static StartupSeams seams = MakeStartupSeams();
    return seams;
}

void LogStageNotBuilt(const wchar_t* stage) {
    CString line;
    line.Format(L"%s: not built yet, continuing", stage);
    WriteLog(line, LogInfo);
}
