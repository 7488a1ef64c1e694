/*
 * Exercises the settings-table reader from file to record. Text is written in encrypted form into
 * a temporary folder, a query manager reads a table when it is first asked for, and the records
 * found are compared with expected maps. Small probe tables defined here expose the raw fields, so
 * splitting, unescaping and key reading can be checked apart from the real record types. A table
 * stays in memory once read, so a test that changes the file or the key afterwards has to call
 * ReloadQuery. The log test runs its body in a child process and reads the message file from the
 * parent.
 */
#include "core/tables/DBQueryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <map>
#include <string>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DebugQuery.h"
#include "core/tables/FunctionDicQuery.h"
#include "core/tables/ParamQuery.h"
#include "core/tables/SwitchQuery.h"
#include "core/tables/TradeConfigQuery.h"
#include "core/tables/UpdateInstructionQuery.h"
#include "platform/string/Encoding.h"
#include "support/SettingsTableFolder.h"

namespace {

// A table that keeps every field after the key, to look at the reader's
// splitting and unescaping. It needs the key and one field.
struct ProbeRecord {
    // Fields in line order without the key, already unescaped: 7|a||b gives a, an empty string and
    // b.
    std::vector<std::string> fields;
};

// The manager keeps one table per type, so the tag makes separate types from the same code. The
// log test registers tags 0, 1 and 2 side by side with three different files.
template <int Tag>
class ProbeQueryOf : public dbquery::CQueryBase<ProbeRecord> {
public:
    // Least number of fields a line must have, the key included. A line with fewer never becomes a
    // record, while a line with more is handed over whole.
    static constexpr std::size_t kLineFields = 2;
    using CQueryBase::CQueryBase;
    // The key is still at the front of the queue when a record is parsed, so it is popped and
    // dropped before the fields are collected.
    ProbeRecord ParseRecord(dbquery::FieldQueue& fields) override {
        dbquery::PopField(fields);
        ProbeRecord record;
        while (!fields.empty()) {
            record.fields.push_back(dbquery::PopField(fields));
        }
        return record;
    }
};
using ProbeQuery = ProbeQueryOf<0>;

// A table whose record reads the first field only, leaving the rest queued.
class FirstFieldQuery : public dbquery::CQueryBase<std::string> {
public:
    // Key and one field again, so ParseRecord can pop twice without meeting an empty queue.
    static constexpr std::size_t kLineFields = 2;
    using CQueryBase::CQueryBase;
    // Pops the key and one field and stops. For 1|a|left|over it returns a, with left and over
    // still queued.
    std::string ParseRecord(dbquery::FieldQueue& fields) override {
        dbquery::PopField(fields);
        return dbquery::PopField(fields);
    }
};

using Records = std::map<unsigned int, std::vector<std::string>>;

// The test framework builds a new fixture for each test, so tables, registrations and files do not
// carry over. The folder is declared before the manager, so it is set up first and removed last.
class DBQueryManagerTest : public ::testing::Test {
protected:
    // Registering does not read the file. That happens at the first GetQuery, which is why a test
    // can write probe.ini after this constructor has run.
    DBQueryManagerTest() { m_manager.Register<ProbeQuery>("probe.ini"); }

    // Goes through ReloadQuery and not just GetQuery, because a table that was already read would
    // ignore the new file. This lets one test load many texts in a loop.
    Records LoadProbe(const std::string& plainText) {
        m_folder.WriteTable("probe.ini", plainText);
        m_manager.ReloadQuery<ProbeQuery>();
        return Snapshot();
    }

    // Copies the records into a sorted map, so a comparison does not depend on the table's own
    // order and the result stays the same after a later reload. If the table has not been read
    // yet, the GetQuery call here reads it.
    Records Snapshot() {
        Records records;
        for (const auto& [key, record] : *m_manager.GetQuery<ProbeQuery>()) {
            records[key] = record.fields;
        }
        return records;
    }

