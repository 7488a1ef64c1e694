// The start-up reachability probes against the simulator's echo servers and
// ports: the record's fields, the masked addresses, and a check that ends
// within its bound and leaves no thread behind.

#include "net/CheckConnect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/SimProcess.h"

namespace {

std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The thread count once it is back at `expected`, or what it still is after
// 2 s: a joined thread stays listed in /proc until the kernel has reaped it,
// a moment after the join returned, and nothing signals that.
std::size_t ThreadCountOnceBackAt(std::size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::size_t count = ThreadCount();
    while (count > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadCount();
    }
    return count;
}

class CheckConnectNetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess();
        ASSERT_TRUE(s_sim->Start());
    }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }
    static SProbeAddress At(const char* port) {
        return SProbeAddress{L"127.0.0.1", static_cast<int>(s_sim->Ready().at(port).as_int64())};
    }
    static SProbeAddress Closed() { return SProbeAddress{L"127.0.0.1", s_sim->ClosedPort()}; }

    static SimProcess* s_sim;
};

SimProcess* CheckConnectNetTest::s_sim = nullptr;

TEST_F(CheckConnectNetTest, ProbesFillTheRecord) {
    SNetworkCheckTargets targets;
    targets.ai = {At("echo_wrong_port"), At("echo_close_port"), At("echo_port")};
    targets.dlv = {At("echo_port"), At("echo_wrong_port")};  // only the last is probed
    targets.quote = {Closed(), At("echo_port")};
    targets.quoteIndex = 1;
    targets.trade = {{}, {SProbeAddress{L"10.20.30.40", 443}, SProbeAddress{L"10.0.0.1", 1}}};
    targets.tradeIndex = 1;
    targets.memberOnline = true;
    targets.member = SProbeAddress{L"10.20.30.40", 8443};
    targets.muro = {L"muro-1", L"muro-2"};
    targets.newsServers = {SProbeAddress{L"news.example", 80}};
    checkconnect::_checkConnect record;
    record.trade = 1;
    record.dlvText = L"old";
    const long long mark = s_sim->Mark();
    RunNetworkCheck(targets, record, 2000);
    EXPECT_EQ(record.ai, 1);   // the third answers
    EXPECT_EQ(record.dlv, 0);  // other text is no answer
    EXPECT_TRUE(record.dlvText.IsEmpty());
    EXPECT_EQ(record.quote, 1);
    EXPECT_EQ(record.quoteAddress,
              L"(***.*.0.1:" + CString(std::to_wstring(targets.quote[1].port).c_str()) + L")");
    EXPECT_EQ(record.trade, 0);
    EXPECT_EQ(record.tradeAddress, L"(**.**.30.40:443)");
    EXPECT_FALSE(record.member.IsEmpty());
    EXPECT_EQ(record.member.Find(L"10.20"), -1) << "the member address is masked";
    EXPECT_EQ(record.muro, L"muro-1");
    EXPECT_EQ(record.news, L"news.example");
    // The echo text went out as it is, without terminator.
    EXPECT_TRUE(s_sim->WaitEvent(R"({"type":"probe","server":"echo","text":"vornelRD2"})", mark).has_value());
}

TEST_F(CheckConnectNetTest, UnreachableServersClearTheFlagsAndEmptyListsLeaveFields) {
    SNetworkCheckTargets targets;
    targets.ai = {Closed(), At("echo_close_port")};
    targets.quote = {Closed()};
    checkconnect::_checkConnect record;
    record.ai = 1;
    record.dlv = 1;
    record.dlvText = L"kept";
    record.member = L"(kept)";
    RunNetworkCheck(targets, record, 2000);
    EXPECT_EQ(record.ai, 0);
    EXPECT_EQ(record.quote, 0);
    EXPECT_EQ(record.dlv, 0);  // cleared by the check
    EXPECT_EQ(record.dlvText, L"kept");
    EXPECT_EQ(record.member, L"(kept)");  // member centre not online (or over REST)
    EXPECT_TRUE(record.tradeAddress.IsEmpty());
}

TEST_F(CheckConnectNetTest, CheckEndsWithinItsBoundAndLeavesNoThreads) {
    SNetworkCheckTargets targets;
    // Many echo servers keep the "ai" probe busy well beyond a 1 ms wait.
    for (int i = 0; i < 400; ++i)
        targets.ai.push_back(At("echo_close_port"));
    checkconnect::_checkConnect record;
    record.ai = 1;
    const std::size_t before = ThreadCount();
    const auto start = std::chrono::steady_clock::now();
    RunNetworkCheck(targets, record, 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_EQ(ThreadCountOnceBackAt(before), before);
    EXPECT_EQ(record.ai, 0);
}

TEST(CheckConnectTest, AddressesAreMaskedUpToTheSecondDot) {
    EXPECT_EQ(MaskProbeAddress(L"10.20.30.40", 443), L"(**.**.30.40:443)");
    EXPECT_EQ(MaskProbeAddress(L"quote.example.com", 80), L"(*****.*******.com:80)");
    EXPECT_EQ(MaskProbeAddress(L"localhost", 8), L"(***********)");
    EXPECT_EQ(MaskProbeAddress(L"a.b", 1), L"(*.***)");
}

}  // namespace
