/*
 * Exercises a Win32-style file API on a POSIX file system: lookup that ignores letter case,
 * attributes, folders, moves, copies, searches, time conversion, runtime opens and the temp path.
 * The fixture tests build real files under native names in a scratch folder, then call the API
 * with backslashed and differently cased paths made by Win. The outcome is checked again through
 * Native, Exists or ReadFile, which show the exact spelling on disk. Expected error codes are read
 * with GetLastError straight after the call under test, because a later call could replace them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/file/File.h"
#include "support/ScratchFolder.h"

namespace {

// Serves the text printed after a failed check, so no expectation depends on this conversion.
std::string Narrow(const wchar_t* text) {
    return platform::ToUtf8(text);
}

// Asks stat directly instead of the platform layer, so a time written through that layer is
// confirmed by an independent reader. A failed stat gives -1, which cannot equal the positive
// times the tests expect, so a missing file shows up as a mismatch. Fractions of a second are
// dropped.
std::int64_t ModificationSeconds(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : -1;
}

// Whole seconds are used so that a time set through the platform layer compares exactly with what
// ModificationSeconds reads back.
FILETIME FileTimeOfUnixSeconds(std::int64_t seconds) {
    return platform::UnixTimeToFileTime(seconds, 0);
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own scratch
// folder and names such as "Folder" can be reused between tests without clashing.
class FileTest : public ::testing::Test {
protected:
    ScratchFolder m_folder;
};

// A component that exists takes its spelling from the disk. From the first missing component on,
// the caller's spelling stays and just the separators change, so a file created next gets the name
// that was asked for.
TEST_F(FileTest, ResolvesComponentsIgnoringCaseAndKeepsNewNamesAsGiven) {
    m_folder.MakeFolder("SYS/SET");
    m_folder.MakeFolder("Log");
    m_folder.WriteFile("SYS/SET/USER_SET.Ini", "x");
    // The name starts with a capital letter outside ASCII, stored as two UTF-8 bytes. The last row
    // asks for it with the small letter, so a lookup that folds A to Z alone would fail here.
    m_folder.WriteFile("\xC3\x84rger.txt", "x");  // "Ärger.txt"
    struct Case {
        const wchar_t* path;
        std::string expected;
    };
    // In the row with dots, "." is dropped, "set\.." cancels out and the doubled backslash counts
    // as one, which leaves SYS/SET/USER_SET.Ini. In "sys\Missing\Deeper\A.ini" just the first part
    // exists, so it becomes SYS and the rest is kept. The "log\" row shows that a trailing
    // separator survives.
    const Case cases[] = {
        {L"SYS\\SET\\USER_SET.Ini", "SYS/SET/USER_SET.Ini"},
        {L"sys\\set\\user_set.ini", "SYS/SET/USER_SET.Ini"},
        {L"Sys/Set\\USER_SET.INI", "SYS/SET/USER_SET.Ini"},
        {L"sys\\set\\New.ini", "SYS/SET/New.ini"},
        {L"sys\\Missing\\Deeper\\A.ini", "SYS/Missing/Deeper/A.ini"},
        {L"SYS\\.\\set\\..\\Set\\\\user_set.ini", "SYS/SET/USER_SET.Ini"},
        {L"log\\", "Log/"},
        {L"\u00e4RGER.TXT", "\xC3\x84rger.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ResolvePath(m_folder.Win(c.path)), m_folder.Native(c.expected)) << Narrow(c.path);
    }
}

TEST_F(FileTest, ResolvesRelativePathsAgainstTheCurrentFolder) {
    m_folder.MakeFolder("USER/SET");
    m_folder.WriteFile("USER/SET/VRXLogin.ini", "x");
    // With a null buffer getcwd allocates the string itself, so this test owns it and has to free
    // it after going back.
    char* previous = ::getcwd(nullptr, 0);
    // The current folder belongs to the whole process. Both lookups therefore run between the two
    // chdir calls, and their results are compared after the old folder is back, so a mismatch
    // cannot leave later tests in the scratch folder.
    ASSERT_EQ(::chdir(m_folder.Path().c_str()), 0);
    const std::string existing = platform::ResolvePath(L".\\user\\set\\vrxlogin.INI");
    const std::string created = platform::ResolvePath(L"user\\Set\\Other.ini");
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
    // A relative path gives a relative result: the leading ".\" disappears and no absolute prefix
    // is added.
    EXPECT_EQ(existing, "USER/SET/VRXLogin.ini");
    EXPECT_EQ(created, "USER/SET/Other.ini");
}

TEST_F(FileTest, AttributesAndExistenceTellFilesFoldersAndMissingPaths) {
    m_folder.MakeFolder("Dir");
    m_folder.WriteFile("file.txt", "abc");
    m_folder.WriteFile("ro.txt", "abc");
    // Mode 0444 leaves no write bit for anyone, and the ro.txt row expects that to appear as
    // FILE_ATTRIBUTE_READONLY.
    ASSERT_EQ(::chmod(m_folder.Native("ro.txt").c_str(), 0444), 0);
    struct Case {
        const wchar_t* path;
        DWORD attributes;
        DWORD error;
    };
    // The two error codes tell where the lookup stopped. A missing last component gives
    // ERROR_FILE_NOT_FOUND, while a missing parent, or a plain file used as a parent as in
    // "file.txt\inside", gives ERROR_PATH_NOT_FOUND.
    const Case cases[] = {
        {L"DIR", FILE_ATTRIBUTE_DIRECTORY, 0},
        {L"FILE.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
        {L"ro.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 0},
        {L"missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {L"nowhere\\missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {L"file.txt\\inside", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Clearing the error first gives the rows that expect 0 a meaning: a successful query must
        // leave the last error alone, and a code from the previous row must not leak in.
        SetLastError(0);
        const CString path = m_folder.Win(c.path);
        EXPECT_EQ(GetFileAttributesW(path), c.attributes) << Narrow(c.path);
        // Has to come before the two Path calls below, since they may set the last error
        // themselves.
        EXPECT_EQ(GetLastError(), c.error) << Narrow(c.path);
        EXPECT_EQ(PathFileExistsW(path), c.attributes != INVALID_FILE_ATTRIBUTES) << Narrow(c.path);
        // PathIsDirectoryW answers a folder with FILE_ATTRIBUTE_DIRECTORY, which is 16, and not
        // with TRUE, so the comparison uses that value. Testing with == is enough because the
        // folder row carries no other attribute.
        const BOOL isDirectory = c.attributes == FILE_ATTRIBUTE_DIRECTORY ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
        EXPECT_EQ(PathIsDirectoryW(path), isDirectory) << Narrow(c.path);
    }
}

TEST_F(FileTest, CreatesAndRemovesFoldersWithWindowsResults) {
    EXPECT_TRUE(CreateDirectoryW(m_folder.Win(L"USER"), nullptr));
    SetLastError(0);
    // A case-sensitive file system would accept "user" beside "USER". The call has to find the
    // existing folder by ignoring case and refuse.
    EXPECT_FALSE(CreateDirectoryW(m_folder.Win(L"user"), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The parent is found as USER, the new part keeps its capitals, and the trailing backslash is
    // accepted.
    EXPECT_TRUE(CreateDirectoryW(m_folder.Win(L"user\\SET\\"), nullptr));
    EXPECT_TRUE(m_folder.Exists("USER/SET"));
    // CreateDirectoryW makes one level at a time, so a missing parent is an error and is not
    // created on the way.
    EXPECT_FALSE(CreateDirectoryW(m_folder.Win(L"none\\x"), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // USER still holds SET at this point, so the order matters: removing SET first would let this
    // call succeed.
    EXPECT_FALSE(RemoveDirectoryW(m_folder.Win(L"user")));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    m_folder.WriteFile("plain", "x");
    EXPECT_FALSE(RemoveDirectoryW(m_folder.Win(L"PLAIN")));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_TRUE(RemoveDirectoryW(m_folder.Win(L"user\\set")));
    EXPECT_FALSE(m_folder.Exists("USER/SET"));
    // The parent USER still exists, so the second removal reports a missing file and not a missing
    // path.
    EXPECT_FALSE(RemoveDirectoryW(m_folder.Win(L"user\\set")));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileTest, CreatesFolderChainsOnlyForAbsolutePaths) {
    m_folder.MakeFolder("DAT");
    m_folder.WriteFile("DAT/file", "x");
    // Two levels are missing here, and both are created below the existing folder DAT, which is
    // matched from "dat".
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, m_folder.Win(L"dat\\JumpPoint\\Sub"), nullptr), 0);
    EXPECT_TRUE(m_folder.Exists("DAT/JumpPoint/Sub"));
    // This call returns its error code directly instead of FALSE plus a last error, which is why
    // the results are compared with casts to int. A folder in the way gives ERROR_ALREADY_EXISTS
    // and a file in the way gives ERROR_FILE_EXISTS.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, m_folder.Win(L"DAT\\jumppoint"), nullptr),
              static_cast<int>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, m_folder.Win(L"DAT\\FILE"), nullptr),
              static_cast<int>(ERROR_FILE_EXISTS));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, L"relative\\folder", nullptr),
              static_cast<int>(ERROR_BAD_PATHNAME));
    EXPECT_FALSE(m_folder.Exists("relative"));
}

TEST_F(FileTest, DeletesFilesButNotFolders) {
    m_folder.WriteFile("a.exe.old", "x");
    m_folder.MakeFolder("Folder");
    EXPECT_TRUE(DeleteFileW(m_folder.Win(L"A.EXE.OLD")));
    EXPECT_FALSE(m_folder.Exists("a.exe.old"));
    EXPECT_FALSE(DeleteFileW(m_folder.Win(L"a.exe.old")));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A folder is refused with ERROR_ACCESS_DENIED, not reported as missing, and the check below
    // confirms that it stays on disk.
    EXPECT_FALSE(DeleteFileW(m_folder.Win(L"folder")));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(m_folder.Exists("Folder"));
}

// Runs without the fixture because each row needs a folder of its own: a successful move takes the
// source away and may replace the target, which would spoil the next row.
TEST(FileMove, MovesFilesWithWindowsRulesForExistingTargets) {
    enum class Call { Move, MoveEx };
    struct Case {
        const char* name;
        bool targetExists;
        Call call;
        DWORD flags;
        bool succeeds;
        DWORD error;
    };
    const Case cases[] = {
        {"move to a new name", false, Call::Move, 0, true, 0},
        {"move onto an existing file", true, Call::Move, 0, false, ERROR_ALREADY_EXISTS},
        {"move ex without replace", true, Call::MoveEx, 0, false, ERROR_ALREADY_EXISTS},
        {"move ex with replace", true, Call::MoveEx, MOVEFILE_REPLACE_EXISTING, true, 0},
        {"move ex to a new name", false, Call::MoveEx, MOVEFILE_COPY_ALLOWED, true, 0},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        folder.WriteFile("Source.txt", "source");
        if (c.targetExists)
            folder.WriteFile("Target.txt", "target");
        const CString from = folder.Win(L"source.TXT");
        const CString to = folder.Win(L"TARGET.txt");
        const BOOL result = c.call == Call::Move ? MoveFileW(from, to) : MoveFileExW(from, to, c.flags);
        EXPECT_EQ(result != FALSE, c.succeeds) << c.name;
        // A replaced target keeps the spelling already on disk, Target.txt, while a new target
        // takes the caller's spelling, TARGET.txt. Reading the wrong one would fail on a
        // case-sensitive file system.
        const std::string target = c.targetExists ? "Target.txt" : "TARGET.txt";
        if (c.succeeds) {
            EXPECT_FALSE(folder.Exists("Source.txt")) << c.name;
            EXPECT_EQ(folder.ReadFile(target), "source") << c.name;
        } else {
            EXPECT_EQ(GetLastError(), c.error) << c.name;
            // A refused move must leave both files as they were, so the contents are checked as
            // well as the error.
            EXPECT_EQ(folder.ReadFile("Source.txt"), "source") << c.name;
            EXPECT_EQ(folder.ReadFile(target), "target") << c.name;
        }
    }
}

TEST_F(FileTest, MoveChangesLetterCaseAndMovesFolders) {
    m_folder.WriteFile("name.txt", "n");
    // Ignoring case, the target already exists, because it is the source itself. A plain check for
    // an existing target would refuse this rename, so the move has to tell that case apart.
    EXPECT_TRUE(MoveFileW(m_folder.Win(L"name.txt"), m_folder.Win(L"NAME.TXT")));
    EXPECT_FALSE(m_folder.Exists("name.txt"));
    EXPECT_EQ(m_folder.ReadFile("NAME.TXT"), "n");
    EXPECT_TRUE(MoveFileW(m_folder.Win(L"NAME.TXT"), m_folder.Win(L"name.TXT")));
    EXPECT_EQ(m_folder.ReadFile("name.TXT"), "n");

    m_folder.MakeFolder("DirA");
    m_folder.WriteFile("DirA/inside", "i");
    m_folder.MakeFolder("Busy");
    EXPECT_TRUE(MoveFileW(m_folder.Win(L"dira"), m_folder.Win(L"DirB")));
    EXPECT_EQ(m_folder.ReadFile("DirB/inside"), "i");
    // MOVEFILE_REPLACE_EXISTING covers files but not folders, so an existing folder as the target
    // is still refused.
    EXPECT_FALSE(MoveFileExW(m_folder.Win(L"dirb"), m_folder.Win(L"busy"), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileW(m_folder.Win(L"missing"), m_folder.Win(L"other")));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileTest, MovesAcrossFileSystemsOnlyWhenCopyingIsAllowed) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/dev/shm/lumora-test-XXXXXX";
    struct stat shm;
    struct stat tmp;
    // The conditions run from left to right, so the folder in /dev/shm is made only once both
    // places are known to be on different devices. If one of them fails, the test is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(m_folder.Path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || !::mkdtemp(pattern)) {
        GTEST_SKIP() << "no second file system to move to";
    }
    const std::string other = pattern;
    const CString target = CString(platform::FromUtf8(other + "/moved.bin").c_str());
    m_folder.WriteFile("payload.bin", "payload");
    // A rename cannot cross file systems. Without MOVEFILE_COPY_ALLOWED the call must report that,
    // while MoveFileW below may copy the file and delete the source.
    EXPECT_FALSE(MoveFileExW(m_folder.Win(L"payload.bin"), target, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_TRUE(MoveFileW(m_folder.Win(L"payload.bin"), target));
    EXPECT_FALSE(m_folder.Exists("payload.bin"));
    EXPECT_TRUE(PathFileExistsW(target));
    ::unlink((other + "/moved.bin").c_str());
    ::rmdir(other.c_str());
}

TEST_F(FileTest, CopiesContentAndTimeAndRespectsFailIfExists) {
    m_folder.WriteFile("Source.dat", std::string(100000, 'z'));
    // The source gets a time far in the past. A copy that did not carry the time over would show
    // the current time and fail the check below.
    ASSERT_TRUE(platform::SetLastWriteTime(m_folder.Win(L"Source.dat"), FileTimeOfUnixSeconds(1600000000)));
    m_folder.WriteFile("Existing.dat", "keep");

    // The last argument is fail-if-exists. It makes no difference here because Copy.dat is new,
    // but the same value stops the copy onto Existing.dat below.
    EXPECT_TRUE(CopyFileW(m_folder.Win(L"source.dat"), m_folder.Win(L"Copy.dat"), TRUE));
    EXPECT_EQ(m_folder.ReadFile("Copy.dat"), std::string(100000, 'z'));
    EXPECT_EQ(ModificationSeconds(m_folder.Native("Copy.dat")), 1600000000);

    EXPECT_FALSE(CopyFileW(m_folder.Win(L"source.dat"), m_folder.Win(L"EXISTING.DAT"), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(m_folder.ReadFile("Existing.dat"), "keep");

    // Overwriting goes into the file already on disk: it keeps the name Existing.dat, its size
    // grows from 4 to 100000 bytes, and no second file appears under the capital spelling.
    EXPECT_TRUE(CopyFileW(m_folder.Win(L"source.dat"), m_folder.Win(L"EXISTING.DAT"), FALSE));
    EXPECT_EQ(m_folder.ReadFile("Existing.dat").size(), 100000u);
    EXPECT_FALSE(m_folder.Exists("EXISTING.DAT"));

    // Copying a file onto itself must not truncate it.
    EXPECT_FALSE(CopyFileW(m_folder.Win(L"source.dat"), m_folder.Win(L"SOURCE.DAT"), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(m_folder.ReadFile("Source.dat").size(), 100000u);

    EXPECT_FALSE(CopyFileW(m_folder.Win(L"missing"), m_folder.Win(L"x"), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    m_folder.MakeFolder("Folder");
    EXPECT_FALSE(CopyFileW(m_folder.Win(L"folder"), m_folder.Win(L"x"), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Neither failed copy may leave an empty target behind.
    EXPECT_FALSE(m_folder.Exists("x"));
}

// Every name a search returns, or the error of a search that found nothing.
struct SearchResult {
    std::vector<std::string> names;
    DWORD error = 0;
};

// Runs one search from first match to close. FindFirstFileW already delivers a match, so the loop
// stores a name before it asks for the next one. When nothing is found there is no handle to
// close, and the error is saved at once.
SearchResult Search(const CString& pattern) {
    SearchResult result;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) {
        result.error = GetLastError();
        return result;
    }
    do {
        result.names.push_back(platform::ToUtf8(data.cFileName));
    } while (FindNextFileW(search, &data));
    // Confirms that the loop stopped because the names ran out and not for some other error.
    // EXPECT is used since ASSERT returns without a value and cannot be used in a function that
    // returns one.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return result;
}

TEST_F(FileTest, FindMatchesWildcardsIgnoringCaseInFileSystemOrder) {
    for (const char* name : {"a.dmp", "B.DMP", "c.txt", "x.exe.old", "y.EXE.OLD", "README"})
        m_folder.WriteFile(name, "");
    m_folder.MakeFolder("sub");
    m_folder.WriteFile("sub/Inner.txt", "");
    using Names = std::vector<std::string>;
    // The expected order ignores letter case: a.dmp, B.DMP, c.txt, README. Plain byte order would
    // put the capital names before a.dmp. The results are compared as lists, so the order counts.
    const Names all = {".", "..", "a.dmp", "B.DMP", "c.txt", "README", "sub", "x.exe.old", "y.EXE.OLD"};
    struct Case {
        const wchar_t* pattern;
        Names names;
        DWORD error;
    };
    const Case cases[] = {
        {L"*.dmp", {"a.dmp", "B.DMP"}, 0},
        {L"*.DMP", {"a.dmp", "B.DMP"}, 0},
        {L"?.txt", {"c.txt"}, 0},
        {L"??.txt", {"c.txt"}, 0},
        {L"c??", {}, ERROR_FILE_NOT_FOUND},
        {L"?", {}, ERROR_FILE_NOT_FOUND},
        {L"su??", {"sub"}, 0},
        {L"*.e?e.*", {"x.exe.old", "y.EXE.OLD"}, 0},
        {L"*.exe.old", {"x.exe.old", "y.EXE.OLD"}, 0},
        {L"readme.*", {"README"}, 0},
        {L"*", all, 0},
        {L"*.*", all, 0},
        {L"r*e", {"README"}, 0},
        {L"SUB", {"sub"}, 0},
        {L"readme", {"README"}, 0},
        {L"SUB\\*.TXT", {"Inner.txt"}, 0},
        {L"zz*", {}, ERROR_FILE_NOT_FOUND},
        {L"nowhere\\*", {}, ERROR_PATH_NOT_FOUND},
        {L"sub\\", {}, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        const SearchResult result = Search(m_folder.Win(c.pattern));
        EXPECT_EQ(result.names, c.names) << Narrow(c.pattern);
        EXPECT_EQ(result.error, c.error) << Narrow(c.pattern);
    }
}

TEST_F(FileTest, FindReportsSizeTimeAndKindAndRefusesClosedHandles) {
    m_folder.WriteFile("big.bin", std::string(70000, 'b'));
    m_folder.MakeFolder("Folder");
    const FILETIME written = FileTimeOfUnixSeconds(1700000000);
    ASSERT_TRUE(platform::SetLastWriteTime(m_folder.Win(L"BIG.BIN"), written));
    EXPECT_EQ(ModificationSeconds(m_folder.Native("big.bin")), 1700000000);

    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(m_folder.Win(L"*"), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The flags prove that both entries were met. Without them a search that missed big.bin would
    // skip its checks and still pass.
    bool sawFile = false;
    bool sawFolder = false;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"big.bin") {
            sawFile = true;
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
            // The size is split into two 32-bit halves. 70000 does not fit in 16 bits, so a size
            // cut to a WORD would be noticed.
            EXPECT_EQ(data.nFileSizeLow, 70000u);
            EXPECT_EQ(data.nFileSizeHigh, 0u);
            EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &written), 0);
        } else if (name == L"Folder") {
            sawFolder = true;
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
        }
    } while (FindNextFileW(search, &data));
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(sawFolder);
    EXPECT_TRUE(FindClose(search));
    // After FindClose the handle value is stale. Both calls have to recognise that and answer
    // ERROR_INVALID_HANDLE, which the handle variable itself cannot reveal.
    EXPECT_FALSE(FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FileTime, ConvertsBetweenFileTimeAndCalendarTime) {
    SYSTEMTIME st;
    const FILETIME unixEpoch = FileTimeOfUnixSeconds(0);
    ASSERT_TRUE(FileTimeToSystemTime(&unixEpoch, &st));
    EXPECT_EQ(st.wYear, 1970);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    // Days of the week count from Sunday as 0, so 1 January 1970 is a Thursday, 4. The zero
    // FILETIME further down is 1 January 1601, a Monday.
    EXPECT_EQ(st.wDayOfWeek, 4);
    const FILETIME origin = {0, 0};
    ASSERT_TRUE(FileTimeToSystemTime(&origin, &st));
    EXPECT_EQ(st.wYear, 1601);
    EXPECT_EQ(st.wDayOfWeek, 1);

    SYSTEMTIME leap;
    leap.wYear = 2024;
    leap.wMonth = 2;
    leap.wDay = 29;
    leap.wHour = 12;
    leap.wMinute = 34;
    leap.wSecond = 56;
    leap.wMilliseconds = 789;
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&leap, &ft));
    // The day is 19782 days after the Unix epoch, or 1709164800 seconds. 12:34:56 adds 45296,
    // which gives 1709210096, and the 789 milliseconds fill the next three digits.
    EXPECT_EQ(platform::FileTimeToUnixNanoseconds(ft), 1709210096789000000LL);
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wDay, 29);
    EXPECT_EQ(st.wMilliseconds, 789);
    EXPECT_EQ(st.wDayOfWeek, 4);

    // 29 February does not exist in 2023, so the conversion must refuse the date and not roll over
    // to 1 March.
    leap.wYear = 2023;
    EXPECT_FALSE(SystemTimeToFileTime(&leap, &ft));
    // The high half sets the top bit of the 64-bit tick count, which lies beyond the range
    // FileTimeToSystemTime accepts.
    const FILETIME tooLarge = {0, 0x80000000u};
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

TEST_F(FileTest, RuntimeOpenMapsModesAndResolvesPaths) {
    m_folder.MakeFolder("Log");
    m_folder.WriteFile("Log/msg_20240101.log", "AB");

    // Append mode writes at the end of the existing file, and the plus allows reading. The rewind
    // is needed between the write and the read on one stream. Reading one byte less than the array
    // holds keeps the final zero.
    FILE* file = _wfopen(m_folder.Win(L"log\\MSG_20240101.LOG"), L"ab+");
    ASSERT_NE(file, nullptr);
    std::fputs("CD", file);
    std::rewind(file);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof(text) - 1, file), 4u);
    EXPECT_STREQ(text, "ABCD");
    std::fclose(file);

    // This mode empties the file found by ignoring case, so only the two new bytes are left under
    // the old name.
    file = _wfopen(m_folder.Win(L"LOG\\msg_20240101.log"), L"wb+");
    ASSERT_NE(file, nullptr);
    std::fputs("XY", file);
    std::fclose(file);
    EXPECT_EQ(m_folder.ReadFile("Log/msg_20240101.log"), "XY");

    file = _wfopen(m_folder.Win(L"log\\New.json"), L"w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(m_folder.Exists("Log/New.json"));

    errno = 0;
    EXPECT_EQ(_wfopen(m_folder.Win(L"log\\missing.bin"), L"rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_wfopen(m_folder.Win(L"nowhere\\a.txt"), L"w"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The file exists by now, so a failure can come only from the mode: an unknown letter, an
    // empty mode, an encoding suffix and "rw" must each give EINVAL.
    for (const wchar_t* mode : {L"q", L"", L"r,ccs=UTF-8", L"rw"}) {
        errno = 0;
        EXPECT_EQ(_wfopen(m_folder.Win(L"log\\New.json"), mode), nullptr) << Narrow(mode);
        EXPECT_EQ(errno, EINVAL) << Narrow(mode);
    }

    FILE* opened = nullptr;
    EXPECT_EQ(_wfopen_s(&opened, m_folder.Win(L"LOG\\NEW.JSON"), L"rb"), 0);
    ASSERT_NE(opened, nullptr);
    std::fclose(opened);
    // The pointer still holds the value of the stream closed above, so the null check that follows
    // proves that a failed open overwrites it.
    EXPECT_EQ(_wfopen_s(&opened, m_folder.Win(L"LOG\\none"), L"rb"), ENOENT);
    EXPECT_EQ(opened, nullptr);

    EXPECT_EQ(_waccess(m_folder.Win(L"LOG\\NEW.JSON"), 0), 0);
    EXPECT_EQ(_waccess(m_folder.Win(L"LOG\\none"), 0), -1);
}

TEST(FileTemp, TempPathEndsWithSeparatorAndReportsTheSizeNeeded) {
    // The result has two meanings: with too small a buffer it is the size needed including the
    // final zero, otherwise the length without it. For "/tmp/" that is 6 and then 5.
    const DWORD needed = GetTempPathW(0, nullptr);
    ASSERT_GT(needed, 1u);
    // The filler makes a write visible: after the call with one character too few, the first
    // element must still be '#'.
    std::vector<wchar_t> buffer(needed, L'#');
    EXPECT_EQ(GetTempPathW(needed - 1, buffer.data()), needed);
    EXPECT_EQ(buffer[0], L'#');
    EXPECT_EQ(GetTempPathW(needed, buffer.data()), needed - 1);
    EXPECT_EQ(buffer[needed - 2], L'/');
    EXPECT_EQ(buffer[needed - 1], L'\0');
    EXPECT_EQ(GetFileAttributesW(buffer.data()), FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
