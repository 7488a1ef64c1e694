/*
 * Forwards slim lock calls to a pthread read-write lock, where one unlock call serves both shared
 * and exclusive holders.
 */
#include "platform/sync/SrwLock.h"

void InitializeSRWLock(PSRWLOCK lock) {
    *lock = SRWLOCK{};
}

void AcquireSRWLockExclusive(PSRWLOCK lock) {
    pthread_rwlock_wrlock(&lock->lock);
}

void AcquireSRWLockShared(PSRWLOCK lock) {
    pthread_rwlock_rdlock(&lock->lock);
}

// pthread returns 0 on success and an error such as EBUSY when the lock is held.
BOOLEAN TryAcquireSRWLockExclusive(PSRWLOCK lock) {
    return pthread_rwlock_trywrlock(&lock->lock) == 0 ? 1 : 0;
}

BOOLEAN TryAcquireSRWLockShared(PSRWLOCK lock) {
    return pthread_rwlock_tryrdlock(&lock->lock) == 0 ? 1 : 0;
}

void ReleaseSRWLockExclusive(PSRWLOCK lock) {
    pthread_rwlock_unlock(&lock->lock);
}

void ReleaseSRWLockShared(PSRWLOCK lock) {
    pthread_rwlock_unlock(&lock->lock);
}
