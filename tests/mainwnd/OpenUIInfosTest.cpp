// The window-open descriptors: the class and the members built for every
// function id from the dictionary's parameter text, and the dictionary's
// use of the builder the application sets.

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

#include "core/tables/FunctionDicQuery.h"
#include "mainwnd/OpenUIInfos.h"

namespace {

// Casts a descriptor to the expected class. A wrong class fails the test but returns an empty
// object instead of a null reference, so the remaining checks can still run. The pointer must not
// be null, as it is dereferenced for the message; the result refers into the descriptor and is
// valid only while that lives.
template <typename Info>
const Info& As(const std::shared_ptr<COpenUIBaseInfo>& info) {
    const auto* typed = dynamic_cast<const Info*>(info.get());
    // Applied to a polymorphic object, typeid names the class that was really built, which makes
    // the failure message useful.
    const COpenUIBaseInfo& made = *info;
    EXPECT_NE(typed, nullptr) << typeid(made).name();
    // Static, because a reference to it is returned and must outlive the call.
    static const Info empty;
    return typed != nullptr ? *typed : empty;
}

using Strings = std::vector<CString>;

struct Case {
    int id;
    const wchar_t* text;
    // Receives the finished descriptor. The generic lambdas in the table fit this signature, so
    // each row can check members of a different class.
    std::function<void(const std::shared_ptr<COpenUIBaseInfo>&)> check;
};

TEST(OpenUIInfosTest, EveryFunctionIdGetsItsDescriptorFilledFromTheParameters) {
    const Case cases[] = {
        {108, L"a;b",
         [](auto& i) {
             // Id 108 takes its text only when it splits into exactly two parts. The two rows that
             // follow, with three parts and with one, leave the member empty.
             EXPECT_EQ(As<COpenChiptrendRankingInfo>(i).m_strFirst, CString(L"a"));
             EXPECT_EQ(As<COpenChiptrendRankingInfo>(i).m_strSecond, CString(L"b"));
         }},
        {108, L"a;b;c", [](auto& i) { EXPECT_EQ(As<COpenChiptrendRankingInfo>(i).m_strFirst, CString()); }},
        {108, L"a", [](auto& i) { EXPECT_EQ(As<COpenChiptrendRankingInfo>(i).m_strFirst, CString()); }},
        {200, L"x;y", [](auto& i) { EXPECT_EQ(As<COpenForeignMoneyInfo>(i).m_strParam, CString(L"x;y")); }},
        {302, L"7;TSE;z",
         [](auto& i) {
             // The first part is read as a number and the second as text; the third, "z", is not
             // used here.
             EXPECT_EQ(As<COpenClassStockInfo>(i).m_nClass, 7);
             EXPECT_EQ(As<COpenClassStockInfo>(i).m_strParam, CString(L"TSE"));
         }},
        {302, L"word",
         [](auto& i) {
             // A single part is not enough: the number stays 0 and the word is not stored as the
             // parameter either.
             EXPECT_EQ(As<COpenClassStockInfo>(i).m_nClass, 0);
             EXPECT_EQ(As<COpenClassStockInfo>(i).m_strParam, CString());
         }},
        {303, L"hot", [](auto& i) { EXPECT_EQ(As<COpenHotQuatosInfo>(i).m_strParam, CString(L"hot")); }},
        {304, L"a;;c",
         [](auto& i) {
             // The empty part between the two semicolons is kept, so later parts hold their
             // positions.
             EXPECT_EQ(As<COpenAfterQuatosInfo>(i).m_vecParams, (Strings{L"a", L"", L"c"}));
         }},
        {401, L"a;b",
         [](auto& i) {
             const auto& info = As<COpenCompositeQuotesInfo>(i);
             EXPECT_EQ(info.m_strFirst, CString(L"a"));
             EXPECT_EQ(info.m_strSecond, CString(L"b"));
             // With two parts given, the third member stays empty.
             EXPECT_EQ(info.m_strThird, CString());
         }},
        {601, L"n", [](auto& i) { EXPECT_EQ(As<COpenNewsCatInfo>(i).m_strParam, CString(L"n")); }},
        {1002, L"m", [](auto& i) { EXPECT_EQ(As<COpenMainForceTrackingInfo>(i).m_strParam, CString(L"m")); }},
        {1201, L"3", [](auto& i) { EXPECT_EQ(As<COpenQuotesInfo>(i).m_nMode, 3); }},
        {1201, L"", [](auto& i) { EXPECT_EQ(As<COpenQuotesInfo>(i).m_nMode, 0); }},  // not the default 1
        {1203, L"5", [](auto& i) { EXPECT_EQ(As<COpenInstantInfo>(i).m_nMode, 5); }},
        {1206, L"4;9",
         [](auto& i) {
             EXPECT_EQ(As<COpenChartHistoryInfo>(i).m_nFirst, 4);
             EXPECT_EQ(As<COpenChartHistoryInfo>(i).m_nSecond, 9);
         }},
        {1206, L"4",
         [](auto& i) {
             // Both numbers are needed. With "4" alone the 4 is not taken over, and the members
             // are 1 and 0.
             EXPECT_EQ(As<COpenChartHistoryInfo>(i).m_nFirst, 1);
             EXPECT_EQ(As<COpenChartHistoryInfo>(i).m_nSecond, 0);
         }},
        {1301, L"p", [](auto& i) { EXPECT_EQ(As<COpenAAPVInfo>(i).m_strParam, CString(L"p")); }},
        {1306, L"2", [](auto& i) { EXPECT_EQ(As<COpenDiagnosisInfo>(i).m_nTab, 2); }},
        {1309, L"w", [](auto& i) { EXPECT_EQ(As<COpenAADSWhoInfo>(i).m_strParam, CString(L"w")); }},
        {1401, L"5",
         [](auto& i) {
             // The number is turned into the title of a tab; without a second part there is no
             // sub-tab title.
             EXPECT_EQ(As<COpenSTKChipInfo>(i).m_strTabTitle, CString(L"主力進出"));
             EXPECT_EQ(As<COpenSTKChipInfo>(i).m_strSubTabTitle, CString());
         }},
        {1401, L"2;2",
         [](auto& i) {
             // Here the first 2 yields no tab title, but the second 2 still selects a sub-tab
             // title: the two are looked up separately.
             EXPECT_EQ(As<COpenSTKChipInfo>(i).m_strTabTitle, CString());
             EXPECT_EQ(As<COpenSTKChipInfo>(i).m_strSubTabTitle, CString(L"股東均張"));
         }},
        {1402, L"7;word;1",
         [](auto& i) {
             const auto& info = As<COpenSTKFinanceInfo>(i);
             // Tab 7 falls back to 0, while the next row shows that 6 is accepted. The last part
             // selects a title: 1 gives one and 0 gives none.
             EXPECT_EQ(info.m_nTabIndex, 0);
             EXPECT_EQ(info.m_strFirst, CString(L"word"));
             EXPECT_EQ(info.m_strSecond, CString(L"週轉率"));
         }},
        {1402, L"6;;0",
         [](auto& i) {
             EXPECT_EQ(As<COpenSTKFinanceInfo>(i).m_nTabIndex, 6);
             EXPECT_EQ(As<COpenSTKFinanceInfo>(i).m_strSecond, CString());
         }},
        {1403, L"a;b",
         [](auto& i) {
             // The text is not split for this id: the whole of "a;b" lands in the third member and
             // the first stays empty.
             EXPECT_EQ(As<COpenSTKInfoInfo>(i).m_strFirst, CString());
             EXPECT_EQ(As<COpenSTKInfoInfo>(i).m_strThird, CString(L"a;b"));
         }},
        {1501, L"x;y",
         [](auto& i) {
             EXPECT_EQ(As<COpenStockSelectAIInfo>(i).m_vecParams, (Strings{L"x", L"y"}));
         }},
        {1502, L"z", [](auto& i) { EXPECT_EQ(As<COpenNewStockWinnerInfo>(i).m_vecParams, (Strings{L"z"})); }},
        {9801, L"c", [](auto& i) { EXPECT_EQ(As<COpenCustomServiceInfo>(i).m_strParam, CString(L"c")); }},
        {500, L"x", [](auto& i) { EXPECT_EQ(typeid(*i), typeid(COpenUIBaseInfo)); }},
        {9802, L"1", [](auto& i) { EXPECT_EQ(typeid(*i), typeid(COpenUIBaseInfo)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " \"" << CStringA(c.text).GetString() << "\"");
        const std::shared_ptr<COpenUIBaseInfo> info = MakeOpenUIInfo(c.id, c.text);
        // The checks below dereference the pointer, so a null one ends the test here.
        ASSERT_NE(info, nullptr);
        // Holds for every id in the table: the builder puts the parameters in the members of the
        // class and leaves this one empty.
        EXPECT_TRUE(info->m_strText.IsEmpty());
        c.check(info);
    }
}

TEST(OpenUIInfosTest, TheDictionaryUsesTheBuilderSetAtStartUpAndReplacesTheOldDescriptor) {
    dbquery::CFunctionDicItem item;
    // The builder is shared by the whole process, so the test clears it first and does not depend
    // on what ran before.
    SetOpenUIInfoBuilder(nullptr);
    // Without a builder the call still returns 0 and the item gets a plain base descriptor,
    // whatever the id.
    EXPECT_EQ(dbquery::CFunctionDicQuery::CreateOpenInfo(1201, L"3", item), 0);
    ASSERT_NE(item.m_spOpenInfo, nullptr);
    const COpenUIBaseInfo& made = *item.m_spOpenInfo;
    EXPECT_EQ(typeid(made), typeid(COpenUIBaseInfo));

    SetOpenUIInfoBuilder(&MakeOpenUIInfo);
    // A weak pointer watches the old descriptor without keeping it alive. Once the item holds the
    // new one, expired() shows that nothing else still owned the old one.
    const std::weak_ptr<COpenUIBaseInfo> previous = item.m_spOpenInfo;
    EXPECT_EQ(dbquery::CFunctionDicQuery::CreateOpenInfo(1201, L"3", item), 0);
    EXPECT_TRUE(previous.expired());
    // A cast to a reference throws std::bad_cast when the class is wrong, so this line checks the
    // type as well as the value 3.
    EXPECT_EQ(dynamic_cast<COpenQuotesInfo&>(*item.m_spOpenInfo).m_nMode, 3);
    // Clears the builder again, so that it does not carry over into tests that run later in the
    // same process.
    SetOpenUIInfoBuilder(nullptr);
}

}  // namespace
