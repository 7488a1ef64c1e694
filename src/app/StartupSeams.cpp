/*
 * Holds the process's one set of start-up seams and fills those that the network side provides.
 * The first call of GetStartupSeams builds the set and also installs the probe targets and the
 * behaviour-analysis hooks. These are callbacks that read the shared server record when they run,
 * so they see what the record holds at that moment rather than at installation.
 */
#include "app/StartupSeams.h"

#include "app/QXApp.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/log/Log_File.h"
#include "core/system/SystemInfo.h"
#include "net/BASocketManager.h"
#include "net/CheckConnect.h"
#include "net/RZBSocketManager.h"
#include "net/TelegramFunction.h"
#include "startup/ClientIdentity.h"
#include "startup/RZB.h"
#include "startup/ServerInfo.h"
#include "startup/StageRequest.h"

namespace {

// The telegram functions learn the client's identity, the member and the
// request time from the start-up's records.
void RegisterAppTelegramFunctions() {
    // The source is set before the functions are registered, so the client's identity is available
    // from the first telegram on.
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

}  // namespace

SBAClientInfo BehaviorClientInfo() {
    const SClientIdentity& identity = GetClientIdentity();
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    SBAClientInfo info;
    info.hid = identity.hid;
    info.mem = record->mem;
    info.uid = record->uid;
    info.model = identity.osName;
    // An identity without a protocol version is reported as "6".
    info.vc = identity.protocolVersion.IsEmpty() ? CString(L"6") : identity.protocolVersion;
    info.osVersion = FormatOsVersionText();
    info.vn = GetProductVersion(nullptr);
    info.pckey = MakeBehaviorMachineKey(record->computer_key);
    info.ip = LastAdapterIpv4Address();
    return info;
}

namespace {

// The loaded plug-ins' versions for the behaviour-analysis system profile.
void BehaviorPluginVersions(JsonValueMap& metrics) {
    // Without an application object of this class no versions are added.
    const auto* app = dynamic_cast<const CQXApp*>(AfxGetApp());
    if (app == nullptr)
        return;
    // The test matters because a null module stands for the program itself elsewhere, so an
    // unloaded plug-in would be listed with the program's version.
    if (app->m_quote.m_hModule != nullptr)
        metrics[L"_ap_ver_QXQuote"] = GetProductVersion(app->m_quote.m_hModule);
    if (app->m_trade.m_hModule != nullptr)
        metrics[L"_ap_ver_PQtrade"] = GetProductVersion(app->m_trade.m_hModule);
}

// Works for any list whose entries have ip and port. The order is kept, so the record's index into
// a list still fits the copy.
template <typename List>
std::vector<SProbeAddress> ProbeAddresses(const List& list) {
    std::vector<SProbeAddress> addresses;
    for (const auto& entry : list)
        addresses.push_back(SProbeAddress{entry.ip, entry.port});
    return addresses;
}

// The reachability probes' targets from the server record.
SNetworkCheckTargets NetworkCheckTargets() {
    const auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    SNetworkCheckTargets targets;
    targets.quote = ProbeAddresses(record->quote);
    targets.quoteIndex = record->quote_index;
    // Each trade group stays a list of its own, which keeps trade_index usable as a group number.
    for (const RZB::_trade_server& group : record->trade)
        targets.trade.push_back(ProbeAddresses(group.ip));
    targets.tradeIndex = record->trade_index;
    targets.ai = ProbeAddresses(record->ai);
    targets.dlv = ProbeAddresses(record->dlv);
    // The member server becomes a target only when the "http" switch is off and the record has a
    // kelto value; otherwise targets.member keeps its initial state.
    if (!CSingletonManager::GetInstance<CVersionControl>()->IsEnabled(L"http") && !record->kelto.IsEmpty()) {
        SRZBServerEntry address;
        GetMemberServerAddress(targets.memberOnline, address);
        targets.member = SProbeAddress{address.host, address.port};
    }
    targets.muro = record->muro;
    targets.newsServers = ProbeAddresses(record->news_servers);
    return targets;
}

// Fills only the seams served from here; the others stay empty for their installers. It must not
// call GetStartupSeams, whose static object is still being built at this point.
StartupSeams MakeStartupSeams() {
    StartupSeams seams;
    seams.registerTelegramFunctions = RegisterAppTelegramFunctions;
    seams.stopBehaviorAnalysisClient = StopBehaviorAnalysisClient;
    seams.networkCheckThreadProc = NetworkCheckThreadProc;
    SetNetworkCheckSource(NetworkCheckTargets);
    SBAClientHooks hooks;
    hooks.clientInfo = BehaviorClientInfo;
    hooks.collectMetrics = BehaviorPluginVersions;
    SetBAClientHooks(hooks);
    return seams;
}

}  // namespace

StartupSeams& GetStartupSeams() {
    // Built on first use and returned by reference, so what an installer assigns is seen by every
    // later caller.
    static StartupSeams seams = MakeStartupSeams();
    return seams;
}

// Only logs; the step that found the seam empty has to return its own failure.
void LogEmptySeam(const wchar_t* stage) {
    CString line;
    line.Format(L"%s: nothing installed", stage);
    WriteLog(line, LogError);
}
