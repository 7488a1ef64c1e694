#pragma once
// The usage-time log: how long the signed-in user used the program, one
// period (start, end) at a time, kept in [UseTime] of
// USER\UPDATE\UpdateNote.ini so that it survives crashes and restarts:
// "LoginTime" (start of the open period, empty when none is open),
// "EndTime" (last known end of it) and "PostJson" (a body whose upload
// failed). Periods are uploaded at exit, at 15:00 while the program runs and
// at the next start when they could not be sent.
//
// A period is never lost: while "PostJson" holds an undelivered body, a
// period that cannot be sent waits in a bounded list of its own
// ("Period1" to "Period8", "start|end"), which is delivered after it. The
// start and end times have one format everywhere, "%Y-%m-%d %H:%M:%S".
//
// Everything here runs on multimedia-timer threads (the tick, a retry, the
// exit sequence and a crash-time flush may overlap); the ini file is the only
// shared state and every access to it goes through one lock.

#include <string>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/timer/MultimediaTimer.h"

// Timer ids of the periodic tick and of the retry timer (0: none), set and
// killed under the record's lock; the exit sequence kills both.
extern UINT g_uUsageTickTimer;
extern UINT g_uUsageRetryTimer;
// Resends made by the current retry timer.
extern int g_nUsageRetryCount;

// The usage record's file: <program folder>\USER\UPDATE\UpdateNote.ini.
CString GetUsageRecordFile();
// Points the record at another program folder (tests); empty: the program's.
void SetUsageRecordFolder(const CString& programFolder);
CString ReadUsageRecord(const CString& key);
void WriteUsageRecord(const CString& key, const CString& value);

// One upload through the transport in force: the REST upload when the
// feature key "http" is on, else the member-centre telegram.
int UploadUsageTime(const CString& start, const CString& end, const CString& pending);

// The steps, given the local time (the timer callbacks pass the clock).
void StartUsageLog(const SYSTEMTIME& now);
void UsageLogTick(const SYSTEMTIME& now);
// One retry; true when the retry timer is to stop.
bool UsageLogRetry();
void FinishUsageLog(const SYSTEMTIME& now);
void CrashUsageLog(const SYSTEMTIME& now);
// After a successful sign-in: starts the usage log on a 1 ms one-shot timer.
void ScheduleUsageLogStart();
// The exit sequence: finishes the log that the sign-in started (nothing
// without a sign-in in this process).
void FinishUsageLog();
// The main-window loop: starts the periodic tick (60 s).
void StartUsageTick();
// The exit sequence: stops the tick and the retry timer.
void KillUsageTimers();

// The multimedia-timer callbacks.
void CALLBACK UsageLogStartProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                DWORD_PTR reserved2);
void CALLBACK UsageLogTickProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                               DWORD_PTR reserved2);
void CALLBACK UsageLogRetryProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                DWORD_PTR reserved2);
void CALLBACK CrashUsageLogProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                DWORD_PTR reserved2);

// "%Y-%m-%d %H:%M:%S" of a local time.
CString FormatUsageTime(const SYSTEMTIME& time);
