/*
 * Keeps the process-wide table from handle values to reference-counted objects. Inserting stores
 * one reference under a new value, lookups hand out further references, and removing or closing
 * gives up the table's own, so an object in use by another thread outlasts its handle. One lock
 * guards the table and the counter for new values.
 */
#include "platform/sync/KernelObject.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/base/LastError.h"

namespace platform {
namespace {

struct HandleTable {
    std::mutex lock;
    std::uintptr_t nextValue = 0x10000;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
};

// Never destroyed: detached threads may still close handles while the
// process exits.
HandleTable& Table() {
    static HandleTable* const table = new HandleTable;
    return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& table = Table();
    std::lock_guard lock(table.lock);
    // Values only grow, 0x10000, 0x10004, 0x10008 and so on, so a closed handle does not come to
    // mean a newer object.
    const std::uintptr_t value = table.nextValue;
    table.nextValue += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.lock);
    const auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

// Unlike CloseHandle, this does not ask ClosableByCloseHandle, so it also takes out objects that
// CloseHandle refuses.
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.lock);
    const auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.objects.end()) {
        return nullptr;
    }
    std::shared_ptr<KernelObject> object = std::move(it->second);
    table.objects.erase(it);
    return object;
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<platform::KernelObject> object;
    {
        platform::HandleTable& table = platform::Table();
        std::lock_guard lock(table.lock);
        const auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        // A refused object stays in the table and its handle stays valid.
        if (it == table.objects.end() || !it->second->ClosableByCloseHandle()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        table.objects.erase(it);
    }
    // The last reference may go here, outside the table's lock: closing a
    // named object releases its lock file.
    object.reset();
    return TRUE;
}
