// The records of the seven settings tables, read from small plain fixtures
// that are encrypted into a temporary program folder.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/DebugQuery.h"
#include "core/tables/FunctionDicQuery.h"
#include "core/tables/OpenUIBaseInfo.h"
#include "core/tables/ParamQuery.h"
#include "core/tables/SwitchQuery.h"
#include "core/tables/TradeConfigQuery.h"
#include "core/tables/UpdateInstructionQuery.h"
#include "platform/string/Encoding.h"
#include "support/SettingsTableFolder.h"

namespace {

// Binary mode keeps line ends and UTF-8 bytes unchanged. A fixture that cannot be opened gives an
// empty string, which then shows up as a wrong table size in the tests.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(LUMORA_TEST_FIXTURES) + "/tables/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own folder holding all seven tables and a manager that has read none of them
// yet.
class SettingsTableRecordsTest : public ::testing::Test {
protected:
    // Tables are read at their first GetQuery, so a test can still replace one of these files
    // before asking for it.
    SettingsTableRecordsTest() {
        for (const char* name : {"function_dic.ini", "switch.ini", "color.ini", "Param.ini", "debug.ini",
                                 "update_instruction.ini", "trade_config.ini"}) {
            m_folder.WriteTable(name, ReadFixture(name));
        }
    }

