/*
 * Posts, sends, retrieves and dispatches window messages, and keeps timers and registered message
 * names. A post goes to the queue of the thread that owns the window; a send calls the window
 * procedure directly on the same thread, or queues a SentMessage and waits for the reply on
 * another. Retrieve is the loop behind GetMessageW, PeekMessageW and WaitMessage, and it also
 * handles sends arriving from other threads. Paint, timer and hover messages are made up there on
 * demand from window and timer state instead of lying in the queue. Window procedures are called
 * with the manager's lock released.
 */
#include "platform/window/Message.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/display/Display.h"
#include "platform/window/Input.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace platform {
namespace {

// A count and not a flag, because a handler can come to process another sent message before it
// returns.
thread_local int t_inSend = 0;  // depth of messages from other threads being handled
// Retrieve sets the time and position for each message it finds, even one only peeked at.
thread_local DWORD t_messageTime = 0;
thread_local POINT t_messagePos;

std::atomic<MessageFilterFunction> g_filter{nullptr};

std::mutex g_registeredLock;
std::map<std::wstring, UINT> g_registered;  // guarded by g_registeredLock
UINT g_nextRegistered = 0xC000;             // guarded by g_registeredLock

std::uint64_t Now() {
    return CurrentClock().TickMilliseconds();
}

// Takes the manager's lock. FindPaintWindow and TakeHover already hold it and read the cursor
// directly.
POINT CursorNow() {
    auto& manager = WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    return manager.Input().cursor;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // The 64-bit tick is cut to 32 bits, so message times wrap after about 49.7 days.
    msg.time = static_cast<DWORD>(Now());
    msg.pt = CursorNow();
    return msg;
}

// The shared pointer keeps the queue alive after the lock is released, even if the window or its
// thread goes away meanwhile.
std::shared_ptr<ThreadQueue> QueueOfWindow(HWND hwnd) {
    auto& manager = WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    WindowObject* window = manager.Get(hwnd);
    return window ? window->queue : nullptr;
}

// A copy, so broadcasts can walk it without the lock while handlers create or destroy windows. A
// handle in it may be stale by the time it is used.
std::vector<HWND> TopLevelSnapshot() {
    auto& manager = WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    return manager.TopLevels();
}

enum class SendOutcome { Done, Failed, TimedOut };

// Sends to a window of another thread and waits for the answer.
SendOutcome SendAcross(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool hasTimeout, UINT timeout,
                       bool block, LRESULT* result) {
    auto target = QueueOfWindow(hwnd);
    if (!target) {
        return SendOutcome::Failed;
    }
    // Shared between both threads, so a sender that times out can return while the target's queue
    // still holds the request.
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = CurrentQueue();
    if (!target->EnqueueSent(sent)) {
        return SendOutcome::Failed;
    }
    // With no timeout this is simply the current tick, and `hasTimeout` tells the wait to
    // disregard it.
    const std::uint64_t deadline = Now() + timeout;
    if (!sent->sender->WaitForReply(sent, deadline, hasTimeout, block)) {
        return SendOutcome::TimedOut;
    }
    // The wait can also end without an answer, for instance when ProcessSentMessage finds the
    // window destroyed. `*result` is written only on success.
    if (sent->state != SentMessage::State::Done) {
        return SendOutcome::Failed;
    }
    *result = sent->result;
    return SendOutcome::Done;
}

MessageFilter MakeFilter(HWND hwnd, UINT first, UINT last) {
    MessageFilter filter;
    filter.first = first;
    filter.last = last;
    // The handle -1 asks for messages without a window. A real handle covers its descendants too,
    // and null leaves the window list empty, which FilterAllowsWindow takes as no restriction.
    if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        filter.threadOnly = true;
    } else if (hwnd) {
        filter.windows = WindowManager::Instance().WindowAndDescendants(hwnd);
    }
    return filter;
}

bool FilterAllowsWindow(const MessageFilter& filter, HWND hwnd) {
    if (filter.threadOnly) {
        return hwnd == nullptr;
    }
    return filter.windows.empty() ||
           std::find(filter.windows.begin(), filter.windows.end(), hwnd) != filter.windows.end();
}

