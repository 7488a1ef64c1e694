// The framed-TCP managers against the operator simulator on loopback: the
// bytes of a request, the replies the server gets wrong, the handshake and
// heartbeat, walking the server list, no-retry mode, dropped connections
// and stopping.

#include "net/RZBTcpManager.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/json.hpp>

#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "net/KELTOTcpManager.h"
#include "support/FastTimings.h"
#include "support/JsonFields.h"
#include "support/NetProgramFolder.h"
#include "support/SimProcess.h"

namespace {

using testsupport::Str;

using Clock = std::chrono::steady_clock;

// The simulator treats these api numbers specially: it sends the text of 9001 back, waits delay_ms
// before it answers 9002 and leaves 9003 without a reply.
constexpr int kEchoApi = 9001;
constexpr int kDelayApi = 9002;
constexpr int kNeverApi = 9003;

using testsupport::FastTimings;

// Gives -1 for a missing field or one that is not a signed integer, so that a comparison with a
// real id fails instead of throwing.
long long Int(const boost::json::value* value) {
    return value != nullptr && value->is_int64() ? value->as_int64() : -1;
}

// One simulator process serves the whole suite, while each test gets its own program folder and
// managers. A test takes a Mark before the action it studies and then asks for events from that
// point on, which keeps earlier connections and frames out of the result.
class RZBTcpManagerNetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess;
        if (!s_sim->Start())
            ADD_FAILURE() << s_sim->Error();
    }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }

    void SetUp() override {
        // Without a running simulator the test ends here with the simulator's own error text,
        // instead of failing later in some unrelated wait.
        ASSERT_TRUE(Sim().IsRunning()) << Sim().Error();
        ASSERT_TRUE(Sim().Reset());
        // Made before any manager, so that a TLS manager finds the simulator's CA file in the
        // settings.
        m_folder = std::make_unique<NetProgramFolder>(
            std::map<std::string, std::string>{{"NET/CA_FILE", Sim().CaFile()}});
    }
    void TearDown() override {
        m_managers.clear();  // stops them
        // The folder goes last, so it exists for as long as any manager of the test does.
        m_folder.reset();
    }

    static SimProcess& Sim() { return *s_sim; }

    // Builds and starts a manager with fixed identity texts, which the handshake and heartbeat
    // tests expect to see again on the wire. The fixture keeps ownership: the returned pointer is
    // valid until TearDown and must not be deleted by the test. The connection may not be up yet
    // when this returns.
    CRZBTcpManager* MakeManager(std::vector<SRZBServerEntry> servers, bool tls = false,
                                const SRZBManagerTimings& timings = FastTimings()) {
        auto manager = std::make_unique<CRZBTcpManager>(std::move(servers), tls, L"ZEP", L"com.vornel.qxzep",
                                                        L"6", L"WINDOWS", L"001A2B3C4D5E", L"Windows 10");
        // Set before Start, so that the very first connection attempt already runs with these
        // timings.
        manager->SetTimings(timings);
        manager->Start();
        // Taken before the move, which leaves the local pointer null.
        CRZBTcpManager* raw = manager.get();
        m_managers.push_back(std::move(manager));
        return raw;
    }
    // The list has one server, so a single failed attempt is already a whole failed pass. The
    // tests of no-retry mode count on this.
    CRZBTcpManager* MakeInfoManager(const SRZBManagerTimings& timings = FastTimings()) {
        return MakeManager({{L"127.0.0.1", Sim().InfoPort(), 0}}, false, timings);
    }

    // The outcome of one exchange: what SendAndWait returned, the reply it filled in and the id
    // that the request carried afterwards.
    struct SCall {
        bool returned = false;
        SRZBTCPReply reply{-100, 0, CString()};  // -100: not called yet
        int id = 0;
    };
    // Runs one blocking exchange. A true result does not mean success: failures such as 3 or 5
    // also come back as true, while a wait that ran out gives false with code 9. Tests therefore
    // check both returned and the code. It uses no fixture state, so worker threads can call it
    // too.
    static SCall Call(CRZBSocketManager* manager, int api, const std::string& json, int type = 0) {
        SRZBTCPRequest request;
        request.type = type;
        // Flag 3 asks for the encrypted form, with reserved 0.
        request.SetReservedFlag(0x0300);
        request.api = api;
        request.ver = 1;
        request.data = CString(platform::FromUtf8(json).c_str());
        SCall call;
        call.returned = CRZBSocketManager::SendAndWait(manager, request, call.reply);
        // Read after the call, because the manager assigns the id during it.
        call.id = request.id;
        return call;
    }
    // After a dropped connection, requests queued before the reconnect are
    // answered with the connect error: call until one goes through.
    static SCall CallUntilAnswered(CRZBSocketManager* manager, int api, const std::string& json) {
        SCall call;
        // Bounded at 50 tries. If the last one still has code 1, that result is returned and the
        // caller's own check reports it.
        for (int i = 0; i < 50; ++i) {
            call = Call(manager, api, json);
            // Only the connect error is worth repeating. Any other code ends the loop, and so does
            // a wait that ran out, so that an unexpected failure reaches the test instead of being
            // hidden by a later success.
            if (!call.returned || call.reply.code != 1)
                break;
        }
        return call;
    }
    static std::string Utf8(const CString& text) { return platform::ToUtf8(text.View()); }

    std::unique_ptr<NetProgramFolder> m_folder;
    std::vector<std::unique_ptr<CRZBSocketManager>> m_managers;

private:
    static SimProcess* s_sim;
};

SimProcess* RZBTcpManagerNetTest::s_sim = nullptr;

