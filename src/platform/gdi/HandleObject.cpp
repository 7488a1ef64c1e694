#include "platform/gdi/HandleObject.h"

#include <mutex>
#include <unordered_map>

namespace platform::gdi {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<const void*, std::shared_ptr<HandleObject>> objects;
    RetireHook hook = nullptr;
};

HandleTable& Table() {
    // Never destroyed: handles may be released from static destructors.
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

void* RegisterHandle(std::shared_ptr<HandleObject> object) {
    if (!object)
        return nullptr;
    void* handle = object->Handle();
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.objects[handle] = std::move(object);
    return handle;
}

bool RetireHandle(const void* handle) {
    HandleTable& table = Table();
    std::shared_ptr<HandleObject> retired;
    RetireHook hook = nullptr;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.objects.find(handle);
        if (it == table.objects.end())
            return false;
        retired = std::move(it->second);
        table.objects.erase(it);
        hook = table.hook;
    }
    if (hook)
        hook(handle);
    // The object itself goes here, outside the lock (it may release others).
    retired.reset();
    return true;
}

std::shared_ptr<HandleObject> LookupHandle(const void* handle) {
    if (!handle)
        return nullptr;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(handle);
    return it == table.objects.end() ? nullptr : it->second;
}

HandleObject* LookupRaw(const void* handle) {
    if (!handle)
        return nullptr;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(handle);
    return it == table.objects.end() ? nullptr : it->second.get();
}

void SetRetireHook(RetireHook hook) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.hook = hook;
}

}  // namespace platform::gdi
