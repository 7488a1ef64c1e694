#pragma once
// One thread's message queue: posted and input messages, messages sent to it
// from other threads, the quit request and its timers. Any thread may post,
// send and wake; only the owning thread takes messages and touches timers.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/window/TimerTable.h"
#include "platform/window/WinUser.h"

namespace platform {

class ThreadQueue;

// A message sent from another thread, waiting for the receiver. Its state is
// guarded by the sender's queue lock, so the sender can wait on its own queue.
struct SentMessage {
    enum class State { Pending, Running, Done, Failed, Withdrawn };
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<ThreadQueue> sender;
    State state = State::Pending;
    LRESULT result = 0;
};

// Which messages a retrieval wants: all, the thread's own (hwnd -1), or those
// of one window and its descendants (resolved before the queue is locked),
// within a message range (0, 0 meaning every message).
struct MessageFilter {
    bool threadOnly = false;
    std::vector<HWND> windows;  // empty: any window
    UINT first = 0;
    UINT last = 0;
    bool Passes(const MSG& msg) const;
    bool PassesRange(UINT message) const {
        return (first == 0 && last == 0) || (message >= first && message <= last);
    }
};

class ThreadQueue {
public:
    // Posted messages a queue holds at most, as on Windows; a post beyond it fails.
    static constexpr std::size_t kPostLimit = 10000;

    explicit ThreadQueue(DWORD threadId) : m_threadId(threadId) {}

    DWORD ThreadId() const { return m_threadId; }

    // Any thread. False when the queue is closed or full.
    bool Post(const MSG& msg);
    // Pointer moves are merged: a move replaces a move to the same window
    // still waiting at the end of the input queue.
    bool PostInput(const MSG& msg);
    void PostQuit(int exitCode);
    bool EnqueueSent(const std::shared_ptr<SentMessage>& sent);
    void Wake();
    bool IsClosed();

    // Removes posted and sent messages for a window that is gone and fails
    // the senders waiting for it.
    void ForgetWindow(HWND hwnd);
    // The thread ended: senders waiting on it fail, posts are refused.
    void Close();

    // Owning thread only.
    std::shared_ptr<SentMessage> TakeSent();
    bool HasSent();
    // Finds the first posted (then input) message that passes the filter.
    bool TakePosted(MSG* msg, const MessageFilter& filter, bool remove);
    bool TakeInput(MSG* msg, const MessageFilter& filter, bool remove);
    // Puts a message first in line (TranslateMessage's characters).
    void PushFront(const MSG& msg);
    bool TakeQuit(MSG* msg, bool remove);
    // Waits until woken or until `deadlineTick` of the installed clock.
    void Wait(std::uint64_t deadlineTick, bool hasDeadline);

    // Sender side of a cross-thread send: waits for `sent` to finish, handling
    // messages sent to this thread meanwhile unless `block`.
    // Returns false on time-out (the message is withdrawn when not yet taken).
    bool WaitForReply(const std::shared_ptr<SentMessage>& sent, std::uint64_t deadlineTick, bool hasDeadline,
                      bool block);
    void Complete(const std::shared_ptr<SentMessage>& sent, SentMessage::State state, LRESULT result);
    // Receiver side: marks `sent` as taken; false when the sender withdrew it.
    bool Begin(const std::shared_ptr<SentMessage>& sent);

    // Timers (owning thread only, no lock).
    TimerTable& Timers() { return m_timers; }

    std::uint64_t LastRetrieveTick() const { return m_lastRetrieve; }
    void MarkRetrieve(std::uint64_t tick) { m_lastRetrieve = tick; }

private:
    static bool TakeFrom(std::deque<MSG>& from, MSG* msg, const MessageFilter& filter, bool remove);

    const DWORD m_threadId;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<MSG> m_posted;                         // guarded by m_lock
    std::deque<MSG> m_input;                          // guarded by m_lock
    std::deque<std::shared_ptr<SentMessage>> m_sent;  // guarded by m_lock
    bool m_quit = false;                              // guarded by m_lock
    int m_quitCode = 0;                               // guarded by m_lock
    bool m_closed = false;                            // guarded by m_lock
    bool m_woken = false;                             // guarded by m_lock
    TimerTable m_timers;
    std::uint64_t m_lastRetrieve = 0;
};

// Runs a message another thread sent to this one (defined with the message
// functions); used while a thread waits for its own send to be answered.
void ProcessSentMessage(const std::shared_ptr<SentMessage>& sent);

// The calling thread's queue, created on first use; it closes when the
// thread ends.
std::shared_ptr<ThreadQueue> CurrentQueue();
// Another thread's queue; null when that thread has none or has ended.
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId);
// The id the window layer knows the calling thread by (the kernel thread id).
DWORD CurrentThreadId();

}  // namespace platform