// The first window of the thread, parents before children and in z-order,
// that is shown and has something to paint.
bool FindPaintWindow(DWORD threadId, const MessageFilter& filter, MSG* msg) {
    auto& manager = WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    // Skips the walk through the window tree when the thread has nothing to paint.
    if (manager.Ui(threadId).paintPending == 0) {
        return false;
    }
    std::vector<HWND> pending = manager.TopLevels();
    // The list grows while it is walked, giving a level-by-level search. An index is used because
    // the insert below may move the elements and would invalidate iterators.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        WindowObject* window = manager.Get(pending[i]);
        // A hidden window is passed over together with its whole subtree, since its children are
        // never added.
        if (!window || !window->IsVisibleFlag()) {
            continue;
        }
        // Windows of other threads are not reported, but their children are still visited, as a
        // child may belong to this thread.
        if (window->threadId == threadId && window->life != WindowLife::Creating &&
            (!window->invalid.empty() || window->internalPaint) &&
            FilterAllowsWindow(filter, window->handle)) {
            *msg = MSG{};
            // Nothing is marked as painted here, so WM_PAINT is found again for as long as the
            // window has an invalid area or `internalPaint` set.
            msg->hwnd = window->handle;
            msg->message = WM_PAINT;
            msg->time = static_cast<DWORD>(Now());
            msg->pt = manager.Input().cursor;
            return true;
        }
        pending.insert(pending.end(), window->children.begin(), window->children.end());
    }
    return false;
}

bool TakeDueTimer(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG* msg) {
    const std::uint64_t now = Now();
    const TimerEntry* due =
        queue.Timers().FirstDue(now, [&filter](HWND hwnd) { return FilterAllowsWindow(filter, hwnd); });
    if (!due) {
        return false;
    }
    *msg = MSG{};
    msg->hwnd = due->hwnd;
    msg->message = WM_TIMER;
    msg->wParam = due->id;
    msg->lParam = reinterpret_cast<LPARAM>(due->proc);
    msg->time = static_cast<DWORD>(now);
    msg->pt = CursorNow();
    if (remove) {
        // One WM_TIMER at a time: the next is due an interval after this one is taken.
        queue.Timers().Reschedule(due->hwnd, due->id, now + due->elapse);
    }
    return true;
}

bool TakeHover(DWORD threadId, const MessageFilter& filter, bool remove, MSG* msg) {
    // Checked here because Retrieve tests the message range for paints and timers but not for
    // hovering.
    if (!filter.PassesRange(WM_MOUSEHOVER)) {
        return false;
    }
    auto& manager = WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    InputState& input = manager.Input();
    WindowObject* window = manager.Get(input.hoverWindow);
    if (!window || window->threadId != threadId || !FilterAllowsWindow(filter, window->handle)) {
        return false;
    }
    const std::uint64_t now = Now();
    // With a start of 5000 and a hover time of 400, the message is available from tick 5400.
    // FollowPointer moves the start forward whenever the pointer strays too far.
    if (now < input.hoverStart + input.hoverTime) {
        return false;
    }
    const POINT origin = manager.ClientOrigin(*window);
    *msg = MSG{};
    msg->hwnd = window->handle;
    msg->message = WM_MOUSEHOVER;
    msg->wParam = MouseKeyFlags(input);
    // The message reports where the pointer is now, which may be slightly off the resting point.
    msg->lParam = MAKELPARAM(static_cast<WORD>(input.cursor.x - origin.x),
                             static_cast<WORD>(input.cursor.y - origin.y));
    msg->time = static_cast<DWORD>(now);
    msg->pt = input.cursor;
    if (remove) {
        input.hoverWindow = nullptr;  // hover tracking ends with its message
    }
    return true;
}

bool NextDue(ThreadQueue& queue, std::uint64_t* tick) {
    bool found = queue.Timers().NextDue(tick);
    auto& manager = WindowManager::Instance();
    std::lock_guard lock(manager.Lock());
    InputState& input = manager.Input();
    WindowObject* window = manager.Get(input.hoverWindow);
    if (window && window->threadId == queue.ThreadId()) {
        const std::uint64_t hoverDue = input.hoverStart + input.hoverTime;
        // `found` is tested first because `*tick` means nothing without a timer. With a timer due
        // at 900 and hovering at 850, the result is 850.
        if (!found || hoverDue < *tick) {
            *tick = hoverDue;
            found = true;
        }
    }
    return found;
}

void HandleIncomingSends(ThreadQueue& queue) {
    while (auto sent = queue.TakeSent()) {
        ProcessSentMessage(sent);
    }
}

