// The settings tables that the build encrypts into the program folder are
// read back by the program's own reader, under the key and vector of the
// program folder's SystemSetting.ini, with no line lost.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/system/AppFolder.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/DebugQuery.h"
#include "core/tables/FunctionDicQuery.h"
#include "core/tables/ParamQuery.h"
#include "core/tables/SwitchQuery.h"
#include "core/tables/TradeConfigQuery.h"
#include "core/tables/UpdateInstructionQuery.h"

namespace {

// Empty lines do not count. A file that cannot be opened gives 0, which ExpectEveryLineRead
// reports as a failure.
std::size_t SourceLineCount(const std::string& name) {
    std::ifstream in(std::string(LUMORA_TEST_FIXTURES) + "/../../res/tables/" + name, std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) {
        lines += line.empty() ? 0 : 1;
    }
    return lines;
}

class TableEncoderTest : public ::testing::Test {
protected:
    // Set before the test body asks m_tables for a table, since the tables are to come from this
    // folder.
    void SetUp() override { SetAppFolderForTesting(LUMORA_PROGRAM_DIR); }
    void TearDown() override { SetAppFolderForTesting(CString()); }

    template <typename TQuery>
    void ExpectEveryLineRead() {
        const auto table = m_tables.GetQuery<TQuery>();
        // A failed ASSERT leaves only this helper, so the test goes on with its next table.
        ASSERT_TRUE(table);
        const std::size_t expected = SourceLineCount(table->m_strFileName);
        // Without this check a missing source and an empty table would agree at 0 and pass.
        EXPECT_GT(expected, 0u) << table->m_strFileName;
        // Each non-empty source line must yield one record: 12 lines need a size of 12.
        EXPECT_EQ(table->size(), expected) << table->m_strFileName;
    }

    dbquery::CDBQueryManager m_tables;
};

// A table is checked only if its query type is listed here.
TEST_F(TableEncoderTest, ProgramFolderTablesReadBackWhole) {
    ExpectEveryLineRead<dbquery::CFunctionDicQuery>();
    ExpectEveryLineRead<dbquery::CSwitchQuery>();
    ExpectEveryLineRead<dbquery::CColorQuery>();
    ExpectEveryLineRead<dbquery::CParamQuery>();
    ExpectEveryLineRead<dbquery::CDebugQuery>();
    ExpectEveryLineRead<dbquery::CUpdateInstructionQuery>();
    ExpectEveryLineRead<dbquery::CTradeConfigQuery>();
}

TEST_F(TableEncoderTest, DemoTablesCarryTheSwitchesTheShellTests) {
    const auto switches = m_tables.GetQuery<dbquery::CSwitchQuery>();
    bool http = false;
    for (const auto& [id, record] : *switches) {
        // Key and switch must match in the same record; once found, later records cannot undo it.
        http = http || (record.m_strKey == L"http" && record.m_bEnabled);
    }
    EXPECT_TRUE(http);
    // The value is compared as text, not as a number.
    EXPECT_EQ(m_tables.GetQuery<dbquery::CDebugQuery>()->GetValue(L"log_level"), CString(L"3"));
}

}  // namespace