    SettingsTableFolder m_folder;
    dbquery::CDBQueryManager m_manager;
};

TEST_F(SettingsTableRecordsTest, SwitchRecords) {
    const auto table = m_manager.GetQuery<dbquery::CSwitchQuery>();
    // The size is asserted first so that a table that failed to load stops the test here; at()
    // below would throw on a missing key.
    ASSERT_EQ(table->size(), 5u);
    const dbquery::CSwitchData& on = table->at(12);
    EXPECT_EQ(on.m_strKey, CString(L"ddequote"));
    EXPECT_TRUE(on.m_bEnabled);
    EXPECT_EQ(on.m_strValue, CString(L"x"));
    for (unsigned int off : {13u, 14u, 15u}) {
        EXPECT_FALSE(table->at(off).m_bEnabled) << off;
    }
    EXPECT_TRUE(table->at(16).m_bEnabled);
    // Chinese text has to come out of the UTF-8 file as the same wide characters.
    EXPECT_EQ(table->at(16).m_strKey, CString(L"自選同步"));
    EXPECT_EQ(table->at(16).m_strValue, CString(L"啟用"));
}

// The records have the same shape as the switches: a name, an on or off flag and a text.
TEST_F(SettingsTableRecordsTest, TradeConfigRecords) {
    const auto table = m_manager.GetQuery<dbquery::CTradeConfigQuery>();
    ASSERT_EQ(table->size(), 2u);
    EXPECT_EQ(table->at(1).m_strKey, CString(L"flash_order"));
    EXPECT_TRUE(table->at(1).m_bEnabled);
    EXPECT_EQ(table->at(1).m_strValue, CString(L"閃電下單"));
    EXPECT_FALSE(table->at(2).m_bEnabled);
}

TEST_F(SettingsTableRecordsTest, ColorRecords) {
    const auto table = m_manager.GetQuery<dbquery::CColorQuery>();
    ASSERT_EQ(table->size(), 2u);
    EXPECT_EQ(table->at(12).m_strColor1, CString(L"FFFFFF"));
    EXPECT_EQ(table->at(12).m_strColor2, CString(L"202020"));
    // Blanks and slashes are ordinary characters inside a name.
    EXPECT_EQ(table->at(12).m_strName, CString(L"文字 Text/Default"));
}

TEST_F(SettingsTableRecordsTest, ParamRecords) {
    const auto table = m_manager.GetQuery<dbquery::CParamQuery>();
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ(table->at(7).m_strValue, CString(L"abc"));
    // The value stays text: the leading blanks are kept and nothing is converted to a number.
    EXPECT_EQ(table->at(9).m_strValue, CString(L"  42x"));
}

// The table answers in two ways, by numeric key and by name, and in both the first line wins. They
// can disagree: the record with key 3 is log_level with value 5, while the name log_level gives 4,
// set by another line that came earlier.
TEST_F(SettingsTableRecordsTest, DebugRecordsAndFirstNameWins) {
    const auto table = m_manager.GetQuery<dbquery::CDebugQuery>();
    ASSERT_EQ(table->size(), 3u);  // the second line with key 3 is dropped
    EXPECT_EQ(table->at(3).m_strName, CString(L"log_level"));
    EXPECT_EQ(table->at(3).m_strValue, CString(L"5"));
    EXPECT_EQ(table->GetValue(L"log_level"), CString(L"4"));
    EXPECT_EQ(table->GetValue(L"multi_open"), CString(L"2"));
    // A dropped line still names a switch that no earlier line named.
    EXPECT_EQ(table->GetValue(L"from_repeated_key"), CString(L"9"));
    // Names are compared with case. A name that is not found gives an empty string, so the caller
    // cannot tell it from a switch whose value is empty.
    EXPECT_EQ(table->GetValue(L"LOG_LEVEL"), CString());
    EXPECT_EQ(table->GetValue(L"absent"), CString());
}

// Holds on to the table from before the reload to show that the same object is refilled. The
// records are replaced, but the name index is not cleared.
TEST_F(SettingsTableRecordsTest, DebugNamesSurviveAReload) {
    const auto table = m_manager.GetQuery<dbquery::CDebugQuery>();
    m_folder.WriteTable("debug.ini", "1|log_level|1\n2|common|1\n");
    m_manager.ReloadQuery<dbquery::CDebugQuery>();
    EXPECT_EQ(table->size(), 2u);
    // The new file says 1 for this name, yet 4 remains, because the first value recorded for a
    // name wins even across reloads.
    EXPECT_EQ(table->GetValue(L"log_level"), CString(L"4"));  // named before the reload
    EXPECT_EQ(table->GetValue(L"common"), CString(L"1"));
}

// List fields are split at semicolons and empty pieces are kept, including one at the end, unlike
// the bar that ends a line.
TEST_F(SettingsTableRecordsTest, UpdateInstructionListsKeepEveryPiece) {
    const auto table = m_manager.GetQuery<dbquery::CUpdateInstructionQuery>();
    ASSERT_EQ(table->size(), 2u);
    const dbquery::CUpdateInstructionData& first = table->at(1);
    EXPECT_EQ(first.m_strField1, CString(L"3.2.1"));
    EXPECT_EQ(first.m_strField2, CString(L"說明"));
    EXPECT_EQ(first.m_listField3, (std::vector<CString>{L"x", L"y", L""}));
    EXPECT_EQ(first.m_listField4, (std::vector<CString>{L"SYS\\DLL\\QXQuote.dll"}));
    EXPECT_EQ(first.m_strField5, CString(L"2024/05/20"));
    // An empty list field counts as one empty piece, so the vector is not empty.
    EXPECT_EQ(table->at(2).m_listField3, (std::vector<CString>{L""}));
}

// Link ids are handed out by one running counter while lines are parsed. An item with a link takes
// the next number, an item without one gets kNoLink, and the count goes on from group to group.
TEST_F(SettingsTableRecordsTest, FunctionDictionaryItemsAndLinkIds) {
    const auto table = m_manager.GetQuery<dbquery::CFunctionDicQuery>();
    ASSERT_EQ(table->size(), 2u);

    const dbquery::CFunctionDicData& first = table->at(1);
    EXPECT_EQ(first.m_strName, CString(L"個股"));
    ASSERT_EQ(first.m_items.size(), 5u);
    EXPECT_EQ(first.m_items[0].m_strName, CString(L"報價"));
    EXPECT_EQ(first.m_items[0].m_strText, CString(L"個股報價"));
    EXPECT_EQ(first.m_items[2].m_nFunctionId, 1206);
    for (const auto& item : first.m_items) {
        EXPECT_TRUE(item.m_spOpenInfo);
    }
    // Items 0, 3 and 4 have links and take 0, 1 and 2; the two between them use no number.
    const int firstLinks[] = {0, dbquery::CFunctionDicItem::kNoLink, dbquery::CFunctionDicItem::kNoLink, 1,
                              2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first.m_items[i].m_nLinkValue, firstLinks[i]) << i;
    }
    EXPECT_EQ(first.m_items[3].m_strLink, CString(L"chip"));

    // The dropped line with the repeated key 1 used ids 3 and 4.
    const dbquery::CFunctionDicData& second = table->at(2);
    EXPECT_EQ(second.m_items[0].m_nLinkValue, 5);
    EXPECT_EQ(second.m_items[1].m_nLinkValue, dbquery::CFunctionDicItem::kNoLink);
    EXPECT_EQ(second.m_items[4].m_nLinkValue, 6);

    // Ids continue across a reload.
    m_manager.ReloadQuery<dbquery::CFunctionDicQuery>();
    // The first load used ids 0 to 6, so the same item that had 0 now gets 7. Link ids must
    // therefore not be stored as lasting names for an item.
    EXPECT_EQ(table->at(1).m_items[0].m_nLinkValue, 7);
}

// Characters of one to four bytes, and three-byte ones whose lead needs a
// range check (E0, ED), as the converter reads them.
const std::string kEveryLength =
    "a\xc3\xa9\xd0\xb6\xe5\x8f\xb0\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\xe0\xa4\x85\xed\x9f\xbf";

