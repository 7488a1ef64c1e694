/*
 * Checks how parameter values, stored as text, are read as a string, an integer or a float.
 * CParamCenter is given no table of its own: it reads through the process-wide query manager, so
 * the fixture reloads that manager's query whenever the file changes.
 */
#include "core/centres/ParamCenter.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/centres/SingletonManager.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/ParamQuery.h"
#include "support/SettingsTableFolder.h"

namespace {

class ParamCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.WriteTable("Param.ini", "5|0.8\n7|abc\n8|12.5\n9| -3e1x\n10|1E88E5\n");
        CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CParamQuery>();
    }
    // The parameters are the process's: later tests find none.
    void TearDown() override {
        m_folder.WriteTable("Param.ini", "");
        CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CParamQuery>();
    }

    SettingsTableFolder m_folder;
    CParamCenter m_params;
};

// Each conversion reads as far as its own format allows: " -3e1x" is -3 as an integer, which stops
// at "e", but -30 as a float. An unknown id reads as empty text and zero.
TEST_F(ParamCenterTest, ConversionsOfAValue) {
    const struct {
        int id;
        const wchar_t* text;
        int number;
        float real;
    } cases[] = {
        {5, L"0.8", 0, 0.8f},       {7, L"abc", 0, 0.0f}, {8, L"12.5", 12, 12.5f},
        {9, L" -3e1x", -3, -30.0f}, {42, L"", 0, 0.0f},  // no record
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_params.GetString(c.id), CString(c.text)) << c.id;
        EXPECT_EQ(m_params.GetInt(c.id), c.number) << c.id;
        EXPECT_FLOAT_EQ(m_params.GetFloat(c.id), c.real) << c.id;
    }
}

TEST_F(ParamCenterTest, NumberBeyondTheFloatRangeIsInfinite) {
    // A colour text such as "1E88E5" reads as 1e88 as a number.
    EXPECT_EQ(m_params.GetInt(10), 1);
    // 1e88 is far above the largest float, about 3.4e38.
    EXPECT_EQ(m_params.GetFloat(10), std::numeric_limits<float>::infinity());
}

// After the reload nothing of the rows from SetUp may remain.
TEST_F(ParamCenterTest, MissingTableReadsAsEmpty) {
    m_folder.RemoveTable("Param.ini");
    CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CParamQuery>();
    EXPECT_EQ(m_params.GetString(7), CString());
    EXPECT_EQ(m_params.GetInt(8), 0);
    EXPECT_EQ(m_params.GetFloat(5), 0.0f);
}

}  // namespace
