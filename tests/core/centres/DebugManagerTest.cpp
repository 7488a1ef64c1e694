/*
 * Checks how the debug table sets the debug manager's switches, its one numeric setting and the
 * process-wide log level. Init looks names up in the table's query; a name that is missing, or
 * spelled in another case, leaves the default or the current level in place. The fixture builds a
 * new manager from table text for each case.
 */
#include "core/centres/DebugManager.h"

#include <gtest/gtest.h>

#include <string>

#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/DebugQuery.h"
#include "support/SettingsTableFolder.h"

namespace {

class DebugManagerTest : public ::testing::Test {
protected:
    // Returns a copy of the manager, but a log_level line also changes the shared log, and that
    // effect outlives the copy.
    CDebugManager InitFrom(const std::string& debugTable) {
        m_folder.WriteTable("debug.ini", debugTable);
        dbquery::CDBQueryManager tables;
        CDebugManager manager;
        manager.Init(*tables.GetQuery<dbquery::CDebugQuery>());
        return manager;
    }

    SettingsTableFolder m_folder;
};

// The scratch folder has no debug.ini here. The switches are then off, but the numeric setting
// starts at 1, not 0.
TEST_F(DebugManagerTest, DefaultsWithoutATable) {
    dbquery::CDBQueryManager tables;
    CDebugManager manager;
    manager.Init(*tables.GetQuery<dbquery::CDebugQuery>());
    EXPECT_FALSE(manager.m_bCommon);
    EXPECT_EQ(manager.m_nPikeTimeOutReset, 1);
    EXPECT_FALSE(manager.m_bCaDoubleCheck);
    EXPECT_FALSE(manager.m_bBehaviorJsonLog);
    EXPECT_FALSE(manager.m_bMultiOpen);
    EXPECT_FALSE(manager.m_bInstantTickLog);
}

// The leading number decides: " 3x" reads as 3 and is on, while "abc" reads as 0 and "-1" is below
// zero, so both are off.
TEST_F(DebugManagerTest, FlagsAreOnAboveZero) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"2", true}, {"1", true}, {" 3x", true}, {"0", false}, {"-1", false}, {"abc", false}};
    for (const auto& c : cases) {
        const std::string v = c.value;
        const CDebugManager manager =
            InitFrom("1|multi_open|" + v + "\n2|common|" + v + "\n3|CA_DOUBLECHECK|" + v +
                     "\n4|behavior_json_log|" + v + "\n5|instant_tick_log|" + v + "\n");
        EXPECT_EQ(manager.m_bMultiOpen, c.on) << c.value;
        EXPECT_EQ(manager.m_bCommon, c.on) << c.value;
        EXPECT_EQ(manager.m_bCaDoubleCheck, c.on) << c.value;
        EXPECT_EQ(manager.m_bBehaviorJsonLog, c.on) << c.value;
        EXPECT_EQ(manager.m_bInstantTickLog, c.on) << c.value;
    }
}

TEST_F(DebugManagerTest, NamesAreCaseSensitive) {
    const CDebugManager manager = InitFrom("1|MULTI_OPEN|1\n2|ca_doublecheck|1\n3|Pike_Time_Out_Reset|0\n");
    EXPECT_FALSE(manager.m_bMultiOpen);
    EXPECT_FALSE(manager.m_bCaDoubleCheck);
    EXPECT_EQ(manager.m_nPikeTimeOutReset, 1);
}

// Unlike the switches, the number is kept as it is, so an explicit 0 differs from a missing line,
// which gives 1.
TEST_F(DebugManagerTest, PikeTimeOutResetTakesAnyNumberWhenPresent) {
    EXPECT_EQ(InitFrom("1|pike_time_out_reset|0\n").m_nPikeTimeOutReset, 0);
    EXPECT_EQ(InitFrom("1|pike_time_out_reset|25\n").m_nPikeTimeOutReset, 25);
    EXPECT_EQ(InitFrom("1|common|1\n").m_nPikeTimeOutReset, 1);
}

// A later line with the same name is ignored, whether it would turn the switch on or off.
TEST_F(DebugManagerTest, FirstLineWithANameCounts) {
    EXPECT_TRUE(InitFrom("1|multi_open|1\n2|multi_open|0\n").m_bMultiOpen);
    EXPECT_FALSE(InitFrom("1|multi_open|0\n2|multi_open|1\n").m_bMultiOpen);
}

TEST_F(DebugManagerTest, LogLevelSetsTheLogsMaximumLevel) {
    const std::shared_ptr<CLog_File> log = CSingletonManager::GetInstance<CLog_File>();
    const WORD before = log->GetMaxLevel();
    const struct {
        const char* table;
        WORD expected;
    } cases[] = {
        {"1|log_level|4\n", 4},
        {"1|log_level|abc\n", 0},  // only fatal lines
        {"1|common|1\n", 2},       // absent: the level stays
        {"1|LOG_LEVEL|5\n", 2},
    };
    for (const auto& c : cases) {
        // Set to 2 before each case, so that a level left alone can be told from one that was set.
        log->SetMaxLevel(2);
        InitFrom(c.table);
        EXPECT_EQ(log->GetMaxLevel(), c.expected) << c.table;
    }
    // The log is shared by the process, so later tests need the level they would have had.
    log->SetMaxLevel(before);
}

}  // namespace
