#include "app/UsageTimeLog.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "app/StartupSeams.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/log/Log_File.h"
#include "core/system/AppFolder.h"
#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/profile/Profile.h"
#include "startup/UseTimeReport.h"

namespace {

// Set when the sign-in scheduled the start of the usage log, and when the
// start ran; the exit finishes only a log this process started.
std::atomic<bool> g_usageScheduled{false};
std::atomic<bool> g_usageStarted{false};

}  // namespace

UINT g_uUsageTickTimer = 0;
UINT g_uUsageRetryTimer = 0;
int g_nUsageRetryCount = 0;

namespace {

constexpr wchar_t kSection[] = L"UseTime";
constexpr wchar_t kLoginTime[] = L"LoginTime";
constexpr wchar_t kEndTime[] = L"EndTime";
constexpr wchar_t kPostJson[] = L"PostJson";
constexpr DWORD kValueLength = 2047;
// Periods waiting behind an undelivered body; the oldest goes when full.
constexpr int kPeriodSlots = 8;
constexpr UINT kRetryMilliseconds = 10000;
constexpr UINT kTickMilliseconds = 60000;
constexpr int kMostRetries = 3;

// The record is read and written from several timer threads; each step's
// read-modify-write runs under this lock.
std::recursive_mutex& RecordLock() {
    static std::recursive_mutex lock;
    return lock;
}

CString& RecordFolder() {
    static CString folder;
    return folder;
}

CString PeriodKey(int slot) {
    CString key;
    key.Format(L"Period%d", slot);
    return key;
}

// Keeps a period that could not be delivered nor stored as a pending body.
void QueuePeriod(const CString& start, const CString& end) {
    CString value;
    value.Format(L"%s|%s", start, end);
    for (int slot = 1; slot <= kPeriodSlots; ++slot) {
        if (ReadUsageRecord(PeriodKey(slot)).IsEmpty()) {
            WriteUsageRecord(PeriodKey(slot), value);
            return;
        }
    }
    WriteLog(L"usage time: too many unsent periods, the oldest is dropped", LogWarning);
    for (int slot = 1; slot < kPeriodSlots; ++slot) {
        WriteUsageRecord(PeriodKey(slot), ReadUsageRecord(PeriodKey(slot + 1)));
    }
    WriteUsageRecord(PeriodKey(kPeriodSlots), value);
}

// Sends the pending body when there is one; true when nothing is pending
// any more.
bool DeliverPendingBody() {
    const CString pending = ReadUsageRecord(kPostJson);
    if (pending.IsEmpty()) {
        return true;
    }
    return UploadUsageTime(CString(), CString(), pending) != 0 && ReadUsageRecord(kPostJson).IsEmpty();
}

// One period: delivered, or kept (as the pending body or in the list).
// True when delivered.
bool UploadPeriod(const CString& start, const CString& end) {
    if (!DeliverPendingBody()) {
        QueuePeriod(start, end);
        return false;
    }
    if (UploadUsageTime(start, end, CString()) != 0) {
        return true;
    }
    // A transport that failed without keeping the body leaves the period to us.
    if (ReadUsageRecord(kPostJson).IsEmpty()) {
        QueuePeriod(start, end);
    }
    return false;
}

// Sends the queued periods in order while the transport delivers.
bool DeliverQueuedPeriods() {
    for (int slot = 1; slot <= kPeriodSlots; ++slot) {
        const CString value = ReadUsageRecord(PeriodKey(slot));
        if (value.IsEmpty()) {
            continue;
        }
        if (!ReadUsageRecord(kPostJson).IsEmpty()) {
            return false;
        }
        const int bar = value.Find(L'|');
        const CString start = bar < 0 ? value : value.Left(bar);
        const CString end = bar < 0 ? CString() : value.Mid(bar + 1);
        WriteUsageRecord(PeriodKey(slot), CString());
        if (UploadUsageTime(start, end, CString()) == 0) {
            if (ReadUsageRecord(kPostJson).IsEmpty()) {
                WriteUsageRecord(PeriodKey(slot), value);
            }
            return false;
        }
    }
    return true;
}

void StartRetryTimer() {
    // One retry timer at a time (a kill does not wait for a running callback).
    timeKillEvent(g_uUsageRetryTimer);
    g_nUsageRetryCount = 0;
    g_uUsageRetryTimer = timeSetEvent(kRetryMilliseconds, 1, &UsageLogRetryProc, 0, TIME_PERIODIC);
}

bool IsNoRecordTime(const SYSTEMTIME& now) {
    return now.wHour == 14 || (now.wHour == 13 && now.wMinute > 30);
}

SYSTEMTIME LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

}  // namespace

