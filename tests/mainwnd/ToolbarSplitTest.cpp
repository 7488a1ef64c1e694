// The toolbar split's per-user files: names from the server's ids, the
// renaming of older files, and the chosen button.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/centres/SingletonManager.h"
#include "mainwnd/ToolbarSplit.h"
#include "platform/string/Encoding.h"
#include "startup/RZB.h"
#include "support/NestedJson.h"
#include "support/ToolkitProgramFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ToolbarSplitTest, UserFileNamesTakeOnlyPlainIds) {
    const toolbarsplit::UserFileNames names =
        toolbarsplit::MakeUserFileNames(L"C:\\P\\USER\\SCR", L"ZEP", L"U0012345", L"_toolbar_split.json");
    EXPECT_EQ(std::wstring(names.current.GetString()), L"C:\\P\\USER\\SCR\\WZEP12345_toolbar_split.json");
    EXPECT_EQ(std::wstring(names.old.GetString()), L"C:\\P\\USER\\SCR\\U0012345_toolbar_split.json");
    // A short uid is used whole.
    EXPECT_EQ(
        std::wstring(toolbarsplit::MakeUserFileNames(L"F", L"VRX", L"a-1", L"_x.json").current.GetString()),
        L"F\\WVRXa-1_x.json");
    for (const wchar_t* uid :
         {L"", L"..\\..\\SYS", L"a/b", L"u 1", L"x.y", L"123456789012345678901234567890123"}) {
        SCOPED_TRACE(uid);
        const toolbarsplit::UserFileNames refused =
            toolbarsplit::MakeUserFileNames(L"F", L"ZEP", uid, L"_toolbar_split.json");
        EXPECT_TRUE(refused.current.IsEmpty());
        EXPECT_TRUE(refused.old.IsEmpty());
    }
    EXPECT_TRUE(toolbarsplit::MakeUserFileNames(L"F", L"Z\\P", L"U1", L"_x.json").current.IsEmpty());
}

class ToolbarSplitFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_folder.Native("USER/SCR"));
        auto record = CSingletonManager::GetInstance<RZB::_RZB>();
        m_savedPid = record->pid;
        m_savedUid = record->uid;
        record->pid = L"ZEP";
        record->uid = L"U0012345";
    }
    void TearDown() override {
        auto record = CSingletonManager::GetInstance<RZB::_RZB>();
        record->pid = m_savedPid;
        record->uid = m_savedUid;
    }
    std::string File(const std::string& name) const { return m_folder.Native("USER/SCR/" + name); }
    toolbarsplit::UserFileNames Names() const {
        return toolbarsplit::MakeUserFileNames(
            CString(platform::FromUtf8(m_folder.Native("USER/SCR")).c_str()), L"ZEP", L"U0012345",
            L"_custom_1.json");
    }

    ToolkitProgramFolder m_folder;
    CString m_savedPid;
    CString m_savedUid;
};

TEST_F(ToolbarSplitFileTest, RenamingRuleMovesAnOlderFileOnceAndNeverLosesIt) {
    m_folder.Write("USER/SCR/U0012345_custom_1.json", "{\"splitXml\":\"a\"}");

    // Without renaming the older name stays in use and nothing moves.
    EXPECT_EQ(toolbarsplit::ResolveUserFile(Names(), false), Names().old);
    EXPECT_TRUE(fs::exists(File("U0012345_custom_1.json")));
    EXPECT_FALSE(fs::exists(File("WZEP12345_custom_1.json")));

    // The first access moves it.
    EXPECT_EQ(toolbarsplit::ResolveUserFile(Names(), true), Names().current);
    EXPECT_EQ(Read(File("WZEP12345_custom_1.json")), "{\"splitXml\":\"a\"}");
    EXPECT_FALSE(fs::exists(File("U0012345_custom_1.json")));

    // A file of the new name wins over a left-over older one.
    m_folder.Write("USER/SCR/U0012345_custom_1.json", "{\"old\":1}");
    EXPECT_EQ(toolbarsplit::ResolveUserFile(Names(), true), Names().current);
    EXPECT_EQ(Read(File("WZEP12345_custom_1.json")), "{\"splitXml\":\"a\"}");
}

