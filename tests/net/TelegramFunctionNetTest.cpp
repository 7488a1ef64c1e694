// The telegram functions against the simulator: a stand-in plug-in posts
// telegram requests to a stand-in main window, which runs them on one-shot
// multimedia timers, and gets each result back on its own (UI) thread; the
// bodies of 168 and 169, the pass-through functions, failing codes and the
// registry's first-registration rule.

#include "net/TelegramFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/RZBTcpManager.h"
#include "platform/thread/Thread.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"
#include "support/StageNetFixture.h"

using testsupport::MessageLog;
using testsupport::TestWindow;

namespace {

// A request travels as a posted message to the main window, runs on a timer thread and comes back
// as a message to the plug-in's window, so the test thread has to pump messages for the round trip
// to finish. This timer bounds the wait: if no result arrives within 30 seconds, the pump ends and
// the test fails instead of hanging.
constexpr UINT_PTR kDeadlineTimer = 77;
constexpr UINT kDeadlineMs = 30000;

// The result starts at -1 because the tests expect 0 for failure and 1 for success, so a callback
// that never ran cannot pass for either.
struct TelegramOutcome {
    bool called = false;
    int result = -1;
    DWORD thread = 0;
    utility::CStream results;
};

// The main window's part (start a 1 ms one-shot timer per request) and the
// plug-in's window that runs the posted result callables.
class PluginHarness {
public:
    // Both windows belong to the thread that constructs the harness, and Windows delivers their
    // messages only there. Run must therefore be called on that same thread.
    PluginHarness() {
        m_main.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
        m_plugin.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
        m_main.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_RZB_TELEGRAM_REQUEST)
                return std::nullopt;
            // The request travels as a raw pointer in lParam. Once the timer is set the pointer is
            // left to RunTelegramFunction; if no timer could be set, nobody else will see it and
            // it is deleted here.
            if (timeSetEvent(1, 1, RunTelegramFunction, static_cast<DWORD_PTR>(lParam), TIME_ONESHOT) == 0)
                delete reinterpret_cast<SRZBTCPMessageInfo*>(lParam);
            return 0;
        });
        m_plugin.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_RZB_TELEGRAM_RESULT) {
                // wParam carries a callable allocated on the heap. The unique_ptr takes it over
                // before the call, so it is freed even if the call throws.
                std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(wParam));
                (*call)();
                return 0;
            }
            if (message == WM_TIMER && wParam == kDeadlineTimer) {
                m_timedOut = true;
                return 0;
            }
            return std::nullopt;
        });
    }

    // Posts the request from a plug-in thread and pumps this thread until the
    // callback ran (or the deadline passed).
    TelegramOutcome Run(int id, utility::CStream params) {
        TelegramOutcome outcome;
        auto* info = new SRZBTCPMessageInfo;
        info->id = id;
        info->params = std::move(params);
        info->target = m_plugin.Handle();
        // The callable runs inside DispatchMessageW in the loop below, on the thread that owns
        // outcome, so no lock is needed. The thread id is recorded to let a test prove that.
        info->callback = [&outcome](int result, utility::CStream& results) {
            outcome.called = true;
            outcome.result = result;
            outcome.thread = GetCurrentThreadId();
            outcome.results = std::move(results);
        };
        const HWND main = m_main.Handle();
        // Posting does not wait for the receiver, so this thread can be joined before any message
        // is pumped; the request stays in the main window's queue until the loop starts. If
        // posting fails the pointer was never handed over and is deleted here.
        std::thread plugin([main, info] {
            if (!PostMessageW(main, WM_RZB_TELEGRAM_REQUEST, 0, reinterpret_cast<LPARAM>(info)))
                delete info;
        });
        plugin.join();
        // One harness serves several runs, so a deadline missed in an earlier run must not end
        // this one.
        m_timedOut = false;
        SetTimer(m_plugin.Handle(), kDeadlineTimer, kDeadlineMs, nullptr);
        MSG msg;
        // GetMessageW sleeps until a message arrives, so the deadline has to be a message too. Its
        // WM_TIMER wakes the loop and sets m_timedOut, which the condition then sees.
        while (!outcome.called && !m_timedOut && GetMessageW(&msg, nullptr, 0, 0)) {
            DispatchMessageW(&msg);
        }
        KillTimer(m_plugin.Handle(), kDeadlineTimer);
        return outcome;
    }

    HWND Plugin() const { return m_plugin.Handle(); }