CString FormatUsageTime(const SYSTEMTIME& time) {
    CString text;
    text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                time.wMinute, time.wSecond);
    return text;
}

CString GetUsageRecordFile() {
    const CString folder = RecordFolder().IsEmpty() ? GetAppFolder() : RecordFolder();
    CString file;
    file.Format(L"%s\\USER\\UPDATE\\UpdateNote.ini", folder);
    return file;
}

void SetUsageRecordFolder(const CString& programFolder) {
    RecordFolder() = programFolder;
}

CString ReadUsageRecord(const CString& key) {
    std::lock_guard lock(RecordLock());
    std::vector<WCHAR> buffer(kValueLength + 1, L'\0');
    GetPrivateProfileStringW(kSection, key, L"", buffer.data(), kValueLength, GetUsageRecordFile());
    return CString(buffer.data());
}

void WriteUsageRecord(const CString& key, const CString& value) {
    std::lock_guard lock(RecordLock());
    const CString file = GetUsageRecordFile();
    // The folder of the update notes may not exist before the first update.
    CString folder = file.Left(file.ReverseFind(L'\\'));
    CreateDirectoryW(folder.Left(folder.ReverseFind(L'\\')), nullptr);
    CreateDirectoryW(folder, nullptr);
    WritePrivateProfileStringW(kSection, key, value, file);
}

int UploadUsageTime(const CString& start, const CString& end, const CString& pending) {
    std::lock_guard lock(RecordLock());
    const StartupSeams& seams = GetStartupSeams();
    const bool http = CSingletonManager::GetInstance<CVersionControl>()->IsEnabled(L"http");
    const auto& upload = http ? seams.httpUseTimeLog : seams.tcpMemberUseTimeLog;
    return upload ? upload(start, end, pending) : (HttpUseTimeLog(start, end, pending) ? 1 : 0);
}

void StartUsageLog(const SYSTEMTIME& now) {
    std::lock_guard lock(RecordLock());
    const CString endTime = ReadUsageRecord(kEndTime);
    const CString loginTime = ReadUsageRecord(kLoginTime);
    bool delivered = DeliverPendingBody() && DeliverQueuedPeriods();
    if (!endTime.IsEmpty() && !loginTime.IsEmpty()) {
        if (delivered) {
            delivered = UploadPeriod(loginTime, endTime);
        } else {
            QueuePeriod(loginTime, endTime);
        }
    }
    // The last period is now delivered or kept elsewhere.
    WriteUsageRecord(kLoginTime, CString());
    WriteUsageRecord(kEndTime, CString());
    if (!delivered) {
        StartRetryTimer();
    }
    if (!IsNoRecordTime(now)) {
        WriteUsageRecord(kLoginTime, FormatUsageTime(now));
    }
}

void UsageLogTick(const SYSTEMTIME& now) {
    std::lock_guard lock(RecordLock());
    const CString loginTime = ReadUsageRecord(kLoginTime);
    if (now.wMinute != 0) {
        return;
    }
    const CString text = FormatUsageTime(now);
    WriteUsageRecord(kEndTime, text);
    if (now.wHour != 15 || loginTime.IsEmpty()) {
        return;
    }
    // Delivered or kept: either way the next period starts now.
    const bool delivered = UploadPeriod(loginTime, text);
    WriteUsageRecord(kLoginTime, text);
    if (!delivered) {
        StartRetryTimer();
    }
}