TEST_F(RZBTcpManagerNetTest, RequestFrameMatchesTheWireFormatByteForByte) {
    CRZBTcpManager* manager = MakeInfoManager();
    // Ids start at 1 in a new manager and rise by one per request, so six calls leave 7 for the
    // request under test. The handshake has id 0 and uses up none of them.
    for (int i = 1; i <= 6; ++i) {
        const SCall call = Call(manager, kEchoApi, "{\"n\":" + std::to_string(i) + "}");
        ASSERT_TRUE(call.returned);
        ASSERT_EQ(call.reply.code, 0);
        ASSERT_EQ(call.id, i);
    }
    const long long mark = Sim().Mark();
    // 20 bytes of JSON encrypt to exactly 32 bytes.
    const std::string text = R"({"k":"0123456789ab"})";
    ASSERT_EQ(text.size(), 20u);
    const SCall call = Call(manager, 920, text);
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.id, 7);
    const auto frame = Sim().WaitEvent(R"({"type":"frame","api":920})", mark);
    ASSERT_TRUE(frame.has_value());
    // After the magic come id 7, reserved 00 with flag 03, api 920 as 00000398, ver 1 and the
    // length 00000020. The length is that of the 32 encrypted bytes, not of the 20 bytes of text.
    EXPECT_EQ(Str(frame->if_contains("header_hex")), "8802525200000007000300000398000100000020");
    // The simulator reports the text after decryption, so a match shows that both sides worked
    // with the same key.
    EXPECT_EQ(Str(frame->if_contains("text")), text);
}

TEST_F(RZBTcpManagerNetTest, HandshakeSendsTheIdentityInPlainTextAndGoesOnline) {
    // Taken before the manager exists, because the handshake goes out as soon as the connection is
    // made.
    const long long mark = Sim().Mark();
    CRZBTcpManager* manager = MakeInfoManager();
    // Requests are sent only after a successful handshake, so once this echo is answered the
    // online state can be checked without polling.
    const SCall call = Call(manager, kEchoApi, R"({"a":"b"})");
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.reply.code, 0);
    EXPECT_EQ(Utf8(call.reply.data), R"({"a":"b"})");
    EXPECT_TRUE(manager->IsOnline());

    const auto frame = Sim().WaitEvent(R"({"type":"frame","api":1})", mark);
    ASSERT_TRUE(frame.has_value());
    const std::string header = Str(frame->if_contains("header_hex"));
    // Magic, id 0, reserved 0, flag 0 (plain), api 1, ver 2.
    EXPECT_EQ(header.substr(0, 32), "88025252000000000000000000010002");
    const std::string text = Str(frame->if_contains("text"));
    const std::string prefix =
        R"({"pid":"ZEP","app":"com.vornel.qxzep","ver":"6","platform":"WINDOWS","device":"PC",)"
        R"("hid":"001A2B3C4D5E","os":"Windows 10","times":")";
    // Asserted, because the offsets below are counted from the end of this prefix, and substr
    // throws when it starts beyond the end of a shorter text.
    ASSERT_EQ(text.substr(0, prefix.size()), prefix);
    // The value is not known in advance, so only its form is checked: 14 characters, all of them
    // digits.
    const std::string times = text.substr(prefix.size(), 14);
    EXPECT_EQ(times.find_first_not_of("0123456789"), std::string::npos) << text;
    // The closing characters have to follow at once, which also proves that the value is no longer
    // than 14 digits.
    EXPECT_EQ(text.substr(prefix.size() + 14), "\"}");
    const auto handshake = Sim().WaitEvent(R"({"type":"handshake"})", mark);
    ASSERT_TRUE(handshake.has_value());
    EXPECT_TRUE(handshake->at("ok").as_bool());
}

TEST_F(RZBTcpManagerNetTest, HandshakeReplyOtherThan00000KeepsTheManagerOffline) {
    // "code" as a number is not the text "00000".
    ASSERT_GE(
        Sim().AddFault(R"({"kind":"reply","server":"info","api":1,"times":0,"flag":3,"text":{"code":0}})"),
        0);
    const long long mark = Sim().Mark();
    CRZBTcpManager* manager = MakeInfoManager();
    // Called in advance, because three refused handshakes would otherwise start no-retry mode and
    // turn the expected code 1 into 10.
    manager->EndNoRetry();
    // Makes sure that a handshake has really been refused before the request is made.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"reply","api":1})", mark).has_value());
    const SCall call = Call(manager, kEchoApi, "{}");
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.reply.code, 1);
    EXPECT_FALSE(manager->IsOnline());
    // The request must not merely fail: after a refused handshake it may not reach the server at
    // all.
    EXPECT_TRUE(Sim().Events(R"({"type":"frame","api":9001})", mark).empty());
}

TEST_F(RZBTcpManagerNetTest, EmptyIdentityTextFailsTheHandshakeBeforeAnythingIsSent) {
    const long long mark = Sim().Mark();
    // Built by hand, because MakeManager always passes a full identity and here the last text, the
    // os, has to be empty.
    auto manager = std::make_unique<CRZBTcpManager>(
        std::vector<SRZBServerEntry>{{L"127.0.0.1", Sim().InfoPort(), 0}}, false, L"ZEP", L"com.vornel.qxzep",
        L"6", L"WINDOWS", L"001A2B3C4D5E", L"");
    manager->SetTimings(FastTimings());
    manager->Start();
    // The close event proves that a connection was made and given up. Without it, an empty list of
    // frames could simply mean that nothing had happened yet.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"close","server":"info"})", mark).has_value());
    // Stopped before the events are searched, so that no further attempt runs meanwhile.
    manager->Stop();
    EXPECT_TRUE(Sim().Events(R"({"type":"frame"})", mark).empty());
}

// One row of the reply table. In the rows, 3 stands for a reply that could not be read in full or
// whose length is over the bound, 7 for a wrong magic and 4 for a failed decryption. Each of these
// costs the connection, while the rows with code 0 keep it.
struct SReplyCase {
    const char* name;
    const char* fault;     // added for api 9001 on the information server
    int code;              // the reply code the caller sees
    const char* text;      // the reply text on success
    bool keepsConnection;  // the next request goes over the same connection
};

// Every way a reply can go wrong, and what the caller and the connection make of it.
const SReplyCase kReplyCases[] = {
    {"split header", R"({"kind":"split_header","bytes":5,"ms":100})", 0, R"({"x":1})", true},
    {"closed mid header", R"({"kind":"close_mid_header","bytes":5})", 3, "", false},
    {"closed mid body", R"({"kind":"close_mid_body","bytes":3})", 3, "", false},
    {"closed instead of a reply", R"({"kind":"close"})", 3, "", false},
    {"wrong magic", R"({"kind":"wrong_magic","magic":"00000000"})", 7, "", false},
    {"plain and empty", R"({"kind":"reply","flag":0,"text":""})", 0, "", true},
    {"encrypted and empty", R"({"kind":"reply","flag":3,"text":""})", 4, "", false},
    {"unknown flag", R"({"kind":"unknown_flag","flag":5})", 0, "", true},
    {"white space around", R"({"kind":"reply","flag":3,"text":" {\"y\":2}\r\n"})", 0, R"({"y":2})", true},
    {"wrong key", R"({"kind":"wrong_key"})", 4, "", false},
    {"length over the bound", R"({"kind":"oversize_length","length":2147483632})", 3, "", false},
    {"raw garbage", R"({"kind":"raw","hex":"0102030405060708090a0b0c0d0e"})", 7, "", false},
};

