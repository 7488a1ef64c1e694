/*
 * Builds the computer key from the hardware id and machine GUID and checks both the global copy
 * and the one stored in UserEnvir.ini. The inputs are process-wide globals plus a machine-id file
 * under a substitute system root, so the fixture sets them before each test and clears the globals
 * afterwards.
 */
#include "core/system/ComputerKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/system/AppFolder.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/system/MachineIdentity.h"
#include "support/ScratchFolder.h"
#include "support/SystemRootScope.h"

namespace {

const char kMachineId[] = "4f1c6a2be07d4e9b8a1f0c3d5e7b9a21";

class ComputerKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root.Write("/etc/machine-id", std::string(kMachineId) + "\n");
        // The folder has to exist beforehand: MakeComputerKey does not create it, as the last test
        // shows.
        m_program.MakeFolder("USER/SET");
        g_strHardwareId = L"0A1B2C3D4E5F";
        g_strProgramFolder = platform::FromUtf8(m_program.Path()).c_str();
        g_strComputerKey.Empty();
    }
    void TearDown() override {
        g_strHardwareId.Empty();
        g_strProgramFolder.Empty();
        g_strComputerKey.Empty();
        SetAppFolderForTesting(CString());
    }

    // Reads the key back through the profile API from disk, independently of g_strComputerKey.
    CString StoredKey() const {
        wchar_t buffer[512] = {};
        GetPrivateProfileStringW(L"ComputerKey", L"key", L"", buffer, 512,
                                 m_program.Win(L"USER\\SET\\UserEnvir.ini"));
        return CString(buffer);
    }
    unsigned Permissions() const {
        struct stat st {};
        EXPECT_EQ(stat(m_program.Native("USER/SET/UserEnvir.ini").c_str(), &st), 0);
        // Drops the file type bits, leaving only the permissions to compare with 0600.
        return st.st_mode & 0777;
    }

    SystemRootScope m_root;
    ScratchFolder m_program;
};

TEST_F(ComputerKeyTest, JoinsTheHardwareIdAndTheMachineGuidAfterAnEmptyLicenceKey) {
    MakeComputerKey();
    const CString expected = CString(L"^^0A1B2C3D4E5F^!^") + platform::ReadMachineGuid().c_str();
    EXPECT_EQ(g_strComputerKey, expected);
    EXPECT_EQ(StoredKey(), expected);
    // The raw machine id must not appear in the key; only the GUID made from it may.
    EXPECT_EQ(g_strComputerKey.Find(platform::FromUtf8(kMachineId).c_str()), -1);

    // A second call rebuilds the key instead of appending to the previous one.
    MakeComputerKey();
    EXPECT_EQ(g_strComputerKey, expected);
}

TEST_F(ComputerKeyTest, MissingPartsLeaveTheSeparators) {
    g_strHardwareId.Empty();
    m_root.Write("/etc/machine-id", "");
    MakeComputerKey();
    // With both parts empty only the separators remain: "^^" before the hardware id and "^!^"
    // after it, five characters in all.
    EXPECT_EQ(g_strComputerKey, CString(L"^^^!^"));
    EXPECT_EQ(StoredKey(), CString(L"^^^!^"));
}

TEST_F(ComputerKeyTest, TheFileIsTheOwnersAlone) {
    MakeComputerKey();
    EXPECT_EQ(Permissions(), 0600u);

    // A file left readable by others is closed up, and its other entries kept.
    m_program.WriteFile("USER/SET/UserEnvir.ini", "[Other]\r\nname=kept\r\n");
    // Sets the mode explicitly so that the starting point does not depend on the umask.
    ASSERT_EQ(chmod(m_program.Native("USER/SET/UserEnvir.ini").c_str(), 0644), 0);
    MakeComputerKey();
    EXPECT_EQ(Permissions(), 0600u);
    wchar_t buffer[64] = {};
    GetPrivateProfileStringW(L"Other", L"name", L"", buffer, 64, m_program.Win(L"USER\\SET\\UserEnvir.ini"));
    EXPECT_STREQ(buffer, L"kept");
    EXPECT_EQ(StoredKey(), g_strComputerKey);
}

TEST_F(ComputerKeyTest, WithoutARecordedBaseFolderTheProgramFolderIsUsed) {
    // With the recorded folder empty, the key file is looked for under the app folder, which the
    // override points at the same scratch folder.
    g_strProgramFolder.Empty();
    SetAppFolderForTesting(platform::FromUtf8(m_program.Path()).c_str());
    MakeComputerKey();
    EXPECT_EQ(StoredKey(), g_strComputerKey);
    EXPECT_EQ(Permissions(), 0600u);
}

TEST_F(ComputerKeyTest, AMissingUserFolderKeepsTheKeyInMemoryOnly) {
    // Has no USER/SET folder, so nothing can be stored; the key must still be built and no folder
    // created.
    ScratchFolder bare;
    g_strProgramFolder = platform::FromUtf8(bare.Path()).c_str();
    MakeComputerKey();
    EXPECT_FALSE(g_strComputerKey.IsEmpty());
    EXPECT_FALSE(bare.Exists("USER"));
}

}  // namespace