    SettingsTableFolder m_folder;
    dbquery::CDBQueryManager m_manager;
};

struct FormatCase {
    const char* name;
    // Table text before encryption, with LF between lines and a bar between fields.
    std::string plainText;
    Records expected;
};

// Pins the text format case by case. Bars are split before escapes are replaced, so x\|y becomes
// two fields, the first ending in the backslash. The key goes through a signed 32-bit number and
// is then stored unsigned.
TEST_F(DBQueryManagerTest, LinesFieldsKeysAndEscapes) {
    // Worked keys: -1 becomes 4294967295, 99999999999 is held at 2147483647, and -99999999999 is
    // held at -2147483648, stored as 2147483648. In \t9 the key starts with a backslash and not a
    // digit, so it reads as 0; replacing the escape first would have left a tab and a 9. In 4| the
    // trailing bar adds no field, so the line has one field and is skipped.
    const FormatCase cases[] = {
        {"empty field between bars", "7|a||b", {{7, {"a", "", "b"}}}},
        {"backslash does not protect a bar", "3|x\\|y", {{3, {"x\\", "y"}}}},
        {"escaped LF inside a field", "4|one\\ntwo", {{4, {"one\ntwo"}}}},
        {"every escape, unknown and final backslash kept",
         "1|\\\"\\'\\\\\\r\\t\\q\\",
         {{1, {"\"'\\\r\t\\q\\"}}}},
        {"CR before LF stays in the last field", "1|a|b\r\n2|c\r\n", {{1, {"a", "b\r"}}, {2, {"c\r"}}}},
        {"first line with a key wins", "5|first\n5|second", {{5, {"first"}}}},
        {"trailing bar adds no field", "6|a|b|", {{6, {"a", "b"}}}},
        {"last line without LF counts, final LF adds none", "1|a\n2|b\n", {{1, {"a"}}, {2, {"b"}}}},
        {"negative key wraps", "-1|neg", {{4294967295u, {"neg"}}}},
        {"key read up to the first non-digit", "12abc|x", {{12, {"x"}}}},
        {"key without digits is 0", "abc|y", {{0, {"y"}}}},
        {"key with blanks and sign", " +8|z", {{8, {"z"}}}},
        {"key beyond the int range is held at its ends",
         "99999999999|x\n-99999999999|y",
         {{2147483647u, {"x"}}, {2147483648u, {"y"}}}},
        {"key read before escapes are replaced", "\\t9|x", {{0, {"x"}}}},
        {"empty lines are skipped", "\n\n3|x\n\r\n", {{3, {"x"}}}},
        {"line with fewer fields than the record is skipped", "1\n2|ok\n4|", {{2, {"ok"}}}},
        {"line with bytes that are not UTF-8 is read like any other",
         "1|ok\n2|bad\xff\n3|\xe5\x8f\xb0\n4|\xc0\xaf",
         {{1, {"ok"}}, {2, {"bad\xff"}}, {3, {"\xe5\x8f\xb0"}}, {4, {"\xc0\xaf"}}}},
        {"extra fields are kept for the record", "9|a|b|c", {{9, {"a", "b", "c"}}}},
    };
    // One manager serves the whole list, so a case would also fail if records of the case before
    // it survived the reload.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(LoadProbe(c.plainText), c.expected) << c.name;
    }
}

TEST_F(DBQueryManagerTest, LongRunsOfPlainTextSplitWhereverTheSpecialCharactersFall) {
    // Plain text is passed over a word at a time: a bar, a backslash, a line
    // end and a non-ASCII character come at every offset within a word.
    std::string text;
    Records expected;
    // For n = 2 the line is key 3 with cc, then cc\tcc, then cc, a three-byte character and cc. At
    // n = 0 the runs are empty, so the special characters stand directly beside each other.
    for (unsigned n = 0; n < 20; ++n) {
        // Each length has its own letter, from a to t, so text picked up from a neighbouring line
        // would show in the comparison.
        const std::string run(n, static_cast<char>('a' + n));
        text += std::to_string(n + 1) + "|" + run + "|" + run + "\\t" + run + "|" + run + "\xe5\x8f\xb0" + run + "\n";
        // The text holds a backslash and a t, two characters, where the expected field holds one
        // tab.
        expected[n + 1] = {run, run + "\t" + run, run + "\xe5\x8f\xb0" + run};
    }
    // A bad byte late in a long line is read with the line.
    text += "100|" + std::string(30, 'x') + "\xff" + std::string(9, 'y') + "\n101|" + std::string(17, 'z');
    expected[100] = {std::string(30, 'x') + "\xff" + std::string(9, 'y')};
    // The last line is 21 bytes long and has no line end, so it stops inside a word of four or
    // eight bytes and its tail must still be read.
    expected[101] = {std::string(17, 'z')};
    EXPECT_EQ(LoadProbe(text), expected);
}