TEST_F(RZBTcpManagerNetTest, ReplyEdgeCases) {
    CRZBTcpManager* manager = MakeInfoManager();
    // Each case may cost a connection; three would otherwise end in no-retry mode.
    manager->EndNoRetry();
    for (const SReplyCase& c : kReplyCases) {
        SCOPED_TRACE(c.name);
        // Starts the case without faults left over from the one before, which could otherwise hit
        // the settling exchange.
        ASSERT_TRUE(Sim().Reset());
        // A first exchange settles the connection the case runs on.
        ASSERT_EQ(CallUntilAnswered(manager, kEchoApi, "{}").reply.code, 0);
        std::string fault = c.fault;
        // Position 1 is just behind the opening brace, so {"kind":"close"} becomes
        // {"server":"info","api":9001,"kind":"close"}. The inserted text ends with a comma, so a
        // row needs at least one field of its own.
        fault.insert(1, R"("server":"info","api":9001,)");
        ASSERT_GE(Sim().AddFault(fault), 0);
        // Taken after the settling exchange, whose own reconnection must not be counted against
        // this case.
        const long long mark = Sim().Mark();

        const SCall call = Call(manager, kEchoApi, R"({"x":1})");
        EXPECT_TRUE(call.returned);
        EXPECT_EQ(call.reply.code, c.code);
        // Holds for failures too. When the server closes without a reply no id arrives, so it has
        // to be taken from the request.
        EXPECT_EQ(call.reply.id, call.id);
        if (c.code == 0) {
            EXPECT_EQ(Utf8(call.reply.data), c.text);
        }

        // Whatever happened, the manager goes on: the next request is answered.
        const SCall next = CallUntilAnswered(manager, kEchoApi, R"({"next":1})");
        EXPECT_TRUE(next.returned);
        EXPECT_EQ(next.reply.code, 0);
        // Looked up after the follow-up call has been answered: by then a lost connection has been
        // replaced, and its connect event is recorded.
        const bool reconnected = !Sim().Events(R"({"type":"connect","server":"info"})", mark).empty();
        EXPECT_EQ(reconnected, !c.keepsConnection);
    }
}

// The length check has to accept a length equal to the bound, not just those below it: a text of
// 16 MiB - 1 bytes arrives as exactly 16 MiB.
TEST_F(RZBTcpManagerNetTest, EncryptedRepliesUpToTheReplyBoundAreDecrypted) {
    CRZBTcpManager* manager = MakeInfoManager();
    ASSERT_EQ(CallUntilAnswered(manager, kEchoApi, "{}").reply.code, 0);
    constexpr std::size_t kMiB = 1024 * 1024;
    // Above the largest scratch class of the cipher, up to the default bound
    // (the last one is padded to exactly 16 MiB on the wire).
    for (const std::size_t size : {8 * kMiB + 1, 12 * kMiB, 16 * kMiB - 1}) {
        SCOPED_TRACE(size);
        ASSERT_GE(Sim().AddFault(R"({"kind":"reply","server":"info","api":9001,"fill":)" +
                                 std::to_string(size) + "}"),
                  0);
        const SCall call = Call(manager, kEchoApi, "{}");
        ASSERT_TRUE(call.returned);
        EXPECT_EQ(call.reply.code, 0);
        // GetLength counts characters, which matches the byte count because each character of the
        // fill text takes one byte.
        EXPECT_EQ(static_cast<std::size_t>(call.reply.data.GetLength()), size);
    }
}

TEST_F(RZBTcpManagerNetTest, EmptyRequestTextFailsWithCode5AndNothingIsSent) {
    CRZBTcpManager* manager = MakeInfoManager();
    ASSERT_EQ(Call(manager, kEchoApi, "{}").reply.code, 0);
    const long long mark = Sim().Mark();
    // No other test uses api 4321, so a frame with that number could only come from this call.
    const SCall call = Call(manager, 4321, "");
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.reply.code, 5);
    // The failed exchange costs the connection; the next request reconnects.
    EXPECT_EQ(CallUntilAnswered(manager, kEchoApi, "{}").reply.code, 0);
    // Searched after a later request has been answered. Requests go out in queue order, so a frame
    // for 4321 would have been recorded by now.
    EXPECT_TRUE(Sim().Events(R"({"type":"frame","api":4321})", mark).empty());
}

TEST_F(RZBTcpManagerNetTest, ConcurrentCallersGetConsecutiveIdsAndTheirOwnReplies) {
    CRZBTcpManager* manager = MakeInfoManager();
    // Brings the connection up and uses id 1, which leaves 2 to 9 for the eight callers.
    ASSERT_EQ(Call(manager, kEchoApi, "{}").reply.code, 0);
    const long long mark = Sim().Mark();
    constexpr int kCallers = 8;
    std::vector<std::future<SCall>> calls;
    for (int i = 0; i < kCallers; ++i) {
        // The async policy gives each caller its own thread, so the calls really overlap. The
        // index is captured by value because the loop changes it while the threads run.
        calls.push_back(std::async(std::launch::async, [manager, i] {
            return Call(manager, kEchoApi, "{\"caller\":" + std::to_string(i) + "}");
        }));
    }
    std::vector<int> ids;
    for (int i = 0; i < kCallers; ++i) {
        const SCall call = calls[static_cast<std::size_t>(i)].get();
        ASSERT_TRUE(call.returned);
        EXPECT_EQ(call.reply.code, 0);
        // Each caller sends its own number, so a reply handed to the wrong waiter is noticed here
        // even if its code is 0.
        EXPECT_EQ(Utf8(call.reply.data), "{\"caller\":" + std::to_string(i) + "}");
        EXPECT_EQ(call.reply.id, call.id);
        ids.push_back(call.id);
    }
    // Which caller gets which id depends on thread timing; only the set is fixed. Once sorted, it
    // has to be 2 to 9 without a gap or a duplicate.
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < kCallers; ++i)
        EXPECT_EQ(ids[static_cast<std::size_t>(i)], 2 + i);
    // Sent strictly in queue (id) order, one after another.
    const auto frames = Sim().Events(R"({"type":"frame","api":9001})", mark);
    // Asserted, because the loop below indexes the frames by the number of callers.
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kCallers));
    for (int i = 0; i < kCallers; ++i)
        EXPECT_EQ(Int(frames[static_cast<std::size_t>(i)].if_contains("id")), 2 + i);
}

