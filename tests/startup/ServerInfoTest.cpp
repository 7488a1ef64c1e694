// Server information without a server: both reply parsers and their member
// rules, the overrides of RZB.ini, the SBKIP.ini backup and the information
// server list.

#include "startup/ServerInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include <boost/json.hpp>

#include "core/crypto/TextCipher.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "startup/ConnectEnvironment.h"
#include "startup/ServerConnections.h"
#include "startup/StageRequest.h"
#include "support/NetProgramFolder.h"
#include "support/StartupState.h"

namespace {

// Valid and unusable entries are mixed: "a:1", "bad:", a port of 0, "noport" and a "news" object
// without "ip". Locations occur as text and, in the third "wnz" object, as a number. The expected
// counts below depend on this mix, so changing an entry changes several tests.
constexpr const char* kTelegramReply = R"({"code":"00000","message":"OK","server_location":"3",
 "app":{"ver":"6.2.0.1","vn":"6.2.0","url":"https://cdn.example.tw/setup.exe","enforce":"y","desc":"fixes"},
 "tf":[{"ip":"https://a.example.tw","sl":"1"},{"ip":"https://b.example.tw","sl":"3"}],
 "wnz":[{"ip":"10.0.0.7:443","sl":"1"},{"ip":"a:1","sl":"3"},{"ip":"10.0.0.9:8443","sl":3}],
 "kelto":["10.0.1.1:443","bad:","10.0.1.2:0","10.0.1.3:444"],
 "quote":[{"name":"PIKE","ip":["10.0.2.1:7000","10.0.2.2:7000"]},{"name":"FAST","ip":["10.0.2.3:7000"]}],
 "cdn":["https://cdn.example.tw/"],
 "trade":[{"name":"T1","ip":"10.0.3.1:80","ct":2},{"name":"T2","ip":"10.0.3.2:81"}],
 "ai":["10.0.4.1:90","noport"],"dlv":["10.0.5.1:91"],"muro":["m1"],"ex":["https://ex.example.tw"],
 "news":[{"ip":"10.0.6.1","sl":"3"},{"sl":"1"}]})";

// Differs from the telegram in shape: a "trade" group has a list of addresses and no "ct",
// "disclaimer" and "ann" are present, and the content is form-encoded.
constexpr const char* kRestReply = R"({"code":"00000","message":"OK",
 "app":{"ver":"6.2.0.1","vn":"6.2.0","url":"u","enforce":"N","desc":"d"},
 "disclaimer":{"id":"D1","title":"風險","content":"a%2Bb+c%E9%A2%A8"},
 "ann":[{"type":"1x","occasion":"L","title":"T","url":"U","sd":"20261201","ed":"20261231"},{"title":"only"}],
 "trade":[{"name":"主機","ip":["10.0.3.1:80","10.0.3.2:81"]}],
 "quote":[{"name":"PIKE","ip":["10.0.2.1:7000"]}],
 "server_location":"3",
 "tf":[{"ip":"https://a.example.tw","sl":"1"},{"ip":"https://b.example.tw","sl":"3"}],
 "wnz":[{"ip":"10.0.0.7:443","sl":"3"}],
 "cdn":["https://cdn.example.tw/"],"ai":["10.0.4.1:90"],"dlv":["10.0.5.1:91"],"kelto":["10.0.1.1:443","x"],
 "muro":["m1"],"ex":["e1"]})";

// Removes the named members first and then sets the replacements, so a name in both ends up with
// the new value. For example, {} and {{"code", "80001"}} change only the code. The reply must be a
// valid JSON object, since it is parsed and written out again.
std::string Without(const char* reply, const std::set<std::string>& names,
                    const boost::json::object& replaced = {}) {
    boost::json::object object = boost::json::parse(reply).as_object();
    for (const std::string& name : names)
        object.erase(name);
    for (const auto& member : replaced)
        object[member.key()] = member.value();
    return boost::json::serialize(object);
}

class ServerInfoTest : public ::testing::Test {
protected:
    // The settings have to be on disk before the startup state is created. The two information
    // servers are names that the tests only list and never connect to.
    void SetUp() override {
        m_folder.WriteSettings({{"SERVER/INFO_SERVERS", "info-a.example.tw:443,info-b.example.tw:443"},
                                {"SERVER/NEWS_URL", "https://news.example.tw"}});
        m_state = std::make_unique<StartupState>();
    }
    void TearDown() override { m_state.reset(); }

