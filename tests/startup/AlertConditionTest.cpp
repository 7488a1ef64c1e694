// Parsing alert conditions: market-type ranges (capped), groups that name
// unknown conditions, notify values that land on one key.

#include "startup/AlertCondition.h"

#include <gtest/gtest.h>

namespace {

RZB::AlertCondition Parse(const char* json, bool* ok = nullptr) {
    rapidjson::Document document;
    document.Parse(json);
    RZB::AlertCondition alert;
    CString code;
    const bool parsed = ParseAlertCondition(alert, document, code);
    if (ok != nullptr)
        *ok = parsed;
    return alert;
}

TEST(AlertConditionTest, MarketTypeRangesAreBounded) {
    const RZB::AlertCondition alert = Parse(
        R"({"code":"00000","ver":"1","markets":[{"mid":"A","mt":"1-3"},{"mid":"B","mt":"5-3"},)"
        R"({"mid":"C","mt":"0-99"},{"mid":"D","mt":"0-100"},{"mid":"E","mt":"1-2147483647"},{"mid":"F","mt":"7"},)"
        R"({"mid":"G","mt":"2147483647-2147483647"},{"mid":"H","mt":"2147483646-99999999999"}]})");
    auto keys = [&](const wchar_t* mid) {
        std::wstring text;
        for (const auto& [mt, index] : alert.markets.at(mid))
            text += std::wstring(mt.GetString()) + L"=" + std::to_wstring(index) + L" ";
        return text;
    };
    EXPECT_EQ(keys(L"A"), L"01=0 02=0 03=0 ");
    EXPECT_EQ(keys(L"B"), L"");
    EXPECT_EQ(alert.markets.at(L"C").size(), 100u);
    EXPECT_EQ(keys(L"D"), L"");
    EXPECT_EQ(keys(L"E"), L"");
    EXPECT_EQ(keys(L"F"), L"7=5 ");
    // Ranges that end at the largest int end.
    EXPECT_EQ(keys(L"G"), L"2147483647=6 ");
    EXPECT_EQ(keys(L"H"), L"2147483646=7 2147483647=7 ");
}

TEST(AlertConditionTest, GroupsKeepKnownConditionsAndNotifyValuesShareKeys) {
    const RZB::AlertCondition alert =
        Parse(R"({"code":"00000","ver":"1","condition":[{"id":"C1","code":"X"}],)"
              R"("markets":[{"mid":"A","mt":"","group":[{"code":"G","name":"g","items":["C9","C1",3]}]}],)"
              R"("notify":[{"value":"5","display":"first"},{"value":"05","display":"second"}]})");
    ASSERT_EQ(alert.groups.at(0).size(), 1u);
    ASSERT_EQ(alert.groups.at(0)[0].items.size(), 1u);
    EXPECT_EQ(alert.groups.at(0)[0].items[0].second, L"X");
    ASSERT_EQ(alert.notify.size(), 1u);
    EXPECT_EQ(alert.notify.at(5).display, L"second");
}

TEST(AlertConditionTest, UnchangedLeavesTheObjectAndOtherCodesFail) {
    bool ok = false;
    EXPECT_TRUE(Parse(R"({"code":"80009","ver":"2"})", &ok).ver.IsEmpty());
    EXPECT_TRUE(ok);
    Parse(R"({"code":"80001"})", &ok);
    EXPECT_FALSE(ok);
    Parse(R"([1])", &ok);
    EXPECT_FALSE(ok);
}

}  // namespace
