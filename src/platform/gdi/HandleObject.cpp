#include "platform/gdi/HandleObject.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::gdi {
namespace {

// The live handles: open addressing with linear probing, a removal shifting
// the slots after it back. A look-up reads one slot or a few neighbours
// rather than a bucket and the nodes it chains across the heap: every
// drawing call looks its DCs and bitmaps up, and a window of many small
// pictures holds hundreds of thousands of handles.
class HandleMap {
public:
    HandleMap() : m_slots(kFirstCapacity) {}

    HandleObject* FindRaw(const void* key) const {
        const Slot* slot = Locate(key);
        return slot ? slot->value.get() : nullptr;
    }
    std::shared_ptr<HandleObject> Find(const void* key) const {
        const Slot* slot = Locate(key);
        return slot ? slot->value : nullptr;
    }
    // Enters the object, replacing any under the same key.
    void Put(const void* key, std::shared_ptr<HandleObject> value) {
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        std::size_t at = Home(key);
        while (m_slots[at].key != nullptr && m_slots[at].key != key)
            at = (at + 1) & Mask();
        if (m_slots[at].key == nullptr)
            ++m_count;
        m_slots[at].key = key;
        m_slots[at].value = std::move(value);
    }
    // Takes the object out; null when the key is not live.
    std::shared_ptr<HandleObject> Take(const void* key) {
        Slot* slot = const_cast<Slot*>(Locate(key));
        if (!slot)
            return nullptr;
        std::shared_ptr<HandleObject> taken = std::move(slot->value);
        std::size_t hole = static_cast<std::size_t>(slot - m_slots.data());
        // Slots after the hole whose probe passed it move back into it.
        for (std::size_t next = (hole + 1) & Mask(); m_slots[next].key != nullptr;
             next = (next + 1) & Mask()) {
            const std::size_t home = Home(m_slots[next].key);
            const bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (!between) {
                m_slots[hole] = std::move(m_slots[next]);
                hole = next;
            }
        }
        m_slots[hole].key = nullptr;
        m_slots[hole].value.reset();
        --m_count;
        return taken;
    }

private:
    static constexpr std::size_t kFirstCapacity = 1024;

    struct Slot {
        const void* key = nullptr;
        std::shared_ptr<HandleObject> value;
    };

    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Home(const void* key) const {
        // Fibonacci hashing: object addresses differ mostly in their middle
        // bits; the product's high bits mix them all.
        const std::uint64_t mixed =
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> 32) & Mask();
    }
    const Slot* Locate(const void* key) const {
        if (!key)
            return nullptr;
        for (std::size_t at = Home(key);; at = (at + 1) & Mask()) {
            const Slot& slot = m_slots[at];
            if (slot.key == key)
                return &slot;
            if (slot.key == nullptr)
                return nullptr;
        }
    }
    void Grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (Slot& slot : old) {
            if (slot.key == nullptr)
                continue;
            std::size_t at = Home(slot.key);
            while (m_slots[at].key != nullptr)
                at = (at + 1) & Mask();
            m_slots[at] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

struct HandleTable {
    std::mutex lock;
    HandleMap objects;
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
    table.objects.Put(handle, std::move(object));
    return handle;
}

bool RetireHandle(const void* handle) {
    HandleTable& table = Table();
    std::shared_ptr<HandleObject> retired;
    RetireHook hook = nullptr;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        retired = table.objects.Take(handle);
        if (!retired)
            return false;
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
    return table.objects.Find(handle);
}

HandleObject* LookupRaw(const void* handle) {
    if (!handle)
        return nullptr;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.objects.FindRaw(handle);
}

void SetRetireHook(RetireHook hook) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.hook = hook;
}

}  // namespace platform::gdi