    void WriteOverrides(const std::string& lines) {
        m_folder.Folder().WriteFile("SYS/SET/RZB.ini", "[SYS]\r\n" + lines);
    }
    static RZB::_RZB& Record() { return StartupState::Record(); }

    NetProgramFolder m_folder;
    std::unique_ptr<StartupState> m_state;
};

TEST_F(ServerInfoTest, TelegramReplyFillsTheRecord) {
    CString code;
    ASSERT_TRUE(ParseServerInfoTelegram(kTelegramReply, code));
    EXPECT_EQ(code, L"00000");
    const RZB::_RZB& record = Record();
    EXPECT_EQ(record.ver, L"6.2.0.1");
    EXPECT_TRUE(record.enforce);
    EXPECT_EQ(record.server_location, L"3");
    ASSERT_EQ(record.tf.GetSize(), 2);
    // After parsing, an entry still has its location behind the semicolon. Only SaveServerBackup
    // reduces it to the bare base.
    EXPECT_EQ(record.tf[1], L"https://b.example.tw;3");
    EXPECT_EQ(record.tf_index, 1);  // the "tf" entry of the server location
    // "a:1" has its ":" before the seventh character and is left out.
    ASSERT_EQ(record.wnz.GetSize(), 2);
    EXPECT_EQ(record.wnz[1].ip, L"10.0.0.9");
    EXPECT_EQ(record.wnz[1].port, 8443);
    EXPECT_EQ(record.wnz[1].sl, 3);
    ASSERT_EQ(record.kelto.GetSize(), 2);
    EXPECT_EQ(record.kelto[1].port, 444);
    EXPECT_EQ(record.kelto[0].sl, 1);  // the first "wnz" entry's location is 1
    ASSERT_EQ(record.quote.GetSize(), 2);
    // The two "trade" objects end in one group that carries the name of the last, T2, and the
    // addresses of both in reply order. T1's "ct" of 2 becomes "extra", and T2, which has none,
    // gets 0.
    ASSERT_EQ(record.trade.GetSize(), 1);
    EXPECT_EQ(record.trade[0].name, L"T2");
    ASSERT_EQ(record.trade[0].ip.GetSize(), 2);
    EXPECT_EQ(record.trade[0].ip[0].extra, 2);
    EXPECT_EQ(record.trade[0].ip[1].extra, 0);
    // Unlike "kelto", this list keeps an unusable text as an entry, so its size equals the number
    // of texts in the reply.
    ASSERT_EQ(record.ai.GetSize(), 2);
    EXPECT_EQ(record.ai[1].ip, L"");  // a text without ":" gives an empty host
    // The second "news" object has no "ip" and gives no entry. The first has an address without a
    // port, recorded as -1.
    ASSERT_EQ(record.news_servers.size(), 1u);
    EXPECT_EQ(record.news_servers[0].port, -1);
    EXPECT_TRUE(record.disclaimer_content.IsEmpty());
}

// "quote" and "cdn" are required by both parsers, "wnz" and "kelto" only by the telegram parser
// and "tf" only by the REST parser. Without one of its required members a parser returns false
// even though the code is "00000".
TEST_F(ServerInfoTest, RequiredMembersOfEachParser) {
    struct Case {
        const char* reply;
        const char* removed;
        bool telegram;
        bool parses;
    } cases[] = {
        {kTelegramReply, "wnz", true, false},   {kTelegramReply, "kelto", true, false},
        {kTelegramReply, "quote", true, false}, {kTelegramReply, "cdn", true, false},
        {kTelegramReply, "tf", true, true},     {kTelegramReply, "trade", true, true},
        {kRestReply, "wnz", false, true},       {kRestReply, "kelto", false, true},
        {kRestReply, "tf", false, false},       {kRestReply, "quote", false, false},
        {kRestReply, "cdn", false, false},      {kRestReply, "disclaimer", false, true},
    };
    for (const Case& c : cases) {
        CString code;
        // One member is taken from an otherwise complete reply, so the result depends on that
        // member alone.
        const std::string reply = Without(c.reply, {c.removed});
        const bool parsed =
            c.telegram ? ParseServerInfoTelegram(reply, code) : ParseServerInfoJson(reply, code);
        EXPECT_EQ(parsed, c.parses) << (c.telegram ? "telegram without " : "REST without ") << c.removed;
    }
}

