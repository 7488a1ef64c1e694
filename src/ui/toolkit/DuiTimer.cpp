#include "ui/toolkit/DuiTimer.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "core/log/Log_File.h"
#include "platform/base/LastError.h"
#include "platform/window/Message.h"

namespace {

// The objects with timers and the entries of each, with the objects that
// hold an entry of each timer id, so that joining, leaving and finding the
// owner of a firing timer take the same time however many objects have
// timers. One lock guards all of it: the entries are reached only through
// this table.
struct TimerRegistry {
    struct Object {
        std::uint64_t joined = 0;  // order of joining: the latest joined owns a shared id
        std::vector<DuiTimerEntry> entries;
    };
    std::shared_mutex lock;
    std::unordered_map<CTimer*, Object> objects;
    std::unordered_map<UINT, std::vector<CTimer*>> holders;  // one element per entry of the id
    std::uint64_t nextJoin = 0;

    Object* Find(CTimer* owner) {
        const auto found = objects.find(owner);
        return found != objects.end() ? &found->second : nullptr;
    }
    std::vector<DuiTimerEntry>* EntriesOf(CTimer* owner) {
        Object* object = Find(owner);
        return object != nullptr ? &object->entries : nullptr;
    }
    Object& Join(CTimer* owner) {
        const auto [at, added] = objects.try_emplace(owner);
        if (added) {
            at->second.joined = nextJoin++;
        }
        return at->second;
    }
    void Add(CTimer* owner, const DuiTimerEntry& entry) {
        Join(owner).entries.push_back(entry);
        holders[entry.uTimerID].push_back(owner);
    }
    // Forgets that the owner holds one entry of the id.
    void Drop(CTimer* owner, UINT timerId) {
        const auto found = holders.find(timerId);
        if (found == holders.end()) {
            return;
        }
        std::vector<CTimer*>& list = found->second;
        const auto at = std::find(list.begin(), list.end(), owner);
        if (at != list.end()) {
            list.erase(at);
        }
        if (list.empty()) {
            holders.erase(found);
        }
    }
    void Leave(CTimer* owner) { objects.erase(owner); }
    // The object joined last among those holding an entry of the id.
    CTimer* OwnerOf(UINT timerId) {
        const auto found = holders.find(timerId);
        if (found == holders.end()) {
            return nullptr;
        }
        CTimer* owner = nullptr;
        std::uint64_t latest = 0;
        for (CTimer* holder : found->second) {
            const Object* object = Find(holder);
            if (object != nullptr && (owner == nullptr || object->joined > latest)) {
                owner = holder;
                latest = object->joined;
            }
        }
        return owner;
    }
};

TimerRegistry& Registry() {
    static TimerRegistry* registry = new TimerRegistry();  // lives until the process ends
    return *registry;
}

const DuiTimerEntry* FindEntry(const std::vector<DuiTimerEntry>* list, UINT timerId) {
    if (!list) {
        return nullptr;
    }
    for (const DuiTimerEntry& entry : *list) {
        if (entry.uTimerID == timerId) {
            return &entry;
        }
    }
    return nullptr;
}

// Kills and erases every entry of the owner that `select` picks (the first
// only when `firstOnly`); the caller holds the lock exclusively.
template <typename Select>
int KillEntries(TimerRegistry& registry, CTimer* owner, Select select, bool firstOnly) {
    std::vector<DuiTimerEntry>* list = registry.EntriesOf(owner);
    if (list == nullptr) {
        return 0;
    }
    for (auto it = list->begin(); it != list->end();) {
        if (select(*it)) {
            ::KillTimer(nullptr, it->uTimerID);
            registry.Drop(owner, it->uTimerID);
            it = list->erase(it);
            if (firstOnly) {
                break;
            }
        } else {
            ++it;
        }
    }
    return static_cast<int>(list->size());
}

}  // namespace

CTimer::CTimer() {
    TimerRegistry& registry = Registry();
    std::unique_lock guard(registry.lock);
    registry.Join(this);
}

CTimer::~CTimer() {
    TimerRegistry& registry = Registry();
    std::unique_lock guard(registry.lock);
    KillEntries(
        registry, this, [](const DuiTimerEntry&) { return true; }, false);
    registry.Leave(this);
}

void CTimer::OnNamedTimer(UINT, CString) {}

UINT CTimer::SetTimer(UINT elapse, const CString& name, BOOL named) {
    const UINT id = static_cast<UINT>(::SetTimer(nullptr, 0, elapse, DuiTimerProc));
    if (id == 0) {
        const DWORD error = GetLastError();
        CString line;
        if (error != 0) {
            line.Format(L"AddDuiTimer SetTimer Failed!! Last Error : %lu", error);
        } else {
            line = L"AddDuiTimer SetTimer Failed!! No error code available.";
        }
        WriteLogTag(line, L'E');
    }
    TimerRegistry& registry = Registry();
    std::unique_lock guard(registry.lock);
    registry.Add(this, DuiTimerEntry{id, name, named});
    return id;
}

int CTimer::KillTimer(UINT timerId) {
    TimerRegistry& registry = Registry();
    std::unique_lock guard(registry.lock);
    return KillEntries(
        registry, this, [timerId](const DuiTimerEntry& e) { return e.uTimerID == timerId; }, true);
}

int CTimer::KillTimerByName(const CString& name) {
    TimerRegistry& registry = Registry();
    std::unique_lock guard(registry.lock);
    return KillEntries(
        registry, this, [&name](const DuiTimerEntry& e) { return e.strTimerName == name; }, true);
}

void CTimer::KillAllTimers() {
    TimerRegistry& registry = Registry();
    std::unique_lock guard(registry.lock);
    KillEntries(
        registry, this, [](const DuiTimerEntry&) { return true; }, false);
}

std::vector<DuiTimerEntry> CTimer::GetTimerEntries() const {
    TimerRegistry& registry = Registry();
    std::shared_lock guard(registry.lock);
    const auto* list = registry.EntriesOf(const_cast<CTimer*>(this));
    return list ? *list : std::vector<DuiTimerEntry>();
}

void DuiTimerProc(HWND, UINT, UINT_PTR timerIdValue, DWORD) {
    const UINT timerId = static_cast<UINT>(timerIdValue);
    TimerRegistry& registry = Registry();
    CTimer* owner = nullptr;
    {
        std::shared_lock guard(registry.lock);
        owner = registry.OwnerOf(timerId);
    }
    if (!owner) {
        WriteLogTag(L"DuiTimer GetCTimer got NULL!!", L'E');
        return;
    }
    owner->OnTimer(timerId);

    BOOL named = FALSE;
    {
        std::shared_lock guard(registry.lock);
        // The handler may have destroyed its object: look it up again.
        if (registry.Find(owner) == nullptr) {
            return;
        }
        const DuiTimerEntry* entry = FindEntry(registry.EntriesOf(owner), timerId);
        if (!entry) {
            return;
        }
        named = entry->bNamed;
    }
    if (!named) {
        return;
    }
    CString name;
    {
        std::shared_lock guard(registry.lock);
        if (registry.Find(owner) == nullptr) {
            return;
        }
        if (const DuiTimerEntry* entry = FindEntry(registry.EntriesOf(owner), timerId)) {
            name = entry->strTimerName;
        }
    }
    owner->OnNamedTimer(timerId, name);
}
