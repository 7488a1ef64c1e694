// The member sign-in's reply parsers, the password digest and the sign-in
// caches: what each reply leaves in the server record and in the error
// text, and that the caches on disk give back neither inputs nor tokens.

#include "startup/MemberLogin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/system/AppFolder.h"
#include "platform/string/Encoding.h"
#include "startup/MemberCache.h"
#include "startup/MemberTelegrams.h"
#include "support/EncodedText.h"
#include "support/ScratchFolder.h"
#include "support/StartupState.h"

namespace {

using testsupport::Utf8;

// The parsers take the reply as narrow bytes, the way it comes off the wire, so the literals are
// passed on without conversion.
CStringA Reply(const char* text) {
    return CStringA(text);
}

// Fixture without a server: the parsers write into a fresh server record, and the caches go to a
// scratch folder that stands in for the program folder.
class MemberLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.MakeFolder("USER/SET");
        // The caches find USER/SET through the program folder, so it is redirected before a test
        // saves or loads anything.
        SetAppFolderForTesting(CString(platform::FromUtf8(m_folder.Path()).c_str()));
        m_state = std::make_unique<StartupState>();
    }
    void TearDown() override {
        m_state.reset();
        // The redirection is global, so it is withdrawn while m_folder still exists and does not
        // reach the tests that follow.
        SetAppFolderForTesting(CString());
    }
    ScratchFolder m_folder;
    std::unique_ptr<StartupState> m_state;
};

TEST_F(MemberLoginTest, MemberReplyFailures) {
    struct Case {
        const char* reply;
        bool parsed;
        const char* error;
        const char* kid;
    };
    // With a message the error has three lines; without one, or when the JSON breaks off, just the
    // general text is left. Code 90085 is the key challenge: it still counts as a failure, but its
    // kid is handed back so that the caller can answer. The same field beside 80003 is ignored.
    const Case cases[] = {
        {R"({"code":"80001","message":"x"})", false, "登入失敗\n錯誤代碼為：80001\n錯誤訊息為：x", ""},
        {R"({"code":"80002"})", false, "登入失敗", ""},
        {R"({"code":"90085","message":"m","kid":"K1","ktime":"T1"})", false,
         "登入失敗\n錯誤代碼為：90085\n錯誤訊息為：m", "K1"},
        {R"({"code":"80003","kid":"K2"})", false, "登入失敗", ""},  // only a challenge hands back kid
        {R"({"code":"00000",)", false, "登入失敗", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reply);
        // New strings for each case, so a kid left by the challenge cannot show up in the case
        // after it.
        CString error, code, ktime, kid;
        EXPECT_EQ(ParseMemberLogin(Reply(test.reply), error, code, ktime, kid), test.parsed);
        EXPECT_EQ(Utf8(error), test.error);
        EXPECT_EQ(Utf8(kid), test.kid);
    }
}

TEST_F(MemberLoginTest, MissingTokenFailsAfterMemIsStored) {
    CString error, code, ktime, kid;
    EXPECT_FALSE(ParseMemberLogin(Reply(R"({"code":"00000","mem":"M9","uid":"U9","message":"no token"})"),
                                  error, code, ktime, kid));
    // The reply is taken over field by field: mem is stored before the token is found to be
    // absent, and uid would come after it. A caller therefore cannot judge a sign-in by mem alone.
    EXPECT_EQ(StartupState::Record().mem, L"M9");
    EXPECT_TRUE(StartupState::Record().uid.IsEmpty());
    // The code was success, so the message stands by itself, without the failure heading and the
    // code.
    EXPECT_EQ(Utf8(error), "no token");
}

