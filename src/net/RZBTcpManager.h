#pragma once
// The TCP manager of the information server.

#include "net/RZBSocketManager.h"

class CRZBTcpManager : public CRZBSocketManager {
public:
    using CRZBSocketManager::CRZBSocketManager;
    ~CRZBTcpManager() override;

    bool Handshake() override;
    bool SendHeartbeat() override;
    CString GetName() const override;
};

// The process-wide information-server manager; null until the start-up
// stages create it, and again after the exit sequence deleted it.
extern CRZBTcpManager* g_pRZBTcpManager;
