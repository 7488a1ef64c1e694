#pragma once
// Slim reader/writer locks: shared or exclusive, not recursive, no clean-up
// needed. A zeroed lock (SRWLOCK_INIT) is ready for use.

#include <pthread.h>

#include "platform/base/WinDef.h"

struct SRWLOCK {
    pthread_rwlock_t lock = PTHREAD_RWLOCK_INITIALIZER;
};
using PSRWLOCK = SRWLOCK*;
// clang-format off
#define SRWLOCK_INIT {}
// clang-format on

void InitializeSRWLock(PSRWLOCK lock);
void AcquireSRWLockExclusive(PSRWLOCK lock);
void AcquireSRWLockShared(PSRWLOCK lock);
BOOLEAN TryAcquireSRWLockExclusive(PSRWLOCK lock);
BOOLEAN TryAcquireSRWLockShared(PSRWLOCK lock);
void ReleaseSRWLockExclusive(PSRWLOCK lock);
void ReleaseSRWLockShared(PSRWLOCK lock);
