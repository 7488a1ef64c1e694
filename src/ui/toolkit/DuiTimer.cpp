#include "ui/toolkit/DuiTimer.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "core/log/Log_File.h"
#include "platform/base/LastError.h"
#include "platform/window/Message.h"

namespace {

// The objects with timers, in order of joining, and the entries of each.
// One lock guards both: the objects' entry vectors are reached only through
// this table.
struct TimerRegistry {
    std::shared_mutex lock;
    std::vector<CTimer*> objects;
    std::vector<std::pair<CTimer*, std::vector<DuiTimerEntry>>> entries;

    std::vector<DuiTimerEntry>* EntriesOf(CTimer* owner) {
        for (auto& [object, list] : entries) {
            if (object == owner) {
                return &list;
            }
        }
        return nullptr;
    }
    std::vector<DuiTimerEntry>& EnsureEntries(CTimer* owner) {
        if (auto* list = EntriesOf(owner)) {
            return *list;
        }
        entries.emplace_back(owner, std::vector<DuiTimerEntry>());
        return entries.back().second;
    }
    void Join(CTimer* owner) {
        if (std::find(objects.begin(), objects.end(), owner) == objects.end()) {
            objects.push_back(owner);
        }
    }
    void Leave(CTimer* owner) {
        objects.erase(std::remove(objects.begin(), objects.end(), owner), objects.end());
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [owner](const auto& item) { return item.first == owner; }),
                      entries.end());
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

// Kills and erases every entry that `select` picks (the first only when
// `firstOnly`); the caller holds the lock exclusively.
template <typename Select>
int KillEntries(std::vector<DuiTimerEntry>& list, Select select, bool firstOnly) {
    for (auto it = list.begin(); it != list.end();) {
        if (select(*it)) {
            ::KillTimer(nullptr, it->uTimerID);
            it = list.erase(it);
            if (firstOnly) {
                break;
            }
        } else {
            ++it;
        }
    }
    return static_cast<int>(list.size());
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
    if (auto* list = registry.EntriesOf(this)) {
        KillEntries(
            *list, [](const DuiTimerEntry&) { return true; }, false);
    }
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
    registry.EnsureEntries(this).push_back(DuiTimerEntry{id, name, named});
    registry.Join(this);
    return id;
}

int CTimer::KillTimer(UINT timerId) {
    TimerRegistry& registry = Registry();
    std::unique_lock guard(registry.lock);
    auto* list = registry.EntriesOf(this);
    return list ? KillEntries(
                      *list, [timerId](const DuiTimerEntry& e) { return e.uTimerID == timerId; }, true)
                : 0;
}

int CTimer::KillTimerByName(const CString& name) {
    TimerRegistry& registry = Registry();
    std::unique_lock guard(registry.lock);
    auto* list = registry.EntriesOf(this);
    return list ? KillEntries(
                      *list, [&name](const DuiTimerEntry& e) { return e.strTimerName == name; }, true)
                : 0;
}

void CTimer::KillAllTimers() {
    TimerRegistry& registry = Registry();
    std::unique_lock guard(registry.lock);
    if (auto* list = registry.EntriesOf(this)) {
        KillEntries(
            *list, [](const DuiTimerEntry&) { return true; }, false);
    }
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
        for (auto it = registry.objects.rbegin(); it != registry.objects.rend() && !owner; ++it) {
            if (FindEntry(registry.EntriesOf(*it), timerId)) {
                owner = *it;
            }
        }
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
        if (std::find(registry.objects.begin(), registry.objects.end(), owner) == registry.objects.end()) {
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
        if (std::find(registry.objects.begin(), registry.objects.end(), owner) == registry.objects.end()) {
            return;
        }
        if (const DuiTimerEntry* entry = FindEntry(registry.EntriesOf(owner), timerId)) {
            name = entry->strTimerName;
        }
    }
    owner->OnNamedTimer(timerId, name);
}
