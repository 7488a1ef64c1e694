/*
 * Checks which feature keys CVersionControl gathers from the switch and trade configuration
 * tables, and which further keys it derives from them. In a record such as 1|http|1|rest the
 * second field is the key and the third enables it when it is 1; 0 and -1 do not. InitFrom takes
 * the whole path from table text to key set, while the last test sets the keys by hand and calls
 * the deriving steps directly.
 */
#include "core/centres/VersionControl.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/tables/DBQueryManager.h"
#include "support/SettingsTableFolder.h"

namespace {

using Keys = std::set<CString>;

class VersionControlTest : public ::testing::Test {
protected:
    // Writes both tables on each call, so no case inherits records from the one before, and starts
    // with a new query manager and control. The defaults go in before Init, which lets the
    // disabled AlertSettingNonSync case show that reading the tables does not take a default away.
    Keys InitFrom(const std::string& switches, const std::string& tradeConfig) {
        m_folder.WriteTable("switch.ini", switches);
        m_folder.WriteTable("trade_config.ini", tradeConfig);
        dbquery::CDBQueryManager tables;
        CVersionControl control;
        control.AddDefaultKeys();
        control.Init(tables);
        return control.m_setKeys;
    }

    SettingsTableFolder m_folder;
};

const Keys kDefaults = {L"SelfSelectedPlatformSync", L"AlertSettingNonSync"};

// Takes the set by value and returns the enlarged copy; a default that is already present is not
// added twice.
Keys WithDefaults(Keys keys) {
    keys.insert(kDefaults.begin(), kDefaults.end());
    return keys;
}

TEST_F(VersionControlTest, KeysFromTheTwoTables) {
    // Whole sets are compared, so a surplus key fails as well as a missing one. For example,
    // adnewsflow alone brings only_adnewsflow, but together with streaming_media it brings
    // media_news instead.
    const struct {
        const char* name;
        std::string switches;
        std::string tradeConfig;
        Keys expected;
    } cases[] = {
        {"no tables name anything", "", "", kDefaults},
        {"enabled switch", "1|http|1|rest\n", "", WithDefaults({L"http"})},
        {"disabled switch", "1|http|0|rest\n2|aibot|-1|x\n", "", kDefaults},
        {"keys are case-sensitive", "1|HTTP|1|x\n", "", WithDefaults({L"HTTP"})},
        {"enabled in trade configuration, disabled in switches", "1|odd_lot|0|x\n", "1|odd_lot|1|x\n",
         WithDefaults({L"odd_lot"})},
        {"a disabled record does not remove a default key", "1|AlertSettingNonSync|0|x\n", "", kDefaults},
        {"streaming media wins over the news flow", "1|streaming_media|1|x\n2|adnewsflow|1|x\n", "",
         WithDefaults({L"streaming_media", L"adnewsflow", L"media_news"})},
        {"news flow alone", "1|adnewsflow|1|x\n", "", WithDefaults({L"adnewsflow", L"only_adnewsflow"})},
        {"news categories alone", "1|adnewscat|1|x\n", "", WithDefaults({L"adnewscat", L"only_adnewscat"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InitFrom(c.switches, c.tradeConfig), c.expected) << c.name;
    }
}

TEST_F(VersionControlTest, IsEnabledComparesExactly) {
    m_folder.WriteTable("switch.ini", "1|http|1|rest\n");
    dbquery::CDBQueryManager tables;
    CVersionControl control;
    control.Init(tables);
    EXPECT_TRUE(control.IsEnabled(L"http"));
    EXPECT_FALSE(control.IsEnabled(L"Http"));
    EXPECT_FALSE(control.IsEnabled(L"http "));
    EXPECT_FALSE(control.IsEnabled(L"SelfSelectedPlatformSync"));  // defaults are added separately
}

TEST_F(VersionControlTest, OlderSystemsTakeTheOlderNewsKeys) {
    // The system version is passed in as a flag, so both branches run on whatever system hosts the
    // test.
    for (const bool windows10OrLater : {false, true}) {
        CVersionControl control;
        control.m_setKeys = {L"adnewsflow", L"adnewsexpV2"};
        control.AddDerivedKeys();
        // On older systems adnewsexpV2 gives way to adnewsexp and adnewscat. This comes after
        // AddDerivedKeys, so the adnewscat added here plays no part in the deriving.
        control.AddOsDependentKeys(windows10OrLater);
        const Keys expected = windows10OrLater
                                  ? Keys{L"adnewsflow", L"only_adnewsflow", L"adnewsexpV2"}
                                  : Keys{L"adnewsflow", L"only_adnewsflow", L"adnewsexp", L"adnewscat"};
        EXPECT_EQ(control.m_setKeys, expected) << windows10OrLater;
    }
}

}  // namespace