TEST_F(MemberLoginTest, AcceptedReplyFillsTheMember) {
    CString error, code, ktime, kid;
    ASSERT_TRUE(
        ParseMemberLogin(Reply(R"({"code":"00000","mem":"M1","token":"T","uid":"U1","vornel_token":"V",)"
                               R"("authority":[{"mid":"5","push":"Y"},3,{"mid":"6"}],)"
                               R"("portfolio":{"code":"00000","list":[1,2,3]}})"),
                         error, code, ktime, kid));
    const RZB::_RZB& record = StartupState::Record();
    EXPECT_EQ(record.mem, L"M1");
    EXPECT_EQ(record.token, L"T");
    EXPECT_EQ(record.uid, L"U1");
    EXPECT_EQ(record.vornel_token, L"V");
    // Each mid becomes a number as the key and push the value. The bare 3 in the list is no object
    // and is passed over, and mid 6 without a push gets an empty right.
    EXPECT_EQ(record.authority.at(5), L"Y");
    EXPECT_EQ(record.authority.at(6), L"");
    EXPECT_EQ(record.authority.count(7), 0u);  // the account sign-in adds no offline rights
    EXPECT_EQ(record.portfolio_count, 3);

    // A portfolio list whose own code is not success counts nothing.
    ASSERT_TRUE(ParseMemberLogin(Reply(R"({"code":"00000","mem":"M","token":"T","uid":"U",)"
                                       R"("portfolio":{"code":"1","list":[1]}})"),
                                 error, code, ktime, kid));
    // The count falls back to 0 and does not keep the 3 of the reply before.
    EXPECT_EQ(StartupState::Record().portfolio_count, 0);
}

TEST_F(MemberLoginTest, DeviceAndOtpParsers) {
    // The device parser takes error, ktime, kid, code, while the account parser takes error, code,
    // ktime, kid. All are CString, so a mixed-up order would compile.
    CString error, ktime, kid, code;
    EXPECT_FALSE(ParseDeviceLogin(Reply(R"({"code":"90085","message":"挑戰","kid":"K","ktime":"T"})"), error,
                                  ktime, kid, code));
    EXPECT_EQ(Utf8(error), "挑戰");  // the message as it stands
    EXPECT_EQ(kid, L"K");
    EXPECT_EQ(ktime, L"T");

    ASSERT_TRUE(ParseOtpLogin(Reply(R"({"code":"00000","mem":"M","token":"T","uid":"U"})"), error));
    // The SMS sign-in adds the rights 7 to 13 itself, although the reply lists none. The account
    // sign-in above adds none of them.
    for (int mid = 7; mid <= 13; ++mid)
        EXPECT_EQ(StartupState::Record().authority.at(mid), L"C") << mid;
    EXPECT_FALSE(ParseDeviceVerify(Reply(R"({"code":"80005","message":"bad"})"), error));
    EXPECT_EQ(Utf8(error), "登入失敗\n錯誤代碼為：80005\n錯誤訊息為：bad");

    // A request for a code is judged more loosely than a sign-in: a readable reply without a code
    // field counts as sent. A refusal without a message has a text of its own, and text that is
    // not JSON fails.
    EXPECT_TRUE(ParseOtpRequest(Reply(R"({"message":"no code"})"), error));
    EXPECT_TRUE(ParseOtpRequest(Reply(R"({"code":"00000"})"), error));
    EXPECT_FALSE(ParseOtpRequest(Reply(R"({"code":"80004"})"), error));
    EXPECT_EQ(Utf8(error), "發送失敗");
    EXPECT_FALSE(ParseOtpRequest(Reply("not json"), error));
}

TEST_F(MemberLoginTest, HashPasswordDigestsTheAnsiBytes) {
    EXPECT_EQ(Utf8(HashPassword(L"abc")),
              "3a81oZNherrMQXNJriBBMRLm+k6JqX6iCp7u5ktV05ohkpkqJ0/BqDa6PCOj/uu9RU1EI2Q86A4qmslPpUyknw==");
    // The digest has a fixed size, so its text does too: a password of 12 characters gives 88,
    // just as abc does.
    EXPECT_EQ(HashPassword(L"Secret#Pw12x").GetLength(), 88);
    // CP950 bytes, not UTF-8 ones.
    EXPECT_EQ(Utf8(HashPassword(L"密碼測試99")),
              "ejpf1OsEvP9VaNuQkPW4BldnHiVt/EWF942z8HD1pveMcBbKZ/kJo6oYCL/ZUCWWsQvXue6mrcNTjmnKADKAeQ==");
}