private:
    // The log is declared before the windows that hold its address, so it is constructed before
    // them and destroyed after them.
    MessageLog m_log;
    TestWindow m_main{"main", &m_log};
    TestWindow m_plugin{"plugin", &m_log};
    bool m_timedOut = false;
};

// The stream holds one value of exactly the deduced type, which matters because the reader pops by
// type: StreamOf(42) serves as a wrong parameter where text is expected. The argument is taken by
// value, so a caller can still compare its own copy afterwards.
template <typename T>
utility::CStream StreamOf(T value) {
    utility::CStream stream;
    stream.PushBack(std::move(value));
    return stream;
}

class TelegramFunctionNetTest : public StageNetFixture {
protected:
    void SetUp() override {
        StageNetFixture::SetUp();
        UseTelegrams();
        // Fixed client data makes the bodies of 168 and 169 predictable down to the text.
        SetTelegramClientInfoSource([] {
            return STelegramClientInfo{L"001A2B3C4D5E", L"WINDOWS", L"M0042", L"20261214093000123"};
        });
        RegisterTelegramFunctions();
    }
    void TearDown() override {
        // The registry is global and keeps the first function registered for an id. Emptying it
        // here stops the functions one test registers from reaching the next.
        DestroyTelegramFunctionMap();
        SetTelegramClientInfoSource(nullptr);
        StageNetFixture::TearDown();
    }
};

TEST_F(TelegramFunctionNetTest, ResultReachesThePluginWindowOnItsThread) {
    PluginHarness harness;
    const long long mark = Sim().Mark();
    TelegramOutcome outcome = harness.Run(TelegramFunctionId_RZBFunction907, StreamOf(CString(L"{\"a\":1}")));
    ASSERT_TRUE(outcome.called);
    EXPECT_EQ(outcome.result, 1);
    // The function itself ran on a timer thread, so equal ids show that the result was carried
    // over to the window's thread before the callback ran.
    EXPECT_EQ(outcome.thread, GetCurrentThreadId());
    const auto frame = Sim().WaitEvent(R"({"type":"frame","server":"info","api":907})", mark);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->at("text"), "{\"a\":1}");
    EXPECT_EQ(frame->at("ver"), 1);
    const CString reply = outcome.results.PopFront<CString>();
    EXPECT_EQ(reply, L"{\"code\":\"00000\",\"api\":907,\"request\":{\"a\":1}}");
    EXPECT_TRUE(outcome.results.IsEmpty());
}

TEST_F(TelegramFunctionNetTest, EveryPassThroughIdSendsItsFunctionNumber) {
    // The ids do not follow the order of the function numbers: 1026 sends 920, 1027 sends 919, but
    // 1030 sends 907. The functions are called straight from the registry, without windows or
    // timers, and the Chinese text has to survive the conversion in both directions.
    const std::pair<int, int> table[] = {{1026, 920}, {1027, 919}, {1028, 901}, {1029, 906}, {1030, 907},
                                         {1031, 908}, {1032, 916}, {1033, 915}, {1034, 917}, {1035, 918}};
    for (const auto& [id, api] : table) {
        SCOPED_TRACE(id);
        utility::CStream params = StreamOf(CString(L"{\"n\":\"中文\"}"));
        utility::CStream results;
        ASSERT_TRUE(g_mapTelegramFunction.at(id)(params, results));
        const std::string reply = Utf8(results.PopFront<CString>());
        EXPECT_NE(reply.find("\"api\":" + std::to_string(api)), std::string::npos) << reply;
        EXPECT_NE(reply.find("中文"), std::string::npos);
    }
}

