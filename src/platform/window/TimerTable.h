#pragma once
// One thread's timers: window timers keyed by window and id, thread timers
// by id alone (the smallest id not in use), each due at a tick of the
// installed clock. Setting, killing, finding and taking the next due timer
// cost the same however many timers the thread has. Owning thread only;
// defined with the thread queue that holds it.

#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/window/WinUser.h"

namespace platform {

struct TimerEntry {
    HWND hwnd = nullptr;  // null for a thread timer
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;  // installed clock's milliseconds
};

class TimerTable {
public:
    // Sets a timer due at `due`: an existing one of the window and id (or
    // the thread timer of a nonzero id) takes the new interval, procedure
    // and due tick and keeps its turn among timers due at the same tick;
    // otherwise a new one is made, a thread timer under the smallest id not
    // in use. Answers the timer's id.
    UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, std::uint64_t due);
    bool Kill(HWND hwnd, UINT_PTR id);
    void KillWindow(HWND hwnd);
    const TimerEntry* Find(HWND hwnd, UINT_PTR id) const;
    // The timer due first at `now` whose window `allows` takes (of those due
    // at the same tick, the one made first); null when there is none.
    const TimerEntry* FirstDue(std::uint64_t now, const std::function<bool(HWND)>& allows) const;
    // Makes the timer due again at `due`.
    void Reschedule(HWND hwnd, UINT_PTR id, std::uint64_t due);
    // The earliest due tick; false when there is no timer.
    bool NextDue(std::uint64_t* tick) const;
    std::size_t Size() const { return m_slots.size(); }

private:
    struct Key {
        HWND hwnd = nullptr;
        UINT_PTR id = 0;
        bool operator==(const Key& other) const { return hwnd == other.hwnd && id == other.id; }
        bool operator<(const Key& other) const {
            return hwnd != other.hwnd ? std::less<HWND>()(hwnd, other.hwnd) : id < other.id;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<HWND>()(key.hwnd) ^ (std::hash<UINT_PTR>()(key.id) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Slot {
        TimerEntry entry;
        std::uint64_t made = 0;  // order of making, for timers due at the same tick
    };
    // Due tick, order of making, key.
    struct DueKey {
        std::uint64_t due = 0;
        std::uint64_t made = 0;
        Key key;
        bool operator<(const DueKey& other) const {
            return due != other.due ? due < other.due : made < other.made;
        }
    };

    UINT_PTR NewThreadId();
    void Erase(std::unordered_map<Key, Slot, KeyHash>::iterator at);

    std::unordered_map<Key, Slot, KeyHash> m_slots;
    std::set<DueKey> m_byDue;
    std::unordered_map<HWND, std::unordered_set<UINT_PTR>> m_windowIds;
    // Thread timer ids below m_nextThreadId are in use unless in m_freeThreadIds.
    UINT_PTR m_nextThreadId = 1;
    std::set<UINT_PTR> m_freeThreadIds;
    std::uint64_t m_made = 0;
};

}  // namespace platform