TEST_F(RZBTcpManagerNetTest, SlowReplyEndsTheWaitWithCode9ButKeepsTheConnection) {
    SRZBManagerTimings timings = FastTimings();
    // The caller gives up after 300 ms, while the reply takes 1500 ms. The limit belongs to the
    // manager, so it applies to the later echo calls as well.
    timings.sendAndWaitLimit = 300;
    CRZBTcpManager* manager = MakeInfoManager(timings);
    // The first call may have to wait for the connection: retry until online.
    for (int i = 0; i < 300 && !manager->IsOnline(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(manager->IsOnline());
    const long long mark = Sim().Mark();

    // The reply comes well after the caller's bound (the server sleeps first).
    const SCall slow = Call(manager, kDelayApi, R"({"delay_ms":1500,"reply":{"code":"late"}})");
    // False means that the caller's wait is over, not the exchange: the connection thread goes on
    // waiting for the reply.
    EXPECT_FALSE(slow.returned);
    EXPECT_EQ(slow.reply.code, 9);

    // The late reply is read and dropped on the same connection; the next
    // caller gets its own reply, not the stale one.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"reply","api":9002})", mark).has_value());
    SCall next;
    // With a limit of 300 ms an echo may run out of time on a loaded machine, so up to 20 tries
    // are allowed.
    for (int i = 0; i < 20; ++i) {
        next = Call(manager, kEchoApi, R"({"mine":1})");
        if (next.returned)
            break;
    }
    ASSERT_TRUE(next.returned);
    EXPECT_EQ(next.reply.code, 0);
    EXPECT_EQ(Utf8(next.reply.data), R"({"mine":1})");
    // No new connection: the late reply was read as a whole frame, so the stream still stands at
    // the start of the next one.
    EXPECT_TRUE(Sim().Events(R"({"type":"connect","server":"info"})", mark).empty());
    EXPECT_TRUE(manager->IsOnline());
}

TEST_F(RZBTcpManagerNetTest, FirstByteOfAReplyWaitsNoLongerThanTheReceiveTimeout) {
    SRZBManagerTimings timings = FastTimings();
    // The program's is 10 s, as every other read. The reconnection's
    // handshake reads with it too: on a loaded machine a shorter one fails
    // three handshakes in a row and sends the manager into no-retry mode.
    timings.ioTimeout = 1500;
    CRZBTcpManager* manager = MakeInfoManager(timings);
    // Polls for up to 30 s (300 times 100 ms) rather than sending a request, so that nothing is
    // queued or under way when the measurement starts.
    for (int i = 0; i < 300 && !manager->IsOnline(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(manager->IsOnline());
    const long long mark = Sim().Mark();

    // The server thinks longer than the receive time-out, well inside the
    // caller's wait: the read fails (3) and the connection goes.
    const auto started = Clock::now();
    const SCall thinking = Call(manager, kDelayApi, R"({"delay_ms":8000,"reply":{"code":"late"}})");
    // The bound lies between the 1500 ms receive time-out and the 8000 ms delay, so staying below
    // it shows that the time-out ended the read and not the reply.
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(6000));
    // True, unlike a wait that ran out: here the connection thread itself gave the caller the
    // failed result.
    EXPECT_TRUE(thinking.returned);
    EXPECT_EQ(thinking.reply.code, 3);

    const SCall next = CallUntilAnswered(manager, kEchoApi, R"({"mine":1})");
    EXPECT_TRUE(next.returned);
    EXPECT_EQ(next.reply.code, 0);
    // Exactly one, so the first replacement connection passed its handshake and carried the next
    // request.
    EXPECT_EQ(Sim().Events(R"({"type":"connect","server":"info"})", mark).size(), 1u);
}

TEST_F(RZBTcpManagerNetTest, ReplyStalledMidFrameEndsTheWaitWithCode9AndCostsTheConnection) {
    SRZBManagerTimings timings = FastTimings();
    timings.sendAndWaitLimit = 300;
    CRZBTcpManager* manager = MakeInfoManager(timings);
    for (int i = 0; i < 300 && !manager->IsOnline(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(manager->IsOnline());
    // Five of the 14 bytes of a reply header are sent at once, and the rest is held back for 1500
    // ms.
    ASSERT_GE(Sim().AddFault(R"({"server":"info","api":9001,"kind":"split_header","bytes":5,"ms":1500})"), 0);
    const long long mark = Sim().Mark();

    // Five header bytes, then silence past the caller's bound: the stream
    // is in the middle of a frame, so the connection cannot carry on.
    const auto started = Clock::now();
    const SCall stalled = Call(manager, kEchoApi, R"({"stalled":1})");
    // Below the 1500 ms pause, so the caller was released by its own limit of 300 ms and not by
    // the rest of the header.
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1200));
    EXPECT_FALSE(stalled.returned);
    EXPECT_EQ(stalled.reply.code, 9);

    const SCall next = CallUntilAnswered(manager, kEchoApi, R"({"mine":1})");
    EXPECT_TRUE(next.returned);
    EXPECT_EQ(next.reply.code, 0);
    EXPECT_EQ(Utf8(next.reply.data), R"({"mine":1})");
    // The slow-reply test sees no reconnection here, because there no part of the reply had been
    // read when the limit passed. A half-read frame needs a new connection.
    EXPECT_EQ(Sim().Events(R"({"type":"connect","server":"info"})", mark).size(), 1u);
}

TEST_F(RZBTcpManagerNetTest, RequestWhoseCallerGaveUpIsNeverSent) {
    SRZBManagerTimings timings = FastTimings();
    // Long enough for the requests to be queued, and well below the 2000 ms for which the slow one
    // occupies the connection.
    timings.sendAndWaitLimit = 400;
    CRZBTcpManager* manager = MakeInfoManager(timings);
    for (int i = 0; i < 300 && !manager->IsOnline(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(manager->IsOnline());
    const long long mark = Sim().Mark();

    // The connection thread is busy with a slow request ...
    auto slow = std::async(std::launch::async,
                           [manager] { return Call(manager, kDelayApi, R"({"delay_ms":2000})"); });
    // Once this frame has arrived, the connection thread is waiting for its reply and takes up
    // nothing else. Without this step, request 4444 might be sent first.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"frame","api":9002})", mark).has_value());
    // ... so this one is still queued when its caller gives up.
    const SCall queued = Call(manager, 4444, R"({"withdrawn":1})");
    EXPECT_FALSE(queued.returned);
    EXPECT_EQ(queued.reply.code, 9);
    // The slow caller runs into the same limit, 400 ms against a delay of 2000 ms.
    EXPECT_EQ(slow.get().reply.code, 9);

    // The connection thread can return to its queue only after this reply, so the follow-up calls
    // start from here.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"reply","api":9002})", mark).has_value());
    SCall after;
    for (int i = 0; i < 20 && !after.returned; ++i)
        after = Call(manager, kEchoApi, R"({"after":1})");
    ASSERT_TRUE(after.returned);
    EXPECT_EQ(after.reply.code, 0);
    // Checked after a request queued later has been answered, so 4444 was really passed over and
    // is not just late.
    EXPECT_TRUE(Sim().Events(R"({"type":"frame","api":4444})", mark).empty());
}

TEST_F(RZBTcpManagerNetTest, HeartbeatIsQueuedEveryIntervalWhileOnline) {
    SRZBManagerTimings timings = FastTimings();
    timings.heartbeatInterval = 100;
    const long long mark = Sim().Mark();
    MakeInfoManager(timings);
    const auto first = Sim().WaitEvent(R"({"type":"frame","api":2})", mark);
    ASSERT_TRUE(first.has_value());
    const std::string header = Str(first->if_contains("header_hex"));
    // Two digits stand for one byte, so digits 16 to 27 are bytes 8 to 13: one for reserved, one
    // for the flag and four for the api.
    EXPECT_EQ(header.substr(16, 12), "000300000002") << "reserved 0, flag 3, api 2";
    EXPECT_EQ(header.substr(28, 4), "0001") << "ver 1";
    // The same identity as in the handshake but without times, and encrypted instead of plain.
    EXPECT_EQ(Str(first->if_contains("text")),
              R"({"pid":"ZEP","app":"com.vornel.qxzep","ver":"6","platform":"WINDOWS","device":"PC",)"
              R"("hid":"001A2B3C4D5E","os":"Windows 10"})");
    // It keeps coming.
    const auto second = Sim().WaitEvent(R"({"type":"frame","api":2})", Int(first->if_contains("seq")));
    // The search began at the sequence number of the first heartbeat, so this has to be a later
    // one.
    EXPECT_TRUE(second.has_value());
}

TEST_F(RZBTcpManagerNetTest, NoHeartbeatIsQueuedWhileOffline) {
    // Nothing listens on this port, so the manager cannot get online however the threads are
    // timed.
    CRZBTcpManager* manager = MakeManager({{L"127.0.0.1", Sim().ClosedPort(), 0}});
    EXPECT_FALSE(manager->IsOnline());
    EXPECT_FALSE(manager->SendHeartbeat());
}

TEST_F(RZBTcpManagerNetTest, WalksTheServerListUntilOneAnswers) {
    const long long mark = Sim().Mark();
    // The entries are a port that refuses, a name that does not resolve and the simulator, so both
    // kinds of failure have to lead on to the next entry. The last numbers, 11 to 13, tell the
    // entries apart.
    CRZBTcpManager* manager = MakeManager({{L"127.0.0.1", Sim().ClosedPort(), 11},
                                           {L"no such host", 443, 12},
                                           {L"127.0.0.1", Sim().InfoPort(), 13}});
    SCall call;
    // The code starts at -100, so at least one call is made. Early calls may be answered with an
    // error while the list is still being walked.
    for (int i = 0; i < 20 && call.reply.code != 0; ++i)
        call = Call(manager, kEchoApi, R"({"z":0})");
    ASSERT_TRUE(call.returned);
    ASSERT_EQ(call.reply.code, 0);
    CString host;
    int port = 0;
    int secondPort = 0;
    manager->GetCurrentServer(host, port, secondPort);
    EXPECT_EQ(Utf8(host), "127.0.0.1");
    EXPECT_EQ(port, Sim().InfoPort());
    // The first and third entries share their host, and 13 belongs to the third alone.
    EXPECT_EQ(secondPort, 13);
    EXPECT_EQ(Sim().Events(R"({"type":"connect","server":"info"})", mark).size(), 1u);
}

TEST_F(RZBTcpManagerNetTest, RequestsWhileOfflineAreAnsweredWithCode1) {
    SRZBManagerTimings timings = FastTimings();
    timings.passPauseStep = 200;
    timings.maxPassPause = 200;
    CRZBTcpManager* manager = MakeManager({{L"127.0.0.1", Sim().ClosedPort(), 0}}, false, timings);
    const SCall call = Call(manager, kEchoApi, "{}");
    EXPECT_TRUE(call.returned);
    // Timing decides between the two: 1 while passes are still being made, 10 once three have
    // failed and no-retry mode has begun.
    EXPECT_TRUE(call.reply.code == 1 || call.reply.code == 10) << call.reply.code;
}

TEST_F(RZBTcpManagerNetTest, NoRetryModeAfterThreePassesUntilEndNoRetry) {
    // Three connections are closed at once: three failed passes of a one-server list.
    ASSERT_GE(Sim().AddFault(R"({"kind":"close_on_accept","server":"info","times":3})"), 0);
    CRZBTcpManager* manager = MakeInfoManager();
    SCall call;
    // Calls made during the first three passes may get code 1, so the loop repeats until 10 shows
    // that the mode has been reached.
    for (int i = 0; i < 100 && call.reply.code != 10; ++i) {
        call = Call(manager, kEchoApi, "{}");
        ASSERT_TRUE(call.returned);
        ASSERT_TRUE(call.reply.code == 1 || call.reply.code == 10) << call.reply.code;
    }
    ASSERT_EQ(call.reply.code, 10);
    // Still in the mode: immediate answers with 10, no connection attempts.
    const long long mark = Sim().Mark();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Call(manager, kEchoApi, "{}").reply.code, 10);
    EXPECT_TRUE(Sim().Events(R"({"type":"connect","server":"info"})", mark).empty());

    // EndNoRetryAllManagers works on the global managers, so this one is put in the global pointer
    // for the call. It is cleared right afterwards, because the fixture destroys the manager and
    // the pointer would dangle.
    g_pRZBTcpManager = manager;
    EndNoRetryAllManagers();
    g_pRZBTcpManager = nullptr;
    SCall after;
    for (int i = 0; i < 100 && after.reply.code != 0; ++i) {
        after = Call(manager, kEchoApi, R"({"back":1})");
        // Code 1 may still appear until the connection is back, but 10 would mean that the mode
        // had not ended.
        ASSERT_NE(after.reply.code, 10);
    }
    EXPECT_EQ(after.reply.code, 0);
    EXPECT_EQ(Utf8(after.reply.data), R"({"back":1})");
}

TEST_F(RZBTcpManagerNetTest, RequestRightAfterEndNoRetryWaitsForTheReconnection) {
    // A request queued just after the mode was ended was never tried: it is
    // sent on the next connection, not failed with the mode's end, and the
    // connection then stays up.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_GE(Sim().AddFault(R"({"kind":"close_on_accept","server":"info","times":3})"), 0);
        // Each round needs a new manager, because one whose no-retry mode has been ended does not
        // enter it again.
        CRZBTcpManager* manager = MakeInfoManager();
        SCall call;
        for (int i = 0; i < 100 && call.reply.code != 10; ++i)
            call = Call(manager, kEchoApi, "{}");
        ASSERT_EQ(call.reply.code, 10);
        manager->EndNoRetry();
        // A single call without a retry loop, because this first request is the very one under
        // test.
        const SCall first = Call(manager, kEchoApi, R"({"first":1})");
        ASSERT_TRUE(first.returned);
        EXPECT_EQ(first.reply.code, 0);
        EXPECT_EQ(Utf8(first.reply.data), R"({"first":1})");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Call(manager, kEchoApi, "{}").reply.code, 0);
        // Stopped before the next round, so that this manager cannot use up any of the three
        // faults meant for the next one.
        manager->Stop();
    }
}

TEST_F(RZBTcpManagerNetTest, AfterEndNoRetryTheModeNeverReturns) {
    CRZBTcpManager* manager = MakeManager({{L"127.0.0.1", Sim().ClosedPort(), 0}});
    // Called right after the start, possibly before three passes have failed. It has to last even
    // when there is no mode to end yet.
    manager->EndNoRetry();
    // Many failed passes later, requests still get the connect error, never 10.
    for (int i = 0; i < 12; ++i) {
        const SCall call = Call(manager, kEchoApi, "{}");
        ASSERT_TRUE(call.returned);
        EXPECT_EQ(call.reply.code, 1);
    }
}

TEST_F(RZBTcpManagerNetTest, EmptyServerListGoesStraightToNoRetry) {
    CRZBTcpManager* manager = MakeManager({});
    // One call is enough: with no server to try, no failed passes have to be counted first.
    const SCall call = Call(manager, kEchoApi, "{}");
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.reply.code, 10);
}

TEST_F(RZBTcpManagerNetTest, SendAndWaitWithoutManagerAnswersCode1) {
    SRZBTCPRequest request;
    request.api = kEchoApi;
    request.data = L"{}";
    SRZBTCPReply reply;
    // Preset to success, so the 1 below must have been written by SendAndWait itself.
    reply.code = 0;
    EXPECT_FALSE(CRZBSocketManager::SendAndWait(nullptr, request, reply));
    EXPECT_EQ(reply.code, 1);
}

TEST_F(RZBTcpManagerNetTest, DroppedConnectionFailsTheNextExchangeThenReconnects) {
    CRZBTcpManager* manager = MakeInfoManager();
    ASSERT_EQ(Call(manager, kEchoApi, "{}").reply.code, 0);
    const long long mark = Sim().Mark();
    Sim().Command(R"({"cmd":"drop","server":"info"})");
    // Without this wait, the next request might still be answered over the old connection.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"close","server":"info"})", mark).has_value());
    // The manager only notices when it next uses the connection: that
    // exchange fails (the read finds the connection closed, or the send
    // already fails); a later one goes over a new connection.
    const SCall first = Call(manager, kEchoApi, R"({"again":1})");
    EXPECT_TRUE(first.returned);
    EXPECT_TRUE(first.reply.code == 3 || first.reply.code == 2) << first.reply.code;
    const SCall call = CallUntilAnswered(manager, kEchoApi, R"({"again":1})");
    EXPECT_EQ(call.reply.code, 0);
    EXPECT_EQ(Utf8(call.reply.data), R"({"again":1})");
    // The failed exchange leads to one reconnection, and the later calls stay on it.
    EXPECT_EQ(Sim().Events(R"({"type":"connect","server":"info"})", mark).size(), 1u);
}

TEST_F(RZBTcpManagerNetTest, StopEndsAReadThatWaitsForAReply) {
    CRZBTcpManager* manager = MakeInfoManager();
    ASSERT_EQ(Call(manager, kEchoApi, "{}").reply.code, 0);
    const long long mark = Sim().Mark();
    auto waiting = std::async(std::launch::async, [manager] { return Call(manager, kNeverApi, "{}"); });
    // Stop has to arrive while the read is waiting, and the frame's arrival shows that the request
    // has been sent.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"frame","api":9003})", mark).has_value());
    const auto started = Clock::now();
    manager->Stop();
    // Far below the 60-second reply bound of the read it interrupted.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
    const SCall call = waiting.get();
    // Stop also has to answer the caller whose exchange it cut short. The result is the same code
    // 3 as for any other failed read.
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.reply.code, 3);
}