TEST_F(DBQueryManagerTest, FieldsARecordLeavesUnreadDoNotReachTheNextLine) {
    m_manager.Register<FirstFieldQuery>("first.ini");
    m_folder.WriteTable("first.ini", "1|a|left|over\n2|b\n3|\\n|x\n4|" + std::string(40, 'z') + "|y\n5|c");
    const auto table = m_manager.GetQuery<FirstFieldQuery>();
    const std::map<unsigned int, std::string> expected = {
        {1, "a"}, {2, "b"}, {3, "\n"}, {4, std::string(40, 'z')}, {5, "c"}};
    EXPECT_EQ((std::map<unsigned int, std::string>(table->begin(), table->end())), expected);
}

// A failed read is not reported through a null table: the caller gets a table that is marked as
// loaded and has no records.
TEST_F(DBQueryManagerTest, UnreadableFilesGiveAnEmptyLoadedTable) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"zero-length file", ""},
        {"length not a whole block", "0123456789"},
        {"plain text, not encrypted", "1|http|1|on\n2|aibot|1|on\n"},
    };
    for (const auto& c : cases) {
        // Puts a record in place first, so the empty table below shows that a failed reload also
        // clears what was there before.
        LoadProbe("1|previous");
        // Writes the bytes as they are, without encrypting them.
        m_folder.WriteRawTable("probe.ini", c.bytes);
        m_manager.ReloadQuery<ProbeQuery>();
        const auto table = m_manager.GetQuery<ProbeQuery>();
        EXPECT_TRUE(table->empty()) << c.name;
        // The flag is set although reading failed, so it tells that a read was tried and not that
        // it succeeded.
        EXPECT_TRUE(table->m_bLoaded) << c.name;
    }
}

TEST_F(DBQueryManagerTest, MissingFileGivesAnEmptyLoadedTable) {
    // No file was written in this test. A registered table without a file is still returned,
    // whereas a type that was not registered gives null.
    const auto table = m_manager.GetQuery<ProbeQuery>();
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->empty());
    EXPECT_TRUE(table->m_bLoaded);
}

TEST_F(DBQueryManagerTest, TableIsReadOnceUntilReloaded) {
    m_folder.WriteTable("probe.ini", "1|old\n2|gone");
    EXPECT_EQ(Snapshot(), (Records{{1, {"old"}}, {2, {"gone"}}}));

    m_folder.WriteTable("probe.ini", "1|new\n3|added");
    // The second write goes unnoticed, because the records of the first read are still in memory.
    EXPECT_EQ(Snapshot(), (Records{{1, {"old"}}, {2, {"gone"}}}));

    m_manager.ReloadQuery<ProbeQuery>();
    // Key 2 is gone: a reload replaces the records and does not merge the new ones into the old.
    EXPECT_EQ(Snapshot(), (Records{{1, {"new"}}, {3, {"added"}}}));
}

TEST_F(DBQueryManagerTest, KeyAndVectorComeFromSystemSetting) {
    // Key and vector each differ from the default in one byte, the first of one and the last of
    // the other, so the settings file has to supply both. The hex values written below spell out
    // these changed bytes and must be kept in step with the defaults.
    SettingsTableKey other = DefaultSettingsTableKey();
    other.key[0] ^= 0x5A;
    other.iv[15] ^= 0xA5;
    m_folder.WriteTable("probe.ini", "1|secret", other);

    // The shipped key cannot read it.
    EXPECT_TRUE(Snapshot().empty());

    // Another section with a key of its own comes first, so the values must be taken from DBQUERY.
    // Each value is 32 hex digits for 16 bytes.
    m_folder.WriteSystemSetting(
        "[CRYPTO]\r\nTEXT_KEY=00\r\n\r\n[DBQUERY]\r\nKEY=2b37567432234c6d3978527034734b65\r\n"
        "IV=4833775a38216e4235635964316754c3\r\n");
    // The first Snapshot already read the table with the default key. The reload succeeds on the
    // same file, so the settings are looked up again at that point.
    m_manager.ReloadQuery<ProbeQuery>();
    EXPECT_EQ(Snapshot(), (Records{{1, {"secret"}}}));
}

