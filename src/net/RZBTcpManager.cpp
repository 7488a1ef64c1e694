#include "net/RZBTcpManager.h"

CRZBTcpManager* g_pRZBTcpManager = nullptr;

CRZBTcpManager::~CRZBTcpManager() {
    // The threads call the overrides above, so they end before this object does.
    Stop();
}

bool CRZBTcpManager::Handshake() {
    return ShakeHands();
}

bool CRZBTcpManager::SendHeartbeat() {
    return QueueHeartbeat();
}

CString CRZBTcpManager::GetName() const {
    return L"RZBTcpManager";
}