TEST_F(RZBTcpManagerNetTest, StopEndsAConnectThatHangs) {
    // A listener whose backlog is full: new connection attempts hang.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof(address);
    // The socket was bound to port 0, so the system chose a free port. This call writes it back
    // into address for the fillers and the manager.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    // Even with a backlog of 0, Linux completes a connection or so. Four attempts fill the queue,
    // and being non-blocking they do not hang the test itself.
    for (int i = 0; i < 4; ++i) {
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
    }
    SRZBManagerTimings timings = FastTimings();
    // Three times the bound checked below, so a hanging connect cannot end in time through its own
    // time-out.
    timings.connectTimeout = 60000;
    CRZBTcpManager* manager = MakeManager({{L"127.0.0.1", ntohs(address.sin_port), 0}}, false, timings);
    // Gives the connection thread time to get into the connect that Stop is meant to interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto started = Clock::now();
    manager->Stop();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
    // Closed only after Stop, so that the queue stays full and the connect keeps hanging until
    // then.
    for (int fd : fillers)
        close(fd);
    close(listener);
}

TEST_F(RZBTcpManagerNetTest, StopEndsTheLongPauseBetweenPasses) {
    SRZBManagerTimings timings = FastTimings();
    // Both values are set to 180 s, so the pause cannot run out within the 20 s allowed below.
    timings.passPauseStep = 180000;
    timings.maxPassPause = 180000;
    const long long mark = Sim().Mark();
    ASSERT_GE(Sim().AddFault(R"({"kind":"close_on_accept","server":"info"})"), 0);
    CRZBTcpManager* manager = MakeInfoManager(timings);
    // The failed attempt is followed by a pause of 180 s.
    ASSERT_TRUE(Sim().WaitEvent(R"({"type":"close","server":"info"})", mark).has_value());
    // The event comes from the simulator's side; the manager needs a moment to notice the failure
    // and begin its pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto started = Clock::now();
    manager->Stop();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
}

