// The TLS client socket against the simulator's TLS servers: a verified
// connection, and the servers it must refuse.

#include "net/SslSocket.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "net/RZBTcpManager.h"
#include "platform/string/Encoding.h"
#include "support/NetProgramFolder.h"
#include "support/SimProcess.h"

namespace {

// Runs CSslSocket and the manager against one simulator process that the whole suite shares
// through s_sim. Before each test SetUp resets that process and builds a new program folder whose
// NET/CA_FILE setting names the simulator's CA, so its certificates verify by default. A test that
// needs other settings rewrites them before it calls Create, because the socket's set-up already
// depends on them. Faults and event marks are likewise set before Connect, so that they apply to
// the connection under test.
class SslSocketNetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess;
        // ADD_FAILURE records the error but does not stop the suite. The object stays in place, so
        // the IsRunning check in SetUp can stop each test with the same error text.
        if (!s_sim->Start())
            ADD_FAILURE() << s_sim->Error();
    }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(Sim().IsRunning()) << Sim().Error();
        ASSERT_TRUE(Sim().Reset());
        m_folder = std::make_unique<NetProgramFolder>(
            std::map<std::string, std::string>{{"NET/CA_FILE", Sim().CaFile()}});
    }
    void TearDown() override { m_folder.reset(); }

    static SimProcess& Sim() { return *s_sim; }

    std::unique_ptr<NetProgramFolder> m_folder;

private:
    static SimProcess* s_sim;
};

SimProcess* SslSocketNetTest::s_sim = nullptr;

TEST_F(SslSocketNetTest, VerifiedConnectionByAddressAndByName) {
    // The host passed to Connect is also the name the certificate is checked against, so the
    // simulator's certificate has to be valid for the address and for the name.
    for (const wchar_t* host : {L"127.0.0.1", L"localhost"}) {
        SCOPED_TRACE(platform::ToUtf8(host));
        CSslSocket socket;
        ASSERT_TRUE(socket.Create());
        EXPECT_TRUE(socket.Connect(host, Sim().InfoTlsPort()))
            << socket.GetSocketLastError() << " " << socket.GetTlsErrorText();
        EXPECT_TRUE(socket.IsSecure());
        socket.Close();
    }
}

TEST_F(SslSocketNetTest, RefusesServersThatFailTheChecks) {
    struct SCase {
        const char* fault;
        int error;
    };
    // The first two cases are certificates the client itself rejects, for the name and for the
    // root. In the last two the server asks for a client certificate, and the connection must be
    // refused with the same error whether the certificate is only requested or required.
    const SCase cases[] = {
        {"wrong_host_cert", CERT_E_CN_NO_MATCH},
        {"untrusted_cert", CERT_E_UNTRUSTEDROOT},
        {"client_cert_request", SEC_I_INCOMPLETE_CREDENTIALS},
        {"client_cert_require", SEC_I_INCOMPLETE_CREDENTIALS},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(Sim().Reset());
        // A negative return fails the test here, before a missing fault could look like a wrongly
        // accepted server. With "connections":1 the fault is spent on the single Connect below.
        ASSERT_GE(
            Sim().AddFault(std::string(R"({"server":"info","connections":1,"kind":")") + c.fault + "\"}"), 0);
        CSslSocket socket;
        ASSERT_TRUE(socket.Create());
        EXPECT_FALSE(socket.Connect(L"127.0.0.1", Sim().InfoTlsPort()));
        EXPECT_EQ(socket.GetSocketLastError(), c.error) << socket.GetTlsErrorText();
        EXPECT_FALSE(socket.IsSecure());
        // A refused connection must not carry data, so Send reports 0 for the one byte offered.
        const char data[] = "x";
        EXPECT_EQ(socket.Send(data, 1), 0);
    }
}

