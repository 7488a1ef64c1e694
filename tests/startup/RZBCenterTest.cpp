// The stock-key map built from jump-point records.

#include "startup/RZBCenter.h"

#include <gtest/gtest.h>

namespace {

// Checks how market, id and type form the map's keys and which record wins when two share one.
// Make gives each record a single rule whose tick serves as a tag, so the value found under a key
// tells which record was kept.
JumpPointRecord Make(const wchar_t* market, const wchar_t* id, const wchar_t* type, double tick) {
    JumpPointRecord record{market, id, type, {}};
    record.rules.push_back(JumpPointRule{L"", 0, tick, 0});
    return record;
}

TEST(RZBCenterTest, KeysAndFirstRecordOfAKeyWins) {
    CRZBCenter center;
    center.m_mapStockKey[L"stale"] = {};
    center.BuildStockKeyMap({Make(L"03", L"", L"ETF", 1), Make(L"03", L"", L"STK", 2),
                             Make(L"03", L"", L"ETF", 3), Make(L"04", L"", L"ETF", 4),
                             Make(L"01", L"2330", L"STK", 5), Make(L"01", L"", L"ETF", 6)});
    // Six records give five keys, as the first and third share 0307, and the stale entry must be
    // gone.
    ASSERT_EQ(center.m_mapStockKey.size(), 5u);
    EXPECT_EQ(center.m_mapStockKey.at(L"0307").front().v, 1);
    EXPECT_EQ(center.m_mapStockKey.at(L"03").front().v, 2);
    EXPECT_EQ(center.m_mapStockKey.at(L"0407").front().v, 4);
    EXPECT_EQ(center.m_mapStockKey.at(L"2330").front().v, 5);
    EXPECT_EQ(center.m_mapStockKey.at(L"01").front().v, 6);  // "07" only for markets 03 and 04
}

}  // namespace
