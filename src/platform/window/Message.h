#pragma once
// Messages and queues: posting and sending (also across threads), retrieval
// and dispatch, registered messages, broadcasts and timers.
//
// Every thread has its own queue, made on first use. A post to a window goes
// to the queue of the window's thread and wakes it; PostMessage answers FALSE
// when the window or its thread is gone or the queue is full, and then the
// sender still owns any heap argument. A send to a window of another thread
// waits until that thread handles it (which it does whenever it retrieves
// messages, inside modal loops too) and fails at once when the window or the
// thread is gone. Timers run on the installed clock (platform/base/Clock.h).

#include <cstdint>

#include "platform/window/WinUser.h"

// ---- Posting and sending ---------------------------------------------------
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Nonzero on success with the answer in *result; 0 on time-out (last error
// ERROR_TIMEOUT) or when the window is gone. A send that times out before the
// receiver took it is withdrawn: the receiver never sees it.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            DWORD_PTR* result);
// Whether the current window procedure runs for a message sent by another thread.
BOOL InSendMessage();

// ---- Retrieval and dispatch ------------------------------------------------
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
BOOL WaitMessage();
// What waits in the calling thread's queue (QS_ flags in both words).
DWORD GetQueueStatus(UINT flags);
DWORD GetMessageTime();
DWORD GetMessagePos();

// ---- Registered messages ---------------------------------------------------
// The same name (compared ignoring case) gives the same number, 0xC000..0xFFFF.
UINT RegisterWindowMessageW(LPCWSTR name);

// ---- Timers ----------------------------------------------------------------
// A window timer (hwnd set) is known by the window and id; a thread timer
// (hwnd null) gets a new id, unique on the thread and free again once killed.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC callback);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Names without the W.
inline BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(hwnd, message, wParam, lParam);
}
inline BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostThreadMessageW(threadId, message, wParam, lParam);
}
inline LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(hwnd, message, wParam, lParam);
}
inline LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                  UINT timeout, DWORD_PTR* result) {
    return SendMessageTimeoutW(hwnd, message, wParam, lParam, flags, timeout, result);
}
inline BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    return GetMessageW(msg, hwnd, first, last);
}
inline BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    return PeekMessageW(msg, hwnd, first, last, remove);
}
inline LRESULT DispatchMessage(const MSG* msg) {
    return DispatchMessageW(msg);
}
inline UINT RegisterWindowMessage(LPCWSTR name) {
    return RegisterWindowMessageW(name);
}

namespace platform {

// The id the window layer knows the calling thread by (the kernel thread id,
// as GetWindowThreadProcessId reports it).
DWORD CurrentThreadId();

// Wakes a thread waiting for messages (a backend's event reader uses it).
void WakeMessageQueue(DWORD threadId);

// The application's filter: every message loop of the platform layer (the
// application run loop, modal loops, RunUntilIdle of the headless display)
// offers each retrieved message to it before translating and dispatching; a
// TRUE answer means the message was handled. One per process.
using MessageFilterFunction = BOOL (*)(MSG* msg);
void SetMessageFilter(MessageFilterFunction filter);
MessageFilterFunction GetMessageFilter();
BOOL FilterMessage(MSG* msg);

// One turn of a message loop: offers the message to the filter, then
// translates and dispatches it.
void ProcessMessage(MSG* msg);

// The installed clock's time at which the calling thread's next timer (or
// hover time-out) is due; false when it has none.
bool NextTimerDue(std::uint64_t* tick);

}  // namespace platform