TEST_F(MemberLoginTest, UserCacheMatchesOnlyTheSameInputsAndKeepsNoneOfThem) {
    // Account and password are joined by the control character 1F, so the border between them is
    // part of what is matched. The hex escape ends at the S; a password beginning with a hex digit
    // would be drawn into the escape in such a literal.
    ASSERT_TRUE(SaveMemberUserCache(L"A123456789\x1fSecret#Pw12", L"139u.ini"));
    EXPECT_TRUE(MatchMemberUserCache(L"A123456789\x1fSecret#Pw12", L"139u.ini"));
    EXPECT_FALSE(MatchMemberUserCache(L"A123456789\x1fSecret#Pw1", L"139u.ini"));
    // Nothing has been saved under this name yet, and a missing file matches nothing.
    EXPECT_FALSE(MatchMemberUserCache(L"A123456789\x1fSecret#Pw12", L"104u.ini"));
    const std::string stored = m_folder.ReadFile("USER/SET/139u.ini");
    EXPECT_EQ(stored.find("Secret"), std::string::npos);
    EXPECT_EQ(stored.find("A123456789"), std::string::npos);
    // Salted: the same inputs give another file.
    ASSERT_TRUE(SaveMemberUserCache(L"A123456789\x1fSecret#Pw12", L"104u.ini"));
    EXPECT_NE(m_folder.ReadFile("USER/SET/104u.ini"), stored);
}

TEST_F(MemberLoginTest, ReplyCacheIsSealedUnderTheInstallKey) {
    const CString reply = L"{\"code\":\"00000\",\"token\":\"tok-3141\",\"message\":\"歡迎\"}";
    ASSERT_TRUE(SaveMemberReplyCache(reply, L"139.ini"));
    EXPECT_EQ(LoadMemberReplyCache(L"139.ini"), reply);
    EXPECT_EQ(m_folder.ReadFile("USER/SET/139.ini").find("tok-3141"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(m_folder.Native("USER/SET/member.key").c_str(), &info), 0);
    // The mask drops the file-type bits and leaves the permissions: the owner may read and write
    // the key, and no one else may.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    // Another installation's key, or a changed byte, opens nothing.
    std::string sealed = m_folder.ReadFile("USER/SET/139.ini");
    // The character is swapped for one that surely differs: an A becomes B, anything else becomes
    // A.
    sealed[12] = sealed[12] == 'A' ? 'B' : 'A';
    m_folder.WriteFile("USER/SET/139.ini", sealed);
    EXPECT_TRUE(LoadMemberReplyCache(L"139.ini").IsEmpty());
    // Saved again under the right key, so that the next failed load can come from the changed key
    // alone.
    ASSERT_TRUE(SaveMemberReplyCache(reply, L"139.ini"));
    // The foreign key has the proper length of 32 bytes, so the load fails on the key's content
    // and not on its size.
    m_folder.WriteFile("USER/SET/member.key", std::string(32, 'k'));
    EXPECT_TRUE(LoadMemberReplyCache(L"139.ini").IsEmpty());
    EXPECT_TRUE(LoadMemberReplyCache(L"missing.ini").IsEmpty());
}

// A reply whose sealed file would pass what a load reads is not written:
// the cache stays as it was.
TEST_F(MemberLoginTest, AReplyTheCacheCouldNotHoldIsRefusedAndTheOldOneKept) {
    const CString kept = L"{\"code\":\"00000\",\"token\":\"tok-1\"}";
    struct Case {
        int length;
        bool saved;
    };
    // 1 << 20 is 1048576 characters and fits; 4 << 20 is 4194304 and is refused.
    const Case cases[] = {{1 << 20, true}, {4 << 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The small reply is stored first in each case, so a refused save has a known earlier
        // content to fall back on.
        ASSERT_TRUE(SaveMemberReplyCache(kept, L"140.ini"));
        const CString reply(L'x', c.length);
        EXPECT_EQ(SaveMemberReplyCache(reply, L"140.ini"), c.saved);
        // A refused save must leave the earlier file readable, which rules out emptying the file
        // before the size is known.
        EXPECT_EQ(LoadMemberReplyCache(L"140.ini"), c.saved ? reply : kept);
    }
}

TEST_F(MemberLoginTest, KeyChallengeAnswerIsLowercaseMd5OfTheChallenge) {
    // md5("K|T|H")
    EXPECT_EQ(Utf8(MakeKeyChallengeAnswer(L"K", L"T", L"H")), "6fee63796a038389715e990511ca6f71");
}

}  // namespace
