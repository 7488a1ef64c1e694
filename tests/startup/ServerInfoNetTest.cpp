// Server information against the operator simulator: telegram 101 over the
// information-server manager and REST v3/getInfo fill the server record; the
// reply cache, the skip path, the SBKIP.ini backup, the retries and the TLS
// choice of both managers for each RZB.ini variant.

#include "startup/ServerInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <boost/json.hpp>

#include "core/crypto/TextCipher.h"
#include "net/KELTOTcpManager.h"
#include "net/MyCurl.h"
#include "net/RZBTcpManager.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "startup/ClientIdentity.h"
#include "startup/ConnectEnvironment.h"
#include "startup/ServerConnections.h"
#include "startup/StageRequest.h"
#include "support/EncodedText.h"
#include "support/JsonFields.h"
#include "support/NestedJson.h"
#include "support/NetProgramFolder.h"
#include "support/SimProcess.h"
#include "support/StartupState.h"

namespace {

using testsupport::Str;
using testsupport::Utf8;

constexpr const char* kHid = "001A2B3C4D5E";
// The member server's handshake carries this UUID without its dashes directly after the HID, as
// one text of 44 characters; the variant test at the end compares it.
constexpr const char* kUuid = "4C4C4544-0037-4A10-8031-B2C04F4E4C32";
// Contains spaces, an ampersand and non-ASCII characters, so a mistake in decoding
// disclaimer_content shows up as a difference in the REST test.
constexpr const char* kDisclaimer =
    "投資一定有風險，請詳閱公開說明書。Invest at your own risk & read the prospectus.";

boost::json::array Addresses(const CArray<RZB::_ip_port>& list) {
    boost::json::array out;
    for (const RZB::_ip_port& entry : list)
        out.push_back(
            {{"ip", Utf8(entry.ip)}, {"port", entry.port}, {"sl", entry.sl}, {"extra", entry.extra}});
    return out;
}

// Some address lists of the record are vectors and others are CArrays. Copying into a CArray lets
// the overload above do the conversion, so both kinds give the same JSON.
boost::json::array Addresses(const std::vector<RZB::_ip_port>& list) {
    CArray<RZB::_ip_port> copy;
    for (const RZB::_ip_port& entry : list)
        copy.Add(entry);
    return Addresses(copy);
}

template <class List>
boost::json::array Texts(const List& list) {
    boost::json::array out;
    for (const CString& text : list)
        out.push_back(boost::json::string(Utf8(text)));
    return out;
}

// The server record as JSON, for assertions that read like the reply.
boost::json::object DumpRecord(const RZB::_RZB& record) {
    // Announcements are reduced to their number, so a comparison on "ann" says nothing about their
    // contents. The other lists keep their order, which the assertions depend on.
    boost::json::object dump;
    dump["ver"] = Utf8(record.ver);
    dump["url"] = Utf8(record.url);
    dump["enforce"] = record.enforce;
    dump["disclaimer_title"] = Utf8(record.disclaimer_title);
    dump["disclaimer_content"] = Utf8(record.disclaimer_content);
    dump["ann"] = record.ann.GetSize();
    boost::json::array trade;
    for (const RZB::_trade_server& group : record.trade)
        trade.push_back({{"name", Utf8(group.name)}, {"ip", Addresses(group.ip)}});
    dump["trade"] = trade;
    boost::json::array quote;
    for (const RZB::_quote_server& server : record.quote)
        quote.push_back({{"ip", Utf8(server.ip)}, {"port", server.port}});
    dump["quote"] = quote;
    dump["tf"] = Texts(record.tf);
    dump["wnz"] = Addresses(record.wnz);
    dump["cdn"] = Texts(record.cdn);
    dump["news"] = Texts(record.news);
    dump["ai"] = Addresses(record.ai);
    dump["kelto"] = Addresses(record.kelto);
    dump["dlv"] = Addresses(record.dlv);
    dump["muro"] = Texts(record.muro);
    dump["ex"] = Texts(record.ex);
    dump["news_servers"] = Addresses(record.news_servers);
    dump["tf_index"] = record.tf_index;
    dump["server_location"] = Utf8(record.server_location);
    dump["pid"] = Utf8(record.pid);
    dump["hid"] = Utf8(record.hid);
    return dump;
}

// Builds the same four members as Addresses() does. A missing or additional member would make the
// two objects unequal, while the order of the members has no effect on the comparison.
boost::json::value Address(int port, int sl, int extra = 0) {
    return {{"ip", "127.0.0.1"}, {"port", port}, {"sl", sl}, {"extra", extra}};
}

// One simulator process serves the whole suite, because starting it is separate from resetting it.
// Each test gets a reset simulator, its own program folder and its own startup state, so a cache
// or backup file written by one test is not there for the next.
class ServerInfoNetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess;
        // A failed start is only recorded here. The assertion on IsRunning() in SetUp then keeps
        // each test body from running against a simulator that is not there.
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
        // The order matters: Settings() asks the running simulator for its ports and CA file, and
        // InitClientIdentity() comes last because the HID and UUID are among the settings written
        // here.
        m_folder = std::make_unique<NetProgramFolder>(Settings({}));
        m_folder->Folder().MakeFolder("USER/SET");
        m_state = std::make_unique<StartupState>();
        InitClientIdentity();
    }
    void TearDown() override {
        // Released in the reverse order of SetUp, so the program folder is still there while the
        // startup state is taken down.
        m_state.reset();
        m_folder.reset();
    }

    static SimProcess& Sim() { return *s_sim; }
    static RZB::_RZB& Record() { return StartupState::Record(); }

    std::map<std::string, std::string> Settings(std::map<std::string, std::string> extra) const {
        // Plain assignment makes the CA file and the identity the same for all tests, whatever the
        // caller passed. The two server keys below use emplace, which keeps a value the caller
        // already gave: {"SERVER/INFO_SERVERS", "none"} stays "none" and is not replaced by the
        // closed port.
        extra["NET/CA_FILE"] = Sim().CaFile();
        extra["IDENTITY/HID"] = kHid;
        extra["IDENTITY/PRODUCT_UUID"] = kUuid;
        // Built-in servers that refuse every connection, so only what a test
        // sets up is reached.
        extra.emplace("SERVER/INFO_SERVERS", "127.0.0.1:" + std::to_string(Sim().ClosedPort()));
        extra.emplace("SERVER/REST_BASES", "https://127.0.0.1:" + std::to_string(Sim().ClosedPort()));
        return extra;
    }
    // The section header is added here, so callers pass only key lines, each with its own line
    // end.
    void WriteOverrides(const std::string& lines) {
        m_folder->Folder().WriteFile("SYS/SET/RZB.ini", "[SYS]\r\n" + lines);
    }
    void RemoveOverrides() { std::remove(m_folder->Folder().Native("SYS/SET/RZB.ini").c_str()); }
    static std::string Local(int port) { return "127.0.0.1:" + std::to_string(port); }

    void SwitchServerInfo(const std::string& json) {
        // substr(1) drops the opening brace, so {"code":"80001"} is sent as
        // {"cmd":"server_info","code":"80001"}. The argument therefore must start with the brace
        // and hold at least one member; an empty object would leave a comma before the closing
        // brace.
        const auto reply = Sim().Command(R"({"cmd":"server_info",)" + json.substr(1));
        ASSERT_TRUE(reply.at("ok").as_bool()) << boost::json::serialize(reply);
    }

    // Creates the information-server manager over the settings in force and
    // runs the telegram stage once.
    int RunTelegramStage(CString& code, CString& error) {
        // An ASSERT would not compile here, since it returns without a value and this function
        // returns int. A manager that could not be created is recorded as a failure and the stage
        // still runs.
        EXPECT_TRUE(CreateInfoServerManager());
        return TCPRZBGetServerInfo(code, error);
    }

    // Returns the value as it stands in the file, so callers decipher the numbered keys
    // themselves. A missing key gives an empty text, and a value that does not fit the 8192
    // characters is cut.
    CString ReadBackup(const wchar_t* key) {
        CString value;
        GetPrivateProfileStringW(L"RZB", key, L"", value.GetBuffer(8192), 8192, GetServerBackupPath());
        value.ReleaseBuffer();
        return value;
    }

    // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite. It is static
    // because those two functions run without a test object.
    static SimProcess* s_sim;
    std::unique_ptr<NetProgramFolder> m_folder;
    std::unique_ptr<StartupState> m_state;
};

