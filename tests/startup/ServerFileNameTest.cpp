// Which server names may become paths, and how a list name splits into
// folder and file.

#include "startup/ServerFileName.h"

#include <gtest/gtest.h>

#include <string>

#include "startup/PatchFileList.h"

namespace {

TEST(ServerFileNameTest, OnlyHarmlessRelativeNamesPass) {
    // In the rows below each plain name is also safe, but not the reverse: a folder part such as
    // "SYS/SET/a.ui" keeps a name safe and makes it no longer plain.
    struct Case {
        std::wstring name;
        bool safe;
        bool plain;
    };
    // Two dots are refused wherever they stand, even inside "a..b". A bracket is refused at the
    // start, also after a blank, yet "SYS/[x].ui" passes, while "=" is refused in the file part
    // too.
    const Case cases[] = {
        {L"a.tree", true, true},
        {L"SYS/SET/a.ui", true, false},
        {L"./a.ui", true, false},
        {L"", false, false},
        {L"..", false, false},
        {L"../a.ui", false, false},
        {L"SYS/../a.ui", false, false},
        {L"a..b", false, false},
        {L"/etc/passwd", false, false},
        {L"SYS\\a.ui", false, false},
        {L"C:a.ui", false, false},
        {std::wstring(L"a\0b", 3), false, false},
        {L"a.dll\n[VerInfo]", false, false},
        {L"a\tb", false, false},
        // Names that could not be keys of UpdateNote.ini.
        {L"[x]", false, false},
        {L" [VerInfo]", false, false},
        {L";a.ui", false, false},
        {L"a=b", false, false},
        {L"SYS/a=b.ui", false, false},
        {L"SYS/[x].ui", true, false},
    };
    for (const Case& c : cases) {
        const CString name(c.name);
        EXPECT_EQ(IsSafeServerName(name), c.safe) << name.GetLength();
        EXPECT_EQ(IsPlainServerFileName(name), c.plain) << name.GetLength();
    }
}

TEST(ServerFileNameTest, NulInAJsonNameIsKept) {
    const char text[] = "a\0/../x";
    // The array holds seven characters and the closing NUL, so the length passed is 7. Code that
    // measured the text by its first NUL would see only "a" and miss the "/../x" behind it.
    EXPECT_EQ(ServerNameText(text, sizeof(text) - 1).GetLength(), 7);
}

TEST(ServerFileNameTest, SplitUpdatePathGivesFolderAndFile) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* file;
    };
    // The folder comes back with backslashes and without its last separator. When nothing follows
    // the last slash, the file is the whole path, "SYS/".
    const Case cases[] = {
        {L"SYS/DLL/a.so", L"SYS\\DLL", L"a.so"},
        {L"a.so", L"", L"a.so"},
        {L"SYS/", L"SYS", L"SYS/"},
    };
    for (const Case& c : cases) {
        CString folder;
        CString file;
        SplitUpdatePath(c.path, folder, file);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
}

}  // namespace
