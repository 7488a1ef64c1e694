/*
 * Implements recursive, thread-owned mutexes on top of the shared wait lock. A wait or an initial
 * owner calls Acquire, which also files the mutex in a thread-local list; the final Release takes
 * it out, and the list's destructor abandons what is left when the thread ends. Named mutexes are
 * found through a registry with its own lock, which is taken before the wait lock.
 */
#include "platform/sync/Mutex.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/sync/NamedObjectFile.h"
#include "platform/thread/Thread.h"

namespace platform {
namespace {

// The mutexes the current thread owns; whatever is left when the thread ends
// is abandoned, also for threads the platform layer did not start.
struct OwnedMutexes {
    std::vector<std::shared_ptr<MutexObject>> mutexes;  // guarded by WaitLock()
    ~OwnedMutexes() { MutexObject::AbandonOwnedByCurrentThread(); }
};

thread_local OwnedMutexes t_owned;

// Named mutexes of this process, one object per name.
struct NamedMutexes {
    std::mutex lock;
    std::map<std::wstring, std::weak_ptr<MutexObject>> byName;
};

NamedMutexes& Named() {
    static NamedMutexes* const named = new NamedMutexes;
    return *named;
}

HANDLE CreateNamedMutex(BOOL initialOwner, const std::wstring& name) {
    NamedMutexes& named = Named();
    std::lock_guard lock(named.lock);
    // Within the process the live object is reused, and initialOwner has no effect on it.
    if (const std::shared_ptr<MutexObject> existing = named.byName[name].lock()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return InsertHandle(existing);
    }
    bool created = false;
    DWORD error = ERROR_SUCCESS;
    std::unique_ptr<NamedObjectFile> file =
        NamedObjectFile::Open(name, "mutex", NamedObjectFile::Disposition::CreateOrOpen, created, error);
    if (!file) {
        SetLastError(error);
        return nullptr;
    }
    // The file has no content to set up, so it is shared at once; until then openers in other
    // processes would block.
    file->Share();
    auto mutex = std::make_shared<MutexObject>(std::move(file));
    named.byName[name] = mutex;
    // As on Windows, only the creator of a mutex can take it at creation.
    if (created && initialOwner) {
        // The registry lock is still held, so no other thread can find the mutex by name before it
        // has its owner.
        std::lock_guard waitLock(WaitableObject::WaitLock());
        mutex->Acquire(GetCurrentThreadId());
    }
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return InsertHandle(std::move(mutex));
}

}  // namespace

// Defined here because unique_ptr's deleter needs the complete NamedObjectFile, which the header
// only declares.
MutexObject::MutexObject() = default;

MutexObject::MutexObject(std::unique_ptr<NamedObjectFile> name) : m_name(std::move(name)) {}

MutexObject::~MutexObject() = default;

bool MutexObject::IsSignaledFor(DWORD threadId) const {
    return m_owner == 0 || m_owner == threadId;
}

// Expects the wait lock held, IsSignaledFor true and threadId to be the calling thread, since
// t_owned is that thread's list. Returns whether the previous owner abandoned the mutex.
bool MutexObject::Acquire(DWORD threadId) {
    if (m_owner == threadId) {
        ++m_recursion;
        return false;
    }
    m_owner = threadId;
    m_recursion = 1;
    // This reference keeps an owned mutex alive after its last handle closes. shared_from_this
    // needs a shared_ptr to the mutex to exist already.
    t_owned.mutexes.push_back(std::static_pointer_cast<MutexObject>(shared_from_this()));
    const bool abandoned = m_abandoned;
    m_abandoned = false;
    return abandoned;
}

bool MutexObject::Release() {
    std::shared_ptr<MutexObject> released;  // dropped after the lock
    std::lock_guard lock(WaitLock());
    if (m_owner != GetCurrentThreadId()) {
        return false;
    }
    // Acquired twice, the count goes from 2 to 1 and the thread stays owner; the second call
    // reaches 0 and frees the mutex.
    if (--m_recursion > 0) {
        return true;
    }
    m_owner = 0;
    auto& owned = t_owned.mutexes;
    const auto it =
        std::find_if(owned.begin(), owned.end(), [this](const auto& m) { return m.get() == this; });
    if (it != owned.end()) {
        released = std::move(*it);
        owned.erase(it);
    }
    NotifyStateChanged();
    return true;
}

void MutexObject::AbandonOwnedByCurrentThread() {
    std::vector<std::shared_ptr<MutexObject>> owned;
    {
        std::lock_guard lock(WaitLock());
        // Swapping empties the list under the lock and leaves the references in `owned`, which
        // outlives the lock, so they are dropped after it is released.
        owned.swap(t_owned.mutexes);
        for (const auto& mutex : owned) {
            mutex->m_owner = 0;
            mutex->m_recursion = 0;
            mutex->m_abandoned = true;
        }
        if (!owned.empty()) {
            NotifyStateChanged();
        }
    }
}

}  // namespace platform

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    if (name && *name) {
        return platform::CreateNamedMutex(initialOwner, name);
    }
    auto mutex = std::make_shared<platform::MutexObject>();
    if (initialOwner) {
        std::lock_guard lock(platform::WaitableObject::WaitLock());
        mutex->Acquire(GetCurrentThreadId());
    }
    SetLastError(ERROR_SUCCESS);
    return platform::InsertHandle(std::move(mutex));
}

BOOL ReleaseMutex(HANDLE handle) {
    const auto mutex = platform::LookupHandleAs<platform::MutexObject>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!mutex->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
