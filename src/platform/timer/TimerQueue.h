#pragma once
// Timer queues and their timers. Each firing runs on its own thread (see
// TimerService); the callback gets its parameter and TRUE.
//
// Deleting a timer stops its future firings. With the completion event
// INVALID_HANDLE_VALUE the call waits for a running callback to return,
// except when it is made from that callback itself, which would never end;
// with NULL it does not wait and reports ERROR_IO_PENDING while a callback
// still runs; with an event handle the event is set once no callback runs.
// A timer-queue timer's handle is released only by DeleteTimerQueueTimer or
// the deletion of its queue, never by CloseHandle.

#include "platform/base/WinDef.h"

using WAITORTIMERCALLBACK = void(CALLBACK*)(PVOID parameter, BOOLEAN timerOrWaitFired);

constexpr ULONG WT_EXECUTEDEFAULT = 0x00000000;
constexpr ULONG WT_EXECUTEINIOTHREAD = 0x00000001;
constexpr ULONG WT_EXECUTEONLYONCE = 0x00000008;
constexpr ULONG WT_EXECUTELONGFUNCTION = 0x00000010;
constexpr ULONG WT_EXECUTEINTIMERTHREAD = 0x00000020;
constexpr ULONG WT_EXECUTEINPERSISTENTTHREAD = 0x00000080;

HANDLE CreateTimerQueue();
// `queue` NULL takes the process's default queue. `period` 0 (or
// WT_EXECUTEONLYONCE) fires once; the other flags change nothing here.
BOOL CreateTimerQueueTimer(PHANDLE newTimer, HANDLE queue, WAITORTIMERCALLBACK callback, PVOID parameter,
                           DWORD dueTime, DWORD period, ULONG flags);
// Arms the timer again, also a one-shot timer that has fired.
BOOL ChangeTimerQueueTimer(HANDLE queue, HANDLE timer, ULONG dueTime, ULONG period);
BOOL DeleteTimerQueueTimer(HANDLE queue, HANDLE timer, HANDLE completionEvent);
// Deletes every timer of the queue as above, then the queue.
BOOL DeleteTimerQueueEx(HANDLE queue, HANDLE completionEvent);
BOOL DeleteTimerQueue(HANDLE queue);