SimProcess* ServerInfoNetTest::s_sim = nullptr;

TEST_F(ServerInfoNetTest, TelegramFillsTheRecordCachesTheReplyAndSavesTheBackup) {
    // The built-in information server in the settings is a closed port, so this line is what leads
    // the manager to the simulator.
    WriteOverrides("WNZOfficial=" + Local(Sim().InfoTlsPort()) + "\r\n");
    // Taken before the stage runs, so that the waits below match only events this test caused and
    // not earlier traffic of the shared process.
    const long long mark = Sim().Mark();
    CString code;
    CString error;
    ASSERT_EQ(RunTelegramStage(code, error), StageCall_Done) << Utf8(error) << " " << Utf8(code);

    const boost::json::object dump = DumpRecord(Record());
    const std::string rest = Sim().RestBase();
    EXPECT_EQ(dump.at("ver"), "6.2.0.1");
    EXPECT_EQ(dump.at("enforce"), false);
    EXPECT_EQ(dump.at("wnz"), boost::json::array({Address(Sim().InfoTlsPort(), 3)}));
    // A "kelto" text of the telegram has no location of its own and takes the one of the first
    // "wnz" entry, here 3. The REST parser leaves it at 0, which is why the same address is
    // expected with 0 in the REST test.
    EXPECT_EQ(dump.at("kelto"), boost::json::array({Address(Sim().MemberTlsPort(), 3)}));
    EXPECT_EQ(dump.at("quote"), boost::json::array({{{"ip", "127.0.0.1"}, {"port", Sim().InfoPort()}}}));
    // Both addresses belong to one group, and their order and "extra" values, 2 and 1, are part of
    // the comparison. The REST reply gives the same group an address with "extra" 0.
    EXPECT_EQ(
        dump.at("trade"),
        boost::json::array({{{"name", "主機一"},
                             {"ip", {Address(Sim().InfoPort(), 0, 2), Address(Sim().MemberPort(), 0, 1)}}}}));
    EXPECT_EQ(dump.at("tf"), boost::json::array({boost::json::string(rest)}));  // bare after the backup
    EXPECT_EQ(dump.at("tf_index"), 0);
    EXPECT_EQ(dump.at("cdn"), boost::json::array({boost::json::string(Sim().FilesBase())}));
    // The text of a "news" entry has no port, and the record marks that with -1 instead of 0.
    EXPECT_EQ(dump.at("news_servers"),
              boost::json::array({{{"ip", "127.0.0.1"}, {"port", -1}, {"sl", 3}, {"extra", 0}}}));
    EXPECT_EQ(dump.at("news").as_array().size(), 1u);  // the built-in news site
    EXPECT_EQ(dump.at("disclaimer_content"), "");      // the telegram carries none
    EXPECT_EQ(CSingletonManager::GetInstance<CConnectEnvironment>()->GetKind(),
              CConnectEnvironment::Kind_Production);

    // The request: api 101, version 5, the members in order, over TLS.
    const auto frame = Sim().WaitEvent(R"({"type":"frame","server":"info","api":101})", mark);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->at("ver"), 5);
    EXPECT_EQ(frame->at("tls"), true);
    const std::string text = Str(*frame, "text");
    // rfind with position 0 returns 0 only if the text begins with the prefix. The comparison is
    // made on the raw text because parsing would hide nothing but the spacing and make the member
    // order harder to pin; it ends where the platform_os value starts, so that value is left open
    // here.
    EXPECT_EQ(text.rfind(R"({"pid":"ZEP","app_key":"com.vornel.qxzep","app_ver":"6","platform":"WINDOWS",)"
                         R"("device":"PC","hid":"001A2B3C4D5E","platform_os":")",
                         0),
              0u)
        << text;
    const boost::json::object body = boost::json::parse(text).as_object();
    EXPECT_EQ(Str(body, "conn_type"), "WIFI");
    EXPECT_EQ(Str(body, "t").size(), 17u);

    // The cache holds the reply, enciphered.
    const auto reply = Sim().WaitEvent(R"({"type":"reply","server":"info","api":101})", mark);
    ASSERT_TRUE(reply.has_value());
    const std::string cacheFile = m_folder->Folder().ReadFile("USER/SET/101.ini");
    // The plain reply has a "wnz" member, so finding that word in the raw file would mean that the
    // cache was written unenciphered. Loading it through LoadStageCache must give back the exact
    // text the simulator sent.
    EXPECT_EQ(cacheFile.find("wnz"), std::string::npos);
    EXPECT_EQ(Utf8(LoadStageCache(L"101.ini")), Str(*reply, "text"));

    // The backup holds base;location and host:port;location, enciphered.
    EXPECT_EQ(Utf8(DecryptText(ReadBackup(L"tf1"))), rest + ";3");
    EXPECT_EQ(Utf8(DecryptText(ReadBackup(L"wnz1"))), Local(Sim().InfoTlsPort()) + ";3");
    // The enciphered list is under the key with the digit; the key without it has no value after a
    // save.
    EXPECT_EQ(Utf8(ReadBackup(L"wnz")), "");
}

