#pragma once
// Multimedia timers: one-shot and periodic callbacks identified by a timer id.
// Each firing runs on its own thread (see TimerService). timeKillEvent stops
// every future firing; it does not wait for a callback that is running on
// another thread, so a callback may kill its own timer, and whoever frees
// what a running callback uses must learn from the callback that it is done.

#include "platform/base/WinDef.h"

using MMRESULT = UINT;
using LPTIMECALLBACK = void(CALLBACK*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                       DWORD_PTR reserved2);

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_CALLBACK_EVENT_SET = 0x0010;
constexpr UINT TIME_CALLBACK_EVENT_PULSE = 0x0020;
constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// Returns the new timer's id, 0 when the timer cannot be set: a delay outside
// 1 to 1000000 ms, no callback, or a callback form other than a function.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// MMSYSERR_INVALPARAM for an id that is unknown, killed or a one-shot that fired.
MMRESULT timeKillEvent(UINT timerId);
// Timer resolution is that of the system here; both calls only succeed.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