// Over TLS, with every time-out of the manager far above the bound, only the
// stop signal can end the waits: Stop returns at once and so does a caller
// whose exchange was under way.
TEST_F(RZBTcpManagerNetTest, StopOverTlsEndsWhateverTheConnectionIsDoing) {
    // The rows stop the manager at two different points: in a read that belongs to a caller's
    // exchange, and in a reconnection where that exchange has already failed and the handshake
    // reply is held back for 60 s.
    struct Case {
        const char* name;
        std::vector<std::string> faults;
        // The event after which Stop is called (the call below has been made).
        const char* stopAfter;
    };
    const Case cases[] = {
        {"a lent exchange waits for its reply",
         {R"({"kind":"no_reply","server":"member","api":9001})"},
         R"({"type":"frame","server":"member","api":9001})"},
        {"the reconnect after a closed exchange waits for the handshake reply",
         {R"({"kind":"close","server":"member","api":9001})",
          R"({"kind":"delay","server":"member","api":1,"ms":60000})"},
         R"({"type":"frame","server":"member","api":1})"},
    };
    SRZBManagerTimings timings = FastTimings();
    timings.connectTimeout = 60000;
    timings.ioTimeout = 60000;
    timings.sendAndWaitLimit = 60000;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(Sim().Reset());
        auto* manager = MakeManager({{L"127.0.0.1", Sim().MemberTlsPort(), 0}}, true, timings);
        ASSERT_EQ(Call(manager, kEchoApi, "{}").reply.code, 0);  // online, the connection lendable
        // Added only once the manager is online, because the fault on api 1 would otherwise delay
        // the first handshake.
        for (const std::string& fault : test.faults)
            ASSERT_GE(Sim().AddFault(fault), 0);
        const long long mark = Sim().Mark();
        // Runs on a thread of its own, since it blocks until the exchange ends and Stop has to be
        // called meanwhile.
        auto pending = std::async(std::launch::async, [manager] { return Call(manager, kEchoApi, "{}"); });
        ASSERT_TRUE(Sim().WaitEvent(test.stopAfter, mark).has_value());
        const auto started = Clock::now();
        manager->Stop();
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
        // Checked with a bound before get, which would otherwise block for as long as the caller's
        // limit of 60 s.
        ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // The exact code depends on the point at which the exchange ended, so only success is
        // ruled out.
        EXPECT_NE(pending.get().reply.code, 0);
    }
}