TEST_F(ServerInfoNetTest, SkipCodeFallsBackToTheCachedReply) {
    WriteOverrides("WNZOfficial=" + Local(Sim().InfoTlsPort()) + "\r\n");
    CString code;
    CString error;
    // Without a cache, a skip code fails the stage.
    SwitchServerInfo(R"({"code":"80001"})");
    ASSERT_EQ(RunTelegramStage(code, error), StageCall_Failed);
    EXPECT_EQ(code, L"80001");

    SwitchServerInfo(R"({"code":"00000"})");
    // Calls the stage directly and not through RunTelegramStage, so the manager created for the
    // first call stays in use for the rest of the test.
    ASSERT_EQ(TCPRZBGetServerInfo(code, error), StageCall_Done);
    // The lists are emptied so that the address found after the next call can only come from the
    // cached reply; otherwise the values of this successful call would satisfy the check.
    Record().wnz.RemoveAll();
    Record().kelto.RemoveAll();

    SwitchServerInfo(R"({"code":"80001"})");
    EXPECT_EQ(TCPRZBGetServerInfo(code, error), StageCall_Done);
    EXPECT_EQ(DumpRecord(Record()).at("kelto"), boost::json::array({Address(Sim().MemberTlsPort(), 3)}));

    // The cache is still present, as the call before has just used it. The failure therefore shows
    // that 80002 does not lead to the cache, unlike 80001.
    SwitchServerInfo(R"({"code":"80002"})");
    EXPECT_EQ(TCPRZBGetServerInfo(code, error), StageCall_Failed);
    EXPECT_EQ(code, L"80002");
}