// Puts the mixed text in plain fields, after a leading x, and in lists before and after a
// semicolon, so decoding starts at different places in the line.
TEST_F(SettingsTableRecordsTest, TextAndListFieldsDecodeCharactersOfEveryLength) {
    const std::string& c = kEveryLength;
    // Replaces the fixture before the table is first read, so no reload is needed and one record
    // is expected instead of two.
    m_folder.WriteTable("update_instruction.ini",
                        "9|" + c + "|x" + c + "|" + c + ";" + c + "|a\\\\b;" + c + "|" + c + "\n");
    const CString wide(platform::FromUtf8(c));
    const auto table = m_manager.GetQuery<dbquery::CUpdateInstructionQuery>();
    ASSERT_EQ(table->size(), 1u);
    const dbquery::CUpdateInstructionData& record = table->at(9);
    EXPECT_EQ(record.m_strField1, wide);
    EXPECT_EQ(record.m_strField2, CString(L"x") + wide);
    EXPECT_EQ(record.m_listField3, (std::vector<CString>{wide, wide}));
    // The file holds a, two backslashes and b, which unescape to a single backslash within one
    // list piece.
    EXPECT_EQ(record.m_listField4, (std::vector<CString>{CString(L"a\\b"), wide}));
    EXPECT_EQ(record.m_strField5, wide);
}

// Bad bytes become U+FFFD and the record stays. In the text below, the literal is broken before
// end because a hex escape would otherwise take the e as another digit.
TEST_F(SettingsTableRecordsTest, TextFieldsWithBytesThatAreNotUtf8KeepTheirRecord) {
    // A stray byte, a cut sequence at the end of a field, an over-long form.
    m_folder.WriteTable("switch.ini", "12|dde\xffquote|1|x\xe5\x8f\n13|ok|1|\xc0\xaf" "end\n14|next|0|v\n");
    const auto table = m_manager.GetQuery<dbquery::CSwitchQuery>();
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ(table->at(12).m_strKey, CString(L"dde\xFFFDquote"));
    EXPECT_TRUE(table->at(12).m_bEnabled);
    EXPECT_EQ(table->at(12).m_strValue.Left(1), CString(L"x"));
    // Checks that a replacement character follows the x, without fixing how many the cut sequence
    // produces. The next two checks leave the number open in the same way.
    EXPECT_EQ(table->at(12).m_strValue.Find(L'\xFFFD'), 1);
    EXPECT_EQ(table->at(13).m_strValue.Right(3), CString(L"end"));
    EXPECT_EQ(table->at(13).m_strValue.Left(1), CString(L"\xFFFD"));
    EXPECT_EQ(table->at(14).m_strKey, CString(L"next"));
}

// The builder passed in below is a lambda without captures, so the texts it receives are collected
// here.
std::vector<CString> g_parameterTexts;

TEST_F(SettingsTableRecordsTest, EachItemGetsItsOwnParameterText) {
    // The parameter texts pass through one buffer: a long one, then shorter
    // ones, an empty one and one with escapes.
    std::string line = "1|group";
    // Spelled out as std::string because the elements of a braced list in a range-for must share
    // one type.
    for (const std::string& parameters : {"1;" + kEveryLength + ";" + kEveryLength, std::string("2"), std::string(),
                                          kEveryLength, std::string("a\\tb")}) {
        // An item takes five fields: name, text, function id, parameters and link. The closing bar
        // starts the link field, which stays empty when the next item's bar follows at once; the
        // last item gets its link in the WriteTable call.
        line += "|item|text|1201|" + parameters + "|";
    }
    m_folder.WriteTable("function_dic.ini", line + "link\n");
    g_parameterTexts.clear();
    // Must be installed before GetQuery, since the builder is called while the file is being read.
    // It may return null, as only the texts matter here.
    SetOpenUIInfoBuilder([](int, const CString& parameterText) -> std::shared_ptr<COpenUIBaseInfo> {
        g_parameterTexts.push_back(parameterText);
        return nullptr;
    });
    const auto table = m_manager.GetQuery<dbquery::CFunctionDicQuery>();
    // Takes the builder out again at once, so that it does not stay in place for later tests in
    // the same process.
    SetOpenUIInfoBuilder(nullptr);
    ASSERT_EQ(table->size(), 1u);
    const CString wide(platform::FromUtf8(kEveryLength));
    // One text per item in file order, with escapes replaced. A buffer not cut back after the long
    // first text would leave its tail behind the 2 or in the empty one.
    EXPECT_EQ(g_parameterTexts, (std::vector<CString>{CString(L"1;") + wide + L";" + wide, CString(L"2"), CString(),
                                                      wide, CString(L"a\tb")}));
}

}  // namespace