TEST_F(TelegramFunctionNetTest, MainForceListIsStoredAndReadBack) {
    PluginHarness harness;
    const long long mark = Sim().Mark();
    // The entries cover plain digits, non-ASCII text with a quote that JSON must escape, and an
    // empty string, which has to be kept as an entry and not dropped.
    const std::vector<CString> list = {L"2330", L"台積\"電", L""};
    TelegramOutcome set = harness.Run(TelegramFunctionId_SetMainForceCommonUse, StreamOf(list));
    ASSERT_TRUE(set.called);
    EXPECT_EQ(set.result, 1);
    EXPECT_TRUE(set.results.IsEmpty());
    const boost::json::object body = TelegramBody(168, mark);
    // The comparison is made on serialized text, so a change in the order of the keys fails it as
    // well as a change in a value. The values of hid, mem, platform and times come from the source
    // set in SetUp.
    EXPECT_EQ(boost::json::serialize(body),
              R"({"device":"PC","hid":"001A2B3C4D5E","list":["2330","台積\"電",""],"mem":"M0042",)"
              R"("pid":"ZEP","platform":"WINDOWS","times":"20261214093000123"})");

    const long long getMark = Sim().Mark();
    TelegramOutcome get = harness.Run(TelegramFunctionId_GetMainForceCommonUse, utility::CStream());
    ASSERT_TRUE(get.called);
    EXPECT_EQ(get.result, 1);
    EXPECT_EQ(get.results.PopFront<std::vector<CString>>(), list);
    const boost::json::object getBody = TelegramBody(169, getMark);
    EXPECT_FALSE(getBody.contains("list"));
    // The reading request sends zeros here although the client data supplies a time; the member
    // number is still the real one.
    EXPECT_EQ(getBody.at("times"), "00000000000000");
    EXPECT_EQ(getBody.at("mem"), "M0042");
}

TEST_F(TelegramFunctionNetTest, ServerCodesDecideSuccess) {
    struct Case {
        int api;
        const char* reply;
        bool success;
    };
    // A reply without a code counts as success, as does a numeric 0, while a nonzero code or a
    // reply that is not an object fails. For 169 the entries that are not strings are skipped, so
    // ["A",3,"B",null] yields A and B, and a list that is not an array yields an empty one.
    const Case cases[] = {
        {168, R"({"code":"00001"})", false}, {168, R"({})", true},
        {168, R"({"code":0})", true},        {168, R"("text")", false},
        {169, R"({"code":"00002"})", false}, {169, R"({"list":["A",3,"B",null]})", true},
        {169, R"({"list":"A"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The reply is inserted as raw JSON, without added quotes, so that objects stay objects
        // and "text" arrives as a JSON string.
        Command(R"({"cmd":"telegram","server":"info","api":)" + std::to_string(c.api) + R"(,"reply":)" +
                c.reply + "}");
        utility::CStream params;
        if (c.api == 168)
            params.PushBack(std::vector<CString>{L"X"});
        utility::CStream results;
        const int id = c.api == 168 ? TelegramFunctionId_SetMainForceCommonUse
                                    : TelegramFunctionId_GetMainForceCommonUse;
        EXPECT_EQ(g_mapTelegramFunction.at(id)(params, results), c.success);
        // The result is popped only after a success. The one reply with "A",3 in it expects two
        // entries; the other successful one expects an empty list, which must still have been
        // pushed.
        if (c.api == 169 && c.success) {
            const std::vector<CString> list = results.PopFront<std::vector<CString>>();
            EXPECT_EQ(list, (std::string(c.reply).find("\"A\",3") != std::string::npos
                                 ? std::vector<CString>{L"A", L"B"}
                                 : std::vector<CString>{}));
        }
    }
}

TEST_F(TelegramFunctionNetTest, FailedExchangeStillCallsBackWithResultZero) {
    PluginHarness harness;
    // A reply the server never finishes: the function fails, nothing is pushed.
    ASSERT_GE(Sim().AddFault(R"({"kind":"close_mid_body","server":"info","api":920})"), 0);
    const long long mark = Sim().Mark();
    TelegramOutcome failed = harness.Run(TelegramFunctionId_RZBFunction920, StreamOf(CString(L"{}")));
    ASSERT_TRUE(failed.called);
    EXPECT_EQ(failed.result, 0);
    EXPECT_TRUE(failed.results.IsEmpty());
    // Requests queued while the manager drops the broken connection fail with
    // it; the next ones wait for the new connection.
    const auto closed = Sim().WaitEvent(R"({"type":"close","server":"info"})", mark);
    ASSERT_TRUE(closed.has_value());
    // The search starts at the sequence number of the close event, so the handshake of the broken
    // connection cannot be mistaken for that of the new one.
    ASSERT_TRUE(
        Sim().WaitEvent(R"({"type":"handshake","server":"info"})", closed->at("seq").as_int64()).has_value());

    // The reply text of a pass-through function is not inspected.
    Command(R"({"cmd":"telegram","server":"info","api":919,"text":"not json"})");
    TelegramOutcome outcome = harness.Run(TelegramFunctionId_RZBFunction919, StreamOf(CString(L"{}")));
    ASSERT_TRUE(outcome.called);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.results.PopFront<CString>(), L"not json");

    // A value of the wrong type in params fails the request; the plug-in still hears back.
    TelegramOutcome wrongType = harness.Run(TelegramFunctionId_RZBFunction901, StreamOf(42));
    ASSERT_TRUE(wrongType.called);
    EXPECT_EQ(wrongType.result, 0);
    EXPECT_TRUE(wrongType.results.IsEmpty());
}

