/*
 * Carries messages between threads and keeps a thread's timers in due order. CurrentQueue makes
 * the calling thread's queue, which the thread owns while a registry of weak pointers lets
 * FindQueue reach it from elsewhere. Posting stores a message under m_lock, sets m_woken and
 * notifies; the owner takes what it wants and then calls Wait. For a cross-thread send,
 * EnqueueSent puts the message on the receiver's queue, while Begin, Complete and WaitForReply
 * work on the sender's queue, whose lock guards the message's state. TimerTable holds a timer in
 * both m_slots and m_byDue, and the two have to change together.
 */
#include "platform/window/ThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <unordered_map>

#include "platform/base/Clock.h"
#include "platform/thread/Thread.h"
#include "platform/window/WindowManager.h"

namespace platform {
namespace {

// With a manual clock installed, another thread may move time without waking
// anyone, so a wait for a deadline looks at the clock again this often.
constexpr std::uint64_t kManualClockPollMs = 5;

bool ManualClockInstalled() {
    return dynamic_cast<const ManualClock*>(&CurrentClock()) != nullptr;
}

// Turns a clock tick into a real waiting time, 0 once the deadline has passed, so the unsigned
// subtraction can't wrap. With deadline 1200 and now 1000 this gives 200 ms, but 5 ms under a
// manual clock, so a wait may end before the deadline and the caller has to look at the clock
// again.
std::chrono::milliseconds RealWaitFor(std::uint64_t deadlineTick) {
    const std::uint64_t now = CurrentClock().TickMilliseconds();
    std::uint64_t wait = deadlineTick > now ? deadlineTick - now : 0;
    if (ManualClockInstalled()) {
        wait = std::min(wait, kManualClockPollMs);
    }
    return std::chrono::milliseconds(wait);
}

std::mutex g_registryLock;
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> g_queues;  // guarded by g_registryLock

// Closes the thread's queue when the thread ends.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue) {
            return;
        }
        // Close comes first so that senders still waiting on this thread are failed while the
        // queue exists. The registry lock is taken only afterwards: FindQueue locks the registry
        // and then the queue, and nesting them the other way round here could deadlock.
        queue->Close();
        WindowManager::Instance().ThreadEnded(queue->ThreadId());
        std::lock_guard lock(g_registryLock);
        g_queues.erase(queue->ThreadId());
    }
};

thread_local QueueHolder t_holder;

}  // namespace

DWORD CurrentThreadId() {
    return ::GetCurrentThreadId();
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!t_holder.queue) {
        t_holder.queue = std::make_shared<ThreadQueue>(CurrentThreadId());
        std::lock_guard lock(g_registryLock);
        // The registry gets a weak pointer, so an entry in it doesn't keep the queue of an ended
        // thread alive.
        g_queues[t_holder.queue->ThreadId()] = t_holder.queue;
    }
    return t_holder.queue;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId) {
    std::lock_guard lock(g_registryLock);
    const auto found = g_queues.find(threadId);
    if (found == g_queues.end()) {
        return nullptr;
    }
    auto queue = found->second.lock();
    // Between Close and the erase in ~QueueHolder the entry is still there, so a closed queue
    // counts as none.
    if (queue && queue->IsClosed()) {
        return nullptr;
    }
    return queue;
}

bool ThreadQueue::Post(const MSG& msg) {
    {
        std::lock_guard lock(m_lock);
        if (m_closed || m_posted.size() >= kPostLimit) {
            return false;
        }
        m_posted.push_back(msg);
        m_woken = true;
    }
    m_wake.notify_all();
    return true;
}

bool ThreadQueue::PostInput(const MSG& msg) {
    {
        std::lock_guard lock(m_lock);
        if (m_closed) {
            return false;
        }
        // Only the last input is looked at: move, click, move stays three messages, so the click
        // keeps its place between the positions.
        if (msg.message == WM_MOUSEMOVE && !m_input.empty() && m_input.back().message == WM_MOUSEMOVE &&
            m_input.back().hwnd == msg.hwnd) {
            m_input.back() = msg;
        } else {
            m_input.push_back(msg);
        }
        m_woken = true;
    }
    m_wake.notify_all();
    return true;
}

