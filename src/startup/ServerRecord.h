#pragma once
// The server-configuration and login record as the start-up stages and the
// sign-in reach it: the one instance in the service registry.

#include <memory>

#include "core/centres/SingletonManager.h"
#include "startup/RZB.h"

inline std::shared_ptr<RZB::_RZB> TheRecord() {
    return CSingletonManager::GetInstance<RZB::_RZB>();
}