// Retrieval in the order Windows uses: sent messages are handled first, then
// posted messages, the quit request, input, paints, timers and hovering.
bool Retrieve(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags, bool wait) {
    auto queue = CurrentQueue();
    const MessageFilter filter = MakeFilter(hwnd, first, last);
    const bool remove = (flags & PM_REMOVE) != 0;
    const DWORD threadId = queue->ThreadId();
    for (;;) {
        // Polling comes first so that fresh input from the display can be found in this same pass.
        CurrentDisplay().PollEvents();
        HandleIncomingSends(*queue);
        queue->MarkRetrieve(Now());
        // The order of the tests is the priority, and the chain stops at the first hit, so at most
        // one message is consumed. The quit request takes no filter and gets through whatever
        // range or window was asked for.
        if (queue->TakePosted(msg, filter, remove) || queue->TakeQuit(msg, remove) ||
            queue->TakeInput(msg, filter, remove) ||
            (filter.PassesRange(WM_PAINT) && FindPaintWindow(threadId, filter, msg)) ||
            (filter.PassesRange(WM_TIMER) && TakeDueTimer(*queue, filter, remove, msg)) ||
            TakeHover(threadId, filter, remove, msg)) {
            t_messageTime = msg->time;
            t_messagePos = msg->pt;
            return true;
        }
        if (!wait) {
            return false;
        }
        std::uint64_t due = 0;
        const bool hasDue = NextDue(*queue, &due);
        // If the display can skip the idle time up to the due tick, the search starts again at
        // once instead of blocking.
        if (hasDue && CurrentDisplay().SkipIdleTimeTo(due)) {
            continue;
        }
        // Waking promises nothing: the whole search runs again, and if no message passes the
        // filter the thread goes back to waiting.
        queue->Wait(due, hasDue);
    }
}

bool ValidFilterWindow(HWND hwnd) {
    return hwnd == nullptr || hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) || IsWindow(hwnd);
}

}  // namespace

void ProcessSentMessage(const std::shared_ptr<SentMessage>& sent) {
    // Begin must succeed before the procedure runs, so a message that its sender has given up on
    // is never handled late.
    if (!sent->sender->Begin(sent)) {
        return;  // withdrawn by a sender that timed out
    }
    // The window may have been destroyed while the message was queued. Completing it as failed
    // lets the sender stop waiting.
    if (!IsWindow(sent->hwnd)) {
        sent->sender->Complete(sent, SentMessage::State::Failed, 0);
        return;
    }
    ++t_inSend;
    const LRESULT result = CallWindowProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    --t_inSend;
    sent->sender->Complete(sent, SentMessage::State::Done, result);
}

// The procedure is looked up under the lock but called without it, so it may freely use the window
// manager. `keepAlive` holds the window object until the call returns, even if the procedure
// destroys its own window. An unknown handle yields 0.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    std::shared_ptr<WindowObject> keepAlive;
    {
        auto& manager = WindowManager::Instance();
        std::lock_guard lock(manager.Lock());
        keepAlive = manager.Shared(hwnd);
        if (!keepAlive) {
            return 0;
        }
        proc = keepAlive->proc;
    }
    if (!proc) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return proc(hwnd, message, wParam, lParam);
}

void WakeMessageQueue(DWORD threadId) {
    if (auto queue = FindQueue(threadId)) {
        queue->Wake();
    }
}

void SetMessageFilter(MessageFilterFunction filter) {
    g_filter.store(filter);
}

MessageFilterFunction GetMessageFilter() {
    return g_filter.load();
}

BOOL FilterMessage(MSG* msg) {
    // Loaded once, so another thread clearing the filter between the test and the call cannot lead
    // to a null call.
    MessageFilterFunction filter = g_filter.load();
    return filter ? filter(msg) : FALSE;
}

void ProcessMessage(MSG* msg) {
    // A filter that returns true has consumed the message, which is then neither translated nor
    // dispatched.
    if (FilterMessage(msg)) {
        return;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
}

bool NextTimerDue(std::uint64_t* tick) {
    return NextDue(*CurrentQueue(), tick);
}

// Works on the calling thread's queue, so it must run on the thread that set the timers; SetTimer
// accepts only windows of its own thread.
void KillWindowTimers(HWND hwnd) {
    CurrentQueue()->Timers().KillWindow(hwnd);
}

// Input for a window that no longer exists is dropped without an error. The time and cursor
// position are stamped here, not at retrieval.
void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto queue = QueueOfWindow(hwnd)) {
        queue->PostInput(MakeMessage(hwnd, message, wParam, lParam));
    }
}

}  // namespace platform

