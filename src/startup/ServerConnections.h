#pragma once
// The two framed-TCP managers of the start-up: the information server's,
// built over the server backup, the built-in servers or the RZB.ini
// override, and the member centre's, built over the "kelto" list of the
// server information. Both connect over TLS; only the development setting
// [SERVER] PLAIN_TCP = 1 of SystemSetting.ini makes them connect without it.
//
// Called from the update window's stage callbacks, one at a time.

#include "platform/string/String.h"

// The information server in use, as the list was built.
struct SInfoServerAddress {
    CString host;
    int port = 0;
    int sl = 0;
    int extra = 0;
};

const SInfoServerAddress& GetCurrentInfoServer();

// Fills wnz of the server record and the current information-server address.
void BuildInfoServerList();
// True: both managers use TLS.
bool UseTlsForServerManagers();
// Create and start g_pRZBTcpManager and g_pKELTOTcpManager; false only when
// a manager cannot be allocated.
bool CreateInfoServerManager();
bool CreateMemberServerManager();

// Stops and deletes both managers (the exit sequence's step, and tests').
void DeleteServerManagers();
// Back to the state of a new process (tests).
void ResetInfoServerListForTesting();