bool UsageLogRetry() {
    std::lock_guard lock(RecordLock());
    ++g_nUsageRetryCount;
    if (g_nUsageRetryCount > kMostRetries) {
        return true;
    }
    if (ReadUsageRecord(kPostJson).IsEmpty() && ReadUsageRecord(PeriodKey(1)).IsEmpty()) {
        return true;
    }
    return DeliverPendingBody() && DeliverQueuedPeriods();
}

void FinishUsageLog(const SYSTEMTIME& now) {
    std::lock_guard lock(RecordLock());
    const CString text = FormatUsageTime(now);
    const CString loginTime = ReadUsageRecord(kLoginTime);
    if (loginTime.IsEmpty()) {
        return;
    }
    if (!DeliverPendingBody()) {
        // Sent at the next start, behind the pending body.
        WriteUsageRecord(kEndTime, text);
        return;
    }
    if (UploadUsageTime(loginTime, text, CString()) != 0) {
        WriteUsageRecord(kLoginTime, CString());
        WriteUsageRecord(kEndTime, CString());
        return;
    }
    if (!ReadUsageRecord(kPostJson).IsEmpty()) {
        // The body is kept: the period must not be sent a second time.
        WriteUsageRecord(kLoginTime, CString());
        WriteUsageRecord(kEndTime, CString());
        return;
    }
    WriteUsageRecord(kEndTime, text);
}

void ScheduleUsageLogStart() {
    g_usageScheduled.store(true);
    timeSetEvent(1, 1, &UsageLogStartProc, 0, TIME_ONESHOT);
}

void FinishUsageLog() {
    if (!g_usageScheduled.load()) {
        // No sign-in: a period left open by an earlier run stays for the
        // next start, which knows its end.
        return;
    }
    // An exit that overtakes the start runs it first, so that an earlier
    // period is not stretched to now.
    if (!g_usageStarted.exchange(true)) {
        StartUsageLog(LocalNow());
    }
    FinishUsageLog(LocalNow());
}

void StartUsageTick() {
    std::lock_guard lock(RecordLock());
    timeKillEvent(g_uUsageTickTimer);
    g_uUsageTickTimer = timeSetEvent(kTickMilliseconds, 1, &UsageLogTickProc, 0, TIME_PERIODIC);
}

void KillUsageTimers() {
    std::lock_guard lock(RecordLock());
    timeKillEvent(g_uUsageTickTimer);
    timeKillEvent(g_uUsageRetryTimer);
    g_uUsageTickTimer = 0;
    g_uUsageRetryTimer = 0;
}

void CrashUsageLog(const SYSTEMTIME& now) {
    std::lock_guard lock(RecordLock());
    // The crash-time end carries a dash between date and time.
    CString text;
    text.Format(L"%04d-%02d-%02d-%02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
    const CString loginTime = ReadUsageRecord(kLoginTime);
    if (!loginTime.IsEmpty() && ReadUsageRecord(kPostJson).IsEmpty()) {
        const auto& telegram = GetStartupSeams().tcpMemberUseTimeLog;
        const int sent = telegram ? telegram(loginTime, text, CString())
                                  : (HttpUseTimeLog(loginTime, text, CString()) ? 1 : 0);
        if (sent != 0) {
            WriteUsageRecord(kLoginTime, CString());
            WriteUsageRecord(kEndTime, CString());
            return;
        }
        if (!ReadUsageRecord(kPostJson).IsEmpty()) {
            WriteUsageRecord(kLoginTime, CString());
            WriteUsageRecord(kEndTime, CString());
            return;
        }
    }
    WriteUsageRecord(kEndTime, text);
}

void CALLBACK UsageLogStartProc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (!g_usageStarted.exchange(true)) {
        StartUsageLog(LocalNow());
    }
}

void CALLBACK UsageLogTickProc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    UsageLogTick(LocalNow());
}

void CALLBACK UsageLogRetryProc(UINT timerId, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (UsageLogRetry()) {
        timeKillEvent(timerId);
    }
}

void CALLBACK CrashUsageLogProc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    CrashUsageLog(LocalNow());
}
