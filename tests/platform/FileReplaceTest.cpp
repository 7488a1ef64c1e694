// Writing a file back whole: the new text replaces the file, with the
// permission bits asked for, and a text past the bound of its reader leaves
// the file as it was; no temporary file stays behind either way.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file/FileReplace.h"
#include "support/ScratchFolder.h"

namespace {

// The tests replace a file in a scratch folder and check the result, errno, the file's content and
// mode, and what the folder holds afterwards. FolderEntries gives the bare names in a folder, so a
// temporary file left behind would show up beside the expected one. Each test clears errno just
// before the call, so a value found later does not stem from earlier work.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(FileReplaceTest, ReplacesWithinTheBoundAndKeepsTheFileBeyondIt) {
    struct Case {
        const char* name;
        std::vector<std::string_view> pieces;
        std::size_t maxBytes;
        mode_t mode;
        platform::FileReplaceResult result;
    };
    // The bound is inclusive and applies to the pieces' sum: 4 + 4 bytes just fit in 8, while the
    // longer second piece makes 9 and is refused. No pieces at all give an empty file.
    const Case cases[] = {
        {"within", {"[A]\n", "k=1\n"}, 64, 0600, platform::FileReplaceResult::Replaced},
        {"at the bound", {"[A]\n", "k=1\n"}, 8, 0640, platform::FileReplaceResult::Replaced},
        {"one byte past", {"[A]\n", "k=12\n"}, 8, 0600, platform::FileReplaceResult::TooLarge},
        {"empty", {}, 8, 0600, platform::FileReplaceResult::Replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no case sees another's file.
        ScratchFolder folder;
        folder.WriteFile("set.ini", "old");
        const std::string path = folder.Native("set.ini");
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        errno = 0;
        EXPECT_EQ(platform::ReplaceFileContents(path, c.pieces, c.mode, c.maxBytes), c.result);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        std::string written;
        for (const std::string_view piece : c.pieces)
            written += piece;
        if (c.result == platform::FileReplaceResult::Replaced) {
            EXPECT_EQ(folder.ReadFile("set.ini"), written);
            // The mask drops the file type bits and leaves the permission bits to compare.
            EXPECT_EQ(after.st_mode & 07777, c.mode);
        } else {
            EXPECT_EQ(errno, EFBIG);
            EXPECT_EQ(folder.ReadFile("set.ini"), "old");
            // The same inode shows that the original file stayed in place, not that a copy with
            // equal content took its name.
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"set.ini"});
    }
}

TEST(FileReplaceTest, AFolderThatIsMissingFailsAndLeavesNothing) {
    ScratchFolder folder;
    errno = 0;
    // One byte is well within the bound, so the missing folder is the only reason to fail.
    EXPECT_EQ(platform::ReplaceFileContents(folder.Native("none/set.ini"), {"x"}, std::nullopt, 8),
              platform::FileReplaceResult::Failed);
    EXPECT_EQ(errno, ENOENT);
    // The missing folder was not created on the way either.
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

}  // namespace
