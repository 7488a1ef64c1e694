/*
 * Checks reading and writing of INI files against the rules of the Windows profile functions,
 * using real files in a scratch folder. The first tests compare returned text, counts and last
 * errors with fixed tables; the next ones write and compare the whole file byte by byte, so that a
 * change to an untouched line shows. Others run writers and readers side by side in threads and
 * processes. The last group checks what is kept between reads: counters of bytes read and lines
 * classified show that it is used, and changes made behind its back show that it is dropped in
 * time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/file/BoundedFile.h"
#include "platform/profile/IniDocument.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "support/ChildProcess.h"
#include "support/FileStamps.h"
#include "support/ScratchFolder.h"

namespace {

// Fills buffers before a read, so a character that was left alone can be told from a terminator
// that was written.
constexpr wchar_t kSentinel = L'#';

// What a read leaves in a buffer of the given size (every character of it,
// terminators included), plus the count returned. The characters past the
// size must stay untouched.
struct BufferRead {
    std::wstring buffer;
    DWORD returned = 0;
    bool overrun = false;
};

// Runs one call on a buffer four characters longer than the call is told. With size 5 the storage
// has 9 characters, and a change to any of indexes 5 to 8 sets overrun.
template <typename Call>
BufferRead ReadInto(DWORD size, Call call) {
    std::vector<wchar_t> storage(size + 4, kSentinel);
    BufferRead read;
    read.returned = call(storage.data(), size);
    // Copies by length, not up to the first terminator, so lists with terminators inside them
    // arrive whole.
    read.buffer.assign(storage.data(), size);
    for (std::size_t i = size; i < storage.size(); ++i)
        read.overrun |= storage[i] != kSentinel;
    return read;
}

// For short values: a text longer than 255 characters would come back cut, with nothing here to
// tell.
std::wstring ReadString(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, const CString& file) {
    wchar_t buffer[256];
    GetPrivateProfileStringW(section, key, fallback, buffer, 256, file);
    return buffer;
}

// FF FE is the byte order mark of little-endian UTF-16, which is how such a file is recognised.
std::string Utf16File(const std::wstring& text) {
    return "\xFF\xFE" + platform::ToUtf16LeBytes(text);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order. Sorting lets tests compare whole lists and so
    // notice a helper file left behind or a second spelling of a name.
    std::sort(names.begin(), names.end());
    return names;
}

class ProfileTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so tests may reuse file names without
    // meeting one another's files.
    ScratchFolder m_folder;
};

// One file collects the odd cases of the value syntax, and each row reads one of them with its own
// buffer size.
TEST_F(ProfileTest, ReadsValuesAsWindowsDoes) {
    m_folder.WriteFile("set.ini",
                       "; leading comment\r\n"
                       "[SYS]\r\n"
                       "DPI_AWARE = true  \r\n"
                       "Quoted = \"  spaced value  \"\r\n"
                       "Half=\"open\r\n"
                       "Single = 'single quoted'\r\n"
                       "Mixed='mixed\"\r\n"
                       "Lone='\r\n"
                       "Empty=\r\n"
                       "NoEquals\n"
                       "\t; not=a key\r\n"
                       "[Other]\r\n"
                       "Key=other\r\n"
                       "[sys]\r\n"
                       "DPI_AWARE=second section is not read\r\n");
    const CString file = m_folder.Win(L"set.ini");
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* fallback;
        DWORD size;
        std::wstring text;
        DWORD returned;
    };
    // Names match without regard to case or outer blanks, and the first of two equal sections
    // wins. Quotes go when the same mark stands at both ends; one mark alone or a mixed pair
    // stays. A key that is there with no value gives an empty text, not the fallback, and the
    // fallback loses its trailing blanks. The count leaves out the terminator: "true" needs size
    // 5, and size 4 gives "tru" and 3.
    const Case cases[] = {
        {L"sys", L"dpi_aware", L"d", 64, L"true", 4},
        {L" SYS ", L" DPI_AWARE\t", L"d", 64, L"true", 4},
        {L"SYS", L"QUOTED", nullptr, 64, L"  spaced value  ", 16},
        {L"SYS", L"Half", nullptr, 64, L"\"open", 5},
        {L"SYS", L"Single", nullptr, 64, L"single quoted", 13},
        {L"SYS", L"Mixed", nullptr, 64, L"'mixed\"", 7},
        {L"SYS", L"Lone", nullptr, 64, L"'", 1},
        {L"SYS", L"Empty", L"fallback", 64, L"", 0},
        {L"SYS", L"NoEquals", L"fallback", 64, L"", 0},
        {L"SYS", L"; not", L"fallback", 64, L"fallback", 8},
        {L"SYS", L"missing", L"fallback  \t", 64, L"fallback", 8},
        {L"SYS", L"missing", nullptr, 64, L"", 0},
        {L"Nowhere", L"Key", L"d", 64, L"d", 1},
        {L"other", L"KEY", L"d", 64, L"other", 5},
        {L"SYS", L"DPI_AWARE", nullptr, 5, L"true", 4},
        {L"SYS", L"DPI_AWARE", nullptr, 4, L"tru", 3},
        {L"SYS", L"DPI_AWARE", nullptr, 1, L"", 0},
        {L"SYS", L"missing", L"fallback", 3, L"fa", 2},
    };
    for (const auto& c : cases) {
        const BufferRead read = ReadInto(c.size, [&](LPWSTR buffer, DWORD size) {
            return GetPrivateProfileStringW(c.section, c.key, c.fallback, buffer, size, file);
        });
        const std::string label = platform::ToUtf8(c.section) + "/" + platform::ToUtf8(c.key);
        // Going through c_str() stops at the first terminator, leaving out the sentinels behind
        // it.
        EXPECT_EQ(std::wstring(read.buffer.c_str()), c.text) << label;
        EXPECT_EQ(read.returned, c.returned) << label;
        EXPECT_FALSE(read.overrun) << label;
    }
    // Cleared first, so that the error seen below comes from the read of the missing file.
    SetLastError(0);
    EXPECT_EQ(ReadString(L"SYS", L"DPI_AWARE", L"absent", m_folder.Win(L"none.ini")), L"absent");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Covers the calls that return lists: each item ends with a terminator and one more closes the
// list. The whole buffer is compared, so a missing terminator or a stray write shows.
TEST_F(ProfileTest, ListsNamesAndSectionsWithDoubleTerminatorsAndCutsThem) {
    m_folder.WriteFile("list.ini",
                       "[SYS]\r\nA=1\r\n; note\r\nBb = 2\r\nLine\r\n[UseTime]\r\nLoginTime=x\r\n[Empty]\r\n");
    const CString file = m_folder.Win(L"list.ini");
    using namespace std::string_literals;
    struct Case {
        const char* label;
        const wchar_t* section;
        bool keys;  // a key list (NULL key) rather than the section's entries
        DWORD size;
        std::wstring buffer;
        DWORD returned;
    };
    // The section names take 4+8+6=18 characters and the closing terminator makes 19, the size
    // that fits exactly. A cut list still ends with two terminators and returns size-2: with size
    // 8, "SYS", a terminator and "Us" make 6. substr trims the sentinels to the buffer's size.
    // Comment lines are left out, and blanks around "=" are dropped.
    const Case cases[] = {
        {"section names", nullptr, true, 24, L"SYS\0UseTime\0Empty\0\0#####"s.substr(0, 24), 18},
        {"section names exactly fitting", nullptr, true, 19, L"SYS\0UseTime\0Empty\0\0"s, 18},
        {"section names cut", nullptr, true, 8, L"SYS\0Us\0\0"s, 6},
        {"key names", L"sys", true, 16, L"A\0Bb\0Line\0\0#####"s.substr(0, 16), 10},
        {"key names cut", L"sys", true, 5, L"A\0B\0\0"s, 3},
        {"key names of an empty section", L"EMPTY", true, 4, L"\0\0##"s, 0},
        {"key names of a missing section", L"missing", true, 4, L"\0\0##"s, 0},
        {"entries", L"SYS", false, 20, L"A=1\0Bb=2\0Line\0\0#####"s.substr(0, 20), 14},
        {"entries cut", L"SYS", false, 8, L"A=1\0Bb\0\0"s.substr(0, 8), 6},
        {"entries of a missing section", L"missing", false, 3, L"\0\0#"s, 0},
        {"size one", nullptr, true, 1, L"\0"s, 0},
    };
    for (const auto& c : cases) {
        const BufferRead read = ReadInto(c.size, [&](LPWSTR buffer, DWORD size) {
            // A null key asks for names. The fallback is "unused" so that it would show up if a
            // list ever returned it, as for the missing section.
            return c.keys ? GetPrivateProfileStringW(c.section, nullptr, L"unused", buffer, size, file)
                          : GetPrivateProfileSectionW(c.section, buffer, size, file);
        });
        EXPECT_EQ(read.buffer, c.buffer) << c.label;
        EXPECT_EQ(read.returned, c.returned) << c.label;
        EXPECT_FALSE(read.overrun) << c.label;
    }
}

// The number is read from the start of the value and comes back as an unsigned 32-bit value,
// whatever its sign in the file.
TEST_F(ProfileTest, ReadsIntegersAsUnsignedWithWindowsParsing) {
    m_folder.WriteFile(
        "SystemSetting.ini",
        "[SYS]\r\nplain=42\r\nspaced=  17  \r\nsuffix=12abc\r\nword=abc\r\nempty=\r\nneg=-5\r\n"
        "quoted=\"7\"\r\nhex=0x10\r\nwrap=4294967297\r\nplus=+8\r\nGET_FILE_TIMEOUT=-1\r\n");
    // Spelled in another case than the file on disk, so each row also depends on the name being
    // found regardless of case.
    const CString file = m_folder.Win(L"systemsetting.INI");
    struct Case {
        const wchar_t* key;
        INT fallback;
        UINT expected;
    };
    // Reading stops at the first character that is no digit: "12abc" gives 12, and "abc" gives 0
    // rather than the fallback. An empty value does give the fallback. Negative numbers wrap, so
    // -5 becomes 4294967296-5=4294967291, and 4294967297 wraps round to 1.
    const Case cases[] = {
        {L"plain", 99, 42},
        {L"SPACED", 99, 17},
        {L"suffix", 99, 12},
        {L"word", 99, 0},
        {L"empty", 99, 99},
        {L"missing", 20000, 20000},
        {L"missing", -3, 4294967293u},
        {L"neg", 99, 4294967291u},
        {L"quoted", 99, 7},
        {L"hex", 99, 16},
        {L"wrap", 99, 1},
        {L"plus", 99, 8},
        {L"GET_FILE_TIMEOUT", 20000, 4294967295u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileIntW(L"sys", c.key, c.fallback, file), c.expected)
            << platform::ToUtf8(c.key);
    }
    EXPECT_EQ(GetPrivateProfileIntW(L"SYS", L"plain", 5, m_folder.Win(L"none.ini")), 5u);
}

// Five writes to one file and then a comparison of all its bytes, so that order, comments, blank
// lines and line ends are checked together.
TEST_F(ProfileTest, WritesInPlaceAppendsAndDeletesKeepingEverythingElse) {
    m_folder.WriteFile("USER_SET.Ini",
                       "; settings\r\n"
                       "[SYS]\r\n"
                       "DPI_AWARE=false\r\n"
                       "; trailing comment of SYS\r\n"
                       "\r\n"
                       "[UseTime]\n"
                       "LoginTime=1\n");
    const CString file = m_folder.Win(L"user_set.ini");
    // A changed value keeps the key as the file spells it: the write says dpi_aware, the file
    // still says DPI_AWARE.
    EXPECT_TRUE(WritePrivateProfileStringW(L"sys", L"dpi_aware", L"true", file));
    // A new key goes after the section's last entry, ahead of the comment and blank line that
    // follow it.
    EXPECT_TRUE(WritePrivateProfileStringW(L"SYS", L"HIDE_LITE", L"1", file));
    EXPECT_TRUE(WritePrivateProfileStringW(L"usetime", L"EndTime", L"2", file));
    EXPECT_TRUE(WritePrivateProfileStringW(L"New", L"k", L"v", file));
    EXPECT_TRUE(WritePrivateProfileStringW(L"UseTime", L"LOGINTIME", nullptr, file));
    // "[UseTime]" keeps its bare line feed, while the lines written into the file end in CRLF, as
    // its first line does. The new section is added at the end.
    EXPECT_EQ(m_folder.ReadFile("USER_SET.Ini"),
              "; settings\r\n"
              "[SYS]\r\n"
              "DPI_AWARE=true\r\n"
              "HIDE_LITE=1\r\n"
              "; trailing comment of SYS\r\n"
              "\r\n"
              "[UseTime]\n"
              "EndTime=2\r\n"
              "[New]\r\n"
              "k=v\r\n");
    EXPECT_EQ(ReadString(L"SYS", L"DPI_AWARE", L"", file), L"true");

    // A null key removes the whole section: its header, its entries and also the comment and blank
    // line before the next header.
    EXPECT_TRUE(WritePrivateProfileStringW(L"sys", nullptr, nullptr, file));
    EXPECT_EQ(m_folder.ReadFile("USER_SET.Ini"), "; settings\r\n[UseTime]\nEndTime=2\r\n[New]\r\nk=v\r\n");
    // A single entry means that the differently cased name made no second file and that writing
    // left no helper file.
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"USER_SET.Ini"});
}

// Separates what a write may create, a file in a folder that exists, from what it refuses: a
// missing folder, a null section or a null file name.
TEST_F(ProfileTest, CreatesNewFilesAndRefusesWhatWindowsRefuses) {
    m_folder.MakeFolder("USER/SET");
    // The folder is found in another case than it was asked for, and the new file takes the
    // spelling given here.
    EXPECT_TRUE(
        WritePrivateProfileStringW(L"SYS", L"DPI_AWARE", L"1", m_folder.Win(L"user\\set\\USER_SET.Ini")));
    EXPECT_EQ(m_folder.ReadFile("USER/SET/USER_SET.Ini"), "[SYS]\r\nDPI_AWARE=1\r\n");

    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(L"SYS", L"A", L"1", m_folder.Win(L"missing\\a.ini")));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The refused write must not have made the folder on its way.
    EXPECT_FALSE(m_folder.Exists("missing"));
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, L"A", L"1", m_folder.Win(L"a.ini")));
    EXPECT_FALSE(WritePrivateProfileStringW(L"SYS", L"A", L"1", nullptr));
    // Deleting from a file that does not exist changes nothing and succeeds.
    EXPECT_TRUE(WritePrivateProfileStringW(L"SYS", L"A", nullptr, m_folder.Win(L"b.ini")));
    EXPECT_TRUE(WritePrivateProfileStringW(L"SYS", nullptr, nullptr, m_folder.Win(L"b.ini")));
    EXPECT_FALSE(m_folder.Exists("b.ini"));
}

// A value or name is refused if the line written from it would read back as something else, and
// the refusal leaves the file's bytes as they were.
TEST_F(ProfileTest, EntriesThatWouldBreakTheirLineAreRefusedAndTheFileKept) {
    m_folder.MakeFolder("USER/UPDATE");
    const std::string before = "[VerInfo]\r\nvertimestamp=1\r\n[FileListInfo]\r\na.ui=1\r\n";
    m_folder.WriteFile("USER/UPDATE/UpdateNote.ini", before);
    const CString file = m_folder.Win(L"USER\\UPDATE\\UpdateNote.ini");
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    // A line break would start a new line of the file. A key beginning with "[" would read as a
    // section header, even after blanks, and one beginning with ";" as a comment. Key "a=b" with
    // value 1 would give "a=b=1", which reads as key "a". A "]" inside a section name would end
    // the header early.
    const Case refused[] = {
        {L"VerInfo", L"vertimestamp", L"2\r\nlicenseCheck=1"},
        {L"VerInfo", L"vertimestamp", L"2\n[Other]\nx=1"},
        {L"VerInfo", L"vertimestamp", L"2\r"},
        {L"FileListInfo", L"[x]", L"1"},
        {L"FileListInfo", L"  [VerInfo]", L"1"},
        {L"FileListInfo", L";a.ui", L"1"},
        {L"FileListInfo", L"a=b", L"1"},
        {L"FileListInfo", L"a\nlicenseCheck", L"1"},
        {L"Ver]Info", L"a", L"1"},
        {L"VerInfo\r\n[x", L"a", L"1"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(platform::ToUtf8(std::wstring(c.section) + L"/" + c.key + L"=" + c.value));
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringW(c.section, c.key, c.value, file));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        // Compared after each row, so the next row starts from the same content and a failure
        // points to the entry that caused it.
        EXPECT_EQ(m_folder.ReadFile("USER/UPDATE/UpdateNote.ini"), before);
    }
    // Three rows tried to bring in a licenseCheck line; an empty answer shows that none of them
    // got through.
    EXPECT_EQ(ReadString(L"VerInfo", L"licenseCheck", L"", file), L"");
    // Brackets inside a key and blanks inside a value are one line still.
    EXPECT_TRUE(WritePrivateProfileStringW(L"FileListInfo", L"SYS/[x].ui", L"2 3", file));
    EXPECT_EQ(ReadString(L"FileListInfo", L"SYS/[x].ui", L"", file), L"2 3");
}

// Three spellings of one path are used: to create the file, to write it and to read it.
TEST_F(ProfileTest, MixedCaseSpellingsReachTheSameFileAndKeepItsPermissions) {
    m_folder.MakeFolder("USER/UPDATE");
    m_folder.WriteFile("USER/UPDATE/User_Instructions.Ini", "[Toolbar]\r\nA=1\r\n");
    // The mode is set explicitly, so the check at the end compares with a known value rather than
    // with what the umask happens to give.
    ASSERT_EQ(::chmod(m_folder.Native("USER/UPDATE/User_Instructions.Ini").c_str(), 0640), 0);
    EXPECT_TRUE(WritePrivateProfileStringW(L"Toolbar", L"B", L"2",
                                           m_folder.Win(L"user\\update\\user_instructions.ini")));
    EXPECT_EQ(ReadString(L"TOOLBAR", L"b", L"", m_folder.Win(L"USER\\UPDATE\\USER_INSTRUCTIONS.INI")), L"2");
    EXPECT_EQ(m_folder.ReadFile("USER/UPDATE/User_Instructions.Ini"), "[Toolbar]\r\nA=1\r\nB=2\r\n");
    EXPECT_EQ(FolderEntries(m_folder.Native("USER/UPDATE")),
              std::vector<std::string>{"User_Instructions.Ini"});
    struct stat st;
    ASSERT_EQ(::stat(m_folder.Native("USER/UPDATE/User_Instructions.Ini").c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Replacing the link's own path would turn the link into a plain file and leave the real one
// stale. Both ends are checked for that reason.
TEST_F(ProfileTest, WritesThroughALinkToTheFileItNames) {
    m_folder.MakeFolder("real");
    m_folder.WriteFile("real/QX.ini", "[Skin]\r\nBkType=0\r\n");
    ASSERT_EQ(::symlink(m_folder.Native("real/QX.ini").c_str(), m_folder.Native("QX.ini").c_str()), 0);
    EXPECT_TRUE(WritePrivateProfileStringW(L"Skin", L"BkType", L"2", m_folder.Win(L"qx.ini")));
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the target's type.
    ASSERT_EQ(::lstat(m_folder.Native("QX.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(m_folder.ReadFile("real/QX.ini"), "[Skin]\r\nBkType=2\r\n");
}

// The expected bytes are built with the same mark and encoding, so a second mark or a line in
// another encoding would fail the comparison.
TEST_F(ProfileTest, Utf16FilesKeepTheirByteOrderMarkAndEncoding) {
    m_folder.WriteFile("badge.ini", Utf16File(L"[Toolbar]\r\ndiv1=0\r\n; 註解\r\n"));
    const CString file = m_folder.Win(L"badge.ini");
    EXPECT_EQ(ReadString(L"toolbar", L"DIV1", L"", file), L"0");
    EXPECT_TRUE(WritePrivateProfileStringW(L"toolbar", L"div1", L"新值", file));
    EXPECT_TRUE(WritePrivateProfileStringW(L"Toolbar", L"div2", L"1", file));
    EXPECT_EQ(m_folder.ReadFile("badge.ini"), Utf16File(L"[Toolbar]\r\ndiv1=新值\r\ndiv2=1\r\n; 註解\r\n"));
    EXPECT_EQ(ReadString(L"Toolbar", L"div1", L"", file), L"新值");
}

TEST_F(ProfileTest, AnsiFilesUseTheAnsiCodePageAndKeepUntouchedBytes) {
    // The code page is a setting of the process, and the bytes expected below hold for CP950
    // alone.
    ASSERT_EQ(platform::GetAnsiCodePage(), "CP950");
    const CString file = m_folder.Win(L"CH_SET.ini");
    EXPECT_TRUE(WritePrivateProfileStringW(L"基本參數", L"名稱", L"中文", file));
    const std::string bytes = m_folder.ReadFile("CH_SET.ini");
    // A4 A4 A4 E5 is the text in Big5, two bytes a character. The search includes the "=" and the
    // line end, so nothing may stand around the value.
    EXPECT_NE(bytes.find("=\xA4\xA4\xA4\xE5\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\xE4\xB8\xAD"), std::string::npos);  // not UTF-8
    EXPECT_EQ(ReadString(L"基本參數", L"名稱", L"", file), L"中文");

    // Lines the write does not touch keep their bytes, even ones that are not
    // valid in the code page.
    const std::string odd = "; \xE8\xAA\xAA\xE6\x98\x8E \x80\xFF";
    m_folder.WriteFile("odd.ini", "[A]\r\n" + odd + "\r\nx=\x80\r\n");
    // Adds one key to a section holding bytes that do not decode. Decoding and encoding the whole
    // file again could not give those bytes back.
    EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"y", L"1", m_folder.Win(L"odd.ini")));
    EXPECT_EQ(m_folder.ReadFile("odd.ini"), "[A]\r\n" + odd + "\r\nx=\x80\r\ny=1\r\n");
}

// Each write has to read the file, change it and put it back as one step. If two writers
// overlapped, the later one would drop the other's key.
TEST_F(ProfileTest, ConcurrentWritersFromThreadsLoseNoKey) {
    const CString file = m_folder.Win(L"UpdateNote.ini");
    constexpr int kThreads = 4;
    constexpr int kKeys = 40;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kKeys; ++i) {
                // Thread t uses the keys from t*1000 to t*1000+39, so the ranges do not meet and
                // every key has one writer.
                const CString key = CString(std::to_wstring(t * 1000 + i).c_str());
                // The section is spelled in two ways so that both must end up in one section. A
                // failed write is not noticed here; it shows as "lost" in the loop below.
                WritePrivateProfileStringW(t % 2 ? L"FileListInfo" : L"fileLISTinfo", key, key, file);
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kKeys; ++i) {
            const std::wstring key = std::to_wstring(t * 1000 + i);
            // The value equals its key, so a value that landed under another key is noticed as
            // well as a lost one.
            EXPECT_EQ(ReadString(L"FileListInfo", key.c_str(), L"lost", file), key);
        }
    }
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"UpdateNote.ini"});
}

// The same promise between processes, where a lock held inside one process would not be enough.
TEST_F(ProfileTest, ConcurrentWritersFromProcessesLoseNoKey) {
    const CString file = m_folder.Win(L"UpdateNote.ini");
    constexpr int kProcesses = 3;
    constexpr int kKeys = 30;
    // Returns a plain bool, since a child process can report back by its exit status alone.
    auto writeKeys = [&](int writer) {
        for (int i = 0; i < kKeys; ++i) {
            const CString key = CString(std::to_wstring(writer * 1000 + i).c_str());
            if (!WritePrivateProfileStringW(L"UseTime", key, L"v", file))
                return false;
        }
        return true;
    };
    std::vector<pid_t> children;
    for (int p = 1; p <= kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves by _exit, so it does not run the rest of the test or the cleanup of the
        // folder it shares with its parent.
        if (pid == 0)
            ::_exit(writeKeys(p) ? 0 : 1);
        children.push_back(pid);
    }
    // The parent writes as writer 0 while the children run, which makes four writers in all.
    EXPECT_TRUE(writeKeys(0));
    for (const pid_t pid : children) {
        // The wait has a limit, so a child stuck on a lock fails the test instead of hanging it.
        const std::optional<int> status = testsupport::WaitForChild(pid, std::chrono::seconds(30));
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "a writer " << testsupport::DescribeEnd(status);
    }
    // 120 names of at most four digits and a terminator need no more than 600 characters, so the
    // list cannot be cut.
    wchar_t keys[8192];
    const DWORD length = GetPrivateProfileStringW(L"UseTime", nullptr, L"", keys, 8192, file);
    int count = 0;
    // The returned length leaves out the list's closing terminator, so each terminator counted
    // stands for one key: (3+1)*30=120.
    for (DWORD i = 0; i < length; ++i)
        count += keys[i] == 0;
    EXPECT_EQ(count, (kProcesses + 1) * kKeys);
}

// A reader loops while a writer swings the file between very short and more than 20000 characters.
// A file seen half written would lack its end.
TEST_F(ProfileTest, ReadersNeverSeeAHalfWrittenFile) {
    const CString file = m_folder.Win(L"RZB.ini");
    ASSERT_TRUE(WritePrivateProfileStringW(L"SYS", L"payload", L"x", file));
    // Written second, so this section lies behind the payload and is the first thing to go missing
    // from a cut file.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Last", L"end", L"1", file));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            if (ReadString(L"Last", L"end", L"missing", file) != L"1")
                ++torn;
        }
    });
    const CString big(L'x', 20000);
    for (int i = 0; i < 150; ++i) {
        // The two lengths alternate, so each write after the first changes the size by about 20000
        // characters one way or the other.
        WritePrivateProfileStringW(L"SYS", L"payload", i % 2 ? big.GetString() : L"y", file);
    }
    // The flag ends the reader's loop. The join comes before torn is read, so no read is still
    // under way when it is checked.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// Rewrites the file in place, keeping its inode, as an editor may.
void RewriteInPlace(const std::string& path, const std::string& bytes) {
    // O_TRUNC empties the existing file instead of replacing it, so the inode stays. O_CREAT is
    // for the random run below, which may have deleted the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Many reads of one file read it once while it stays the same version.
TEST_F(ProfileTest, ManyReadsOfOneFileReadItOnce) {
    std::string text = "[Toolbar]\r\n";
    for (int i = 0; i < 256; ++i)
        text += "d" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    // Pads with one comment line to exactly 64 KB: the 3 taken off are the ";" and the CRLF.
    text += ";" + std::string(64 * 1024 - text.size() - 3, 'c') + "\r\n";
    m_folder.WriteFile("badge.ini", text);
    // A read may be kept once the file's version has settled, so the count below starts after
    // that.
    ASSERT_TRUE(testsupport::WaitUntilStamped(m_folder.Native("badge.ini")));
    const CString file = m_folder.Win(L"badge.ini");
    const std::uint64_t before = platform::BoundedFileBytesRead();
    for (int i = 0; i < 256; ++i) {
        const std::wstring key = L"D" + std::to_wstring(i);
        ASSERT_EQ(ReadString(L"TOOLBAR", key.c_str(), L"", file), std::to_wstring(i));
    }
    const std::uint64_t read = platform::BoundedFileBytesRead() - before;
    // At least one whole read and less than two: 256 lookups, and the file itself was read a
    // single time.
    EXPECT_GE(read, text.size());
    EXPECT_LT(read, 2 * text.size());
    // Rewritten in place at once, with the same size: the next read sees it.
    std::string changed = text;
    // Four characters take the place of four, so the size cannot give the change away.
    changed.replace(changed.find("d7=7"), 4, "d7=8");
    RewriteInPlace(m_folder.Native("badge.ini"), changed);
    EXPECT_EQ(ReadString(L"Toolbar", L"d7", L"", file), L"8");
    // So does our own write, and a read after it.
    EXPECT_TRUE(WritePrivateProfileStringW(L"Toolbar", L"d7", L"9", file));
    EXPECT_EQ(ReadString(L"Toolbar", L"d7", L"", file), L"9");
}

// A read after our own write parses nothing, whether or not the file was
// read before the write: the write left what it wrote for it, and reads the
// file once. A change by anyone else after that write is read afresh,
// however little it leaves to tell it by: the same size, the same
// modification time, the same place, at once or once the version settled.
TEST_F(ProfileTest, AReadAfterOurWriteParsesNothingAndOthersChangesReadAfresh) {
    // Each row names what happened to the file before our write and what someone else did to it
    // afterwards.
    enum class Before { Read, WrittenAndRead, Nothing };
    enum class Outside { None, InPlaceSameSizeAndTime, InPlaceSameSizeAfterSettling, RenamedSameSize };
    struct Case {
        const char* name;
        Before before;  // what the program did with the file before the write
        Outside outside;
    };
    const Case cases[] = {
        {"read, written, read back", Before::Read, Outside::None},
        {"written unread, read, written, read back", Before::WrittenAndRead, Outside::None},
        {"written unread, read back", Before::Nothing, Outside::None},
        {"in place, same size and times", Before::Read, Outside::InPlaceSameSizeAndTime},
        {"in place, same size, settled first", Before::Read, Outside::InPlaceSameSizeAfterSettling},
        {"renamed over, same size", Before::Read, Outside::RenamedSameSize},
        {"written unread, then in place, same size and times", Before::Nothing,
         Outside::InPlaceSameSizeAndTime},
        {"written unread, then renamed over, same size", Before::Nothing, Outside::RenamedSameSize},
    };
    // Enough lines that parsing the file again would stand far above the limit of 16 lines used
    // below.
    constexpr int kLines = 4096;
    std::string text = "[Toolbar]\n";
    for (int i = 0; i < kLines; ++i)
        text += "key" + std::to_string(1000000 + i) + "=1\n";
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets a file name of its own, so nothing kept from an earlier row can answer
        // for it.
        const std::string name = "written" + std::to_string(round++) + ".ini";
        m_folder.WriteFile(name, text);
        const std::string path = m_folder.Native(name);
        const CString file = m_folder.Win(platform::FromUtf8(name).c_str());
        if (c.before == Before::Read) {
            EXPECT_EQ(ReadString(L"Toolbar", L"key1000007", L"", file), L"1");
        } else if (c.before == Before::WrittenAndRead) {
            // Writes before any read, so that what the read returns comes from the write's own
            // result.
            ASSERT_TRUE(WritePrivateProfileStringW(L"Toolbar", L"first", L"1", file));
            EXPECT_EQ(ReadString(L"Toolbar", L"first", L"", file), L"1");
        }
        // The write reads the file whole once; the reads after it, none.
        const std::uint64_t readBefore = platform::BoundedFileBytesRead();
        ASSERT_TRUE(WritePrivateProfileStringW(L"Toolbar", L"dnew", L"1", file));
        // Sampled after the write, so that the lines the write itself went through are not held
        // against the reads.
        const std::uint64_t classified = platform::CIniDocument::GetLinesClassifiedForTesting();
        const std::uint64_t readByWrite = platform::BoundedFileBytesRead() - readBefore;
        EXPECT_EQ(ReadString(L"Toolbar", L"dnew", L"", file), L"1");
        EXPECT_EQ(ReadString(L"Toolbar", L"key1000007", L"", file), L"1");
        // A few lines a read, not the file's.
        EXPECT_LT(platform::CIniDocument::GetLinesClassifiedForTesting() - classified, 16u);
        // Still the total from just after the write: the two reads took no byte from the file.
        EXPECT_EQ(platform::BoundedFileBytesRead() - readBefore, readByWrite);
        EXPECT_LT(readByWrite, 2 * text.size());
        if (c.outside == Outside::None)
            continue;
        // Someone else writes "dnew=2" where "dnew=1" was: the same size.
        std::string changed;
        {
            std::ifstream in(path, std::ios::binary);
            changed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Searching for the key finds the line wherever our write put it; the digit stands 5
        // characters after the match.
        const std::size_t at = changed.find("dnew=1");
        ASSERT_NE(at, std::string::npos);
        changed[at + 5] = '2';
        struct stat before {};
        // Taken ahead of the change, as these times are put back onto the file afterwards.
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        if (c.outside == Outside::InPlaceSameSizeAfterSettling) {
            ASSERT_TRUE(testsupport::WaitUntilStamped(path));
        }
        if (c.outside == Outside::RenamedSameSize) {
            m_folder.WriteFile(name + ".new", changed);
            // The rename brings in another inode under the same name, while the rewrite in the
            // other branch keeps the inode.
            ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
        } else {
            RewriteInPlace(path, changed);
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        // Size and modification time now equal those of the version we wrote. Setting the times
        // moves the change time itself, which a program cannot put back this way.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_EQ(ReadString(L"Toolbar", L"dnew", L"", file), L"2");
        // And our next write edits what it found there.
        ASSERT_TRUE(WritePrivateProfileStringW(L"Toolbar", L"dnext", L"3", file));
        // Had the write started from its kept copy instead of the file, dnew would be back at 1.
        EXPECT_EQ(ReadString(L"Toolbar", L"dnew", L"", file), L"2");
        EXPECT_EQ(ReadString(L"Toolbar", L"dnext", L"", file), L"3");
    }
}

// What one read gives: the whole buffer, the count and the last error.
struct ProfileAnswer {
    // Holds the buffer at its full size, sentinels included, so two answers are equal only if they
    // left the same characters untouched as well.
    std::wstring buffer;
    DWORD returned = 0;
    DWORD error = 0;
    bool operator==(const ProfileAnswer&) const = default;
};

// A file of a few values, whose size depends only on its shape: `round`
// changes the values but not the size.
std::string ShapedIni(int shape, int round, bool utf16) {
    // Taking round modulo 10 keeps it to one character, which is why another round does not change
    // the size.
    const std::string digit(1, static_cast<char>('0' + round % 10));
    std::string text = "[Main]\r\nKey=v" + digit + "\r\nNum= 0x1" + digit + " \r\n";
    // Left out of the UTF-16 file: the text goes through FromUtf8 there, and these bytes are Big5,
    // not UTF-8.
    if (!utf16)
        text += "Big5=\xA4\xA4" + digit + "\r\n";
    if (shape % 2 == 1)
        text += "[other]\r\nkey=\"o" + digit + "\"\r\nLone\r\n";
    // A second section of the same name in another case, whose Key must lose to the first. Shape 3
    // has this and the other section, shape 0 neither.
    if (shape >= 2)
        text += "[MAIN]\r\nKey=second\r\n";
    return utf16 ? Utf16File(platform::FromUtf8(text)) : text;
}

// Reads through what is kept give exactly what fresh reads give, over a
// random run of reads, writes, outside rewrites (in place and of the same
// size too), deletions and code page changes.
TEST_F(ProfileTest, KeptFilesReadAsFreshReadsDo) {
    // The first file uses the code page, the second is UTF-16.
    const char* const names[] = {"a.ini", "u.ini"};
    // The null entry asks for the section names, and the null among the keys for a section's key
    // names.
    const wchar_t* const sections[] = {L"Main", L"main", L"OTHER", L"none", nullptr};
    const wchar_t* const keys[] = {L"Key", L"KEY", L"num", L"Big5", L"lone", L"missing", nullptr};
    const wchar_t* const values[] = {L"1", L"two", L" spaced ", L"\"q\"", nullptr};
    // The small sizes hit the cuts and their terminators, while 64 leaves room for the short
    // values.
    const DWORD sizes[] = {1, 2, 3, 6, 64};
    // The seed is fixed, so each run makes the same choices, and the step number in a failure
    // leads back to the same operation.
    std::mt19937 random(20261217);
    auto pick = [&](auto& items) { return items[random() % std::size(items)]; };
    int round = 0;
    for (int f = 0; f < 2; ++f)
        m_folder.WriteFile(names[f], ShapedIni(0, 0, f == 1));
    int keptHits = 0;  // reads answered from what was kept, no byte read
    for (int step = 0; step < 600; ++step) {
        const int f = static_cast<int>(random() % 2);
        const std::string path = m_folder.Native(names[f]);
        const CString file = m_folder.Win(f == 0 ? L"a.ini" : L"u.ini");
        // Of 20 equally likely values, 0 to 13 read, 14 writes, 15 and 16 rewrite in place, 17
        // renames over, 18 deletes or switches the code page, and 19 waits.
        const int op = static_cast<int>(random() % 20);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        if (op < 14) {
            const wchar_t* section = pick(sections);
            const wchar_t* key = pick(keys);
            const DWORD size = pick(sizes);
            // Section, key and size are picked before this, so both runs ask the same question and
            // may differ only in where the answer comes from.
            auto read = [&] {
                std::vector<wchar_t> storage(size, kSentinel);
                ProfileAnswer answer;
                SetLastError(0);
                switch (op % 3) {
                    case 0:
                        answer.returned =
                            GetPrivateProfileStringW(section, key, L"def ", storage.data(), size, file);
                        break;
                    case 1:
                        answer.returned = GetPrivateProfileSectionW(section, storage.data(), size, file);
                        break;
                    default:
                        answer.returned = GetPrivateProfileIntW(section, key, 7, file);
                        break;
                }
                answer.error = GetLastError();
                // The integer read does not touch the storage, so its buffer stays all sentinels
                // in both runs.
                answer.buffer.assign(storage.data(), size);
                return answer;
            };
            std::uint64_t before = platform::BoundedFileBytesRead();
            const ProfileAnswer kept = read();
            const bool keptReadNothing = platform::BoundedFileBytesRead() == before;
            before = platform::BoundedFileBytesRead();
            ProfileAnswer fresh;
            {
                // In a block of its own, so that the bypass ends before the next step reads.
                const ProfileCacheBypassForTesting bypass;
                fresh = read();
            }
            // Counts a step when the first read took no byte and the fresh one did. A missing file
            // gives no bytes either way and so does not count.
            keptHits += keptReadNothing && platform::BoundedFileBytesRead() > before ? 1 : 0;
            ASSERT_EQ(kept, fresh);
        } else if (op == 14) {
            const wchar_t* value = pick(values);
            // A null value deletes. About half of those get a null key on purpose, which deletes
            // the section; otherwise the key is picked and may be null as well.
            const wchar_t* key = value == nullptr && random() % 2 == 0 ? nullptr : pick(keys);
            // The pick only decides which name to use: Main four times in five, and Other when the
            // null entry comes up.
            WritePrivateProfileStringW(pick(sections) ? L"Main" : L"Other", key, value, file);
        } else if (op < 17) {
            // The same size as before, unless the shape changes.
            const int shape = op == 15 ? 0 : static_cast<int>(random() % 4);
            RewriteInPlace(path, ShapedIni(shape, ++round, f == 1));
        } else if (op == 17) {
            const std::string temp = path + ".new";
            m_folder.WriteFile(names[f] + std::string(".new"), ShapedIni(1, ++round, f == 1));
            ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
        } else if (op == 18) {
            // One time in four the file goes away; otherwise the code page flips, and the same
            // bytes of a.ini must then decode to other text.
            if (random() % 4 == 0)
                std::remove(path.c_str());
            else
                platform::SetAnsiCodePage(platform::GetAnsiCodePage() == "CP950" ? "CP1252" : "CP950");
        } else {
            // The version settles, so that reads may keep it.
            testsupport::WaitUntilStamped(path);
        }
    }
    // The run may end on either code page, and other tests here count on CP950.
    platform::SetAnsiCodePage("CP950");
    // The run read through what was kept, not only afresh (how often
    // depends on how busy the machine is: a version is kept once settled).
    EXPECT_GT(keptHits, 0);
}

// A write keeps the file's own line ends: untouched lines keep theirs, a
// line it writes ends as the file's first line does; and what it wrote reads
// back beside what it left.
TEST_F(ProfileTest, WritesKeepTheFileLineEndsAndReadBack) {
    struct Case {
        const char* name;
        std::string before;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;  // null deletes the key
        std::string after;
        bool utf16Keep = false;  // "keep" reads 註, else 1
    };
    // In the unended row "keep=1" first gets the line feed it lacked, then the new line follows.
    // In the mixed row the first line ends in CRLF, so "dnew=1" does too, though its neighbour
    // "keep=1" ends in a bare line feed.
    const Case cases[] = {
        {"LF value changed", "[Toolbar]\nkeep=1\nd1=0\n", L"toolbar", L"D1", L"1",
         "[Toolbar]\nkeep=1\nd1=1\n"},
        {"LF new key", "[Toolbar]\nkeep=1\n; end\n", L"Toolbar", L"dnew", L"1",
         "[Toolbar]\nkeep=1\ndnew=1\n; end\n"},
        {"LF new section", "[Toolbar]\nkeep=1\n", L"Skin", L"BkType", L"2",
         "[Toolbar]\nkeep=1\n[Skin]\nBkType=2\n"},
        {"LF key deleted", "[Toolbar]\nd1=0\nkeep=1\n", L"Toolbar", L"d1", nullptr, "[Toolbar]\nkeep=1\n"},
        {"LF last line unended", "[Toolbar]\nkeep=1", L"Toolbar", L"dnew", L"1",
         "[Toolbar]\nkeep=1\ndnew=1\n"},
        {"CRLF new key", "[Toolbar]\r\nkeep=1\r\n", L"Toolbar", L"dnew", L"1",
         "[Toolbar]\r\nkeep=1\r\ndnew=1\r\n"},
        {"mixed: the first line decides", "[Toolbar]\r\nkeep=1\n[Other]\nx=1\n", L"Toolbar", L"dnew", L"1",
         "[Toolbar]\r\nkeep=1\ndnew=1\r\n[Other]\nx=1\n"},
        {"UTF-16 LF new key", Utf16File(L"[Toolbar]\nkeep=註\n"), L"Toolbar", L"dnew", L"新",
         Utf16File(L"[Toolbar]\nkeep=註\ndnew=新\n"), true},
        {"UTF-16 LF value changed", Utf16File(L"[Toolbar]\nd1=0\nkeep=1\n"), L"Toolbar", L"d1", L"1",
         Utf16File(L"[Toolbar]\nd1=1\nkeep=1\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.WriteFile("User_Instructions.Ini", c.before);
        const CString file = m_folder.Win(L"User_Instructions.Ini");
        EXPECT_TRUE(WritePrivateProfileStringW(c.section, c.key, c.value, file));
        EXPECT_EQ(m_folder.ReadFile("User_Instructions.Ini"), c.after);
        // A null value in the row means the key was deleted, so the read has to give the fallback
        // "gone".
        EXPECT_EQ(ReadString(c.section, c.key, L"gone", file), c.value ? c.value : L"gone");
        EXPECT_EQ(ReadString(L"Toolbar", L"keep", L"", file), c.utf16Keep ? L"註" : L"1");
    }
}

// A static list, because the logging lambda captures nothing and needs a place it can reach
// without a capture.
std::vector<std::wstring>& RefusalLines() {
    static std::vector<std::wstring> lines;
    return lines;
}

// A write that would leave the file past what its reads accept is refused
// and the file kept as it was, with a line saying why; one that stays
// within it is made, in the file's own line ends. Each row starts from a
// file 6 bytes short of the bound (entries, then a comment without a line
// end to fill it), the bound lowered to 4 KB.
TEST_F(ProfileTest, AWritePastTheReadBoundIsRefusedAndTheFileKept) {
    struct Case {
        const char* lineEnd;
        const wchar_t* key;
        const wchar_t* value;
        bool written;
    };
    // Starting from 4090 bytes: "B=1" with CRLF adds 5 and gives 4095, "CC=1" adds 6 and gives
    // 4096, "DDD=1" adds 7 and gives 4097, which is refused. Value 12345678 in place of 1 adds 7
    // as well. With a bare line feed a key may be one character longer.
    const Case cases[] = {
        // One byte more; "B=1" and its line end, one byte to spare; up to
        // the bound; one byte past it.
        {"\r\n", L"A", L"22", true},
        {"\r\n", L"B", L"1", true},
        {"\r\n", L"CC", L"1", true},
        {"\r\n", L"DDD", L"1", false},
        {"\r\n", L"A", L"12345678", false},
        // Each line keeps its line feed.
        {"\n", L"B", L"1", true},
        {"\n", L"CCC", L"1", true},
        {"\n", L"DDDD", L"1", false},
    };
    constexpr std::size_t kBound = 4096;
    const ProfileBoundForTesting bound(kBound);
    SetProfileRefusalLog([](LPCWSTR text) { RefusalLines().push_back(text); });
    const std::string path = m_folder.Native("big.ini");
    const CString file = m_folder.Win(L"big.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(std::wstring(c.key) + L"=" + c.value) +
                     (c.lineEnd[0] == '\n' ? " LF" : ""));
        RefusalLines().clear();
        const std::string lineEnd = c.lineEnd;
        std::string text = "[Toolbar]" + lineEnd + "A=1" + lineEnd;
        // Entries fill the file to about half the bound, so that k0 is there to be read back in
        // every row.
        for (int i = 0; text.size() < kBound / 2; ++i)
            text += "k" + std::to_string(i) + "=1" + lineEnd;
        // The last -1 is for the ";" itself, so the text ends at 4096-6=4090 bytes.
        text += ";" + std::string(kBound - 6 - text.size() - 1, 'c');
        m_folder.WriteFile("big.ini", text);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        SetLastError(0);
        // TRUE and FALSE are spelled out because the function returns a BOOL, which is compared as
        // a number.
        EXPECT_EQ(WritePrivateProfileStringW(L"Toolbar", c.key, c.value, file), c.written ? TRUE : FALSE);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_LE(static_cast<std::size_t>(after.st_size), kBound);
        EXPECT_EQ(ReadString(L"Toolbar", L"k0", L"", file), L"1");
        if (c.written) {
            EXPECT_EQ(ReadString(L"Toolbar", c.key, L"", file), c.value);
            EXPECT_TRUE(RefusalLines().empty());
            continue;
        }
        EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
        // The same inode shows that the file was not even replaced by an equal copy.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(m_folder.ReadFile("big.ini"), text);
        EXPECT_EQ(RefusalLines().size(), 1u);
        // A failed EXPECT does not stop the test, so emptiness is checked again before the first
        // line is looked at. The line has to name the file.
        EXPECT_TRUE(!RefusalLines().empty() && RefusalLines()[0].find(L"big.ini") != std::wstring::npos);
    }
    // Takes the logger out again, so that refusals in later tests do not gather in this list.
    SetProfileRefusalLog(nullptr);
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"big.ini"});
}

}  // namespace