using platform::CurrentQueue;
using platform::WindowManager;

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) {
        return PostThreadMessageW(platform::CurrentThreadId(), message, wParam, lParam);
    }
    // The broadcast reports success even if some of the posts fail.
    if (hwnd == HWND_BROADCAST) {
        for (HWND target : platform::TopLevelSnapshot()) {
            PostMessageW(target, message, wParam, lParam);
        }
        return TRUE;
    }
    auto queue = platform::QueueOfWindow(hwnd);
    // A closed queue is ruled out first, so a failing Post below is reported as a full queue.
    if (!queue || queue->IsClosed()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!queue->Post(platform::MakeMessage(hwnd, message, wParam, lParam))) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto queue = threadId == platform::CurrentThreadId() ? CurrentQueue() : platform::FindQueue(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    if (!queue->Post(platform::MakeMessage(nullptr, message, wParam, lParam))) {
        // Post has failed, and whether the queue is closed decides between a thread that has gone
        // and a queue that is full.
        SetLastError(queue->IsClosed() ? ERROR_INVALID_THREAD_ID : ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    return TRUE;
}

// The request is kept apart from posted messages. Retrieve looks for it after them, so messages
// already posted come out before WM_QUIT.
void PostQuitMessage(int exitCode) {
    CurrentQueue()->PostQuit(exitCode);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND target : platform::TopLevelSnapshot()) {
            SendMessageW(target, message, wParam, lParam);
        }
        return 1;
    }
    const DWORD thread = WindowManager::Instance().WindowThread(hwnd);
    if (!thread) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A direct call on the same thread, which overtakes everything still waiting in the queue.
    if (thread == platform::CurrentThreadId()) {
        return platform::CallWindowProcedure(hwnd, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (platform::SendAcross(hwnd, message, wParam, lParam, false, 0, false, &result) !=
        platform::SendOutcome::Done) {
        // A return of 0 may also be a genuine answer. The last error is set on failure but not
        // cleared on success, so a caller who needs to tell them apart must clear it first.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return result;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            DWORD_PTR* result) {
    // The timeout applies to each window in turn, so five unresponsive windows at 200 ms each can
    // hold the caller for a second. Single failures are not reported.
    if (hwnd == HWND_BROADCAST) {
        for (HWND target : platform::TopLevelSnapshot()) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(target, message, wParam, lParam, flags, timeout, &ignored);
        }
        if (result) {
            *result = 0;
        }
        return 1;
    }
    const DWORD thread = WindowManager::Instance().WindowThread(hwnd);
    if (!thread) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT answer = 0;
    if (thread == platform::CurrentThreadId()) {
        // The timeout has no effect within one thread, because the procedure runs as a plain call
        // that nothing interrupts.
        answer = platform::CallWindowProcedure(hwnd, message, wParam, lParam);
    } else {
        switch (platform::SendAcross(hwnd, message, wParam, lParam, true, timeout, (flags & SMTO_BLOCK) != 0,
                                     &answer)) {
            case platform::SendOutcome::Done:
                break;
            case platform::SendOutcome::TimedOut:
                SetLastError(ERROR_TIMEOUT);
                return 0;
            case platform::SendOutcome::Failed:
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
        }
    }
    // Reached only with a real answer; after a timeout or failure the caller's variable is left
    // untouched.
    if (result) {
        *result = static_cast<DWORD_PTR>(answer);
    }
    return 1;
}

BOOL InSendMessage() {
    return platform::t_inSend > 0;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg || !platform::ValidFilterWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        // -1 is nonzero, so a loop that only tests for zero would carry on after this error;
        // callers should test for it separately.
        return -1;
    }
    platform::Retrieve(msg, hwnd, first, last, PM_REMOVE, true);
    return msg->message != WM_QUIT;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg || !platform::ValidFilterWindow(hwnd)) {
        return FALSE;
    }
    // Only the PM_REMOVE bit is looked at. Even when the result is FALSE, messages sent from other
    // threads may have been handled during the call.
    return platform::Retrieve(msg, hwnd, first, last, remove, false) ? TRUE : FALSE;
}