TEST_F(DBQueryManagerTest, WrongKeyInSettingsLeavesTheTableEmpty) {
    m_folder.WriteTable("probe.ini", "1|a\n2|b\n3|c");
    // Well-formed hex of the right length is used as given, so there is no return to the shipped
    // key when the result cannot be read.
    m_folder.WriteSystemSetting("[DBQUERY]\nKEY=00112233445566778899aabbccddeeff\n");
    m_manager.ReloadQuery<ProbeQuery>();
    EXPECT_TRUE(Snapshot().empty());
    EXPECT_TRUE(m_manager.GetQuery<ProbeQuery>()->m_bLoaded);
}

TEST_F(DBQueryManagerTest, MalformedKeySettingFallsBackToTheShippedKey) {
    m_folder.WriteTable("probe.ini", "1|a");
    // The values are no hex at all, 30 digits and 34 digits, where 32 are needed. The vector is
    // malformed too, so both have to fall back for the record to appear.
    for (const char* value :
         {"xyz", "7137567432234c6d3978527034734b", "7137567432234c6d3978527034734b6500"}) {
        m_folder.WriteSystemSetting(std::string("[DBQUERY]\nKEY=") + value + "\nIV=not hex\n");
        m_manager.ReloadQuery<ProbeQuery>();
        EXPECT_EQ(Snapshot(), (Records{{1, {"a"}}})) << value;
    }
}

TEST_F(DBQueryManagerTest, UnregisteredTableIsAbsent) {
    // Built without the fixture's registration, so it does not know the probe type.
    dbquery::CDBQueryManager fresh;
    EXPECT_FALSE(fresh.GetQuery<ProbeQuery>());
    fresh.ReloadQuery<ProbeQuery>();  // nothing to do
    // The reload has not registered the type as a side effect.
    EXPECT_FALSE(fresh.GetQuery<ProbeQuery>());
}

TEST_F(DBQueryManagerTest, SecondRegistrationOfATypeIsDiscarded) {
    // The type is the identity of a table, so a second file name for it is ignored and the first
    // stays.
    m_manager.Register<ProbeQuery>("other.ini");
    EXPECT_EQ(m_manager.GetQuery<ProbeQuery>()->m_strFileName, "probe.ini");
}

// The fixture registers only the probe, so these tables come from the manager itself. Their files
// do not exist here, which is fine because a missing file still gives a table to look at.
TEST_F(DBQueryManagerTest, RegistersTheSevenTablesUnderTheirFileNames) {
    EXPECT_EQ(m_manager.GetQuery<dbquery::CFunctionDicQuery>()->m_strFileName, "function_dic.ini");
    EXPECT_EQ(m_manager.GetQuery<dbquery::CSwitchQuery>()->m_strFileName, "switch.ini");
    EXPECT_EQ(m_manager.GetQuery<dbquery::CColorQuery>()->m_strFileName, "color.ini");
    EXPECT_EQ(m_manager.GetQuery<dbquery::CParamQuery>()->m_strFileName, "Param.ini");
    EXPECT_EQ(m_manager.GetQuery<dbquery::CDebugQuery>()->m_strFileName, "debug.ini");
    EXPECT_EQ(m_manager.GetQuery<dbquery::CUpdateInstructionQuery>()->m_strFileName,
              "update_instruction.ini");
    EXPECT_EQ(m_manager.GetQuery<dbquery::CTradeConfigQuery>()->m_strFileName, "trade_config.ini");
}

TEST_F(DBQueryManagerTest, GetParamPointsAtTheValueOrIsNull) {
    m_folder.WriteTable("Param.ini", "7|12\n9|1E88E5\n");
    const CString* value = m_manager.GetParam(9);
    // Stops the test here on null, since the next line dereferences the pointer.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, CString(L"1E88E5"));
    EXPECT_EQ(m_manager.GetParam(9), value);  // the same stored value every time
    EXPECT_EQ(m_manager.GetParam(8), nullptr);
}

