#include "net/KELTOTcpManager.h"

#include "net/RZBTcpManager.h"

CKELTOTcpManager* g_pKELTOTcpManager = nullptr;

CKELTOTcpManager::~CKELTOTcpManager() {
    // The threads call the overrides above, so they end before this object does.
    Stop();
}

bool CKELTOTcpManager::Handshake() {
    return ShakeHands();
}

bool CKELTOTcpManager::SendHeartbeat() {
    return QueueHeartbeat();
}

CString CKELTOTcpManager::GetName() const {
    return L"KELTOTcpManager";
}

void EndNoRetryAllManagers() {
    if (g_pRZBTcpManager != nullptr)
        g_pRZBTcpManager->EndNoRetry();
    if (g_pKELTOTcpManager != nullptr)
        g_pKELTOTcpManager->EndNoRetry();
}