TEST_F(TelegramFunctionNetTest, AnyThrownFailureFailsOnlyItsRequest) {
    constexpr int kThrowsStd = 1097;
    constexpr int kThrowsOther = 1098;
    RegisterTelegramFunction(
        [](utility::CStream&, utility::CStream& results) -> bool {
            // A value is pushed before the throw on purpose: the callback must receive an empty
            // stream, not the half-finished result.
            results.PushBack(CString(L"half done"));
            throw std::out_of_range("reply field missing");
        },
        kThrowsStd);
    // An int is not derived from std::exception, so only a handler for everything can stop this
    // one. If it left the timer callback, it would end the whole program.
    RegisterTelegramFunction([](utility::CStream&, utility::CStream&) -> bool { throw 7; }, kThrowsOther);
    PluginHarness harness;
    // The first id comes round again at the end to show that a failure neither removes its
    // function nor disturbs later requests.
    for (const int id : {kThrowsStd, kThrowsOther, kThrowsStd}) {
        SCOPED_TRACE(id);
        TelegramOutcome outcome = harness.Run(id, StreamOf(CString(L"{}")));
        ASSERT_TRUE(outcome.called);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_TRUE(outcome.results.IsEmpty());
    }
    // The timer threads keep serving the registered functions.
    Command(R"({"cmd":"telegram","server":"info","api":916,"text":"{\"ok\":1}"})");
    TelegramOutcome after = harness.Run(TelegramFunctionId_RZBFunction916, StreamOf(CString(L"{}")));
    ASSERT_TRUE(after.called);
    EXPECT_EQ(after.result, 1);
}

TEST_F(TelegramFunctionNetTest, UnknownIdAndNullTargetPostNothing) {
    PluginHarness harness;
    // The first case has a window to answer but no function for its id. The second has a function
    // but no window.
    const struct {
        int id;
        bool target;
    } cases[] = {{1099, true}, {TelegramFunctionId_RZBFunction918, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const long long mark = Sim().Mark();
        auto* info = new SRZBTCPMessageInfo;
        info->id = c.id;
        info->params = StreamOf(CString(L"{}"));
        info->target = c.target ? harness.Plugin() : nullptr;
        bool called = false;
        info->callback = [&called](int, utility::CStream&) { called = true; };
        // The call is made directly on this thread, without a timer, so a result would already be
        // in the queue when it returns. PeekMessageW can therefore check at once, without waiting.
        RunTelegramFunction(0, 0, reinterpret_cast<DWORD_PTR>(info), 0, 0);
        MSG msg;
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_RZB_TELEGRAM_RESULT, WM_RZB_TELEGRAM_RESULT, PM_REMOVE));
        EXPECT_FALSE(called);
        if (!c.target) {  // the known function still went out to the server
            EXPECT_TRUE(Sim().WaitEvent(R"({"type":"frame","server":"info","api":918})", mark).has_value());
        }
    }
}

TEST(TelegramFunctionRegistryTest, FirstRegistrationWins) {
    RegisterTelegramFunction(
        [](utility::CStream&, utility::CStream& results) {
            results.PushBack(1);
            return true;
        },
        1024);
    // Had this second registration replaced the first, the call below would return false and push
    // nothing.
    RegisterTelegramFunction([](utility::CStream&, utility::CStream&) { return false; }, 1024);
    utility::CStream params;
    utility::CStream results;
    EXPECT_TRUE(g_mapTelegramFunction.at(1024)(params, results));
    EXPECT_EQ(results.PopFront<int>(), 1);
    // The test has no fixture to clean up after it, so it empties the global registry itself.
    DestroyTelegramFunctionMap();
    EXPECT_TRUE(g_mapTelegramFunction.empty());
}

}  // namespace
