/*
 * Sets and clears start-up state that lives in singletons and globals. The class has no data of
 * its own, so its static methods act on the same state with or without an object; constructing one
 * clears leftovers of earlier tests, and destroying it clears those of this one.
 */
#include "support/StartupState.h"

#include "core/centres/VersionControl.h"
#include "platform/string/Encoding.h"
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

void StartupState::SetRestAt(const std::string& restBase, const std::string& filesBase) {
    SetRest(true);
    RZB::_RZB& record = Record();
    // Both lists are emptied first, so each ends up with just the given address and index 0 is the
    // only valid one for tf.
    record.tf.RemoveAll();
    record.tf.Add(CString(platform::FromUtf8(restBase).c_str()));
    record.tf_index = 0;
    record.cdn.RemoveAll();
    record.cdn.Add(CString(platform::FromUtf8(filesBase).c_str()));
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