TEST_F(SslSocketNetTest, WithoutTheCaFileTheSimulatorsChainIsUntrusted) {
    // The settings from SetUp are replaced by none at all, so nothing vouches for the simulator's
    // root. The ordinary certificate then ends in the same error as the untrusted_cert fault.
    m_folder->WriteSettings({});
    CSslSocket socket;
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect(L"127.0.0.1", Sim().InfoTlsPort()));
    EXPECT_EQ(socket.GetSocketLastError(), CERT_E_UNTRUSTEDROOT);
}

TEST_F(SslSocketNetTest, RevocationIsCheckedOverTheChainWhenTheCrlFileIsSet) {
    struct SCase {
        const char* name;
        bool revoked;
        bool withCrl;
        bool ok;
        int error;
    };
    // The first case shows that revocation goes unnoticed until a CRL file is set. The third makes
    // sure that setting one does not turn away a good certificate, which the second case alone
    // would not reveal.
    const SCase cases[] = {
        {"revoked, no CRL file", true, false, true, 0},
        {"revoked, CRL file", true, true, false, CRYPT_E_REVOKED},
        {"good, CRL file", false, true, true, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Sim().Reset());
        if (c.revoked) {
            ASSERT_GE(Sim().AddFault(R"({"server":"info","connections":1,"kind":"revoked_cert"})"), 0);
        }
        // The CA file is listed again because these settings replace the ones from SetUp. Without
        // a list the CRL_FILE key is still written but holds no path, and the first case expects
        // that to count as unset.
        m_folder->WriteSettings(
            {{"NET/CA_FILE", Sim().CaFile()}, {"NET/CRL_FILE", c.withCrl ? Sim().CrlFile() : std::string()}});
        CSslSocket socket;
        ASSERT_TRUE(socket.Create());
        EXPECT_EQ(socket.Connect(L"127.0.0.1", Sim().InfoTlsPort()) != FALSE, c.ok)
            << socket.GetSocketLastError() << " " << socket.GetTlsErrorText();
        if (!c.ok) {
            EXPECT_EQ(socket.GetSocketLastError(), c.error) << socket.GetTlsErrorText();
        }
        socket.Close();
    }
}

