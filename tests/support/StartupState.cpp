#include "support/StartupState.h"

#include "core/centres/VersionControl.h"
#include "startup/ConnectEnvironment.h"
#include "startup/ServerConnections.h"
#include "startup/ServerInfo.h"
#include "startup/StageRequest.h"

StartupState::StartupState() {
    Clear();
}

StartupState::~StartupState() {
    Clear();
}

RZB::_RZB& StartupState::Record() {
    return *CSingletonManager::GetInstance<RZB::_RZB>();
}

void StartupState::SetRest(bool rest) {
    auto versions = CSingletonManager::GetInstance<CVersionControl>();
    if (rest)
        versions->m_setKeys.insert(L"http");
    else
        versions->m_setKeys.erase(L"http");
}

void StartupState::Clear() {
    DeleteServerManagers();
    Record() = RZB::_RZB{};
    *CSingletonManager::GetInstance<CConnectEnvironment>() = CConnectEnvironment{};
    SetRest(false);
    ResetInfoServerListForTesting();
    g_nRestTryIndex = 0;
    g_nStageRetryCount = 7;
}
