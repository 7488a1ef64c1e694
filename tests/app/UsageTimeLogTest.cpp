// The usage-time record in UpdateNote.ini against a recording transport.
#include "app/UsageTimeLog.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/StartupSeams.h"
#include "support/ScratchFolder.h"

namespace {

// One transport call with its arguments copied, so a test can still compare them after the
// record's keys have been emptied.
struct Upload {
    CString start;
    CString end;
    CString pending;
};

// A moment on one fixed day, 14 December 2026, so that tests can compare whole texts such as
// "2026-12-14 09:00:00". Fields not set here stay zero.
SYSTEMTIME At(int hour, int minute, int second = 0) {
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 12;
    time.wDay = 14;
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

class UsageTimeLogTest : public ::testing::Test {
protected:
    // The record goes to a scratch folder before a test can write to it. Both transport seams get
    // the same lambda, so an upload lands in m_uploads whichever of the two is used.
    void SetUp() override {
        SetUsageRecordFolder(m_folder.Win(L""));
        auto transport = [this](const CString& start, const CString& end, const CString& pending) {
            return Transport(start, end, pending);
        };
        GetStartupSeams().httpUseTimeLog = transport;
        GetStartupSeams().tcpMemberUseTimeLog = transport;
    }
    // Timers are stopped first, so that none fires once the seams and the folder are reset. The
    // seams must be cleared because their lambdas hold `this`, and the fixture is destroyed after
    // this call.
    void TearDown() override {
        KillUsageTimers();
        GetStartupSeams().httpUseTimeLog = nullptr;
        GetStartupSeams().tcpMemberUseTimeLog = nullptr;
        SetUsageRecordFolder(CString());
    }

    // Answers from the script (delivered when it runs out); a failure keeps
    // the body in "PostJson" when `m_storesBody`, as the real transports do.
    int Transport(const CString& start, const CString& end, const CString& pending) {
        // Noted before the answer is chosen, so m_uploads counts attempts, failed ones included.
        m_uploads.push_back({start, end, pending});
        bool delivered = true;
        if (!m_answers.empty()) {
            delivered = m_answers.front();
            m_answers.pop_front();
        }
        // A pending body is resent unchanged; otherwise the body is built from the period as
        // "start~end", the text CrashSendsTheOpenPeriodOnce later expects.
        const CString body = pending.IsEmpty() ? start + L"~" + end : pending;
        if (delivered) {
            WriteUsageRecord(L"PostJson", CString());
        } else if (m_storesBody) {
            WriteUsageRecord(L"PostJson", body);
        }
        return delivered ? 1 : 0;
    }
    static CString Record(const wchar_t* key) { return ReadUsageRecord(key); }

    ScratchFolder m_folder;
    std::vector<Upload> m_uploads;
    std::deque<bool> m_answers;
    // When false, a failed call leaves "PostJson" untouched, so the period can survive only in its
    // own keys.
    bool m_storesBody = true;
};

// Hour and minute decide, not the seconds: 13:31 and 14:10 open nothing, while 13:30:59 still
// does.
TEST_F(UsageTimeLogTest, SignInBetween1331And1459OpensNoPeriod) {
    StartUsageLog(At(14, 10));
    EXPECT_TRUE(Record(L"LoginTime").IsEmpty());
    StartUsageLog(At(13, 31));
    EXPECT_TRUE(Record(L"LoginTime").IsEmpty());

    // The tick on the hour writes an end even with no period open, but without a start neither it
    // nor the exit uploads anything.
    UsageLogTick(At(15, 0));
    EXPECT_EQ(Record(L"EndTime"), CString(L"2026-12-14 15:00:00"));
    FinishUsageLog(At(16, 0));
    EXPECT_TRUE(m_uploads.empty());

    StartUsageLog(At(13, 30, 59));
    EXPECT_EQ(Record(L"LoginTime"), CString(L"2026-12-14 13:30:59"));
}

TEST_F(UsageTimeLogTest, PeriodIsSentAtExitAndBothKeysEmptied) {
    StartUsageLog(At(9, 0));
    FinishUsageLog(At(11, 30, 5));

    ASSERT_EQ(m_uploads.size(), 1u);
    EXPECT_EQ(m_uploads[0].start, CString(L"2026-12-14 09:00:00"));
    EXPECT_EQ(m_uploads[0].end, CString(L"2026-12-14 11:30:05"));
    EXPECT_TRUE(m_uploads[0].pending.IsEmpty());
    EXPECT_TRUE(Record(L"LoginTime").IsEmpty());
    EXPECT_TRUE(Record(L"EndTime").IsEmpty());
}

TEST_F(UsageTimeLogTest, PeriodNotSentAtExitIsSentAtTheNextStart) {
    m_storesBody = false;  // a transport that could not even build its body
    StartUsageLog(At(9, 0));
    // Scripted after the sign-in, so that the exit's upload is the one that takes the failure.
    m_answers = {false};
    FinishUsageLog(At(11, 30, 5));
    EXPECT_EQ(Record(L"EndTime"), CString(L"2026-12-14 11:30:05"));
    EXPECT_EQ(Record(L"LoginTime"), CString(L"2026-12-14 09:00:00"));

    // The script is empty by now, so this start delivers the old period. It has to do so before it
    // puts 12:00 in LoginTime, and it empties EndTime so that the old end is not paired with the
    // new start.
    StartUsageLog(At(12, 0));

    ASSERT_EQ(m_uploads.size(), 2u);
    EXPECT_EQ(m_uploads[1].start, CString(L"2026-12-14 09:00:00"));
    EXPECT_EQ(m_uploads[1].end, CString(L"2026-12-14 11:30:05"));
    EXPECT_EQ(Record(L"LoginTime"), CString(L"2026-12-14 12:00:00"));
    EXPECT_TRUE(Record(L"EndTime").IsEmpty());
}

// The one scripted failure goes to the pending body, and the start then does not try the period.
// It moves the period to Period1 as "start|end", because LoginTime is needed for the new sign-in
// at 12:00.
TEST_F(UsageTimeLogTest, PendingBodyAndAnUnsentPeriodAreBothKeptAndSentInOrder) {
    WriteUsageRecord(L"PostJson", L"old-body");
    WriteUsageRecord(L"LoginTime", L"2026-12-14 09:00:00");
    WriteUsageRecord(L"EndTime", L"2026-12-14 11:00:00");
    m_answers = {false};

    StartUsageLog(At(12, 0));

    ASSERT_EQ(m_uploads.size(), 1u);
    EXPECT_EQ(m_uploads[0].pending, CString(L"old-body"));
    EXPECT_EQ(Record(L"PostJson"), CString(L"old-body"));
    EXPECT_EQ(Record(L"Period1"), CString(L"2026-12-14 09:00:00|2026-12-14 11:00:00"));
    EXPECT_EQ(Record(L"LoginTime"), CString(L"2026-12-14 12:00:00"));

    // The retry delivers both, the pending body first.
    EXPECT_TRUE(UsageLogRetry());
    ASSERT_EQ(m_uploads.size(), 3u);
    EXPECT_EQ(m_uploads[1].pending, CString(L"old-body"));
    EXPECT_EQ(m_uploads[2].start, CString(L"2026-12-14 09:00:00"));
    EXPECT_EQ(m_uploads[2].end, CString(L"2026-12-14 11:00:00"));
    EXPECT_TRUE(Record(L"PostJson").IsEmpty());
    EXPECT_TRUE(Record(L"Period1").IsEmpty());
}

TEST_F(UsageTimeLogTest, ExitWhileABodyIsPendingKeepsThePeriodForTheNextStart) {
    StartUsageLog(At(9, 0));
    // Written after the sign-in, because StartUsageLog would itself have sent a body it found
    // here.
    WriteUsageRecord(L"PostJson", L"old-body");
    m_answers = {false};

    FinishUsageLog(At(11, 0));

    // Only the pending body is tried. Once it fails the period stays in LoginTime and EndTime,
    // with the exit time as its end, and does not overwrite the kept body.
    ASSERT_EQ(m_uploads.size(), 1u);
    EXPECT_EQ(m_uploads[0].pending, CString(L"old-body"));
    EXPECT_EQ(Record(L"PostJson"), CString(L"old-body"));
    EXPECT_EQ(Record(L"LoginTime"), CString(L"2026-12-14 09:00:00"));
    EXPECT_EQ(Record(L"EndTime"), CString(L"2026-12-14 11:00:00"));
}

// FinishUsageLog must go by this process's sign-in, not by a LoginTime found in the record;
// otherwise the known end of 11:00 would be replaced by the time of this exit.
TEST_F(UsageTimeLogTest, ExitWithoutASignInLeavesAnEarlierRunsPeriodAlone) {
    // A run that crashed left its period open with the end it knew.
    WriteUsageRecord(L"LoginTime", L"2026-12-14 09:00:00");
    WriteUsageRecord(L"EndTime", L"2026-12-14 11:00:00");

    FinishUsageLog();  // this process never signed in

    EXPECT_TRUE(m_uploads.empty());
    EXPECT_EQ(Record(L"LoginTime"), CString(L"2026-12-14 09:00:00"));
    EXPECT_EQ(Record(L"EndTime"), CString(L"2026-12-14 11:00:00"));
}

// A tick on the full hour moves the end forward, 10:00 here. At 15:00 it also uploads 09:00 to
// 15:00 and opens the next period at 15:00, so the two periods meet without a gap.
TEST_F(UsageTimeLogTest, TickAt1500SendsThePeriodAndStartsTheNext) {
    StartUsageLog(At(9, 0));
    UsageLogTick(At(10, 0));
    EXPECT_EQ(Record(L"EndTime"), CString(L"2026-12-14 10:00:00"));
    UsageLogTick(At(14, 1));  // drifted past the hour: that hour's end is skipped
    EXPECT_EQ(Record(L"EndTime"), CString(L"2026-12-14 10:00:00"));
    EXPECT_TRUE(m_uploads.empty());

    UsageLogTick(At(15, 0));

    ASSERT_EQ(m_uploads.size(), 1u);
    EXPECT_EQ(m_uploads[0].start, CString(L"2026-12-14 09:00:00"));
    EXPECT_EQ(m_uploads[0].end, CString(L"2026-12-14 15:00:00"));
    EXPECT_EQ(Record(L"LoginTime"), CString(L"2026-12-14 15:00:00"));
}

TEST_F(UsageTimeLogTest, RetriesStopAfterThreeResends) {
    WriteUsageRecord(L"PostJson", L"old-body");
    m_answers = {false, false, false, false};
    // The counter is a global that outlives a single test, so it is set to zero for the count of
    // three to hold.
    g_nUsageRetryCount = 0;

    EXPECT_FALSE(UsageLogRetry());
    EXPECT_FALSE(UsageLogRetry());
    EXPECT_FALSE(UsageLogRetry());
    // True tells the caller to stop retrying, not that the body was delivered: this fourth call
    // makes no upload, leaves one scripted answer unused and keeps the body in the record.
    EXPECT_TRUE(UsageLogRetry());

    EXPECT_EQ(m_uploads.size(), 3u);
    EXPECT_EQ(Record(L"PostJson"), CString(L"old-body"));
}

TEST_F(UsageTimeLogTest, CrashTimeEndHasADashBetweenDateAndTime) {
    // With no body stored, the failed upload leaves the period's keys filled, so the end can be
    // read back from the record as well as from the upload.
    m_storesBody = false;
    StartUsageLog(At(9, 0));
    m_answers = {false};

    CrashUsageLog(At(11, 30, 5));

    ASSERT_EQ(m_uploads.size(), 1u);
    EXPECT_EQ(m_uploads[0].start, CString(L"2026-12-14 09:00:00"));
    EXPECT_EQ(m_uploads[0].end, CString(L"2026-12-14-11:30:05"));
    EXPECT_EQ(Record(L"EndTime"), CString(L"2026-12-14-11:30:05"));
}

// At a crash the open period goes once: delivered, or kept whole as the
// pending body, its keys are emptied so that the next start does not send it
// a second time; with a body already pending nothing is sent and the period
// keeps the crash time as its end.
TEST_F(UsageTimeLogTest, CrashSendsTheOpenPeriodOnce) {
    for (const bool delivered : {true, false}) {
        SCOPED_TRACE(delivered ? "delivered" : "kept as the pending body");
        m_uploads.clear();
        WriteUsageRecord(L"PostJson", CString());
        StartUsageLog(At(9, 0));
        // Set after StartUsageLog, so that the crash upload takes this answer.
        m_answers = {delivered};

        CrashUsageLog(At(11, 30, 5));

        ASSERT_EQ(m_uploads.size(), 1u);
        EXPECT_EQ(m_uploads[0].start, CString(L"2026-12-14 09:00:00"));
        EXPECT_TRUE(Record(L"LoginTime").IsEmpty());
        EXPECT_TRUE(Record(L"EndTime").IsEmpty());

        // The next start sends only what was kept.
        StartUsageLog(At(12, 0));
        // A delivered period leaves nothing to send, so the count stays at 1. A kept one adds a
        // second upload, which carries the stored body with the dashed crash time in it.
        ASSERT_EQ(m_uploads.size(), delivered ? 1u : 2u);
        if (!delivered) {
            EXPECT_EQ(m_uploads[1].pending, CString(L"2026-12-14 09:00:00~2026-12-14-11:30:05"));
        }
        // The start at 12:00 opened a new period; it is dropped here so that the next pass does
        // not find it and upload it.
        KillUsageTimers();
        WriteUsageRecord(L"LoginTime", CString());
    }

    m_uploads.clear();
    WriteUsageRecord(L"PostJson", L"old-body");
    WriteUsageRecord(L"LoginTime", L"2026-12-14 09:00:00");
    CrashUsageLog(At(11, 30, 5));
    // The script is empty, so an upload would have succeeded: the crash path does not even try
    // while a body is pending, unlike FinishUsageLog, which tries that body first.
    EXPECT_TRUE(m_uploads.empty());
    EXPECT_EQ(Record(L"LoginTime"), CString(L"2026-12-14 09:00:00"));
    EXPECT_EQ(Record(L"EndTime"), CString(L"2026-12-14-11:30:05"));
}

}  // namespace
