// The program's resource table standing in for the executable's resources:
// a "res:" resource package is read from it.

#include <gtest/gtest.h>

#include <vector>

#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiResourceTable.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The zip and the folder index both define the string A, with different values, so the text read
// back tells which source was used. "res:101" is found as 101.ui in the UI folder of the table.
TEST(DuiResourceTableTest, ResourcePackageOfTheProgramOpensFromTheTable) {
    ToolkitProgramFolder folder;
    folder.WriteZip("SYS/RES/UI/101.ui",
                    {{"xml/resource.xml",
                      "<?xml version=\"1.0\"?><root><res type=\"str\" name=\"A\" value=\"zip\"/></root>"}});
    DuiSystem* ui = new DuiSystem(nullptr, nullptr, 1028, L"res:101", 1116, 102, L"");
    EXPECT_TRUE(ui->HasResourceZip());
    EXPECT_EQ(ui->GetString(L"A"), CString(L"zip"));
    // The first system has to go before the next is created, so that A is looked up afresh.
    DuiSystem::Release();

    // Another number is not in the table: the folder index is read.
    folder.Write("xml/resource.xml",
                 "<?xml version=\"1.0\"?><root><res type=\"str\" name=\"A\" value=\"folder\"/></root>");
    ui = new DuiSystem(nullptr, nullptr, 1028, L"res:102", 1116, 102, L"");
    EXPECT_FALSE(ui->HasResourceZip());
    EXPECT_EQ(ui->GetString(L"A"), CString(L"folder"));
}

TEST(DuiResourceTableTest, OnlyTheNumberItselfOrWithAnExtensionMatches) {
    ToolkitProgramFolder folder;
    folder.Write("SYS/RES/PNG/31", "a");
    folder.Write("SYS/RES/PNG/31.png", "b");
    folder.Write("SYS/RES/PNG/310.png", "c");
    folder.Write("SYS/RES/PNG/131.png", "d");
    folder.Write("SYS/RES/PNG/32.bmp", "e");
    folder.Write("SYS/RES/PNG/32.png", "f");

    // For 31 the file without an extension wins over 31.png, and for 32 the .bmp over the .png.
    // Numbers 3 and 1 find nothing, although 31 begins with the one and ends with the other.
    const struct {
        UINT number;
        const char* content;  // null: none
    } cases[] = {{31, "a"}, {32, "e"}, {310, "c"}, {131, "d"}, {3, nullptr}, {1, nullptr}};
    for (const auto& c : cases) {
        std::vector<BYTE> bytes;
        const bool found = ReadProgramResource(L"PNG", c.number, bytes);
        EXPECT_EQ(found, c.content != nullptr) << c.number;
        if (found) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content) << c.number;
        }
    }
    // An empty type, one with dots, a slash or spaces, and one of 17 letters each give an empty
    // path.
    for (const wchar_t* type : {L"", L"PNG/..", L"..", L"P N G", L"ABCDEFGHIJKLMNOPQ"}) {
        EXPECT_TRUE(FindProgramResource(type, 31).IsEmpty()) << CString(type).GetString();
    }
}

}  // namespace