TEST_F(ServerInfoNetTest, DeeplyNestedReplyFailsAsUnreadable) {
    WriteOverrides("WNZOfficial=" + Local(Sim().InfoTlsPort()) + "\r\n");
    ASSERT_TRUE(CreateInfoServerManager());
    CString code;
    CString error;
    // A reader that recursed 150000 levels without a limit would exhaust its stack. The stage has
    // to end with Failed, not with Retry, and must leave the record empty.
    ASSERT_GT(Sim().AddFault(R"({"kind":"reply","server":"info","api":101,"nest":150000})"), 0);
    EXPECT_EQ(TCPRZBGetServerInfo(code, error), StageCall_Failed);
    EXPECT_TRUE(Record().kelto.IsEmpty());
}

TEST_F(ServerInfoNetTest, LostReplyIsRetried) {
    WriteOverrides("WNZOfficial=" + Local(Sim().InfoTlsPort()) + "\r\n");
    ASSERT_TRUE(CreateInfoServerManager());
    CString code;
    CString error;
    // "times":1 makes the simulator drop the connection for one request only, so the first call
    // loses its reply and a later one can succeed.
    ASSERT_GT(Sim().AddFault(R"({"kind":"close","server":"info","api":101,"times":1})"), 0);
    EXPECT_EQ(TCPRZBGetServerInfo(code, error), StageCall_Retry);
    EXPECT_FALSE(error.IsEmpty());
    // The stage must hand out the cause of the lost exchange. "0" is the code of a successful
    // exchange, so finding it here would mean the error was filled from the wrong result.
    EXPECT_NE(error, L"0");
    // The manager reconnects; the retry rule gets the reply on a later call.
    int calls = 0;
    EXPECT_TRUE(RunStageWithRetry([&] {
        ++calls;
        return TCPRZBGetServerInfo(code, error);
    }));
    // How many calls the reconnect takes depends on timing, so only the upper bound is checked.
    // RunStageWithRetry returning true already shows that one of them ended with Done.
    EXPECT_LE(calls, g_nStageRetryCount);
    EXPECT_FALSE(Record().kelto.IsEmpty());
}

