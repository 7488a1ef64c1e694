/*
 * Checks that the app folder is the running executable's folder and that the plugin folder is
 * derived from it. The override is process-wide state, so the fixture clears it before and after
 * each test.
 */
#include "core/system/AppFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/string/Encoding.h"

namespace {

class AppFolderTest : public ::testing::Test {
protected:
    void SetUp() override { SetAppFolderForTesting(CString()); }
    void TearDown() override { SetAppFolderForTesting(CString()); }
};

TEST_F(AppFolderTest, AppFolderIsTheExecutablesFolder) {
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    const CString folder = GetAppFolder();
    EXPECT_EQ(platform::ToUtf8(folder.View()), executable.parent_path().string());
    // Callers append their own separator, so the folder must not end in one of either kind.
    EXPECT_NE(folder.Right(1), CString(L"/"));
    EXPECT_NE(folder.Right(1), CString(L"\\"));
    EXPECT_EQ(GetAppFolder(), folder);
}

TEST_F(AppFolderTest, PluginFolderIsUnderTheAppFolderAndEndsWithASeparator) {
    EXPECT_EQ(GetPluginFolder(), GetAppFolder() + L"\\SYS\\DLL\\");
}

TEST_F(AppFolderTest, TestsCanPointTheFoldersElsewhere) {
    const CString real = GetPluginFolder();
    // The trailing slash is trimmed from the override, and the plugin folder follows it at once,
    // so neither path may be cached from the earlier call.
    SetAppFolderForTesting(L"/tmp/lumora-program/");
    EXPECT_EQ(GetAppFolder(), CString(L"/tmp/lumora-program"));
    EXPECT_EQ(GetPluginFolder(), CString(L"/tmp/lumora-program\\SYS\\DLL\\"));

    SetAppFolderForTesting(CString());
    EXPECT_EQ(GetPluginFolder(), real);
}

}  // namespace
