#pragma once
// Mutex objects: owned by one thread, recursive, released by ReleaseMutex as
// often as acquired. A mutex whose owner thread ends is abandoned: the next
// wait takes it and reports WAIT_ABANDONED.
//
// A named mutex is one object per name within the process; across the user's
// processes the name tells whether another living process has the mutex open
// (CreateMutex then reports ERROR_ALREADY_EXISTS), which is what the single
// instance check needs. Ownership and waits stay within the process.

#include <memory>

#include "platform/base/WinDef.h"
#include "platform/sync/WaitableObject.h"

namespace platform {

class NamedObjectFile;

class MutexObject : public WaitableObject {
public:
    MutexObject();
    explicit MutexObject(std::unique_ptr<NamedObjectFile> name);
    ~MutexObject() override;

    // False when the calling thread does not own the mutex.
    bool Release();
    // Called as a thread ends: every mutex the thread still owns is abandoned.
    static void AbandonOwnedByCurrentThread();

    bool IsSignaledFor(DWORD threadId) const override;
    bool Acquire(DWORD threadId) override;

private:
    // Guarded by WaitLock().
    DWORD m_owner = 0;
    unsigned m_recursion = 0;
    bool m_abandoned = false;

    const std::unique_ptr<NamedObjectFile> m_name;
};

}  // namespace platform

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
    return CreateMutexW(attributes, initialOwner, name);
}
BOOL ReleaseMutex(HANDLE mutex);