BOOL WaitMessage() {
    MSG msg;
    // Retrieving without removal blocks until a message is available and leaves it for the next
    // call. Sent messages are handled while waiting but do not end the wait.
    platform::Retrieve(&msg, nullptr, 0, 0, PM_NOREMOVE, true);
    return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
    auto queue = CurrentQueue();
    const platform::MessageFilter all;
    MSG msg;
    UINT status = 0;
    if (queue->HasSent())
        status |= QS_SENDMESSAGE;
    // All of these checks only look: nothing is removed, and sent messages are noted but not
    // handled.
    if (queue->TakePosted(&msg, all, false))
        status |= QS_POSTMESSAGE;
    if (queue->TakeInput(&msg, all, false))
        status |= QS_INPUT;
    if (platform::FindPaintWindow(queue->ThreadId(), all, &msg))
        status |= QS_PAINT;
    std::uint64_t due = 0;
    // NextDue covers hovering as well, so a hover message that is due also shows up as QS_TIMER.
    if (platform::NextDue(*queue, &due) && due <= platform::Now())
        status |= QS_TIMER;
    status &= flags;
    // Both words carry the same bits, so the high word is the current state and the low word does
    // not single out what is new.
    return MAKELONG(static_cast<WORD>(status), static_cast<WORD>(status));
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    BYTE state[256];
    GetKeyboardState(state);
    wchar_t text[4] = {};
    const UINT scanCode = static_cast<UINT>((msg->lParam >> 16) & 0xFF);
    // Only a key that yields exactly one character is translated. Keys without text, dead keys and
    // results of several characters return FALSE and queue nothing.
    if (ToUnicode(static_cast<UINT>(msg->wParam), scanCode, state, text, 4, 0) != 1) {
        return FALSE;
    }
    const wchar_t character = text[0];
    // The copy keeps the key message's window, time, position and `lParam`; only the message and
    // `wParam` change.
    MSG translated = *msg;
    translated.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    translated.wParam = static_cast<WPARAM>(character);
    // The character comes next, before anything already queued.
    CurrentQueue()->PushFront(translated);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a callback of a timer that still exists is called.
        const auto callback = reinterpret_cast<TIMERPROC>(msg->lParam);
        // The timer may have been killed, or set again with another callback, after its message
        // was retrieved; the message is then dropped. A timer without a callback goes on to the
        // window procedure below.
        const platform::TimerEntry* timer = CurrentQueue()->Timers().Find(msg->hwnd, msg->wParam);
        const bool live = timer != nullptr && timer->proc == callback;
        if (live) {
            callback(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(platform::Now()));
        }
        return 0;
    }
    if (!msg->hwnd) {
        return 0;
    }
    const DWORD thread = WindowManager::Instance().WindowThread(msg->hwnd);
    if (thread != platform::CurrentThreadId()) {
        // A thread of 0 means that the window no longer exists, which is told apart from a window
        // that another thread owns.
        SetLastError(thread ? ERROR_WINDOW_OF_OTHER_THREAD : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return platform::CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() {
    return platform::t_messageTime;
}

DWORD GetMessagePos() {
    // Each coordinate is cut to 16 bits, so on a monitor left of the origin an x of -10 comes out
    // as 0xFFF6 and must be sign-extended.
    return MAKELONG(static_cast<WORD>(platform::t_messagePos.x), static_cast<WORD>(platform::t_messagePos.y));
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(platform::g_registeredLock);
    // Names differing only in case share one number, so "Refresh" and "REFRESH" give the same
    // message.
    const std::wstring key = platform::FoldCase(name);
    const auto found = platform::g_registered.find(key);
    if (found != platform::g_registered.end()) {
        return found->second;
    }
    // The range 0xC000 to 0xFFFF holds 16384 names. Known names are looked up first and still work
    // once it is used up.
    if (platform::g_nextRegistered > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const UINT id = platform::g_nextRegistered++;
    platform::g_registered[key] = id;
    return id;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC callback) {
    // An interval of 0 is raised to the minimum instead of being refused.
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    if (hwnd) {
        const DWORD thread = WindowManager::Instance().WindowThread(hwnd);
        if (!thread) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Timers live in the calling thread's queue, so one for another thread's window would
        // never be found by the thread that owns it.
        if (thread != platform::CurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    const std::uint64_t due = platform::Now() + elapse;
    id = CurrentQueue()->Timers().Set(hwnd, id, elapse, callback, due);
    // Zero means failure to the caller, so a window timer whose id is 0 reports 1 instead. The
    // timer itself keeps id 0, and KillTimer must be given that.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    // Only the calling thread's timers are searched, so a timer set on another thread is not found
    // and the result is FALSE.
    return CurrentQueue()->Timers().Kill(hwnd, id) ? TRUE : FALSE;
}