TEST_F(ServerInfoNetTest, ManagerThatGaveUpSkipsToTheCacheOrRetriesWithinTheBudget) {
    WriteOverrides("WNZOfficial=" + Local(Sim().InfoTlsPort()) + "\r\n");
    CString code;
    CString error;
    // This success is needed for what follows: it writes 101.ini, which the later call with no
    // server falls back to. It also writes SBKIP.ini, which has to go again.
    ASSERT_EQ(RunTelegramStage(code, error), StageCall_Done) << Utf8(error);

    // A new start with no server at all: the manager answers "no retry" (10).
    StartupState::Clear();
    RemoveOverrides();
    // The backup holds the simulator's address from the successful run. If it stayed, the manager
    // would still find a server and the case of giving up would not occur.
    std::remove(m_folder->Folder().Native("SYS/SET/SBKIP.ini").c_str());
    m_folder->WriteSettings(Settings({{"SERVER/INFO_SERVERS", "none"}}));
    ASSERT_TRUE(CreateInfoServerManager());
    // No server can be reached and StartupState was cleared, so Done and the "kelto" address below
    // come from 101.ini alone.
    EXPECT_EQ(TCPRZBGetServerInfo(code, error), StageCall_Done);
    EXPECT_EQ(DumpRecord(Record()).at("kelto"), boost::json::array({Address(Sim().MemberTlsPort(), 3)}));

    // Without the cache the stage asks for retries, and they stop at the budget.
    std::remove(m_folder->Folder().Native("USER/SET/101.ini").c_str());
    EXPECT_EQ(TCPRZBGetServerInfo(code, error), StageCall_Retry);
    EXPECT_EQ(error, L"10");
    // A small budget makes the count exact. Each attempt ends with Retry, so the three calls show
    // that the budget counts the first call as well and not just the repeats after it.
    g_nStageRetryCount = 3;
    int calls = 0;
    EXPECT_FALSE(RunStageWithRetry([&] {
        ++calls;
        return TCPRZBGetServerInfo(code, error);
    }));
    EXPECT_EQ(calls, 3);
}

TEST_F(ServerInfoNetTest, BackupIsUsedWhenTheBuiltInServersFailAndRewrittenAfterSuccess) {
    // A backup from an earlier run: a server that refuses, then the simulator.
    WritePrivateProfileStringW(L"RZB", L"wnz1",
                               EncryptText(CString(platform::FromUtf8(Local(Sim().ClosedPort()) + ";3," +
                                                                      Local(Sim().InfoTlsPort()) + ";3")
                                                       .c_str())),
                               GetServerBackupPath());
    const long long mark = Sim().Mark();
    CString code;
    CString error;
    // There is no RZB.ini in this test and the built-in server is a closed port, so the second
    // address of the backup is the only one that can answer.
    ASSERT_TRUE(CreateInfoServerManager());
    // The first server refuses; the manager walks on to the simulator.
    int calls = 0;
    EXPECT_TRUE(RunStageWithRetry([&] {
        ++calls;
        return TCPRZBGetServerInfo(code, error);
    }));
    EXPECT_TRUE(Sim().WaitEvent(R"({"type":"connect","server":"info","tls":true})", mark).has_value());
    // The backup now holds the "wnz" list of the reply. The refusing address, which stood first
    // before the stage ran, is gone from it.
    EXPECT_EQ(Utf8(DecryptText(ReadBackup(L"wnz1"))), Local(Sim().InfoTlsPort()) + ";3");
}