TEST_F(ServerInfoTest, RefusedCodesAndBrokenReplies) {
    CString code;
    // The parser returns false but still hands out the code, which the stage needs to tell a skip
    // code from other refusals.
    EXPECT_FALSE(ParseServerInfoTelegram(Without(kTelegramReply, {}, {{"code", "80001"}}), code));
    EXPECT_EQ(code, L"80001");
    EXPECT_TRUE(Record().wnz.IsEmpty());  // nothing read after a refused code
    // Three kinds of unreadable text: a reply cut off in the middle, valid JSON that is not an
    // object, and nothing at all. Each must give false without an exception reaching the caller.
    EXPECT_FALSE(ParseServerInfoJson("{\"code\":\"00000\",", code));
    EXPECT_FALSE(ParseServerInfoJson("[1,2]", code));
    EXPECT_FALSE(ParseServerInfoJson("", code));
}

TEST_F(ServerInfoTest, RestReplyMembers) {
    CString code;
    ASSERT_TRUE(ParseServerInfoJson(kRestReply, code));
    const RZB::_RZB& record = Record();
    EXPECT_FALSE(record.enforce);
    // "%2B" becomes "+", the bare "+" becomes a space and "%E9%A2%A8" are the three UTF-8 bytes of
    // the last character. The bare plus signs must be turned into spaces before or during the
    // percent decoding; afterwards the decoded plus would be lost as well.
    EXPECT_EQ(record.disclaimer_content, L"a+b c風");
    EXPECT_EQ(record.disclaimer_title, L"風險");
    ASSERT_EQ(record.ann.GetSize(), 2);
    // Only the first character of "1x" is kept. The second announcement has no type and gets 0,
    // but is still listed.
    EXPECT_EQ(record.ann[0].type, L'1');
    EXPECT_EQ(record.ann[1].type, 0);
    ASSERT_EQ(record.trade.GetSize(), 1);
    EXPECT_EQ(record.trade[0].ip.GetSize(), 2);
    EXPECT_EQ(record.kelto.GetSize(), 2);  // the REST list takes every text
    EXPECT_TRUE(record.news_servers.empty());
    EXPECT_EQ(record.tf_index, 1);
}

TEST_F(ServerInfoTest, EnforceFlag) {
    // Just the single letter counts, in either case. The values run from true to false on the same
    // record, so a parser that only ever set the flag would fail at "N".
    const std::pair<const char*, bool> cases[] = {
        {"Y", true}, {"y", true}, {"N", false}, {"yes", false}, {"", false}};
    for (const auto& [text, expected] : cases) {
        boost::json::object app = boost::json::parse(kRestReply).as_object()["app"].as_object();
        app["enforce"] = text;
        CString code;
        ASSERT_TRUE(ParseServerInfoJson(Without(kRestReply, {}, {{"app", app}}), code));
        EXPECT_EQ(Record().enforce, expected) << text;
    }
}

TEST_F(ServerInfoTest, InformationServerHostSelectsTheRestEntryAndIndexesStayInRange) {
    WriteOverrides("WNZ=10.0.0.9:8443\r\n");
    // Must run before the parse: it makes the address from WNZ the server in use, and the parser
    // looks for that server among the "wnz" objects of the reply.
    BuildInfoServerList();
    CString code;
    ASSERT_TRUE(ParseServerInfoTelegram(kTelegramReply, code));
    // The third "wnz" object names the server in use: its position wins over
    // the "tf" entry of the location, though "tf" has only two entries.
    EXPECT_EQ(Record().tf_index, 2);
    CString base = L"none";
    // With index 2 and two "tf" entries there is no base to return, so the function has to report
    // false instead of reading past the end of the list.
    EXPECT_FALSE(GetRestBase(base));
    StartupState::SetRest(true);
    ClassifyServerEnvironment();  // no crash, nothing classified
    EXPECT_EQ(CSingletonManager::GetInstance<CConnectEnvironment>()->GetKind(), 0);
}