TEST_F(RZBTcpManagerNetTest, MemberCentreManagerSpeaksTheSameProtocol) {
    // MakeManager builds the other manager class, so this one is made here. Call accepts both
    // through their common base.
    auto manager = std::make_unique<CKELTOTcpManager>(
        std::vector<SRZBServerEntry>{{L"127.0.0.1", Sim().MemberPort(), 0}}, false, L"ZEP",
        L"com.vornel.qxzep", L"6", L"WINDOWS", L"001A2B3C4D5EUUID", L"Windows 10");
    manager->SetTimings(FastTimings());
    manager->Start();
    const SCall call = Call(manager.get(), kEchoApi, R"({"member":1})");
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.reply.code, 0);
    EXPECT_EQ(Utf8(call.reply.data), R"({"member":1})");
    EXPECT_EQ(Utf8(manager->GetName()), "KELTOTcpManager");
}

// ---- Settings -----------------------------------------------------------------

TEST(RZBTcpSettingsNetTest, FrameMagicAndReplyBoundComeFromTheSettings) {
    // Manager and simulator read the same settings: with different magics neither would accept the
    // other's frames. The folder is therefore made first, and a separate simulator is started with
    // its file.
    NetProgramFolder folder({{"RZBTCP/MAGIC", "11223344"}, {"RZBTCP/MAX_REPLY_LENGTH", "64"}});
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--settings", folder.SettingsPath()})) << sim.Error();
    CRZBTcpManager manager({{L"127.0.0.1", sim.InfoPort(), 0}}, false, L"ZEP", L"com.vornel.qxzep", L"6",
                           L"WINDOWS", L"001A2B3C4D5E", L"Windows 10");
    manager.SetTimings(FastTimings());
    manager.Start();
    const long long mark = sim.Mark();

    SRZBTCPRequest request;
    request.api = kEchoApi;
    request.ver = 1;
    // These 11 bytes encrypt to 16, so the echo stays below the bound of 64.
    request.data = L"{\"short\":1}";
    SRZBTCPReply reply;
    ASSERT_TRUE(CRZBSocketManager::SendAndWait(&manager, request, reply));
    EXPECT_EQ(reply.code, 0);
    const auto frame = sim.WaitEvent(R"({"type":"frame","api":9001})", mark);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(std::string(frame->at("header_hex").as_string()).substr(0, 8), "11223344");

    // An echo of 100 bytes encrypts to 112: above the bound of 64.
    request.data = CString(std::wstring(100, L'x').c_str());
    ASSERT_TRUE(CRZBSocketManager::SendAndWait(&manager, request, reply));
    // The bound applies to replies: the request of the same size was sent, and its echo was
    // refused. SendAndWait still returns true, because the exchange ended with a result.
    EXPECT_EQ(reply.code, 3);
    manager.Stop();
}