TEST_F(ServerInfoNetTest, RestModeFillsTheRecord) {
    StartupState::SetRest(true);
    // In REST mode the RZB key supplies the base address, in place of the WNZ keys that the
    // telegram tests use.
    WriteOverrides("RZB=" + Sim().RestBase() + "\r\n");
    const long long mark = Sim().Mark();
    CString code;
    ASSERT_TRUE(HttpGetInfo(code)) << Utf8(code);
    const boost::json::object dump = DumpRecord(Record());
    EXPECT_EQ(dump.at("disclaimer_content"), kDisclaimer);
    EXPECT_EQ(dump.at("disclaimer_title"), "風險預告書");
    EXPECT_EQ(dump.at("ann"), 1);
    EXPECT_EQ(dump.at("kelto"), boost::json::array({Address(Sim().MemberTlsPort(), 0)}));
    EXPECT_EQ(dump.at("wnz"), boost::json::array({Address(Sim().InfoTlsPort(), 3)}));
    EXPECT_EQ(dump.at("trade"),
              boost::json::array({{{"name", "主機一"}, {"ip", {Address(Sim().InfoPort(), 0)}}}}));
    EXPECT_EQ(
        dump.at("tf"),
        boost::json::array({boost::json::string(Sim().RestBase()),
                            boost::json::string("https://localhost:" + std::to_string(Sim().HttpsPort()))}));
    // The index points to the base with the server location 3. That is the first one, as the
    // backup text at the end of this test shows: ";3" for the first base and ";1" for the second.
    EXPECT_EQ(dump.at("tf_index"), 0);
    EXPECT_EQ(dump.at("pid"), "ZEP");
    EXPECT_EQ(CSingletonManager::GetInstance<CConnectEnvironment>()->GetKind(),
              CConnectEnvironment::Kind_Production);

    const auto request = Sim().WaitEvent(R"({"type":"http","path":"/v3/getInfo"})", mark);
    ASSERT_TRUE(request.has_value());
    // The whole body is compared, so an added member fails the test too. It differs from the
    // telegram: conn_type is "NET" where the telegram says "WIFI", and there is no "t" member.
    EXPECT_EQ(Str(*request, "body"),
              R"({"pid":"ZEP","app_key":"com.vornel.qxzep","app_ver":"6","platform":"WINDOWS","device":"PC",)"
              R"("hid":"001A2B3C4D5E","platform_os":"25","conn_type":"NET"})");
    EXPECT_EQ(Utf8(DecryptText(ReadBackup(L"tf1"))),
              Sim().RestBase() + ";3,https://localhost:" + std::to_string(Sim().HttpsPort()) + ";1");
}

TEST_F(ServerInfoNetTest, RestRequestGoesOnASessionOfItsOwn) {
    StartupState::SetRest(true);
    WriteOverrides("RZB=" + Sim().RestBase() + "\r\n");
    // The shared session of the later stages holds a cookie of the server.
    g_pSharedCurl = new CMyCurl;
    Sim().Command(R"({"cmd":"route","path":"/v1/login","json":{"code":"00000"},)"
                  R"("headers":{"Set-Cookie":"sid=abc123; Path=/"}})");
    CStringA response;
    CString error;
    // This exchange is what puts the cookie into the shared session. It has to succeed, because
    // without a stored cookie its absence from the later request would prove nothing.
    ASSERT_EQ(CMyCurl::RequestJSON(0, CString(platform::FromUtf8(Sim().RestBase() + "/v1/login").c_str()),
                                   L"{}", 0, 0, response, error),
              0)
        << Utf8(error);
    const long long mark = Sim().Mark();
    CString code;
    // The result is kept and asserted only after the shared session is deleted. A failing ASSERT
    // leaves the test at once and would leave the global pointer set for the tests that follow.
    const bool ok = HttpGetInfo(code);
    delete g_pSharedCurl;
    g_pSharedCurl = nullptr;
    ASSERT_TRUE(ok) << Utf8(code);
    const auto request = Sim().WaitEvent(R"({"type":"http","path":"/v3/getInfo"})", mark);
    ASSERT_TRUE(request.has_value());
    // if_contains returns a null pointer when the member is absent, so the check passes only if
    // the request had no cookie header at all.
    EXPECT_EQ(request->at("headers").as_object().if_contains("cookie"), nullptr)
        << "the request went on the shared session";
}

TEST_F(ServerInfoNetTest, RestTriesEachBackupBaseOnce) {
    StartupState::SetRest(true);
    const std::string refused = "https://127.0.0.1:" + std::to_string(Sim().ClosedPort());
    // Stores the list enciphered under tf1. Writing a profile key replaces its value, so each call
    // sets the complete list of bases for the next request, in the form base;location with commas
    // between entries.
    auto writeBackup = [&](const std::string& tf) {
        WritePrivateProfileStringW(L"RZB", L"tf1", EncryptText(CString(platform::FromUtf8(tf).c_str())),
                                   GetServerBackupPath());
    };
    CString code;
    // A refusing base, then the simulator: the second one answers.
    writeBackup(refused + ";3," + Sim().RestBase() + ";1");
    EXPECT_TRUE(HttpGetInfo(code));
    // The index is back at 0 after a success on the second base and also after the failures below,
    // so the next request starts again with the first base.
    EXPECT_EQ(g_nRestTryIndex, 0);

    // The server refuses the request on every base: each is tried once.
    long long mark = Sim().Mark();
    SwitchServerInfo(R"({"code":"99001"})");
    // The same server is listed twice, so its event log counts the attempts: two entries must give
    // exactly two requests. One request would mean the walk stopped at the refusal, more than two
    // that it went round again.
    writeBackup(Sim().RestBase() + ";3," + Sim().RestBase() + ";1");
    EXPECT_FALSE(HttpGetInfo(code));
    EXPECT_EQ(code, L"99001");
    EXPECT_EQ(Sim().Events(R"({"type":"http","path":"/v3/getInfo"})", mark).size(), 2u);
    EXPECT_EQ(g_nRestTryIndex, 0);

    // A plain-HTTP base is never asked.
    SwitchServerInfo(R"({"code":"00000"})");
    mark = Sim().Mark();
    writeBackup("http://127.0.0.1:" + std::to_string(Sim().HttpsPort()) + ";3");
    EXPECT_FALSE(HttpGetInfo(code));
    // The filter names no path, so a request of any kind to the simulator's HTTP server would be
    // found here.
    EXPECT_TRUE(Sim().Events(R"({"type":"http"})", mark).empty());
}