TEST_F(ServerInfoTest, ParsingAgainDoesNotDuplicateLists) {
    CString code;
    ASSERT_TRUE(ParseServerInfoTelegram(kTelegramReply, code));
    // Called after each parse, because the news address comes from the settings and not from the
    // reply. The list must still hold one entry after the second round.
    SetDefaultNewsUrl();
    ASSERT_TRUE(ParseServerInfoTelegram(kTelegramReply, code));
    SetDefaultNewsUrl();
    const RZB::_RZB& record = Record();
    EXPECT_EQ(record.wnz.GetSize(), 2);
    EXPECT_EQ(record.kelto.GetSize(), 2);
    EXPECT_EQ(record.quote.GetSize(), 2);
    EXPECT_EQ(record.cdn.GetSize(), 1);
    EXPECT_EQ(record.trade.GetSize(), 1);
    EXPECT_EQ(record.ai.GetSize(), 2);
    EXPECT_EQ(record.muro.size(), 1u);
    EXPECT_EQ(record.news.GetSize(), 1);
}

TEST_F(ServerInfoTest, BackupHoldsLocationsWhileTheRecordKeepsBareBases) {
    CString code;
    ASSERT_TRUE(ParseServerInfoTelegram(kTelegramReply, code));
    // The locations go into the file, and the entries of the record lose them in the same call.
    // That is why the record and the deciphered text differ below.
    SaveServerBackup();
    EXPECT_EQ(Record().tf[0], L"https://a.example.tw");
    const CString path = GetServerBackupPath();
    CString tf1;
    GetPrivateProfileStringW(L"RZB", L"tf1", L"", tf1.GetBuffer(4096), 4096, path);
    tf1.ReleaseBuffer();
    EXPECT_EQ(tf1.Find(L"example"), -1);  // enciphered
    EXPECT_EQ(DecryptText(tf1), L"https://a.example.tw;1,https://b.example.tw;3");
    const std::string file = m_folder.Folder().ReadFile("SYS/SET/SBKIP.ini");
    // "wnz=" cannot match the numbered key "wnz1=", so this shows that the keys without a digit
    // are written to the file too.
    EXPECT_NE(file.find("wnz="), std::string::npos);
    EXPECT_NE(file.find("tf="), std::string::npos);

    // An empty record makes sure that what is checked next was read from the file and is not left
    // over from the parse.
    Record() = RZB::_RZB{};
    LoadServerBackup();
    LoadServerBackup();  // appending again adds nothing twice
    ASSERT_EQ(Record().tf.GetSize(), 2);
    EXPECT_EQ(Record().tf[1], L"https://b.example.tw;3");
    ASSERT_EQ(Record().wnz.GetSize(), 2);
    EXPECT_EQ(Record().wnz[0].ip, L"10.0.0.7");
    EXPECT_EQ(Record().wnz[0].sl, 1);
}

TEST_F(ServerInfoTest, PlainBackupKeysAndInvalidEntries) {
    m_folder.Folder().WriteFile("SYS/SET/SBKIP.ini",
                                "[RZB]\r\ntf= https://x.tw;3 ,,https://y.tw;1\r\n"
                                "wnz=h1:443;3,h2:443;0,:443;3,h3:0;3,h4:444;\r\n");
    LoadServerBackup();
    ASSERT_EQ(Record().tf.GetSize(), 1);  // up to the first empty token
    EXPECT_EQ(Record().tf[0], L"https://x.tw;3");
    ASSERT_EQ(Record().wnz.GetSize(), 1);
    EXPECT_EQ(Record().wnz[0].ip, L"h1");
}

TEST_F(ServerInfoTest, TelegramOverrides) {
    CString code;
    EXPECT_FALSE(ApplyServerOverrides());  // no RZB.ini
    WriteOverrides(
        "PIKE=127.0.0.9:7001\r\nTRADE=host\r\nAI=bad\r\nDLV=dlvhost\r\nMURO=m9\r\nNEWS=https://n.tw\r\n"
        "CDN=https://c.tw/\r\nKELTO=127.0.0.8:9001\r\nNEWS_CONVERGENCE=conv\r\n");
    // The overrides are applied to a filled record, so a list that keeps its size was left alone
    // and one that shrinks to a single entry was replaced.
    ASSERT_TRUE(ParseServerInfoTelegram(kTelegramReply, code));
    ASSERT_TRUE(ApplyServerOverrides());
    const RZB::_RZB& record = Record();
    ASSERT_EQ(record.quote.GetSize(), 1);
    EXPECT_EQ(record.quote[0].port, 7001);
    EXPECT_EQ(record.trade.GetSize(), 1);  // "host" changes no list ...
    EXPECT_EQ(record.trade[0].name, L"T2");
    EXPECT_TRUE(
        CSingletonManager::GetInstance<CConnectEnvironment>()->IsTradeOverridden());  // ... but flags it
    // AI and DLV react differently to a value without a port: "bad" leaves the two "ai" entries as
    // they were, while "dlvhost" replaces the "dlv" list with one entry that has an empty host.
    EXPECT_EQ(record.ai.GetSize(), 2);
    ASSERT_EQ(record.dlv.size(), 1u);
    EXPECT_EQ(record.dlv[0].ip, L"");
    EXPECT_EQ(record.muro, std::vector<CString>{L"m9"});
    ASSERT_EQ(record.news.GetSize(), 1);
    EXPECT_EQ(record.cdn[0], L"https://c.tw/");
    // The override replaces both addresses of the reply. Its location is 0 and is not taken from
    // the first "wnz" entry, as the telegram parser would do.
    ASSERT_EQ(record.kelto.GetSize(), 1);
    EXPECT_EQ(record.kelto[0].sl, 0);
    ASSERT_EQ(record.news_servers.size(), 1u);
    EXPECT_EQ(record.news_servers[0].ip, L"conv");
}

