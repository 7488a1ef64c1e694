// The conventions of the start-up stages: the encrypted reply caches, the
// retry rule and its budget (on a manual clock), the postponement window of
// an enforced update, request bodies and the REST base.

#include "startup/StageRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "support/NetProgramFolder.h"
#include "support/ScopedFileLog.h"
#include "support/StartupState.h"

namespace {

// Checks the start-up helpers one convention at a time, mostly through tables of cases set at the
// limits. Each test gets its own program folder and then a StartupState. The cache tests compare
// what the helpers return with the raw file in that folder. The time-dependent tests install a
// manual clock local to the test body, so no case waits in real time.
class StageRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.Folder().MakeFolder("USER/SET");
        m_state = std::make_unique<StartupState>();
    }
    void TearDown() override {
        // The installed clock lived in the test body and is gone by now, so it is uninstalled
        // before the state's destructor runs.
        platform::InstallClock(nullptr);
        m_state.reset();
    }

    NetProgramFolder m_folder;
    std::unique_ptr<StartupState> m_state;
};

TEST_F(StageRequestTest, CacheRoundTripsEncrypted) {
    // The lengths show that a full block of padding is added to exact multiples: empty text
    // becomes 16 bytes, or 24 base64 characters, and 16 characters become 32 bytes, or 44.
    struct Case {
        std::wstring text;
        std::size_t base64Length;  // 0: not checked
    } cases[] = {
        {L"", 24},
        {L"0123456789abcdef", 44},
        {L"{\"code\":\"00000\",\"message\":\"成功\",\"wnz\":[{\"ip\":\"10.0.0.1:443\",\"sl\":\"3\"}]}", 0},
    };
    for (const Case& c : cases) {
        SaveStageCache(CString(c.text.c_str()), L"101.ini");
        const std::string stored = m_folder.Folder().ReadFile("USER/SET/101.ini");
        if (c.base64Length != 0) {
            EXPECT_EQ(stored.size(), c.base64Length);
        }
        EXPECT_EQ(stored.find("code"), std::string::npos);
        EXPECT_EQ(stored.find('\n'), std::string::npos);
        EXPECT_EQ(std::wstring(LoadStageCache(L"101.ini").GetString()), c.text);
    }
}

TEST_F(StageRequestTest, MissingOrDamagedCacheReadsAsEmptyOrShort) {
    {
        // The open failure is a line of its own, not one of the stages'.
        ScopedFileLog log;
        EXPECT_TRUE(LoadStageCache(L"139.ini").IsEmpty());
        const auto lines = log.Lines();
        bool found = false;
        for (const ScopedFileLog::Line& line : lines) {
            if (line.text.find(L"打開139.ini發生錯誤:") != std::wstring::npos) {
                found = true;
                EXPECT_EQ(line.text.rfind(L"打開139.ini發生錯誤:", 0), 0u);
                EXPECT_EQ(line.mark, L'E');
            }
        }
        EXPECT_TRUE(found);
    }
    EXPECT_TRUE(LoadStageCache(L"139.ini").IsEmpty());
    m_folder.Folder().WriteFile("USER/SET/104.ini", "!!not base64!!");
    EXPECT_TRUE(LoadStageCache(L"104.ini").IsEmpty());
    SaveStageCache(L"{\"code\":\"00000\",\"a\":\"0123456789012345678901234567890\"}", L"140.ini");
    const std::string stored = m_folder.Folder().ReadFile("USER/SET/140.ini");
    // The 54-character text is stored as 88 base64 characters. The first 30 decode to at most 22
    // bytes, which hold one whole 16-byte block, so a result near the full length would mean the
    // cut went unnoticed.
    m_folder.Folder().WriteFile("USER/SET/140.ini", stored.substr(0, 30));  // cut inside the text
    const CString shortened = LoadStageCache(L"140.ini");
    EXPECT_LT(shortened.GetLength(), 40);
}

TEST_F(StageRequestTest, RetryRuleStopsAtItsBudgetAndAtItsTimeLimit) {
    platform::ManualClock clock;
    platform::InstallClock(&clock);
    // The time limit is judged after a call, on the time since the start. At 100000 ms a call, the
    // first ends at 100 s and allows another; the second ends at 200 s and stops the retries with
    // five of the seven calls unused.
    struct Case {
        int budget;
        std::vector<int> results;  // what each call answers; the last repeats
        std::uint64_t millisecondsPerCall;
        int expectedCalls;
        bool expectedSuccess;
    } cases[] = {
        {7, {1}, 10, 7, false},          // quick failures use the whole budget
        {7, {1, 1, 0}, 10, 3, true},     // a success ends the retries
        {7, {2}, 10, 1, false},          // a refused reply is not retried
        {7, {1}, 100000, 2, false},      // the second call ends past 180 s
        {7, {1}, 180000, 2, false},      // exactly 180 s is still inside the limit
        {0, {0}, 10, 0, false},          // no budget: no call
        {4, {1, 1, 1, 0}, 10, 4, true},  // success on the last allowed call
    };
    for (const Case& c : cases) {
        g_nStageRetryCount = c.budget;
        int calls = 0;
        const bool succeeded = RunStageWithRetry([&] {
            // The index is taken before the increment and then stays on the last entry, so {1, 1,
            // 0} succeeds on the third call and {1} keeps failing.
            const int result = c.results[std::min<std::size_t>(calls, c.results.size() - 1)];
            ++calls;
            clock.Advance(c.millisecondsPerCall);
            return result;
        });
        EXPECT_EQ(calls, c.expectedCalls) << "budget " << c.budget << ", ms " << c.millisecondsPerCall;
        EXPECT_EQ(succeeded, c.expectedSuccess) << "budget " << c.budget;
    }
    EXPECT_EQ(MakeStageRetryCount(2), 7);
}