TEST_F(ServerInfoNetTest, ManagersConnectWithTheTlsChoiceOfEachVariant) {
    // The settings of a row are merged with the defaults of Settings(), and the overrides become
    // the lines of RZB.ini. The flag is expected of the information server and of the member
    // server alike.
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        std::string overrides;  // empty: no RZB.ini
        bool tls;
    } cases[] = {
        {"built-in servers", {{"SERVER/INFO_SERVERS", Local(Sim().InfoTlsPort())}}, "", true},
        {"WNZ alone stays on TLS", {}, "WNZ=" + Local(Sim().InfoTlsPort()) + "\r\n", true},
        {"WNZOfficial wins",
         {},
         "WNZ=" + Local(Sim().InfoPort()) + "\r\nWNZOfficial=" + Local(Sim().InfoTlsPort()) + "\r\n",
         true},
        {"development setting",
         {{"SERVER/PLAIN_TCP", "1"}},
         "WNZ=" + Local(Sim().InfoPort()) + "\r\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupState::Clear();
        m_folder->WriteSettings(Settings(c.settings));
        // The round before succeeded and so saved a backup. Its addresses would be offered to this
        // round's manager along with the ones under test.
        std::remove(m_folder->Folder().Native("SYS/SET/SBKIP.ini").c_str());
        if (c.overrides.empty())
            RemoveOverrides();
        else
            WriteOverrides(c.overrides);
        // Repeats the order of SetUp for each row: the state is cleared, the settings are written,
        // then the identity is read from them.
        InitClientIdentity();
        const long long mark = Sim().Mark();
        CString code;
        CString error;
        ASSERT_EQ(RunTelegramStage(code, error), StageCall_Done) << Utf8(error);
        // Done alone is not enough from the second row on, because 101.ini of the earlier round is
        // still there and could supply the reply. The handshake after the mark proves that this
        // round really connected, and shows how.
        const auto connect = Sim().WaitEvent(R"({"type":"handshake","server":"info"})", mark);
        ASSERT_TRUE(connect.has_value());
        EXPECT_EQ(connect->at("tls"), c.tls);

        // Must follow the telegram stage, which puts the address of the member server into the
        // record as "kelto".
        ASSERT_TRUE(CreateMemberServerManager());
        const auto member = Sim().WaitEvent(R"({"type":"handshake","server":"member"})", mark);
        ASSERT_TRUE(member.has_value());
        EXPECT_EQ(member->at("tls"), c.tls);
        EXPECT_EQ(Str(member->at("identity").as_object(), "hid"),
                  "001A2B3C4D5E4C4C454400374A108031B2C04F4E4C32");
        // A round trip on the member centre: the manager is online after it.
        SRZBTCPRequest echo = MakeStageRequest(9001, 1, L"{\"ping\":1}");
        SRZBTCPReply reply;
        ASSERT_TRUE(CRZBSocketManager::SendAndWait(g_pKELTOTcpManager, echo, reply));
        EXPECT_EQ(reply.code, 0);
        // Starts as false, so the true expected below has to come from GetMemberServerAddress. The
        // port then shows that the variant chose the matching listener: the TLS port with TLS, the
        // plain one without.
        bool connected = false;
        SRZBServerEntry address;
        GetMemberServerAddress(connected, address);
        EXPECT_TRUE(connected);
        EXPECT_EQ(address.port, c.tls ? Sim().MemberTlsPort() : Sim().MemberPort());
    }
}

}  // namespace