TEST_F(ToolbarSplitFileTest, AnOlderFileThatCannotBeCopiedStaysInUse) {
    // Something of the older name that cannot be copied.
    m_folder.Write("USER/SCR/U0012345_custom_1.json/inside", "{\"splitXml\":\"a\"}");

    EXPECT_EQ(toolbarsplit::ResolveUserFile(Names(), true), Names().old);
    EXPECT_EQ(Read(File("U0012345_custom_1.json/inside")), "{\"splitXml\":\"a\"}");
    EXPECT_FALSE(fs::exists(File("WZEP12345_custom_1.json")));
}

TEST_F(ToolbarSplitFileTest, ChosenButtonIsSavedAndLoadedPerUser) {
    std::string name;
    EXPECT_FALSE(LoadToolbarSplitButton(name));

    ASSERT_TRUE(SaveToolbarSplitButton("toolbar.split.07"));
    EXPECT_EQ(Read(File("WZEP12345_toolbar_split.json")), "{\"button_name\":\"toolbar.split.07\"}");
    ASSERT_TRUE(LoadToolbarSplitButton(name));
    EXPECT_EQ(name, "toolbar.split.07");

    // An empty name writes nothing.
    EXPECT_FALSE(SaveToolbarSplitButton(""));
    EXPECT_EQ(Read(File("WZEP12345_toolbar_split.json")), "{\"button_name\":\"toolbar.split.07\"}");

    // Another user does not see it.
    CSingletonManager::GetInstance<RZB::_RZB>()->uid = L"U0099999";
    EXPECT_FALSE(LoadToolbarSplitButton(name));
    // A uid that is not plain names no file at all.
    CSingletonManager::GetInstance<RZB::_RZB>()->uid = L"../../SYS/SET/x";
    EXPECT_FALSE(SaveToolbarSplitButton("toolbar.split.02"));
    EXPECT_FALSE(fs::exists(m_folder.Native("SYS")));
}

// A name whose file would pass what a load reads is not saved: the saved
// button stays as it was.
TEST_F(ToolbarSplitFileTest, ANameItsFileCouldNotHoldIsRefusedAndTheSavedOneKept) {
    const std::size_t kJsonAround = std::string("{\"button_name\":\"\"}").size();
    struct Case {
        std::size_t nameLength;
        bool saved;
    };
    const Case cases[] = {
        {(4u << 20) - kJsonAround, true},  // the file at the 4 MiB a load reads
        {(4u << 20) - kJsonAround + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameLength);
        ASSERT_TRUE(SaveToolbarSplitButton("toolbar.split.07"));
        const std::string wanted(c.nameLength, 'n');
        EXPECT_EQ(SaveToolbarSplitButton(wanted), c.saved);
        std::string name;
        ASSERT_TRUE(LoadToolbarSplitButton(name));
        EXPECT_EQ(name, c.saved ? wanted : "toolbar.split.07");
    }
}

TEST_F(ToolbarSplitFileTest, FailedWriteIsReportedAndBrokenFilesCountAsAbsent) {
    fs::create_directories(File("WZEP12345_toolbar_split.json"));  // cannot be written
    EXPECT_FALSE(SaveToolbarSplitButton("toolbar.split.03"));
    fs::remove(File("WZEP12345_toolbar_split.json"));

    std::string name;
    for (const std::string& text :
         {std::string("{\"button_name\":7}"), std::string("[\"toolbar.split.01\"]"),
          std::string("{\"button_name\":\"x\""), std::string(), testsupport::NestedArrays(),
          // Well formed, but past the 4 MiB a button name's file may have.
          "{\"button_name\":\"toolbar.split.01\"}" + std::string(4 << 20, ' ')}) {
        SCOPED_TRACE(text.substr(0, 40));
        m_folder.Write("USER/SCR/WZEP12345_toolbar_split.json", text);
        EXPECT_FALSE(LoadToolbarSplitButton(name));
    }
}

}  // namespace
