// Jump points against the simulator: each kind over REST is saved as JSON
// with its version and read back when the server says "unchanged"; the
// telegram's skip and "unchanged" paths fall back to the saved file.

#include "startup/JumpPoint.h"

#include <gtest/gtest.h>

#include <string>

#include "startup/JsonFile.h"
#include "startup/StageRequest.h"
#include "support/NestedJson.h"
#include "support/ScopedFileLog.h"
#include "support/StageNetFixture.h"

namespace {

class JumpPointNetTest : public StageNetFixture {
protected:
    void SetUp() override {
        StageNetFixture::SetUp();
        Clear();
    }
    void TearDown() override {
        Clear();
        StageNetFixture::TearDown();
    }
    static void Clear() {
        g_vSecuritiesJumpPoints.clear();
        g_vMarket03JumpPoints.clear();
        g_vMarket04JumpPoints.clear();
    }
};

TEST_F(JumpPointNetTest, RestSavesEachKindAndReadsItBackWhenUnchanged) {
    UseRest();
    const char* kinds[] = {"S", "F", "O"};
    const char* keys[] = {"StockJumpPointtimestamp", "FutureJumpPointtimestamp", "OptionJumpPointtimestamp"};
    for (int i = 0; i < 3; ++i) {
        const CString kind(kinds[i]);
        const long long mark = Sim().Mark();
        CString code;
        ASSERT_TRUE(HttpGetJumpPoint(kind, code)) << kinds[i];
        EXPECT_EQ(boost::json::serialize(RestBody("/v2/getJumpPoint", mark)),
                  std::string(R"({"pid":"ZEP","type":")") + kinds[i] + R"(","ver":"00000000000000"})");
        EXPECT_EQ(Note(L"StockJumpPointVerInfo", CString(keys[i])), "2026121400000" + std::to_string(i + 1));
        EXPECT_TRUE(Folder().Exists(std::string("DAT/JumpPoint/") + kinds[i] + "_JumpPoint.json"));
    }
    ASSERT_EQ(g_vSecuritiesJumpPoints.size(), 3u);                // one "01ETF" per kind
    EXPECT_EQ(g_vSecuritiesJumpPoints[1].ranges[0].tick, 10000);  // futures tick 1
    EXPECT_EQ(g_vMarket03JumpPoints.size(), 3u);

    // The saved file holds the reply; "unchanged" takes it, version and file stay.
    const std::string saved = Folder().ReadFile("DAT/JumpPoint/S_JumpPoint.json");
    EXPECT_EQ(boost::json::parse(saved).at("data").as_array().size(), 3u);
    Clear();
    CString code;
    {
        // "Unchanged" is no failure: the line is progress, not an error.
        ScopedFileLog log;
        ASSERT_TRUE(HttpGetJumpPoint(L"S", code));
        EXPECT_TRUE(log.Has(L"[Patch]Parse JumpPoint Jason Error result:80009", L'M'));
        EXPECT_FALSE(log.Has(L"80009", L'E'));
    }
    EXPECT_EQ(code, L"80009");
    EXPECT_EQ(g_vSecuritiesJumpPoints.size(), 1u);
    EXPECT_EQ(Folder().ReadFile("DAT/JumpPoint/S_JumpPoint.json"), saved);
    EXPECT_EQ(Note(L"StockJumpPointVerInfo", L"StockJumpPointtimestamp"), "20261214000001");

    // A refused reply resets the version, so the next start asks for everything.
    Stage(R"({"service":"jump_point","kind":"S","code":"80002"})");
    ScopedFileLog log;
    EXPECT_FALSE(HttpGetJumpPoint(L"S", code));
    EXPECT_TRUE(log.Has(L"[Patch]Parse JumpPoint Jason Error result:80002", L'E'));
    EXPECT_EQ(Note(L"StockJumpPointVerInfo", L"StockJumpPointtimestamp"), "00000000000000");
}

TEST_F(JumpPointNetTest, TelegramFallsBackToTheSavedFile) {
    UseTelegrams();
    CString code;
    CString error;
    // Nothing saved: neither "unchanged" nor a skip code can be served.
    Stage(R"({"service":"jump_point","reply":{"code":"80009"}})");
    EXPECT_EQ(TCPTPGetJumpPoint(L"S", code, error), StageCall_Failed);
    Stage(R"({"service":"jump_point","code":"80001"})");
    EXPECT_EQ(TCPTPGetJumpPoint(L"S", code, error), StageCall_Failed);

    Command(R"({"cmd":"stage","defaults":true})");
    const long long mark = Sim().Mark();
    ASSERT_EQ(TCPTPGetJumpPoint(L"S", code, error), StageCall_Done);
    const boost::json::object body = TelegramBody(208, mark);
    EXPECT_EQ(body.at("ver"), "00000000000000");
    EXPECT_FALSE(body.contains("type"));
    EXPECT_EQ(Note(L"StockJumpPointVerInfo", L"StockJumpPointtimestamp"), "20261214000001");

    Clear();
    Stage(R"({"service":"jump_point","code":"80001"})");
    EXPECT_EQ(TCPTPGetJumpPoint(L"S", code, error), StageCall_Done);
    EXPECT_EQ(g_vSecuritiesJumpPoints.size(), 1u);
    Stage(R"({"service":"jump_point","code":null})");
    EXPECT_EQ(TCPTPGetJumpPoint(L"S", code, error), StageCall_Done);  // "unchanged"
    EXPECT_EQ(code, L"80009");
    EXPECT_EQ(g_vSecuritiesJumpPoints.size(), 2u);
}

TEST_F(JumpPointNetTest, DeeplyNestedReplyOrSavedFileFailsAsUnreadable) {
    UseTelegrams();
    CString code;
    CString error;
    ASSERT_GT(Sim().AddFault(R"({"kind":"reply","server":"info","api":208,"nest":150000})"), 0);
    EXPECT_EQ(TCPTPGetJumpPoint(L"S", code, error), StageCall_Failed);

    Folder().MakeFolder("DAT/JumpPoint");
    Folder().WriteFile("DAT/JumpPoint/S_JumpPoint.json", testsupport::NestedArrays());
    Stage(R"({"service":"jump_point","code":"80001"})");
    EXPECT_EQ(TCPTPGetJumpPoint(L"S", code, error), StageCall_Failed);
    EXPECT_TRUE(g_vSecuritiesJumpPoints.empty());
}

}  // namespace
