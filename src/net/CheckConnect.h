#pragma once
// The connection-status record that the start-up reachability probes fill
// while the login dialog opens, and the probes themselves. The shell hands
// the record to the quote plug-in: keep the members and their order.
//
// The check thread starts four probe threads, gives each one second, then
// stops any that still run (their sockets' waits end at once) and joins
// them, so it ends within a bounded time and leaves no thread behind. A
// probe writes its fields only when it finished; a stopped probe writes
// nothing.

#include <functional>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

namespace checkconnect {

struct _checkConnect {
    CString member;        // masked member-centre address in parentheses
    int quote = 0;         // the quote server accepted a connection
    CString quoteAddress;  // masked quote-server address in parentheses
    int ai = 0;            // an "ai" echo server answered
    CString aiText;
    int trade = 0;
    CString tradeAddress;  // masked trade-server address in parentheses
    int dlv = 0;           // the "dlv" echo server answered
    CString dlvText;
    CString muro;  // the first "muro" text
    CString news;  // the host of the first news server
};

}  // namespace checkconnect

extern checkconnect::_checkConnect g_checkConnect;

// One address of the probes' server lists.
struct SProbeAddress {
    CString host;
    int port = 0;
};

// What the check needs from the server record, copied once at its start.
struct SNetworkCheckTargets {
    std::vector<SProbeAddress> quote;  // only the current entry is probed
    int quoteIndex = 0;
    std::vector<std::vector<SProbeAddress>> trade;  // each group's address list
    int tradeIndex = 0;
    std::vector<SProbeAddress> ai;
    std::vector<SProbeAddress> dlv;
    bool memberOnline = false;  // the framed-TCP member centre is in use and online
    SProbeAddress member;
    std::vector<CString> muro;
    std::vector<SProbeAddress> newsServers;
};

// The composition root supplies the targets; the probe wait is one second.
void SetNetworkCheckSource(std::function<SNetworkCheckTargets()> source, DWORD probeWait = 1000);

// The check thread (started by the login-dialog run).
UINT NetworkCheckThreadProc(LPVOID param);
// One check into the record, bounded by probeWait per probe (waited for in
// turn) plus the time a stopped probe needs to notice.
void RunNetworkCheck(const SNetworkCheckTargets& targets, checkconnect::_checkConnect& record,
                     DWORD probeWait);

// "(host:port)" with every character before the host's second "." that is
// not a "." starred; a host without two dots is starred to the end, port included.
CString MaskProbeAddress(const CString& host, int port);