void ThreadQueue::PostQuit(int exitCode) {
    {
        // Quit is a flag and not a queued message, so it takes no room under kPostLimit; a second
        // call before TakeQuit replaces the exit code.
        std::lock_guard lock(m_lock);
        m_quit = true;
        m_quitCode = exitCode;
        m_woken = true;
    }
    m_wake.notify_all();
}

bool ThreadQueue::EnqueueSent(const std::shared_ptr<SentMessage>& sent) {
    {
        std::lock_guard lock(m_lock);
        // After a refusal nobody will complete the message, so the sender must not go on to wait
        // for a reply.
        if (m_closed) {
            return false;
        }
        m_sent.push_back(sent);
        m_woken = true;
    }
    m_wake.notify_all();
    return true;
}

void ThreadQueue::Wake() {
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
    }
    m_wake.notify_all();
}

bool ThreadQueue::IsClosed() {
    std::lock_guard lock(m_lock);
    return m_closed;
}

void ThreadQueue::ForgetWindow(HWND hwnd) {
    // Failed sends are completed after m_lock is released, because Complete locks the sender's
    // queue. Holding both locks could deadlock two threads doing this to each other.
    std::vector<std::shared_ptr<SentMessage>> failed;
    {
        std::lock_guard lock(m_lock);
        const auto forWindow = [hwnd](const MSG& msg) { return msg.hwnd == hwnd; };
        m_posted.erase(std::remove_if(m_posted.begin(), m_posted.end(), forWindow), m_posted.end());
        m_input.erase(std::remove_if(m_input.begin(), m_input.end(), forWindow), m_input.end());
        for (auto it = m_sent.begin(); it != m_sent.end();) {
            if ((*it)->hwnd == hwnd) {
                failed.push_back(*it);
                it = m_sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& sent : failed) {
        sent->sender->Complete(sent, SentMessage::State::Failed, 0);
    }
}

void ThreadQueue::Close() {
    std::deque<std::shared_ptr<SentMessage>> failed;
    {
        std::lock_guard lock(m_lock);
        // Closing and emptying m_sent under one lock leaves no gap: a racing EnqueueSent either
        // gets in first and is failed below, or sees m_closed and is refused.
        m_closed = true;
        failed.swap(m_sent);
        m_posted.clear();
        m_input.clear();
    }
    for (const auto& sent : failed) {
        sent->sender->Complete(sent, SentMessage::State::Failed, 0);
    }
}

std::shared_ptr<SentMessage> ThreadQueue::TakeSent() {
    std::lock_guard lock(m_lock);
    if (m_sent.empty()) {
        return nullptr;
    }
    // The message may have been withdrawn while it sat here, since withdrawing changes its state
    // but leaves it in this deque; Begin tells the receiver whether to run it.
    auto sent = m_sent.front();
    m_sent.pop_front();
    return sent;
}

bool ThreadQueue::HasSent() {
    std::lock_guard lock(m_lock);
    return !m_sent.empty();
}

bool MessageFilter::Passes(const MSG& msg) const {
    if (threadOnly && msg.hwnd != nullptr) {
        return false;
    }
    if (!windows.empty() && std::find(windows.begin(), windows.end(), msg.hwnd) == windows.end()) {
        return false;
    }
    return PassesRange(msg.message);
}

bool ThreadQueue::TakeFrom(std::deque<MSG>& from, MSG* msg, const MessageFilter& filter, bool remove) {
    // The caller holds m_lock. The message is copied out before the erase, which invalidates the
    // iterator.
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (filter.Passes(*it)) {
            *msg = *it;
            if (remove) {
                from.erase(it);
            }
            return true;
        }
    }
    return false;
}

bool ThreadQueue::TakePosted(MSG* msg, const MessageFilter& filter, bool remove) {
    std::lock_guard lock(m_lock);
    return TakeFrom(m_posted, msg, filter, remove);
}

bool ThreadQueue::TakeInput(MSG* msg, const MessageFilter& filter, bool remove) {
    std::lock_guard lock(m_lock);
    return TakeFrom(m_input, msg, filter, remove);
}

void ThreadQueue::PushFront(const MSG& msg) {
    // Sets no m_woken, so the owner has to look at its posted messages again before it calls Wait.
    std::lock_guard lock(m_lock);
    m_posted.push_front(msg);
}

bool ThreadQueue::TakeQuit(MSG* msg, bool remove) {
    std::lock_guard lock(m_lock);
    if (!m_quit) {
        return false;
    }
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(m_quitCode);
    if (remove) {
        m_quit = false;
    }
    return true;
}

void ThreadQueue::Wait(std::uint64_t deadlineTick, bool hasDeadline) {
    std::unique_lock lock(m_lock);
    // m_woken remembers a wake that came after the owner last looked at its queues but before it
    // got here; without it that notification would be lost. Waiting posted or input messages
    // aren't checked, so the owner must look for them first.
    if (m_woken || !m_sent.empty()) {
        m_woken = false;
        return;
    }
    if (hasDeadline) {
        m_wake.wait_for(lock, RealWaitFor(deadlineTick), [this] { return m_woken; });
    } else {
        m_wake.wait(lock, [this] { return m_woken; });
    }
    m_woken = false;
}

bool ThreadQueue::WaitForReply(const std::shared_ptr<SentMessage>& sent, std::uint64_t deadlineTick,
                               bool hasDeadline, bool block) {
    // This must be the sender's own queue, as its lock guards sent->state and Complete notifies
    // its m_wake.
    std::unique_lock lock(m_lock);
    for (;;) {
        if (sent->state == SentMessage::State::Done || sent->state == SentMessage::State::Failed) {
            return true;
        }
        // Running incoming sends here keeps two threads that send to each other from waiting
        // forever. The lock is dropped because the handler may use this queue, and m_lock isn't
        // recursive.
        if (!block && !m_sent.empty()) {
            auto incoming = m_sent.front();
            m_sent.pop_front();
            lock.unlock();
            ProcessSentMessage(incoming);
            lock.lock();
            continue;
        }
        // The deadline counts only while the message is Pending. Once the receiver has begun, its
        // arguments may be in use, so the wait goes on until Complete.
        if (hasDeadline && sent->state == SentMessage::State::Pending &&
            CurrentClock().TickMilliseconds() >= deadlineTick) {
            // Not taken yet: withdraw it, so the receiver never runs it with
            // arguments that may point into the sender's stack.
            sent->state = SentMessage::State::Withdrawn;
            return false;
        }
        // Leaves m_woken alone, so a post that arrives during the send still ends the next Wait at
        // once.
        const auto wakeUp = [this, &sent, block] {
            return sent->state == SentMessage::State::Done || sent->state == SentMessage::State::Failed ||
                   (!block && !m_sent.empty());
        };
        if (hasDeadline && sent->state == SentMessage::State::Pending) {
            m_wake.wait_for(lock, RealWaitFor(deadlineTick), wakeUp);
        } else {
            m_wake.wait(lock, wakeUp);
        }
    }
}

bool ThreadQueue::Begin(const std::shared_ptr<SentMessage>& sent) {
    std::lock_guard lock(m_lock);
    // Called on the sender's queue. Taking and withdrawing both need Pending under the same lock,
    // so just one of them can win.
    if (sent->state != SentMessage::State::Pending) {
        return false;
    }
    sent->state = SentMessage::State::Running;
    return true;
}

void ThreadQueue::Complete(const std::shared_ptr<SentMessage>& sent, SentMessage::State state,
                           LRESULT result) {
    {
        std::lock_guard lock(m_lock);
        if (sent->state == SentMessage::State::Withdrawn) {
            return;
        }
        sent->state = state;
        sent->result = result;
    }
    m_wake.notify_all();
}

// ---- TimerTable ------------------------------------------------------------------

UINT_PTR TimerTable::NewThreadId() {
    // Freed ids are below the counter, so the set's first element is the smallest id not in use.
    if (!m_freeThreadIds.empty()) {
        const UINT_PTR id = *m_freeThreadIds.begin();
        m_freeThreadIds.erase(m_freeThreadIds.begin());
        return id;
    }
    return m_nextThreadId++;
}

UINT_PTR TimerTable::Set(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, std::uint64_t due) {
    if (hwnd != nullptr || id != 0) {
        const auto existing = m_slots.find(Key{hwnd, id});
        if (existing != m_slots.end()) {
            TimerEntry& entry = existing->second.entry;
            // The due tick is part of the set's order, so the entry is removed under its old tick
            // and inserted under the new one.
            m_byDue.erase(DueKey{entry.due, existing->second.made, existing->first});
            entry.elapse = elapse;
            entry.proc = proc;
            entry.due = due;
            m_byDue.insert(DueKey{due, existing->second.made, existing->first});
            return id;
        }
    }
    // A thread timer id that isn't in use is replaced: asking for 7 in an empty table yields 1.
    if (hwnd == nullptr) {
        id = NewThreadId();
    }
    const Key key{hwnd, id};
    Slot slot;
    slot.entry = TimerEntry{hwnd, id, elapse, proc, due};
    slot.made = m_made++;
    m_byDue.insert(DueKey{due, slot.made, key});
    m_slots.emplace(key, slot);
    if (hwnd != nullptr) {
        m_windowIds[hwnd].insert(id);
    }
    return id;
}

void TimerTable::Erase(std::unordered_map<Key, Slot, KeyHash>::iterator at) {
    // Copied, because at->first is gone after the erase below.
    const Key key = at->first;
    m_byDue.erase(DueKey{at->second.entry.due, at->second.made, key});
    m_slots.erase(at);
    if (key.hwnd == nullptr) {
        // With 1, 2 and 3 in use, killing 2 leaves {2} free; killing 3 then hands back 3 and 2,
        // and the counter drops from 4 to 2.
        m_freeThreadIds.insert(key.id);
        // Trailing free ids go back to the counter, so the free set stays
        // as small as the gaps below the highest id in use.
        while (!m_freeThreadIds.empty() && *m_freeThreadIds.rbegin() == m_nextThreadId - 1) {
            m_freeThreadIds.erase(std::prev(m_freeThreadIds.end()));
            --m_nextThreadId;
        }
    }
}

bool TimerTable::Kill(HWND hwnd, UINT_PTR id) {
    const auto found = m_slots.find(Key{hwnd, id});
    if (found == m_slots.end()) {
        return false;
    }
    Erase(found);
    // Erase leaves m_windowIds to its callers, because KillWindow is walking that very set while
    // it erases.
    if (hwnd != nullptr) {
        const auto ids = m_windowIds.find(hwnd);
        if (ids != m_windowIds.end()) {
            ids->second.erase(id);
            if (ids->second.empty()) {
                m_windowIds.erase(ids);
            }
        }
    }
    return true;
}

void TimerTable::KillWindow(HWND hwnd) {
    const auto ids = m_windowIds.find(hwnd);
    if (hwnd == nullptr || ids == m_windowIds.end()) {
        return;
    }
    for (const UINT_PTR id : ids->second) {
        const auto found = m_slots.find(Key{hwnd, id});
        if (found != m_slots.end()) {
            Erase(found);
        }
    }
    m_windowIds.erase(ids);
}

const TimerEntry* TimerTable::Find(HWND hwnd, UINT_PTR id) const {
    const auto found = m_slots.find(Key{hwnd, id});
    // The pointer goes into m_slots and holds until this timer is erased; adding other timers
    // doesn't move it.
    return found != m_slots.end() ? &found->second.entry : nullptr;
}

const TimerEntry* TimerTable::FirstDue(std::uint64_t now, const std::function<bool(HWND)>& allows) const {
    // The set is sorted by due tick, then by order of making, so the first entry in the future
    // ends the search. The timer found stays in the table.
    for (const DueKey& due : m_byDue) {
        if (due.due > now) {
            break;
        }
        if (allows(due.key.hwnd)) {
            return Find(due.key.hwnd, due.key.id);
        }
    }
    return nullptr;
}

void TimerTable::Reschedule(HWND hwnd, UINT_PTR id, std::uint64_t due) {
    const auto found = m_slots.find(Key{hwnd, id});
    // The timer may have been killed since it was found; then nothing is done.
    if (found == m_slots.end()) {
        return;
    }
    m_byDue.erase(DueKey{found->second.entry.due, found->second.made, found->first});
    found->second.entry.due = due;
    m_byDue.insert(DueKey{due, found->second.made, found->first});
}

bool TimerTable::NextDue(std::uint64_t* tick) const {
    if (m_byDue.empty()) {
        return false;
    }
    *tick = m_byDue.begin()->due;
    return true;
}

}  // namespace platform
