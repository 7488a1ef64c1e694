// The client identity: stable machine values, the settings that replace
// them, the record's identity members and the portfolio platform choice.

#include "startup/ClientIdentity.h"

#include <gtest/gtest.h>

#include "core/centres/VersionControl.h"
#include "core/system/ComputerKey.h"
#include "support/NetProgramFolder.h"
#include "support/StartupState.h"

namespace {

// Checks how InitClientIdentity settles the client's identity from the machine and the settings
// file, and how the result reaches GetClientIdentity and the startup record. Settings and feature
// keys have to be in place before the call, and a test that initialises again clears the record
// first. The feature keys sit in a singleton that outlives the test, so TearDown takes the key out
// even when an assertion ended the test early.
class ClientIdentityTest : public ::testing::Test {
protected:
    void SetUp() override { m_state = std::make_unique<StartupState>(); }
    void TearDown() override {
        CSingletonManager::GetInstance<CVersionControl>()->m_setKeys.erase(L"SelfSelectedPlatformSync");
        m_state.reset();
    }

    // Built before SetUp makes the record and destroyed after TearDown drops it, so the program
    // folder is there for the whole life of the record.
    NetProgramFolder m_folder;
    std::unique_ptr<StartupState> m_state;
};

TEST_F(ClientIdentityTest, MachineIdTakesBothEndsOfTheUuid) {
    // The ten characters after the underscore join the uuid's start, 4C4C, to its end, 4E4C32;
    // nothing of the middle groups or the dashes remains.
    EXPECT_EQ(MakeMachineId(L"001A2B3C4D5E", L"4C4C4544-0037-4A10-8031-B2C04F4E4C32"),
              L"001A2B3C4D5E_4C4C4E4C32");
    // An empty uuid is no failure: the hardware id and the underscore remain.
    EXPECT_EQ(MakeMachineId(L"001A2B3C4D5E", L""), L"001A2B3C4D5E_");
}

TEST_F(ClientIdentityTest, MachineValuesAreStableAcrossRuns) {
    ASSERT_EQ(InitClientIdentity(), 1);
    // A copy, not a reference: the second InitClientIdentity writes the identity again, and a
    // reference would compare the new values with themselves.
    const SClientIdentity first = GetClientIdentity();
    StartupState::Clear();
    InitClientIdentity();
    const SClientIdentity& second = GetClientIdentity();
    EXPECT_EQ(first.hid, second.hid);
    EXPECT_EQ(first.productUuid, second.productUuid);
    EXPECT_EQ(first.computerName, second.computerName);
    // The hardware id's form when there is an adapter.
    EXPECT_TRUE(second.hid.IsEmpty() || second.hid.GetLength() == 12);
    EXPECT_EQ(second.productUuidNoDash.Find(L'-'), -1);
    // The record's machine id is made from the uuid with its dashes, not from the form without
    // them.
    EXPECT_EQ(StartupState::Record().machine_id, MakeMachineId(second.hid, second.productUuid));
}

TEST_F(ClientIdentityTest, SettingsReplaceMachineValuesAndFixedTexts) {
    m_folder.WriteSettings({{"IDENTITY/HID", "0A0B0C0D0E0F"},
                            {"IDENTITY/PRODUCT_UUID", "4c4c4544-0037-4a10-8031-b2c04f4e4c32"},
                            {"IDENTITY/COMPUTER_NAME", "DESK-01"},
                            {"IDENTITY/APP_KEY", "com.example.other"}});
    InitClientIdentity();
    const SClientIdentity& identity = GetClientIdentity();
    EXPECT_EQ(identity.hid, L"0A0B0C0D0E0F");
    // The UUID is kept as read, its case included.
    EXPECT_EQ(identity.productUuid, L"4c4c4544-0037-4a10-8031-b2c04f4e4c32");
    EXPECT_EQ(identity.productUuidNoDash, L"4c4c454400374a108031b2c04f4e4c32");
    EXPECT_EQ(identity.computerName, L"DESK-01");
    EXPECT_EQ(g_strHardwareId, L"0A0B0C0D0E0F");
    const RZB::_RZB& record = StartupState::Record();
    EXPECT_EQ(record.hid, L"0A0B0C0D0E0F");
    // The uuid's lower case carries through to the machine id: 4c4c from the start and 4e4c32 from
    // the end.
    EXPECT_EQ(record.machine_id, L"0A0B0C0D0E0F_4c4c4e4c32");
    // Not among the settings written above, so the fixed text stays; app_key below was replaced.
    EXPECT_EQ(record.pid, L"ZEP");
    EXPECT_EQ(record.app_key, L"com.example.other");
    EXPECT_EQ(record.app_ver, L"6");
    EXPECT_FALSE(record.platform_os.IsEmpty());
    EXPECT_EQ(identity.platform, L"WINDOWS");
    EXPECT_EQ(identity.device, L"PC");
    EXPECT_EQ(identity.deviceUid.GetLength(), 15);
    EXPECT_TRUE(m_folder.Folder().Exists("USER/UPDATE"));
}

TEST_F(ClientIdentityTest, SelfPlatformChoice) {
    // The stored number is not the record's number: 0 becomes 2, 2 becomes 1 and 1 becomes 0. An
    // absent value ends like a stored 1.
    const std::pair<const char*, int> cases[] = {{"0", 2}, {"2", 1}, {"1", 0}, {nullptr, 0}};
    for (const auto& [stored, expected] : cases) {
        m_folder.Folder().MakeFolder("USER/SET");
        // The absent case writes an empty file instead of skipping the write, since the file of
        // the previous pass would otherwise still hold its value.
        m_folder.Folder().WriteFile(
            "USER/SET/USER_SET.ini",
            stored ? std::string("[SYS]\r\nSETTING_SELF_PLATFORM=") + stored + "\r\n" : "");
        StartupState::Clear();
        CSingletonManager::GetInstance<CVersionControl>()->m_setKeys.insert(L"SelfSelectedPlatformSync");
        InitClientIdentity();
        EXPECT_EQ(StartupState::Record().self_platform, expected) << (stored ? stored : "absent");
    }
    // Without the feature key the stored choice is not read.
    StartupState::Clear();
    CSingletonManager::GetInstance<CVersionControl>()->m_setKeys.erase(L"SelfSelectedPlatformSync");
    // Stores 0 on purpose: with the key it would give 2, so a result of 0 shows that the file was
    // not consulted.
    m_folder.Folder().WriteFile("USER/SET/USER_SET.ini", "[SYS]\r\nSETTING_SELF_PLATFORM=0\r\n");
    InitClientIdentity();
    EXPECT_EQ(StartupState::Record().self_platform, 0);
}

}  // namespace