TEST_F(DBQueryManagerTest, TableFileNameMatchesIgnoringCase) {
    // The table is registered as Param.ini. On a file system that tells case apart, the file is
    // found only if the lookup compares names without regard to case.
    m_folder.WriteTable("PARAM.INI", "7|upper\n");
    const CString* value = m_manager.GetParam(7);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, CString(L"upper"));
}

// The texts after the time of each line of the one message file in the
// folder ("W = ..."), checked to start with the byte-order mark.
std::vector<std::wstring> MessageLogTexts(const std::filesystem::path& folder) {
    std::vector<std::wstring> texts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find("_msg.LOG") == std::string::npos) {
            continue;
        }
        // Binary mode keeps the byte-order mark and the CR LF pairs as they are in the file.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        const std::wstring text = platform::FromUtf16LeBytes(bytes.data() + 2, bytes.size() - 2);
        std::size_t start = 0;
        // Only text that ends in CR LF counts as a line; a rest without it is left out.
        for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
            // The time before each text takes 26 characters. Lines must be at least that long,
            // because the subtraction is unsigned.
            texts.push_back(text.substr(start + 26, end - start - 26));
        }
    }
    return texts;
}

TEST(DBQueryManagerLogTest, SkippedLinesAndUnreadableFilesAreLogged) {
    // The registry's log starts once per process: this runs in a fresh one,
    // which finds the shared folder in the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const variable = "LUMORA_TABLE_LOG_TEST_DIR";
    // The threadsafe style starts the test program again and runs this test from its top in the
    // child. The variable is set only there, so it tells the child to use the parent's folder and
    // not make its own.
    const bool child = std::getenv(variable) != nullptr;
    std::string shared;
    if (child) {
        shared = std::getenv(variable);
    } else {
        // mkdtemp replaces the six X characters in place, so the string then holds the real folder
        // name.
        shared = (std::filesystem::temp_directory_path() / "lumora-table-log-XXXXXX").string();
        ASSERT_NE(mkdtemp(shared.data()), nullptr);
        setenv(variable, shared.c_str(), 1);
    }
    const CString folder(platform::FromUtf8(shared));
    // The block runs in the child and ends it with exit code 0 if the tables hold 3, 0 and 0
    // records. The log is stopped before the exit, so its file can be read afterwards. The parent
    // checks the code and goes on below.
    EXPECT_EXIT(
        {
            SettingsTableFolder tables{std::filesystem::path(shared)};
            tables.WriteTable("probe.ini", "1|ok\n2\n3|bad\xff\n\n4|fine\n");
            tables.WriteRawTable("zero.ini", "");
            CSingletonManager::Instance()->InitCentres();
            Log_init(folder, folder + L"\\Log");
            dbquery::CDBQueryManager manager;
            manager.Register<ProbeQueryOf<0>>("probe.ini");
            manager.Register<ProbeQueryOf<1>>("zero.ini");
            manager.Register<ProbeQueryOf<2>>("none.ini");
            const bool read = manager.GetQuery<ProbeQueryOf<0>>()->size() == 3 &&
                              manager.GetQuery<ProbeQueryOf<1>>()->empty() &&
                              manager.GetQuery<ProbeQueryOf<2>>()->empty();
            CSingletonManager::Instance()->m_spLog->Stop();
            std::exit(read ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    const std::vector<std::wstring> expected = {
        L"W = Skip settings table line file:probe.ini line:2 (too few fields)",
        L"E = Read ini file failed file:" + std::wstring(folder.GetString()) + L"\\SYS\\UPDATE\\zero.ini",
    };
    EXPECT_EQ(MessageLogTexts(std::filesystem::path(shared) / "Log"), expected);
    // Without this, a repeated run in the same process would take itself for the child and use a
    // folder that has been removed.
    unsetenv(variable);
    std::error_code ignored;
    // The overload with an error code does not throw, so trouble in cleaning up does not fail the
    // test.
    std::filesystem::remove_all(shared, ignored);
}

}  // namespace