// ---- Log lines -------------------------------------------------------------------

// The text of every line in the message files of a log folder.
std::wstring ReadMessageLog(const std::string& folder) {
    std::wstring all;
    // The iterator gives the files in no fixed order, so the result is good for finding single
    // lines but not for comparing the order of lines across files.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find("_msg.LOG") == std::string::npos)
            continue;
        // Binary mode keeps the UTF-16 bytes as they are.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The first two bytes are skipped as the byte-order mark, and a file with nothing beyond
        // them adds nothing.
        if (bytes.size() > 2)
            all += platform::FromUtf16LeBytes(bytes.data() + 2, bytes.size() - 2);
    }
    return all;
}

// A child process makes two exchanges with full logging, and the parent then searches the files it
// leaves behind. The first exchange succeeds; the second meets a wrong magic and then a refused
// handshake on reconnecting, which produces the error lines. Exit codes tell where the child
// failed: 2 for the simulator's start, 3 for the first exchange and 4 for a missing close event.
TEST(RZBTcpManagerLogNetTest, ExchangesAreLoggedWithSecretsMasked) {
    // The program log starts once per process: this runs in a fresh one,
    // which finds the folder through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* kVariable = "LUMORA_NET_LOG_TEST_DIR";
    std::unique_ptr<ScratchFolder> owned;
    std::string base;
    // The child runs this test again from the top. It finds the variable set and takes over the
    // parent's folder instead of making another one.
    if (const char* inherited = std::getenv(kVariable)) {
        base = inherited;
    } else {
        owned = std::make_unique<ScratchFolder>();
        base = owned->Path();
        // Set before the child is started, so that it inherits the value.
        setenv(kVariable, base.c_str(), 1);
    }
    // The manager lives in an inner block and is gone before the log is stopped, so its last lines
    // still reach the files.
    EXPECT_EXIT(
        {
            SimProcess sim;
            if (!sim.Start())
                std::exit(2);
            NetProgramFolder folder(std::map<std::string, std::string>{{"NET/CA_FILE", sim.CaFile()}});
            const CString logBase(platform::FromUtf8(base).c_str());
            CSingletonManager::Instance()->InitCentres();
            Log_init(logBase, logBase + L"\\Log");
            CSingletonManager::Instance()->m_spLog->SetMaxLevel(LogDebug);
            {
                CRZBTcpManager manager({{L"127.0.0.1", sim.InfoPort(), 0}}, false, L"ZEP",
                                       L"com.vornel.qxzep", L"6", L"WINDOWS", L"001A2B3C4D5E", L"Windows 10");
                manager.SetTimings(FastTimings());
                manager.Start();
                SRZBTCPRequest request;
                request.api = kEchoApi;
                request.ver = 1;
                request.data = L"{\"uid\":\"A123\",\"upw\":\"hunter2\",\"otp\":\"654321\"}";
                SRZBTCPReply reply;
                if (!CRZBSocketManager::SendAndWait(&manager, request, reply) || reply.code != 0)
                    std::exit(3);
                sim.AddFault(R"({"kind":"wrong_magic","server":"info","api":9001})");
                // The reconnect after the bad reply meets a refused handshake.
                sim.AddFault(R"({"kind":"reply","server":"info","api":1,"flag":3,"text":{"code":0}})");
                const long long mark = sim.Mark();
                CRZBSocketManager::SendAndWait(&manager, request, reply);
                if (!sim.WaitEvent(R"({"type":"close","server":"info"})",
                                   sim.WaitEvent(R"({"type":"reply","api":1})", mark)->at("seq").as_int64()))
                    std::exit(4);
                manager.Stop();
            }
            CSingletonManager::Instance()->m_spLog->Stop();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Read after the child has exited, when its log has been stopped and the files are complete.
    const std::wstring log = ReadMessageLog(base + "/Log");
    // The server echoes the request, so the password passes through the log twice, once sent and
    // once received, and must be masked both times.
    EXPECT_EQ(log.find(L"hunter2"), std::wstring::npos);
    EXPECT_EQ(log.find(L"654321"), std::wstring::npos);
    // The uid stays readable while upw is replaced, so masking goes by field and does not drop the
    // whole text.
    EXPECT_NE(log.find(L"[RZBTcpManager]Send api:9001 ver:1 data:{\"uid\":\"A123\",\"upw\":\"***\""),
              std::wstring::npos);
    EXPECT_NE(log.find(L"[RZBTcpManager]Receive api:9001 ver:1 data:{\"uid\":\"A123\",\"upw\":\"***\""),
              std::wstring::npos);
    EXPECT_NE(log.find(L"[RZBTcpManager]Send api:1 ver:2 data:{\"pid\":\"ZEP\""), std::wstring::npos);
    EXPECT_NE(log.find(L"[RZBTcpManager]Conneect to IP:"), std::wstring::npos);
    EXPECT_NE(log.find(L"= W = [RZBTcpManager]Plain TCP without TLS"), std::wstring::npos);
    // Comes from the second exchange, whose reply had the wrong magic.
    EXPECT_NE(log.find(L"= E = [RZBTcpManager]Send message failed.(api:9001, ver:1, RZBTCP error code:7,"),
              std::wstring::npos);
    EXPECT_NE(log.find(L"= M = [RZBTcpManager]Disconnect."), std::wstring::npos);
    // The code is 0 because the handshake reply itself arrived intact; it was its content that was
    // refused.
    EXPECT_NE(log.find(L"= E = [RZBTcpManager]Get key failed.(RZBTCP error code:0,"), std::wstring::npos);
    // Done only by the process that set the variable, so that a repeated run starts with a new
    // folder.
    if (owned)
        unsetenv(kVariable);
}

}  // namespace
