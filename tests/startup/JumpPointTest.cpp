// Parsing jump points into the tick tables and the stock-key map.

#include "startup/JumpPoint.h"

#include <gtest/gtest.h>

#include <string>

#include "core/centres/SingletonManager.h"
#include "startup/RZBCenter.h"

namespace {

// Feeds JSON texts to ParseJumpPoint without a server and checks what it leaves behind. The parser
// adds to global tables and to the stock-key map of a singleton, so these are emptied before and
// after each test; otherwise the expected sizes would depend on the order of the tests. A rule's u
// becomes the tick and its v the upper end of a range.
class JumpPointTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        g_vSecuritiesJumpPoints.clear();
        g_vMarket03JumpPoints.clear();
        g_vMarket04JumpPoints.clear();
        CSingletonManager::GetInstance<CRZBCenter>()->m_mapStockKey.clear();
    }
    static std::string Ranges(const JumpPointTable& table) {
        std::string text;
        for (const JumpPointRange& range : table.ranges)
            text += "[" + std::to_string(static_cast<long>(range.lower)) + "," +
                    std::to_string(static_cast<long>(range.upper)) + "]" + std::to_string(range.tick) + " ";
        return text;
    }
    static bool Parse(const std::string& json, CString& version) {
        CString code;
        return ParseJumpPoint(L"S", version, json, code);
    }
};

TEST_F(JumpPointTest, RulesBecomeRangesAndTablesByMarket) {
    CString version;
    ASSERT_TRUE(Parse(R"({"code":"00000","ver":"7","data":[)"
                      R"({"market":"01","type":"ETF","rule":[{"u":"0.01","v":"10","c":"more"},)"
                      R"({"u":"0.05","v":"50","c":"word"},{"u":"0.1","v":"100"}]},)"
                      R"({"market":"03","type":"ETF","rule":[{"u":"0.01","v":"5"}]},)"
                      R"({"market":"05","type":"W","id":"2330","rule":[{"u":"0.05","v":"9"}]}]})",
                      version));
    EXPECT_EQ(version, L"7");
    ASSERT_EQ(g_vSecuritiesJumpPoints.size(), 1u);
    EXPECT_EQ(g_vSecuritiesJumpPoints[0].key, L"01ETF");
    // Each range starts where the one before ended. The first is opened down to -99999 and the
    // last up to 999999, so the last rule's v of 100 does not show; its u of 0.1 gives tick 1000.
    EXPECT_EQ(Ranges(g_vSecuritiesJumpPoints[0]), "[-99999,10]100 [10,50]500 [50,999999]1000 ");
    ASSERT_EQ(g_vMarket03JumpPoints.size(), 1u);
    EXPECT_EQ(g_vMarket03JumpPoints[0].key, L"ETF");
    EXPECT_EQ(Ranges(g_vMarket03JumpPoints[0]), "[-99999,999999]100 ");
    // Market 05 enters none of the three tables; its rule is found only in the map, under its id
    // 2330.
    EXPECT_TRUE(g_vMarket04JumpPoints.empty());
    const auto& map = CSingletonManager::GetInstance<CRZBCenter>()->m_mapStockKey;
    ASSERT_EQ(map.count(L"2330"), 1u);
    const auto& etf = map.at(L"01");
    ASSERT_EQ(etf.size(), 3u);
    EXPECT_EQ(etf[1].c, 1);  // an unknown word keeps the last comparison
    EXPECT_EQ(etf[2].c, 0);  // no "c"
}

TEST_F(JumpPointTest, BrokenElementsStopTheParse) {
    CString version = L"keep";
    EXPECT_FALSE(Parse(R"({"code":"00000","data":[{"market":"01","type":"A","rule":[{"u":"1","v":"1"}]},5]})",
                       version));
    EXPECT_EQ(g_vSecuritiesJumpPoints.size(), 1u);  // what came before stays
    EXPECT_TRUE(CSingletonManager::GetInstance<CRZBCenter>()->m_mapStockKey.empty());
    EXPECT_EQ(version, L"keep");
    // In order: an empty list, an object in place of a list, an element without type or rules, no
    // data, no code, and no JSON at all.
    const char* failing[] = {
        R"({"code":"00000","data":[]})",
        R"({"code":"00000","data":{}})",
        R"({"code":"00000","data":[{"market":"01","rule":[]}]})",
        R"({"code":"80009"})",
        R"({"data":[{"market":"01"}]})",
        R"(not json)",
    };
    for (const char* json : failing)
        EXPECT_FALSE(Parse(json, version)) << json;
}

TEST_F(JumpPointTest, TicksAreGuardedAgainstRoundingAndOverflow) {
    EXPECT_EQ(JumpPointTick(0.01), 100);
    EXPECT_EQ(JumpPointTick(0.05), 500);
    EXPECT_EQ(JumpPointTick(0.0001), 1);
    EXPECT_EQ(JumpPointTick(5), 50000);
    // The scaled value does not fit an integer, and converting it would be undefined, so the
    // result is 0.
    EXPECT_EQ(JumpPointTick(1e300), 0);
}

}  // namespace