TEST_F(StageRequestTest, EnforcedUpdateMayBePostponedInsideTheWindow) {
    platform::ManualClock clock;
    platform::InstallClock(&clock);
    // The settings are minutes after midnight, and both ends belong to the window: with 480 (8:00)
    // and 840 (14:00), 7:59 is 479 and 14:01 is 841, so both are forced. With 600 and 0, 10:00
    // meets the lower end but not the upper, so the window does not wrap past midnight.
    struct Case {
        const char* before;
        const char* after;
        int hour, minute;
        bool forced;
    } cases[] = {
        {"480", "840", 7, 59, true},  {"480", "840", 8, 0, false},     {"480", "840", 12, 0, false},
        {"480", "840", 14, 0, false}, {"480", "840", 14, 1, true},     {"0", "0", 12, 0, true},
        {"600", "0", 10, 0, true},    {nullptr, nullptr, 12, 0, true},
    };
    for (const Case& c : cases) {
        if (c.before != nullptr)
            m_folder.WriteSettings({{"UPDATE/UpdateBefore", c.before}, {"UPDATE/UpdateAfter", c.after}});
        else
            m_folder.WriteSettings({});
        SYSTEMTIME local{};
        local.wYear = 2026;
        local.wMonth = 12;
        local.wDay = 14;
        local.wHour = static_cast<WORD>(c.hour);
        local.wMinute = static_cast<WORD>(c.minute);
        clock.SetLocalTime(local);
        EXPECT_EQ(IsUpdateForcedNow(), c.forced) << c.hour << ":" << c.minute;
    }
}

TEST_F(StageRequestTest, BodiesAreWrittenEscapedInMemberOrder) {
    // Quotes and backslashes gain a backslash, the Chinese text stays literal, and an empty value
    // still keeps its member.
    const CString body = WriteJsonBody({{"pid", L"ZEP"}, {"hid", L"a\"b\\c"}, {"name", L"電腦"}, {"t", L""}});
    EXPECT_EQ(body, L"{\"pid\":\"ZEP\",\"hid\":\"a\\\"b\\\\c\",\"name\":\"電腦\",\"t\":\"\"}");
    const SRZBTCPRequest request = MakeStageRequest(101, 5, body);
    EXPECT_EQ(request.api, 101);
    EXPECT_EQ(request.ver, 5);
    EXPECT_EQ(request.flag, 3);
    EXPECT_EQ(request.reserved, 0);
    EXPECT_EQ(request.type, 0);
}

TEST_F(StageRequestTest, RestBaseIsBoundsCheckedAndHttpsOnly) {
    RZB::_RZB& record = StartupState::Record();
    CString base = L"unchanged";
    EXPECT_FALSE(GetRestBase(base));  // empty list
    record.tf.Add(L"https://api.example.tw;3");
    record.tf.Add(L"http://plain.example.tw;1");
    // Index 1 is in range but refused for its scheme, 2 is one past the two entries, and -1 lies
    // below them. The accepted entry loses its semicolon and what follows.
    struct Case {
        int index;
        bool ok;
        const wchar_t* base;
    } cases[] = {{0, true, L"https://api.example.tw"},
                 {1, false, L"unchanged"},
                 {2, false, L"unchanged"},
                 {-1, false, L"unchanged"}};
    for (const Case& c : cases) {
        record.tf_index = c.index;
        // Set again for each case, because the first one overwrites it and a refusal must leave
        // the caller's text untouched.
        base = L"unchanged";
        EXPECT_EQ(GetRestBase(base), c.ok) << c.index;
        EXPECT_EQ(base, c.base) << c.index;
    }
}

TEST_F(StageRequestTest, TransportFollowsTheHttpKeyAtEachCall) {
    EXPECT_FALSE(UseRestTransport());
    // The first answer must not be remembered: the same question gives the other result once the
    // setting changes.
    StartupState::SetRest(true);
    EXPECT_TRUE(UseRestTransport());
}

}  // namespace