TEST_F(ServerInfoTest, InformationServerList) {
    struct Case {
        const char* overrides;  // nullptr: no RZB.ini
        std::vector<std::wstring> hosts;
        int port;
    } cases[] = {
        {nullptr, {L"info-a.example.tw", L"info-b.example.tw"}, 443},
        {"WNZ=127.0.0.5:9000\r\n", {L"127.0.0.5"}, 9000},
        {"WNZ=127.0.0.5:9000\r\nWNZOfficial=127.0.0.6:9001\r\n", {L"127.0.0.6"}, 9001},
        {"WNZ=nonsense\r\n", {L"info-a.example.tw", L"info-b.example.tw"}, 443},
    };
    for (const Case& c : cases) {
        StartupState::Clear();
        m_folder.Folder().WriteFile("SYS/SET/RZB.ini",
                                    c.overrides ? std::string("[SYS]\r\n") + c.overrides : "");
        // Removes the empty file written just before, so that the first row runs with no RZB.ini
        // at all and not with an empty one.
        if (c.overrides == nullptr)
            std::remove(m_folder.Folder().Native("SYS/SET/RZB.ini").c_str());
        BuildInfoServerList();
        // Compared as multisets because the built-in servers may come in either order. A host
        // listed twice would still be noticed.
        std::multiset<std::wstring> hosts;
        for (const RZB::_ip_port& server : Record().wnz)
            hosts.insert(server.ip.GetString());
        EXPECT_EQ(hosts, std::multiset<std::wstring>(c.hosts.begin(), c.hosts.end()))
            << (c.overrides ? c.overrides : "none");
        // Whatever the order, the server in use is the first of the list, so this is checked
        // against the record and not against a fixed name.
        EXPECT_EQ(GetCurrentInfoServer().host, CString(Record().wnz[0].ip));
        EXPECT_EQ(GetCurrentInfoServer().port, c.port);
        EXPECT_TRUE(UseTlsForServerManagers());  // no RZB.ini value turns TLS off
    }
    // TLS is turned off by this setting alone. It takes effect on the next call, without the state
    // being cleared.
    m_folder.WriteSettings({{"SERVER/PLAIN_TCP", "1"}});
    EXPECT_FALSE(UseTlsForServerManagers());
}

TEST_F(ServerInfoTest, BuiltInServersComeInBothOrders) {
    std::set<std::wstring> firsts;
    // The loop ends as soon as both servers have been seen in first place. If both orders are
    // equally likely, 64 rounds with the same one have a chance of 1 in 2^63, so the test does not
    // fail by bad luck.
    for (int i = 0; i < 64 && firsts.size() < 2; ++i) {
        // Each round has to start from an empty list, or the first entry of the round before could
        // remain in front.
        StartupState::Clear();
        BuildInfoServerList();
        firsts.insert(Record().wnz[0].ip.GetString());
    }
    EXPECT_EQ(firsts.size(), 2u);
}

TEST_F(ServerInfoTest, RequestTimeHasSeventeenDigits) {
    const CString time = MakeRequestTime();
    // The length is asserted first, and the loop then rules out separators, so the text is digits
    // throughout.
    ASSERT_EQ(time.GetLength(), 17);
    for (int i = 0; i < time.GetLength(); ++i)
        EXPECT_TRUE(time[i] >= L'0' && time[i] <= L'9');
}

}  // namespace
