#pragma once
// Kernel objects behind HANDLE values. Events, mutexes, threads, timer queues
// and file mappings share one handle table, so CloseHandle and the waits take
// any of them. A handle holds one reference; an object lives while a handle,
// its running thread or a mapped view still refers to it.

#include <memory>

#include "platform/base/WinDef.h"

namespace platform {

class KernelObject : public std::enable_shared_from_this<KernelObject> {
public:
    virtual ~KernelObject() = default;

    // Timer queues and their timers are released only by their own delete
    // calls, never by CloseHandle.
    virtual bool ClosableByCloseHandle() const { return true; }
};

// Enters the object and returns its new handle (never null, never
// INVALID_HANDLE_VALUE; handle values are not reused).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null for an unknown or closed handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Takes the handle out of the table and returns the object it referred to,
// or null when the handle is unknown.
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle);

}  // namespace platform

BOOL CloseHandle(HANDLE handle);
