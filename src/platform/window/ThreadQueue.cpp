#include "platform/window/ThreadQueue.h"

#include <algorithm>
#include <chrono>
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
    std::unique_lock lock(m_lock);
    for (;;) {
        if (sent->state == SentMessage::State::Done || sent->state == SentMessage::State::Failed) {
            return true;
        }
        if (!block && !m_sent.empty()) {
            auto incoming = m_sent.front();
            m_sent.pop_front();
            lock.unlock();
            ProcessSentMessage(incoming);
            lock.lock();
            continue;
        }
        if (hasDeadline && sent->state == SentMessage::State::Pending &&
            CurrentClock().TickMilliseconds() >= deadlineTick) {
            // Not taken yet: withdraw it, so the receiver never runs it with
            // arguments that may point into the sender's stack.
            sent->state = SentMessage::State::Withdrawn;
            return false;
        }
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

}  // namespace platform