TEST_F(SslSocketNetTest, AStapledStatusIsCheckedWhenTheServerSendsOne) {
    struct SCase {
        const char* name;
        int port;
        bool ok;
    };
    // The first two names also serve as the server name in the event filter below, so they cannot
    // be reworded freely. The last case uses the ordinary port and requires that a server which
    // staples nothing is still accepted.
    const SCase cases[] = {
        {"ocsp_good", Sim().OcspGoodPort(), true},
        {"ocsp_revoked", Sim().OcspRevokedPort(), false},
        {"nothing stapled", Sim().InfoTlsPort(), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark is taken before the connection, so that the search below covers this case's
        // events and not those of an earlier one.
        const long long mark = Sim().Mark();
        CSslSocket socket;
        ASSERT_TRUE(socket.Create());
        EXPECT_EQ(socket.Connect(L"127.0.0.1", c.port) != FALSE, c.ok)
            << socket.GetSocketLastError() << " " << socket.GetTlsErrorText();
        if (!c.ok) {
            EXPECT_EQ(socket.GetSocketLastError(), CRYPT_E_REVOKED) << socket.GetTlsErrorText();
        }
        // An accepted connection proves little for ocsp_good, since the last case is accepted
        // without any status. The event shows that a status really was sent.
        if (c.port != Sim().InfoTlsPort()) {
            // The status was asked for and stapled.
            EXPECT_TRUE(Sim()
                            .WaitEvent(std::string(R"({"type":"stapled","server":")") + c.name + "\"}", mark)
                            .has_value());
        }
        socket.Close();
    }
}

TEST_F(SslSocketNetTest, ACrlFileThatCannotBeReadRefusesEveryConnection) {
    // A chain no list covers fails as unchecked; a missing file fails the set-up.
    ScratchFolder other;
    // This file exists but holds no list, while missing.pem further down is never written. Both
    // must already fail in Create, so no connection is attempted with revocation checking silently
    // left out.
    other.WriteFile("crl.pem", "not a list\n");
    m_folder->WriteSettings({{"NET/CA_FILE", Sim().CaFile()}, {"NET/CRL_FILE", other.Native("crl.pem")}});
    CSslSocket socket;
    EXPECT_FALSE(socket.Create());
    m_folder->WriteSettings({{"NET/CA_FILE", Sim().CaFile()}, {"NET/CRL_FILE", other.Native("missing.pem")}});
    CSslSocket second;
    EXPECT_FALSE(second.Create());
}

TEST_F(SslSocketNetTest, ReceiveHandsOutARecordInPiecesOfTheAskedSize) {
    CSslSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(L"127.0.0.1", Sim().HttpsPort()));
    const std::string body(100, 'b');
    // Content-Length matches the 100 characters of body. "Connection: close" makes the server end
    // the connection after its reply, which is what lets the loop below see a 0 from Receive and
    // stop.
    const std::string request =
        "POST /sim/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: text/plain\r\nContent-Length: 100\r\n\r\n" +
        body;
    ASSERT_EQ(socket.Send(request.data(), static_cast<int>(request.size())),
              static_cast<int>(request.size()));
    std::string response;
    for (;;) {
        // A TLS record can only be decrypted as a whole, and the reply is far longer than 10
        // bytes. The socket therefore has to keep what did not fit and hand it out on the next
        // calls without losing or repeating a byte.
        char piece[10];
        const int n = socket.Receive(piece, sizeof(piece));
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 10);
        if (n == 0)
            break;
        response.append(piece, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(response.substr(0, 15), "HTTP/1.1 200 OK");
    ASSERT_GE(response.size(), body.size());
    // The length of the headers is not known, so the echo is compared as the last 100 characters.
    // The size check before it keeps the unsigned subtraction from wrapping on a short reply.
    EXPECT_EQ(response.substr(response.size() - body.size()), body);
}

TEST_F(SslSocketNetTest, ManagerTalksOverTlsAndSkipsAServerThatFailsTheChecks) {
    // Both server entries below lead to the same port, and the fault lasts for one connection. The
    // first entry therefore meets the wrong certificate and the second a good one; only their last
    // numbers, 1 and 2, tell them apart.
    ASSERT_GE(Sim().AddFault(R"({"server":"info","connections":1,"kind":"wrong_host_cert"})"), 0);
    const long long mark = Sim().Mark();
    CRZBTcpManager manager({{L"127.0.0.1", Sim().InfoTlsPort(), 1}, {L"127.0.0.1", Sim().InfoTlsPort(), 2}},
                           true, L"ZEP", L"com.vornel.qxzep", L"6", L"WINDOWS", L"001A2B3C4D5E",
                           L"Windows 10");
    SRZBManagerTimings timings;
    // The long interval keeps heartbeats out of the run, and the short pauses make the move to the
    // second server quick.
    timings.heartbeatInterval = 3600000;
    timings.nextServerPause = 10;
    timings.passPauseStep = 10;
    manager.SetTimings(timings);
    manager.Start();

    SRZBTCPRequest request;
    request.api = 9001;
    request.ver = 1;
    request.data = L"{\"secure\":true}";
    SRZBTCPReply reply;
    // Code 1 is taken as a reason to ask again, since the manager may still be changing servers.
    // Any other code ends the loop, and after at most 20 tries the code must be 0.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(CRZBSocketManager::SendAndWait(&manager, request, reply));
        if (reply.code != 1)
            break;
    }
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(platform::ToUtf8(reply.data.View()), "{\"secure\":true}");
    CString host;
    int port = 0;
    int secondPort = 0;
    manager.GetCurrentServer(host, port, secondPort);
    EXPECT_EQ(secondPort, 2);
    // Exactly one failure means that the first entry was tried once and the second passed its
    // handshake at the first attempt.
    EXPECT_EQ(Sim().Events(R"({"type":"tls_failed","server":"info"})", mark).size(), 1u);
    const auto frame = Sim().WaitEvent(R"({"type":"frame","api":9001})", mark);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->at("tls").as_bool());
    manager.Stop();
}

}  // namespace
