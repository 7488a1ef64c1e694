#include "startup/ServerConnections.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "net/KELTOTcpManager.h"
#include "net/RZBTcpManager.h"
#include "platform/file/FileSystem.h"
#include "startup/ClientIdentity.h"
#include "startup/RZB.h"
#include "startup/ServerInfo.h"
#include "startup/StageRequest.h"
#include "startup/StartupSettings.h"

namespace {

SInfoServerAddress g_currentInfoServer;
int g_nInfoServerListCalls = 0;

// The built-in information servers, sl 3.
std::vector<RZB::_ip_port> BuiltInInfoServers() {
    std::vector<RZB::_ip_port> servers;
    for (const CString& text : ReadStartupEndpoints().infoServers) {
        RZB::_ip_port server;
        if (ParseHostPort(text, server.ip, server.port)) {
            server.sl = 3;
            servers.push_back(server);
        }
    }
    return servers;
}

// A valid "WNZ" or "WNZOfficial" value becomes the one server of the list.
void ApplyInfoServerOverride(const wchar_t* key, RZB::_RZB& record) {
    RZB::_ip_port server;
    if (!ParseHostPort(ReadServerOverride(key), server.ip, server.port))
        return;
    server.sl = 0;
    server.extra = g_currentInfoServer.extra;
    record.wnz.RemoveAll();
    record.wnz.Add(server);
    g_currentInfoServer = SInfoServerAddress{server.ip, server.port, 0, server.extra};
}

std::vector<SRZBServerEntry> ToServerEntries(const CArray<RZB::_ip_port>& list) {
    std::vector<SRZBServerEntry> entries;
    for (const RZB::_ip_port& server : list)
        entries.push_back(SRZBServerEntry{server.ip, server.port, server.sl});
    return entries;
}

// Memory measurements compress an hour of heartbeats into seconds: with
// LUMORA_E2E_HEARTBEAT_MS set (bench/WalkBench.cpp, never in use), both
// managers beat at that period instead of the program's. Unset or not a
// positive number, the program's period stays.
void ApplyHeartbeatOverride(CRZBSocketManager& manager) {
    const char* text = std::getenv("LUMORA_E2E_HEARTBEAT_MS");
    const long period = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    if (period <= 0 || period > 10000) {
        return;
    }
    SRZBManagerTimings timings;
    timings.heartbeatInterval = static_cast<DWORD>(period);
    manager.SetTimings(timings);
}

// The slot is emptied first, so no caller finds a manager being deleted.
template <class Manager>
void StopAndDelete(Manager*& slot) {
    Manager* manager = slot;
    slot = nullptr;
    if (manager != nullptr) {
        manager->Stop();
        delete manager;
    }
}

}  // namespace

const SInfoServerAddress& GetCurrentInfoServer() {
    return g_currentInfoServer;
}

void BuildInfoServerList() {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    // 1. The saved servers.
    record->wnz.RemoveAll();
    LoadServerBackup();
    // 2. Else the built-in servers, in random order on the first call.
    if (record->wnz.IsEmpty()) {
        std::vector<RZB::_ip_port> servers = BuiltInInfoServers();
        if (g_nInfoServerListCalls == 0) {
            std::random_device device;
            std::mt19937 generator(device());
            std::shuffle(servers.begin(), servers.end(), generator);
        }
        for (const RZB::_ip_port& server : servers)
            record->wnz.Add(server);
    }
    // 3. The current address, wrapping past the end of the list.
    if (!record->wnz.IsEmpty()) {
        const RZB::_ip_port& current = record->wnz[g_nInfoServerListCalls % record->wnz.GetSize()];
        g_currentInfoServer = SInfoServerAddress{current.ip, current.port, current.sl, current.extra};
    }
    // 4. RZB.ini: "WNZOfficial" wins over "WNZ".
    if (PathFileExistsW(GetServerOverridesPath())) {
        ApplyInfoServerOverride(L"WNZ", *record);
        ApplyInfoServerOverride(L"WNZOfficial", *record);
    }
    // 5.
    ++g_nInfoServerListCalls;
}

bool UseTlsForServerManagers() {
    // RZB.ini once chose plain TCP for a "WNZ" server without "WNZOfficial";
    // a file anybody can edit no longer turns encryption off.
    if (PathFileExistsW(GetServerOverridesPath()) && ReadServerOverride(L"WNZOfficial").IsEmpty() &&
        !ReadServerOverride(L"WNZ").IsEmpty())
        PatchLog(L"RZB.ini WNZ without WNZOfficial: the connection stays on TLS", L'W');
    if (ReadStartupEndpoints().plainTcp) {
        PatchLog(L"SystemSetting.ini [SERVER] PLAIN_TCP=1: framed-TCP servers without TLS (development only)",
                 L'W');
        return false;
    }
    return true;
}

bool CreateInfoServerManager() {
    const bool useTls = UseTlsForServerManagers();
    BuildInfoServerList();
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    const SClientIdentity& identity = GetClientIdentity();
    CRZBTcpManager* manager = new (std::nothrow)
        CRZBTcpManager(ToServerEntries(record->wnz), useTls, identity.pid, identity.appKey,
                       identity.protocolVersion, identity.platform, identity.hid, identity.osName);
    if (manager == nullptr)
        return false;
    StopAndDelete(g_pRZBTcpManager);  // a manager of an earlier call
    g_pRZBTcpManager = manager;
    ApplyHeartbeatOverride(*manager);
    manager->Start();
    return true;
}

bool CreateMemberServerManager() {
    const bool useTls = UseTlsForServerManagers();
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    const SClientIdentity& identity = GetClientIdentity();
    CKELTOTcpManager* manager = new (std::nothrow) CKELTOTcpManager(
        ToServerEntries(record->kelto), useTls, identity.pid, identity.appKey, identity.protocolVersion,
        identity.platform, identity.hid + identity.productUuidNoDash, identity.osName);
    if (manager == nullptr)
        return false;
    StopAndDelete(g_pKELTOTcpManager);  // a manager of an earlier call
    g_pKELTOTcpManager = manager;
    ApplyHeartbeatOverride(*manager);
    manager->Start();
    return true;
}

void DeleteServerManagers() {
    StopAndDelete(g_pKELTOTcpManager);
    StopAndDelete(g_pRZBTcpManager);
}

void ResetInfoServerListForTesting() {
    g_nInfoServerListCalls = 0;
    g_currentInfoServer = SInfoServerAddress{};
}
