// Parsing alert conditions: market-type ranges (capped), groups that name
// unknown conditions, notify values that land on one key.

#include "startup/AlertCondition.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ScopedFileLog.h"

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

// Each market of a reply may have a range of up to 100 types: without a bound
// on their sum, a 16 MiB reply of distinct markets would map some 64 million.
TEST(AlertConditionTest, TheRangesOfOneReplyMapAtMostTheirBoundInAll) {
    const int fitting = kMaxAlertRangeTypes / 100;  // ranges of 100 types that fit
    std::string json = R"({"code":"00000","ver":"1","markets":[)";
    for (int i = 0; i <= fitting; ++i) {
        json += R"({"mid":"M)" + std::to_string(i) + R"(","mt":"0-99"},)";
    }
    json += R"({"mid":"S","mt":"7"},{"mid":"L","mt":"1-2"},{"mid":"D","mt":""}]})";
    ScopedFileLog log;
    const RZB::AlertCondition alert = Parse(json.c_str());
    std::size_t mapped = 0;
    for (const auto& [mid, types] : alert.markets) {
        mapped += types.size();
    }
    // The ranges that fit, then the single type and the default: the range
    // past the bound and the range after it map nothing.
    EXPECT_EQ(mapped, static_cast<std::size_t>(fitting) * 100 + 2);
    EXPECT_EQ(alert.markets.at(L"M" + CString(std::to_wstring(fitting - 1).c_str())).size(), 100u);
    EXPECT_TRUE(alert.markets.at(L"M" + CString(std::to_wstring(fitting).c_str())).empty());
    EXPECT_TRUE(alert.markets.at(L"L").empty());
    EXPECT_EQ(alert.markets.at(L"S").at(L"7"), fitting + 1);
    EXPECT_EQ(alert.markets.at(L"D").at(L"default"), fitting + 3);
    int lines = 0;
    for (const ScopedFileLog::Line& line : log.Lines()) {
        lines += line.text.find(L"and the ranges after it are left out") != std::wstring::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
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
