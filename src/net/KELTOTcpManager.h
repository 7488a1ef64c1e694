#pragma once
// The TCP manager of the member-centre server.

#include "net/RZBSocketManager.h"

class CKELTOTcpManager : public CRZBSocketManager {
public:
    using CRZBSocketManager::CRZBSocketManager;
    ~CKELTOTcpManager() override;

    bool Handshake() override;
    bool SendHeartbeat() override;
    CString GetName() const override;
};

// The process-wide member-centre manager; null until the start-up stages
// create it, and again after the exit sequence deleted it.
extern CKELTOTcpManager* g_pKELTOTcpManager;

// Ends the no-retry state of the information-server manager, then of the
// member-centre manager, each when it exists. Called once after a successful
// sign-in.
void EndNoRetryAllManagers();
